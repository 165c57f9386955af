// Written types and type-parameter lists.
#include "test_support.h"

#include <algorithm>

namespace jix::JIX_NS::testing {
namespace {

using Strings = std::vector<std::string>;

using Case = PieceCase;

void expectCases(const std::vector<Case>& cases, ParsedPiece (*read)(std::string_view)) {
  expectPieces(read, cases);
}

// A type-parameter list read from the start of a source text: each parameter as
// "(name[ lifetime][: bound])", separated by blanks.
ParsedPiece parseTypeParamsText(std::string_view source) {
  ParsedPiece r;
  r.lex = tokenize(source, "test.jix");
  r.module = newModule("test.jix", {});
  Parser p(r.lex.tokens, "test.jix", *r.module);
  for (const TypeParam& tp : p.parseTypeParams()) {
    if (!r.dump.empty()) r.dump += " ";
    r.dump += "(" + std::string(tp.name);
    if (tp.isLifetime) r.dump += " lifetime";
    for (Name b : tp.bounds) r.dump += ": " + std::string(b);
    r.dump += ")";
  }
  r.diagnostics = formatDiagnostics(p.diagnostics);
  for (int64_t i = p.pos; i < static_cast<int64_t>(r.lex.tokens.size()); ++i) {
    const Token& t = r.lex.tokens[static_cast<size_t>(i)];
    if (t.kind == tkEof) break;
    r.rest.push_back(t.kind == tkNewline ? "\\n" : std::string(t.text));
  }
  return r;
}

LEVEL_TEST(ParserType, Forms) {
  expectCases(
      {
          {"int", "int", {}, {}},
          {"Box<int>", "Box<int>", {}, {}},
          {"Box<A, B>", "Box<A, B>", {}, {}},
          {"Box<A B>", "Box<A, B>", {}, {}},
          {"Box<>", "Box", {}, {}},
          {"Vec<Vec<int> >", "Vec<Vec<int>>", {}, {}},
          {"Map<K, Vec<V>,>", "Map<K, Vec<V>>", {}, {}},
          {"own T", "(own T)", {}, {}},
          {"*T", "(*T)", {}, {}},
          {"* *T", "(*(*T))", {}, {}},
          {"& &T", "(&(&T))", {}, {}},
          {"&'a T", "(&'a T)", {}, {}},
          {"&mut T", "(&mut T)", {}, {}},
          {"&'a mut T", "(&'a mut T)", {}, {}},
          {"&dyn I", "(&dyn I)", {}, {}},
          {"&'a dyn I", "(&dyn I)", {}, {}},
          {"()", "()", {}, {}},
          {"(int)", "(int)", {}, {}},
          {"(int, &T bool)", "(int, (&T), bool)", {}, {}},
          // Prefix forms take a base form; the suffixes wrap whatever was built so far.
          {"own T[]", "(own T)[]", {}, {}},
          {"&T[4]", "(&T)[4]", {}, {}},
          {"T[4][]", "T[4][]", {}, {}},
          {"Box<int>[2][3]", "Box<int>[2][3]", {}, {}},
          // Paths: a named type turns into a path and loses its arguments; after any other form
          // the segments are read and dropped.
          {"a::b::C", "a::b::C", {}, {}},
          {"Box<int>::C", "Box::C", {}, {}},
          {"*a::B", "(*a)", {}, {}},
          {"T[]::x::y", "T[]", {}, {}},
          // No suffix after a path segment, and a path takes no type arguments.
          {"a::B[]", "a::B", {}, {"[", "]"}},
          {"a::B<int>", "a::B", {}, {"<", "int", ">"}},
          // Nothing after the type is taken, a newline included.
          {"int\n", "int", {}, {"\\n"}},
      },
      parseTypeText);
}

LEVEL_TEST(ParserType, Errors) {
  expectCases(
      {
          {"", "<error>", {"1:1: expected type expression"}, {}},
          {"self", "<error>", {"1:1: expected type expression"}, {"self"}},
          {"&&T", "<error>", {"1:1: expected type expression"}, {"&&", "T"}},
          {"**T", "<error>", {"1:1: expected type expression"}, {"**", "T"}},
          {"&mut 'a T", "(&mut <error>)", {"1:6: expected type expression"}, {"'a", "T"}},
          {"&mut dyn I", "(&mut <error>)", {"1:6: expected type expression"}, {"dyn", "I"}},
          {"&dyn 5", "(&dyn 5)", {"1:6: expected interface name after 'dyn' (got integer literal)"}, {"5"}},
          // A `[` starts no base form, but the suffix loop then reads it after the error type.
          {"[]", "<error>[]", {"1:1: expected type expression"}, {}},
          // The error type is a named type, so a path grows from it.
          {"::x", "::x", {"1:1: expected type expression"}, {}},
          {"a::5", "a::5", {"1:4: expected identifier after '::' (got integer literal)"}, {"5"}},
          {"T[4 x", "T[4]", {"1:5: expected ']' to close array size (got identifier)"}, {"x"}},
          {"T[4", "T[4]", {"1:4: expected ']' to close array size (got end of file)"}, {}},
          // Progress rule: the argument that consumed nothing stays, its token is skipped.
          {"Vec<1>", "Vec<<error>>", {"1:5: expected type expression"}, {}},
          {"Box<int\n>", "Box<int, <error>>", {"1:8: expected type expression"}, {}},
          {"(int\n, bool)",
           "(int, <error>, <error>, bool)",
           {"1:5: expected type expression", "2:1: expected type expression"},
           {}},
          // `>>` is one token: the inner list skips it and runs to the end of input.
          {"Vec<Vec<int>>",
           "Vec<Vec<int, <error>>>",
           {"1:12: expected type expression", "1:14: expected '>' to close type arguments (got end of file)",
            "1:14: expected '>' to close type arguments (got end of file)"},
           {}},
          {"Box<a", "Box<a>", {"1:6: expected '>' to close type arguments (got end of file)"}, {}},
          {"(a, b", "(a, b)", {"1:6: expected ')' to close tuple type (got end of file)"}, {}},
      },
      parseTypeText);
}

LEVEL_TEST(ParserType, Locations) {
  ParsedPiece p = parseTypeText("Box<&'a mut T>[4]");
  ASSERT_TRUE(p.diagnostics.empty());
  const TypeExpr* slice = static_cast<const TypeExpr*>(p.node);
  ASSERT_EQ(slice->kind, tekSlice);
  EXPECT_EQ(slice->loc, (SourceLocation{1, 15, 14}));  // the `[`
  const TypeExpr* box = slice->sliceElement();
  EXPECT_EQ(box->loc, (SourceLocation{1, 1, 0}));
  const TypeExpr* ref = box->typeArgs()[0];
  EXPECT_EQ(ref->kind, tekMutRef);
  EXPECT_EQ(ref->loc, (SourceLocation{1, 5, 4}));  // the `&`, not the lifetime
  EXPECT_EQ(ref->refLifetime(), "'a");
  EXPECT_EQ(ref->pointerPointee()->loc, (SourceLocation{1, 13, 12}));

  p = parseTypeText("Box<int>::C");
  const TypeExpr* path = static_cast<const TypeExpr*>(p.node);
  ASSERT_EQ(path->kind, tekPath);
  EXPECT_EQ(path->loc, (SourceLocation{1, 1, 0}));

  p = parseTypeText("(a, 7)");
  const TypeExpr* tuple = static_cast<const TypeExpr*>(p.node);
  ASSERT_EQ(tuple->kind, tekTuple);
  const TypeExpr* error = tuple->tupleElements()[1];
  EXPECT_EQ(error->kind, tekNamed);
  EXPECT_TRUE(error->typeName().empty());
  EXPECT_TRUE(error->typeArgs().empty());
  EXPECT_EQ(error->loc, (SourceLocation{1, 5, 4}));
}

LEVEL_TEST(ParserType, TypeParams) {
  expectCases(
      {
          {"T", "", {}, {"T"}},  // no list: nothing consumed
          {"<>", "", {}, {}},
          {"<T U>", "(T) (U)", {}, {}},
          {"<'a, T: I>", "('a lifetime) (T: I)", {}, {}},
          {"<T: a::b::C,>", "(T: a_b_C)", {}, {}},
          {"<T> (x", "(T)", {}, {"(", "x"}},
          // One bound only: the `+` starts a parameter of its own, which has no name.
          {"<T: A + B>", "(T: A) () (B)", {"1:7: expected type parameter name (got '+')"}, {}},
          {"<T\n>", "(T) ()", {"1:3: expected type parameter name (got newline)"}, {}},
          {"<T: 5>",
           "(T: 5) ()",
           {"1:5: expected trait/interface name (got integer literal)",
            "1:5: expected type parameter name (got integer literal)"},
           {}},
          {"<T: a::>", "(T: a_>)", {"1:8: expected trait/interface name (got '>')"}, {}},
          {"<T, 'bc", "(T) ('bc lifetime)", {"1:8: expected '>' to close type parameters (got end of file)"}, {}},
      },
      parseTypeParamsText);
}

LEVEL_TEST(ParserType, DeepNestingEndsInDiagnostics) {
  ParsedPiece p = parseTypeText(std::string(5000, '(') + "int" + std::string(5000, ')'));
  EXPECT_EQ(std::count_if(p.diagnostics.begin(), p.diagnostics.end(),
                          [](const std::string& d) { return d.ends_with(": nesting too deep"); }),
            1);
}

}  // namespace
}  // namespace jix::JIX_NS::testing
