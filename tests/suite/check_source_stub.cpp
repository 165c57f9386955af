// checkSource for ownership_suite_stubbed: a fixed result, whatever the source, chosen by
// JIX_STUB_RESULT, so that the real cases' checks can be made to fail and their reports read.
//   clean      hasErrors false, no diagnostics (what the placeholder analyser gives)
//   rejected   hasErrors true, no diagnostics (a snippet the lexer or the parser rejects)
//   unrelated  hasErrors true, one diagnostic that no case expects
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "check_source.h"

namespace jix::full {

CheckResult checkSource(std::string_view) {
  const char* mode = std::getenv("JIX_STUB_RESULT");
  std::string_view m = mode ? mode : "";
  if (m == "clean") return CheckResult{false, {}};
  if (m == "rejected") return CheckResult{true, {}};
  if (m == "unrelated") return CheckResult{true, {Diagnostic{sevError, {1, 1, 0}, "unrelated problem"}}};
  throw std::invalid_argument("JIX_STUB_RESULT must be clean, rejected or unrelated");
}

}  // namespace jix::full
