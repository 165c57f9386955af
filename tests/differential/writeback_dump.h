// A text dump of what an analyser writes back into a syntax tree: the value of every constant,
// the type-parameter list of every function, the inferred type arguments of calls, the
// bounds-check marks of index expressions, the async marks of spawns and the evaluated texts of
// #emit statements. Two analyses of the same source that agree on their write-backs give equal
// dumps.
#pragma once

#include <string>

#include "ast.h"

namespace jix::full::differential {

std::string dumpWriteBacks(const Module& module);

// Bytes below 0x20, the backslash, the double quote and bytes from 0x7f shown escaped.
std::string escapeText(std::string_view text);

}  // namespace jix::full::differential
