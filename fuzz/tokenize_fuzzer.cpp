// Fuzz target: the lexer alone, at both language levels.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_levels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  jix::full::fuzzing::tokenizeInput(source);
  jix::base::fuzzing::tokenizeInput(source);
  return 0;
}
