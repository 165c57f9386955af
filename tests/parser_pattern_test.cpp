// Match patterns.
#include "test_support.h"

#include <algorithm>

namespace jix::JIX_NS::testing {
namespace {

using Strings = std::vector<std::string>;

using Case = PieceCase;

// Each row holds a source text, the expected prefix-style dump, the expected diagnostics in order,
// and the texts of the tokens left unread. The last list matters as much as the dump, because a
// pattern that stops early reports nothing by itself.
void expectCases(const std::vector<Case>& cases) { expectPieces(parsePatternText, cases); }

// Commas between elements are optional, and positional arguments are dumped before named ones
// whatever their source order: `Opt::Some(x tag: t, 1)` gives `x 1 (tag: t)`. A bare name becomes
// an enum pattern only when `(` follows it directly, even with an empty list, and `(a)` stays a
// one-element tuple instead of collapsing to `a`.
LEVEL_TEST(ParserPattern, Forms) {
  expectCases({
      {"_", "_", {}, {}},
      {"42", "42", {}, {}},
      {"1.5", "1.5", {}, {}},
      {"'a'", "'a'", {}, {}},
      {"\"s\"", "\"s\"", {}, {}},
      {"true", "true", {}, {}},
      {"x", "x", {}, {}},
      {"1..5", "(.. 1 5)", {}, {}},
      {"'a'..='z'", "(..= 'a' 'z')", {}, {}},
      {"lo..hi", "(.. lo hi)", {}, {}},
      {"Color::Red", "(enum Color::Red)", {}, {}},
      {"a::b::C()", "(enum a::b::C)", {}, {}},
      {"Shape::Circle(r)", "(enum Shape::Circle r)", {}, {}},
      {"Shape::Rect(w: a, h: b)", "(enum Shape::Rect (w: a) (h: b))", {}, {}},
      {"Opt::Some(x tag: t, 1)", "(enum Opt::Some x 1 (tag: t))", {}, {}},
      {"Some(x)", "(enum Some x)", {}, {}},
      {"Some()", "(enum Some)", {}, {}},
      {"Point { x: a, y: b }", "(struct Point (x: a) (y: b))", {}, {}},
      {"Point { x: a y: b, }", "(struct Point (x: a) (y: b))", {}, {}},
      {"P {}", "(struct P)", {}, {}},
      {"(a, b)", "(tuple a b)", {}, {}},
      {"(a)", "(tuple a)", {}, {}},
      {"()", "(tuple)", {}, {}},
      {"(a b,)", "(tuple a b)", {}, {}},
      {"Some((a, _)) if ok", "(if (enum Some (tuple a _)) ok)", {}, {}},
      {"E::V(P { x: 1..2 }, n: (m))", "(enum E::V (struct P (x: (.. 1 2))) (n: (tuple m)))", {}, {}},
      // A range takes primary patterns on both sides and no guard.
      {"1..5 if ok", "(.. 1 5)", {}, {"if", "ok"}},
      {"a..b..c", "(.. a b)", {}, {"..", "c"}},
      // Only `(` continues a path: a struct pattern needs a plain name.
      {"geo::Point { x: a }", "(enum geo::Point)", {}, {"{", "x", ":", "a", "}"}},
      // No newline is taken anywhere in a pattern.
      {"x\n", "x", {}, {"\\n"}},
      {"a::B\n(x)", "(enum a::B)", {}, {"\\n", "(", "x", ")"}},
      {"Some\n(x)", "Some", {}, {"\\n", "(", "x", ")"}},
  });
}

// Elsewhere a pattern leaves a newline unread, as the row for `x\n` in Forms shows; only the
// guard's expression moves past it, so `=>` may stand on a later line.
LEVEL_TEST(ParserPattern, Guard) {
  // The guard is a whole expression, which also takes the newlines after it.
  ParsedPiece p = parsePatternText("x if x > 0\n\n=>");
  EXPECT_EQ(p.dump, "(if x (> x 0))");
  EXPECT_TRUE(p.diagnostics.empty());
  EXPECT_EQ(p.rest, Strings{"=>"});
}

// A missing pattern still yields a `_` node, so the tree has no holes. In `E::V(x, =>, y)` the
// `=>` at column 9 gives one wildcard and is skipped; the comma at column 11 then stands where an
// element should start, so it gives a second report and wildcard before `y` is read.
LEVEL_TEST(ParserPattern, Errors) {
  expectCases({
      {"", "_", {"1:1: expected pattern"}, {}},
      {"-1", "_", {"1:1: expected pattern"}, {"-", "1"}},
      {"null", "_", {"1:1: expected pattern"}, {"null"}},
      {"=> x", "_", {"1:1: expected pattern"}, {"=>", "x"}},
      {"1.. =>", "(.. 1 _)", {"1:5: expected pattern"}, {"=>"}},
      {"a::5", "(enum a::5)", {"1:4: expected identifier in pattern path (got integer literal)"}, {"5"}},
      {"a::(x)", "(enum a::( x)", {"1:4: expected identifier in pattern path (got '(')"}, {}},
      // `name:` is named only after a path; here the `:` is a missing pattern, skipped by the
      // progress rule, and its wildcard stays.
      {"Some(v: x)", "(enum Some v _ x)", {"1:7: expected pattern"}, {}},
      {"(a,\nb)", "(tuple a _ b)", {"1:4: expected pattern"}, {}},
      {"E::V(x, =>, y)", "(enum E::V x _ _ y)", {"1:9: expected pattern", "1:11: expected pattern"}, {}},
      {"Point { x }",
       "(struct Point (x: _))",
       {"1:11: expected ':' after field name in pattern (got '}')", "1:11: expected pattern"},
       {}},
      // A missing field name takes the found token's text, and that token stays in the input.
      {"P { 1 }",
       "(struct P (1: 1))",
       {"1:5: expected field name in struct pattern (got integer literal)",
        "1:5: expected ':' after field name in pattern (got integer literal)"},
       {}},
      {"P { ; }",
       "(struct P (;: _))",
       {"1:5: expected field name in struct pattern (got ';')",
        "1:5: expected ':' after field name in pattern (got ';')", "1:5: expected pattern"},
       {}},
      // Unclosed lists run to the end of input.
      {"(a, b", "(tuple a b)", {"1:6: expected ')' to close tuple pattern (got end of file)"}, {}},
      {"a::B(x", "(enum a::B x)", {"1:7: expected ')' to close enum pattern (got end of file)"}, {}},
      {"Some(x", "(enum Some x)", {"1:7: expected ')' to close pattern (got end of file)"}, {}},
      {"P { x: a", "(struct P (x: a))", {"1:9: expected '}' to close struct pattern (got end of file)"}, {}},
  });
}

// Locations are line and column counted from 1, then an offset counted from 0, so column 3 on the
// first line goes with offset 2.
LEVEL_TEST(ParserPattern, Locations) {
  ParsedPiece p = parsePatternText("  a::B(x, n: 1..2) if ok");
  const Pattern* guarded = static_cast<const Pattern*>(p.node);
  // A fatal check, since the guard accessor below is meant for this kind of node only.
  ASSERT_EQ(guarded->kind, pkGuarded);
  // A guarded pattern starts where its inner pattern does, after the two blanks, and not at the
  // `if`.
  EXPECT_EQ(guarded->loc, (SourceLocation{1, 3, 2}));
  const Pattern* variant = guarded->patGuardedInner();
  EXPECT_EQ(variant->loc, (SourceLocation{1, 3, 2}));
  EXPECT_EQ(variant->patEnumArgs()[0]->loc, (SourceLocation{1, 8, 7}));
  const Pattern* range = variant->patEnumNamed()[0].pattern;
  ASSERT_EQ(range->kind, pkRange);
  // A range sits at its low bound in column 14, not at the `..` in column 15 or at the name `n` in
  // column 11.
  EXPECT_EQ(range->loc, (SourceLocation{1, 14, 13}));
  EXPECT_EQ(range->patRangeHi()->loc, (SourceLocation{1, 17, 16}));

  // Reassigning `p` replaces the tokens and module of the first parse, so the node pointers taken
  // above must not be used from here on.
  p = parsePatternText("(7, -)");
  const Pattern* tuple = static_cast<const Pattern*>(p.node);
  const Pattern* literal = tuple->patTupleElements()[0];
  ASSERT_EQ(literal->kind, pkLiteral);
  // The literal pattern keeps its whole token, so kind, text and position can all be read back
  // from it.
  EXPECT_EQ(literal->patLiteral().kind, tkIntLit);
  EXPECT_EQ(literal->patLiteral().text, "7");
  EXPECT_EQ(literal->patLiteral().loc, (SourceLocation{1, 2, 1}));
  const Pattern* missing = tuple->patTupleElements()[1];
  EXPECT_EQ(missing->kind, pkWildcard);
  EXPECT_EQ(missing->loc, (SourceLocation{1, 5, 4}));  // the offending `-`
}

LEVEL_TEST(ParserPattern, DeepNestingEndsInDiagnostics) {
  ParsedPiece p = parsePatternText(std::string(5000, '(') + std::string(5000, ')'));
  // Matching the end of the message ignores its position prefix. The count must be exactly one:
  // the limit is reported once, not again for each enclosing tuple, while other diagnostics may
  // accompany it.
  EXPECT_EQ(std::count_if(p.diagnostics.begin(), p.diagnostics.end(),
                          [](const std::string& d) { return d.ends_with(": nesting too deep"); }),
            1);
}

}  // namespace
}  // namespace jix::JIX_NS::testing
