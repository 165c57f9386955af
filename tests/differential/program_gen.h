// Random Jix programs for the differential check of the analyser: a generator of programs that
// exercise the analyser's features broadly (mostly well-formed, with deliberate type errors,
// duplicates and ownership mistakes), a token-level mutator, and a set of small hand-written seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace jix::full::differential {

// A small, fast, reproducible generator (splitmix64).
class Rng {
 public:
  // The seed is mixed first, so that neighbouring seeds start far apart in the sequence.
  explicit Rng(uint64_t seed) : state_(mix(seed ^ 0x2545F4914F6CDD1Dull)) {}
  uint64_t next() { return mix(state_ += 0x9E3779B97F4A7C15ull); }
  // A number in [lo, hi].
  int range(int lo, int hi) { return lo + int(next() % uint64_t(hi - lo + 1)); }
  bool chance(int percent) { return range(1, 100) <= percent; }
  template <class T>
  const T& pick(const std::vector<T>& items) {
    return items[size_t(next() % items.size())];
  }

 private:
  static uint64_t mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint64_t state_;
};

// A whole program of top-level declarations.
std::string generateProgram(Rng& rng);

// The source with one to a few token-level changes: deletions, duplications, swaps of
// neighbours, identifier renames and operator replacements.
std::string mutateProgram(Rng& rng, const std::string& source);

// A program that repeats what an analyser may work out once and use again (generic calls, bounds,
// enum payloads, pointer chains, shadowed names, constant functions, the step budget and the
// nesting bound of evaluation, long composite names).
std::string generateRepeatProgram(Rng& rng);

// The constant function stepsT, whose calls cost a known number of evaluation steps.
const char* stepsHelperDecl();
// The steps of the call stepsT(n) with a literal argument.
uint64_t stepsOfHelperCall(int n);
// An expression over stepsT that costs exactly the given number of steps (at least 1), and its value.
struct StepsExpr {
  std::string text;
  int64_t value = 0;
};
StepsExpr stepsExpr(uint64_t steps);

// Small hand-written programs around the analyser's edge cases.
const std::vector<std::string>& seedPrograms();

}  // namespace jix::full::differential
