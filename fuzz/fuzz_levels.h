// The level-dependent halves of the fuzz targets. fuzz_level.cpp is compiled once per language
// level; each build defines its functions in that level's namespace.
#pragma once

#include <string_view>

namespace jix::full::fuzzing {
void tokenizeInput(std::string_view source);
void tokenizeAndParseInput(std::string_view source);
}  // namespace jix::full::fuzzing

namespace jix::base::fuzzing {
void tokenizeInput(std::string_view source);
void tokenizeAndParseInput(std::string_view source);
}  // namespace jix::base::fuzzing
