// Adversarial inputs through the lexer, the parser and the analyser. Nothing here measures time:
// each input must simply finish with its diagnostics, without a crash or a sanitizer report.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "lexer.h"
#include "parser.h"
#include "sema.h"

namespace jix::full {
namespace {

// Builds huge or malformed sources in memory and sends each through tokenize, parse and
// analyzeFull by way of runAll, which gathers what the three stages report in one Outcome. Text
// that has to stand in a function body is wrapped by inMain, and long runs come from repeat, whose
// sizes are in bytes. The tests share no state; each checks counts or messages in its Outcome, and
// reaching those checks at all is part of the result.
constexpr size_t kMiB = 1 << 20;

// Both counts take in every diagnostic of their stage, whatever its severity.
struct Outcome {
  size_t lexErrors = 0;
  size_t parseErrors = 0;
  std::vector<Diagnostic> analysis;
  bool mentions(const std::vector<Diagnostic>& ds, std::string_view text) const {
    for (const Diagnostic& d : ds) {
      if (std::string_view(d.message).find(text) != std::string_view::npos) return true;
    }
    return false;
  }
  std::vector<Diagnostic> parse;
};

// Every stage runs, whatever the earlier ones reported.
Outcome runAll(const std::string& source) {
  Outcome out;
  LexResult lex = tokenize(source, "stress.jix");
  out.lexErrors = lex.diagnostics.size();
  ParseResult parsed = parse(lex.tokens, "stress.jix");
  // Must come before the move below, since a moved-from vector no longer has a dependable size.
  out.parseErrors = parsed.diagnostics.size();
  out.parse = std::move(parsed.diagnostics);
  out.analysis = analyzeFull(parsed.module).diagnostics;
  return out;
}

// Appends whole pieces until the text holds at least `bytes` bytes, so the argument is a size and
// not a count: " + 1" with 4 * 1000000 gives a million copies. The piece must not be empty, or the
// loop would never end.
std::string repeat(std::string_view piece, size_t bytes) {
  std::string s;
  // The last piece can overshoot by its length less one; the extra room avoids a regrowth.
  s.reserve(bytes + piece.size());
  while (s.size() < bytes) s += piece;
  return s;
}

std::string inMain(const std::string& body) { return "func Main() -> int {\n" + body + "\n  return 0;\n}\n"; }

// Depth depends on the piece's length: kMiB / 2 of "(" is 524288 levels, and kMiB of "- " is
// 524288 too. kMiB / 2 of "A<" is 262144 levels, closed exactly by kMiB / 4 of ">".
TEST(Stress, DeepNestingOfEveryBracketAndPrefix) {
  struct Case {
    const char* name;
    std::string source;
  } cases[] = {
      {"parentheses", inMain("let a = " + repeat("(", kMiB / 2) + "1" + repeat(")", kMiB / 2) + ";")},
      {"brackets", inMain("let a = " + repeat("[", kMiB / 2) + "1" + repeat("]", kMiB / 2) + ";")},
      {"braces", inMain(repeat("{ ", kMiB / 2) + repeat("} ", kMiB / 2))},
      {"prefix operators", inMain("let a = " + repeat("- ", kMiB) + "1;")},
      {"pointer types", inMain("let a: " + repeat("* ", kMiB) + "int = null;")},
      {"type arguments", inMain("let a: " + repeat("A<", kMiB / 2) + "int" + repeat(">", kMiB / 4) + " = null;")},
  };
  for (const Case& c : cases) {
    Outcome out = runAll(c.source);
    EXPECT_TRUE(out.mentions(out.parse, "nesting too deep")) << c.name;
  }
}

TEST(Stress, ComparisonChainOnOneLine) {
  Outcome out = runAll(inMain("let x = a" + repeat(" < a", kMiB)));
  EXPECT_GT(out.parseErrors + out.analysis.size(), 0u);
}

TEST(Stress, HundredThousandFunctionsAreAllChecked) {
  std::string source;
  for (int i = 0; i < 100000; ++i) {
    source += "func f" + std::to_string(i) + "(a: int) -> int { let b: int = a + " + std::to_string(i) +
              "; if b > 3 { return b; } return f" + std::to_string(i) + "(b); }\n";
  }
  // One error in the last body: every body is checked, however many there are.
  source += "func g() { let s: String = 1; }\n";
  Outcome out = runAll(source);
  EXPECT_EQ(out.parseErrors, 0u);
  // ASSERT rather than EXPECT: with an empty list the next line would read past its end.
  ASSERT_EQ(out.analysis.size(), 1u);
  EXPECT_EQ(out.analysis[0].message, "cannot assign int to String");
}

TEST(Stress, MillionOperandSumThroughTheWholeAnalysis) {
  Outcome out = runAll(inMain("  let a: int = 1" + repeat(" + 1", 4 * 1000000) + ";\n  static_assert 1" +
                              repeat(" + 1", 4 * 1000000) + " == 1000001;"));
  EXPECT_EQ(out.parseErrors, 0u);
  // The sum has a million operands: past the step budget of one evaluation, so no value.
  EXPECT_TRUE(out.analysis.empty());
}

TEST(Stress, LongMethodChainsThroughTheWholeAnalysis) {
  const std::string decls = "struct S { v: int; }\nextend S { func m(self: S) -> S { return self; } }\n";
  Outcome known = runAll(decls + inMain("  let s: S = S { v: 1 };\n  let t: S = s" + repeat(".m()", 4 * 500000) + ";"));
  EXPECT_EQ(known.parseErrors, 0u);
  EXPECT_TRUE(known.analysis.empty());
  // An unknown base: every link reports, once.
  Outcome unknown = runAll(inMain("  let t = q" + repeat(".m()", 4 * 100000) + ";"));
  // Two diagnostics for each of the 100000 links and one more: 200001.
  EXPECT_EQ(unknown.analysis.size(), 1u + 2u * 100000u);
}

TEST(Stress, NoiseAndDegenerateText) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::string noise(kMiB, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  for (const std::string& source : {noise, std::string(kMiB, '@'), std::string(kMiB, ';')}) {
    Outcome out = runAll(source);
    EXPECT_GT(out.lexErrors + out.parseErrors, 0u);
  }
}

}  // namespace
}  // namespace jix::full
