// Fuzz target: the lexer and the parser, at both language levels. The parser reads the tokens
// whatever the lexer reported.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_levels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  jix::full::fuzzing::tokenizeAndParseInput(source);
  jix::base::fuzzing::tokenizeAndParseInput(source);
  return 0;
}
