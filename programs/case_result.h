// A CheckResult as the checks of a suite case read it (they call it `res`), so that conditions such
// as `not res.hasErrors` and `res.diagnostics[0].message.contains("moved")` compile as written.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "check_source.h"

namespace jix::full {

// A diagnostic's message, searchable ahead of C++23's std::string::contains.
struct MessageText {
  std::string_view text;
  // Byte for byte and case-sensitive.
  bool contains(std::string_view part) const { return text.find(part) != std::string_view::npos; }
};

struct CaseDiagnostic {
  SourceLocation loc;
  MessageText message;
};

// The diagnostics of a case. Indexing is range-checked: reading past the end raises
// std::out_of_range, which the runner reports as an error raised in the case.
class CaseDiagnostics {
 public:
  explicit CaseDiagnostics(std::vector<Diagnostic> list) : list_(std::move(list)) {}
  size_t size() const { return list_.size(); }
  bool empty() const { return list_.empty(); }
  // The returned message views this object: valid while it lives.
  CaseDiagnostic operator[](size_t i) const;

 private:
  std::vector<Diagnostic> list_;
};

struct CaseResult {
  explicit CaseResult(CheckResult result)
      : hasErrors(result.hasErrors), diagnostics(std::move(result.diagnostics)) {}
  bool hasErrors;
  CaseDiagnostics diagnostics;
};

}  // namespace jix::full
