// Fuzz target: checkSource, the suite's driver (full level): the analyser sees only texts that the
// lexer and the parser accepted.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  jix::full::checkSource(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
