// Fuzz target: the analyser over every tree the parser builds (full level), including the trees of
// texts with lexical and syntax errors, which checkSource never analyses.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "lexer.h"
#include "parser.h"
#include "sema.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace jix::full;
  std::string_view source(reinterpret_cast<const char*>(data), size);
  LexResult lexed = tokenize(source, "fuzz.jix");
  ParseResult parsed = parse(lexed.tokens, "fuzz.jix");
  AnalysisResult analysis = analyzeFull(std::move(parsed.module));
  if (analysis.diagnostics.size() != analysis.ctx.diagnostics.size()) __builtin_trap();
  return 0;
}
