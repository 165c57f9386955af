#include "check_source.h"

#include <memory>
#include <utility>

#include "lexer.h"
#include "parser.h"
#include "sema.h"

namespace jix::full {

namespace {
constexpr std::string_view kFileName = "test.jix";
}

CheckResult checkSource(std::string_view source) {
  // The lexer's and the parser's diagnostics are dropped: only the verdict of those stages counts.
  LexResult lexed = tokenize(source, kFileName);
  if (hasErrors(lexed)) return CheckResult{true, {}};
  ParseResult parsed = parse(lexed.tokens, kFileName);
  if (!parsed.diagnostics.empty()) return CheckResult{true, {}};
  AnalysisResult analysis = analyzeFull(std::move(parsed.module));
  bool errors = hasErrors(analysis.diagnostics);
  return CheckResult{errors, std::move(analysis.diagnostics)};
}

}  // namespace jix::full
