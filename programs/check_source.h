// The suite's driver: one Jix source text through the whole front end at the full language level,
// reduced to a verdict and the analyser's diagnostics. Also the view of that result that suite
// checks read.
#pragma once

#include <string_view>
#include <vector>

#include "token.h"

namespace jix::full {

struct CheckResult {
  // True when the lexer reported an error, the parser reported anything or the analyser reported
  // an error.
  bool hasErrors = false;
  // The analyser's diagnostics in emission order; empty whenever the lexer or the parser reported a
  // problem, since such a text is never analysed.
  std::vector<Diagnostic> diagnostics;
};

// Lexes and parses `source` as "test.jix" and analyses the module, stopping after the first stage
// that reports a problem. Everything but the returned diagnostics is released before it returns.
// An error raised inside the front end passes through.
CheckResult checkSource(std::string_view source);

// ---- the result as suite checks read it ----------------------------------------------------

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
  // Views into this object: valid while it lives.
  CaseDiagnostic operator[](size_t i) const {
    const Diagnostic& d = list_.at(i);
    return CaseDiagnostic{d.loc, MessageText{d.message}};
  }

 private:
  std::vector<Diagnostic> list_;
};

// A CheckResult as the checks of a suite case see it (they call it `res`), so that a condition
// such as res.diagnostics[0].message.contains("moved") reads as written.
struct CaseResult {
  explicit CaseResult(CheckResult result)
      : hasErrors(result.hasErrors), diagnostics(std::move(result.diagnostics)) {}
  bool hasErrors;
  CaseDiagnostics diagnostics;
};

}  // namespace jix::full
