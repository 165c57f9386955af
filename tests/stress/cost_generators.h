// Inputs shaped to make the analyser do as much work per input byte as a rule allows: each
// generator repeats one regular structure (a declaration with many members, many uses of one
// declaration, long names, deep types) until its text reaches a requested size. The stress suite
// runs every one of them through the whole front end, `cost_gen` prints one, and bench/cost.sh
// measures time and memory of each at two sizes.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace jix::cost {

// What the analysis of a generator's text reports, whatever its size (the text always lexes and
// parses cleanly).
enum class Expect {
  clean,        // no diagnostic at all
  diagnostics,  // analysis diagnostics, one of them at least containing `mentions`
};

struct Generator {
  const char* name;
  const char* stresses;  // one line: the rule and the structure it is made to repeat
  Expect expect;
  const char* mentions;  // for Expect::diagnostics: a piece of the text of the rule's own diagnostic
  // The text for one repetition count; generate() picks the count.
  std::string (*build)(size_t count);
};

// Every generator, in a fixed order, with distinct names.
std::span<const Generator> generators();
const Generator* findGenerator(std::string_view name);

// The text of the largest repetition count whose text is at most `targetBytes` long (the text of
// count 1 when even that is longer).
std::string generate(const Generator& g, size_t targetBytes);

}  // namespace jix::cost
