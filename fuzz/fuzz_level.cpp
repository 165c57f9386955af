// One language level's lexer and parser runs for the fuzz targets, with the invariants every run
// must keep. A broken invariant traps, so libFuzzer records the input as a crash.
#include <string_view>

#include "fuzz_levels.h"
#include "lexer.h"
#include "parser.h"

namespace jix::JIX_NS::fuzzing {

namespace {

constexpr std::string_view kFileName = "fuzz.jix";

void require(bool condition) {
  if (!condition) __builtin_trap();
}

// The token list ends in exactly one end-of-file token.
LexResult tokenizeChecked(std::string_view source) {
  LexResult lexed = tokenize(source, kFileName);
  require(!lexed.tokens.empty() && lexed.tokens.back().kind == tkEof);
  for (size_t i = 0; i + 1 < lexed.tokens.size(); ++i) require(lexed.tokens[i].kind != tkEof);
  return lexed;
}

}  // namespace

void tokenizeInput(std::string_view source) { tokenizeChecked(source); }

void tokenizeAndParseInput(std::string_view source) {
  LexResult lexed = tokenizeChecked(source);
  ParseResult parsed = parse(lexed.tokens, kFileName);
  require(parsed.module != nullptr);
}

}  // namespace jix::JIX_NS::fuzzing
