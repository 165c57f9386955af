// The suite's driver: one Jix source text through the whole front end at the full language level,
// reduced to a verdict and the analyser's diagnostics.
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

}  // namespace jix::full
