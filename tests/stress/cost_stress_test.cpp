// Every cost generator at 1 MB through the lexer and the parser at this level and, at the full
// level, through the whole analysis: each text lexes and parses without a diagnostic and its
// analysis ends with the diagnostics its generator promises. Nothing here measures time (that is
// bench/cost.sh); a generator that drives a rule superlinear shows here as a run that does not end
// within the test's timeout, or as an allocation the address-space cap below refuses.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>
#include <string_view>

#include "cost_generators.h"
#include "lexer.h"
#include "parser.h"
#if JIX_FULL_LEVEL
#include "sema.h"
#endif

#define JIX_COST_CAT2(a, b) a##b
#define JIX_COST_CAT(a, b) JIX_COST_CAT2(a, b)
#if JIX_FULL_LEVEL
#define CostStress JIX_COST_CAT(CostStress, _Full)
#else
#define CostStress JIX_COST_CAT(CostStress, _Base)
#endif

#if JIX_FULL_LEVEL
// A blow-up of memory fails its own test, not the machine. Sanitizer builds reserve far more
// address space than they use, so there the sanitizer's own limit on resident memory stands in.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "rss_limit_mb=2048"; }
#else
namespace {
const bool kAddressSpaceCapped = [] {
  constexpr rlim_t kCap = rlim_t{2} << 30;
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > kCap)) {
    limit.rlim_cur = kCap;
    setrlimit(RLIMIT_AS, &limit);
  }
  return true;
}();
}  // namespace
#endif
#endif

namespace jix::JIX_NS {
namespace {

constexpr size_t kTargetBytes = 1 << 20;

#if JIX_FULL_LEVEL
// Generators whose cost per line is an evaluation as long as the function it calls, up to the
// step budget, with new arguments at every line (nothing to reuse): linear in the lines times that
// length, which at 1 MB is minutes. Their analysis runs on 128 KB; lexing and parsing on 1 MB.
constexpr std::string_view kEvaluationBound[] = {"const_func_lets_distinct_args"};
constexpr size_t kEvaluationBoundBytes = 128 << 10;

bool evaluationBound(std::string_view name) {
  for (std::string_view n : kEvaluationBound) {
    if (n == name) return true;
  }
  return false;
}
#endif

// Parameters are generator names, so that a failure names its generator.
class CostStress : public ::testing::TestWithParam<const char*> {};

TEST_P(CostStress, LexesParsesAndEndsWithItsDiagnostics) {
  const cost::Generator& g = *cost::findGenerator(GetParam());
  const std::string source = cost::generate(g, kTargetBytes);
  // "About 1 MB": every generator's step is small against the target.
  ASSERT_LE(source.size(), kTargetBytes);
  ASSERT_GE(source.size(), kTargetBytes * 9 / 10);

  LexResult lex = tokenize(source, "cost.jix");
  EXPECT_TRUE(lex.diagnostics.empty()) << lex.diagnostics[0].message;
  ParseResult parsed = parse(lex.tokens, "cost.jix");
  ASSERT_TRUE(parsed.diagnostics.empty()) << parsed.diagnostics[0].loc.line << ": " << parsed.diagnostics[0].message;
  ASSERT_FALSE(parsed.module->items.empty());
#if JIX_FULL_LEVEL
  if (evaluationBound(g.name)) {
    const std::string smaller = cost::generate(g, kEvaluationBoundBytes);
    parsed = parse(tokenize(smaller, "cost.jix").tokens, "cost.jix");
    ASSERT_TRUE(parsed.diagnostics.empty());
  }
  AnalysisResult analysed = analyzeFull(parsed.module);
  const std::vector<Diagnostic>& ds = analysed.diagnostics;
  if (g.expect == cost::Expect::clean) {
    EXPECT_TRUE(ds.empty()) << ds.size() << " diagnostics, the first: " << ds[0].message.view().substr(0, 200);
    return;
  }
  ASSERT_FALSE(ds.empty());
  bool mentioned = false;
  for (const Diagnostic& d : ds) mentioned = mentioned || d.message.view().find(g.mentions) != std::string_view::npos;
  EXPECT_TRUE(mentioned) << "no diagnostic mentions \"" << g.mentions << "\"; the first: "
                         << ds[0].message.view().substr(0, 200);
#endif
}

std::string nameOf(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

std::vector<const char*> everyGenerator() {
  std::vector<const char*> out;
  for (const cost::Generator& g : cost::generators()) out.push_back(g.name);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Generators, CostStress, ::testing::ValuesIn(everyGenerator()), nameOf);

}  // namespace
}  // namespace jix::JIX_NS
