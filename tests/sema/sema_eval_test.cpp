// Compile-time evaluation: integer arithmetic and its edge cases, booleans, strings, blocks,
// constant references and constant functions with dynamic scoping, the nesting bound and the step
// budget, environments, string literal texts, and the literals constants fold into.
//
// Values are read back with evalExpr from the constant's value expression after the analysis
// (the folded literal when it folded); the diagnostics of the body pass play no part here.
#include <string>
#include <vector>

#include "sema_test_support.h"

namespace jix::full::testing {
namespace {

struct EvalCase {
  std::string expr;
  std::string value;  // describeValue of the result
};

// The literal a constant of that value folds into: kind and text.
void expectFoldedLiteral(const Decl* d, const Expr* now, const std::string& value) {
  ASSERT_NE(now, nullptr);
  ASSERT_EQ(now->kind, ekLiteral);
  EXPECT_EQ(now->loc, d->loc);
  const Token& lit = now->exprLit();
  EXPECT_EQ(lit.loc, d->loc);
  if (value.rfind("int ", 0) == 0) {
    EXPECT_EQ(lit.kind, tkIntLit);
    EXPECT_EQ(lit.text, value.substr(4));
  } else if (value.rfind("bool ", 0) == 0) {
    EXPECT_EQ(lit.kind, tkBoolLit);
    EXPECT_EQ(lit.text, value.substr(5));
  } else {
    EXPECT_EQ(lit.kind, tkStringLit);
    EXPECT_EQ(lit.text, "\"" + value.substr(7) + "\"");
  }
}

// Each expression as the value of a last constant V__ after `prelude`: its value, and that the
// constant folded exactly when it has one.
void expectValues(std::string_view prelude, const std::vector<EvalCase>& cases) {
  for (const EvalCase& c : cases) {
    SCOPED_TRACE("expression: " + c.expr);
    auto a = analyse(std::string(prelude) + "const V__ = " + c.expr + "\n");
    if (!a->ok()) continue;
    Decl* v = a->item("V__");
    ASSERT_NE(v, nullptr);
    Expr* now = v->declConstValue();
    EXPECT_EQ(describeValue(evalExpr(a->ctx(), now, CtEnv{})), c.value);
    bool folded = now != a->parsedConstValue(v);
    EXPECT_EQ(folded, c.value != "void");
    if (folded && c.value != "void") expectFoldedLiteral(v, now, c.value);
  }
}

TEST(SemaEval, IntegerArithmetic) {
  expectValues("", {
      {"2 + 3 * 4", "int 14"},
      {"-5", "int -5"},
      {"10 - 3 - 4", "int 3"},
      {"7 / 2", "int 3"},
      {"-7 / 2", "int -3"},
      {"-7 % 2", "int -1"},
      {"7 % -2", "int 1"},
      {"7 / 0", "void"},
      {"7 % 0", "void"},
      {"9223372036854775807", "int 9223372036854775807"},
      {"9223372036854775808", "void"},
      {"9223372036854775807 + 1", "void"},
      {"-9223372036854775807 - 1", "int -9223372036854775808"},
      {"-9223372036854775807 - 2", "void"},
      {"-(-9223372036854775807 - 1)", "void"},
      {"(-9223372036854775807 - 1) / -1", "void"},
      {"(-9223372036854775807 - 1) % -1", "void"},
      {"(-9223372036854775807 - 1) / 1", "int -9223372036854775808"},
      {"3037000499 * 3037000499", "int 9223372030926249001"},
      {"3037000500 * 3037000500", "void"},
      {"-3037000500 * 3037000500", "void"},
      // Only plain decimal digits have a value.
      {"0x10", "void"},
      {"0b101", "void"},
      {"0o17", "void"},
      {"1u8", "void"},
      {"7i", "void"},
      {"0x10 + 1", "void"},
      // Operators without a compile-time meaning.
      {"1 & 3", "void"},
      {"1 | 2", "void"},
      {"5 ^ 1", "void"},
      {"1 << 2", "void"},
      {"8 >> 1", "void"},
      {"2 ** 3", "void"},
      {"~1", "void"},
      {"1 + true", "void"},
      {"1 + \"a\"", "void"},
      {"1.5", "void"},
      {"1.5 + 1", "void"},
      {"'a'", "void"},
      {"null", "void"},
      {"x", "void"},
      {"x + 1", "void"},
  });
}

TEST(SemaEval, BooleansComparisonsAndTernaries) {
  expectValues("", {
      {"1 < 2 && 3 > 2", "bool true"},
      {"2 <= 2", "bool true"},
      {"1 >= 2", "bool false"},
      {"1 == 1", "bool true"},
      {"3 != 3", "bool false"},
      {"true || false", "bool true"},
      {"true && false", "bool false"},
      {"!true", "bool false"},
      {"!!false", "bool false"},
      {"true == true", "void"},
      {"true != false", "void"},
      {"\"a\" == \"a\"", "void"},
      {"!1", "void"},
      {"-true", "void"},
      // Both operands are always evaluated: no short circuit.
      {"false && x", "void"},
      {"true || x", "void"},
      {"true\n? 1 : 2", "int 1"},
      {"false\n? 1 : 2", "int 2"},
      {"true\n? 1 : 1 / 0", "int 1"},
      {"false\n? 1 / 0 : 5", "int 5"},
      {"c\n? 1 : 2", "void"},
      {"1\n? 1 : 2", "void"},
  });
}

TEST(SemaEval, StringsKeepTheLexerValue) {
  expectValues("const Q = \"\\\"hi\\\"\"\n", {
      {"\"abc\"", "string abc"},
      {"\"\"", "string "},
      {"\"a\\tb\"", "string a\tb"},
      // The lexer's value is a backslash, x, 4, 1; nothing decodes it again.
      {"\"\\\\x41\"", "string \\x41"},
      {"\"\\\"hi\\\"\"", "string \"hi\""},
      // A folded constant keeps its quotes when another constant reads it.
      {"Q", "string \"hi\""},
      {"`a\\nb`", "string a\\nb"},
      {"c8\"hi\"", "string hi"},
      {"c32\"hi\"", "string hi"},
      {"{ \"s\" }", "string s"},
      {"\"a\" + \"b\"", "void"},
  });
}

TEST(SemaEval, Blocks) {
  expectValues("func f() {}\n", {
      {"{ let x = 2; x * 3 }", "int 6"},
      {"{ var v = 4; v }", "int 4"},
      {"{ 1; 2 }", "int 1"},
      {"{ f(); 42 }", "int 42"},
      {"{ }", "void"},
      {"{ let a = 1 }", "void"},
      {"{ var a; 1 }", "int 1"},
      // A let whose value has none keeps the earlier binding.
      {"{ let a = 1; let a = u; a }", "int 1"},
      {"{ let a = 1; let a = 2; a }", "int 2"},
      // A condition without a boolean value ends the whole block.
      {"{ if y > 0 { return 1; } 5 }", "void"},
      {"{ if 1 { 2 } 3 }", "void"},
      {"{ if false { 2 } else if 1 { 3 } 4 }", "void"},
      {"{ if false { 2 } else if true { 3 } 4 }", "int 3"},
      {"{ if false { 2 } 4 }", "int 4"},
      {"{ if false { 2 } else { } 4 }", "int 4"},
      {"{ if true { let z = 1; } z }", "void"},
      // A return ends its block, also with no value; an enclosing block then goes on.
      {"{ return u; 5 }", "void"},
      {"{ return; 5 }", "void"},
      {"{ { return u; } 7 }", "int 7"},
      {"{ if true { return u; } 8 }", "int 8"},
      {"{ return 1; 5 }", "int 1"},
      // Statements without a value of their own.
      {"{ while true { } 3 }", "int 3"},
      {"{ loop { } 3 }", "int 3"},
      {"{ static_assert false; 9 }", "int 9"},
      {"{ comptime { 1 } 9 }", "int 9"},
      {"{ struct S { } 9 }", "int 9"},
  });
}

constexpr const char* kConstFunctions =
    "const func sq(n: int) -> int { return n * n }\n"
    "const func pick() -> int { if false { return 1; } else if true { return 2; } else { return 3; } }\n"
    "const func pickNot() -> int { if false { return 1; } else if y { return 2; } else { return 3; } }\n"
    "const func g() -> int { return k }\n"
    "const func h() -> int { let k = 7; return g(); }\n"
    "const func hk() -> int { let k = 7; return H }\n"
    "const H = k + 1\n"
    "func plain() -> int { return 1 }\n"
    "const func forever() -> int { return forever() }\n"
    "const func nobody() -> int\n"
    "const func first(a: int, b: int) -> int { return a }\n"
    "const func shadow(n: int) -> int { let n = 5; return n }\n"
    "const func twice(n: int) -> int { if n == 0 { return 1; } return twice(n - 1) + twice(n - 1) }\n"
    "const func depth(n: int) -> int { if n == 0 { return 0; } return depth(n - 1) + 1 }\n";

TEST(SemaEval, ConstantFunctions) {
  expectValues(kConstFunctions, {
      {"sq(4)", "int 16"},
      {"sq(sq(2))", "int 16"},
      // Surplus arguments are ignored; a parameter without one stays unbound.
      {"sq(4, 5)", "int 16"},
      {"sq()", "void"},
      {"first(1)", "int 1"},
      {"first(u, 2)", "void"},
      {"shadow(1)", "int 5"},
      {"pick()", "int 2"},
      {"pickNot()", "void"},
      // Names are scoped dynamically: a callee sees its caller's bindings.
      {"g()", "void"},
      {"h()", "int 7"},
      {"hk()", "int 8"},
      {"H", "void"},
      // Only calls of a constant function named by a plain identifier have a value.
      {"plain()", "void"},
      {"nobody()", "void"},
      {"a::sq(3)", "void"},
      {"sq<int>(3)", "void"},
      {"x.sq()", "void"},
      {"forever()", "void"},
  });
  // A global constant stands in for an unbound parameter.
  expectValues("const n = 3\nconst func sq(n: int) -> int { return n * n }\n", {{"sq()", "int 9"}, {"sq(2)", "int 4"}});
}

TEST(SemaEval, ConstantReferences) {
  expectValues("const A = B + 1\nconst B = 2\n", {{"A", "int 3"}, {"B", "int 2"}, {"A * B", "int 6"}});
  expectValues("const N = -5\nconst M = N * 2\n", {{"M", "int -10"}});
  expectValues("const S = S + 1\nconst P = Q\nconst Q = P\nenum Color { Red }\n",
               {{"S", "void"}, {"P", "void"}, {"Color_Red", "void"}});
  expectValues("const T = true\nconst W = \"w\"\n", {{"T && !false", "bool true"}, {"W", "string w"}});
}

TEST(SemaEval, NestingBoundAndStepBudget) {
  expectValues(kConstFunctions, {
      {"depth(200)", "int 200"},
      {"depth(300)", "void"},
      {"twice(10)", "int 1024"},
      // 2^61 calls: far beyond the budget, which ends the whole evaluation.
      {"twice(60)", "void"},
      {"{ twice(60); 5 }", "void"},
      {"true || twice(60) == 1", "void"},
  });
}

TEST(SemaEval, ChainsOfConstantsBeyondTheNestingBound) {
  // C0 = C1 + 1, ..., C298 = C299 + 1, C299 = 0: C0 needs 299 nested references.
  std::string source;
  for (int i = 0; i < 299; ++i) source += "const C" + std::to_string(i) + " = C" + std::to_string(i + 1) + " + 1\n";
  source += "const C299 = 0\n";
  auto a = analyse(source);
  ASSERT_TRUE(a->ok());
  Decl* c0 = a->item("C0");
  Decl* c100 = a->item("C100");
  Decl* c299 = a->item("C299");
  ASSERT_NE(c0, nullptr);
  ASSERT_NE(c100, nullptr);
  ASSERT_NE(c299, nullptr);
  EXPECT_EQ(c0->declConstValue(), a->parsedConstValue(c0));
  ASSERT_NE(c100->declConstValue(), a->parsedConstValue(c100));
  expectFoldedLiteral(c100, c100->declConstValue(), "int 199");
  expectFoldedLiteral(c299, c299->declConstValue(), "int 0");
}

TEST(SemaEval, EnvironmentsComeBeforeGlobals) {
  auto a = analyse(
      "const x = 5\n"
      "const func getk() -> int { return k }\n"
      "const func sq(n: int) -> int { return n * n }\n"
      "const E1 = x + 1\n"
      "const E2 = getk()\n"
      "const E3 = sq(2)\n"
      "const E4 = { let x = 2; x }\n"
      "const E5 = k\n");
  ASSERT_TRUE(a->ok());
  SemaContext& ctx = a->ctx();
  auto parsedValue = [&](std::string_view name) { return a->parsedConstValue(a->item(name)); };
  CtEnv env;
  env.bind("x", CtValue::ofInt(41));
  env.bind("k", CtValue::ofInt(3));
  env.bind("n", CtValue::ofInt(10));
  EXPECT_EQ(describeValue(evalExpr(ctx, parsedValue("E1"), env)), "int 42");
  EXPECT_EQ(describeValue(evalExpr(ctx, parsedValue("E1"), CtEnv{})), "int 6");
  EXPECT_EQ(describeValue(evalExpr(ctx, parsedValue("E2"), env)), "int 3");
  EXPECT_EQ(describeValue(evalExpr(ctx, parsedValue("E3"), env)), "int 4");
  EXPECT_EQ(describeValue(evalExpr(ctx, parsedValue("E4"), env)), "int 2");
  EXPECT_EQ(describeValue(evalExpr(ctx, parsedValue("E5"), env)), "int 3");
  EXPECT_EQ(describeValue(evalExpr(ctx, nullptr, env)), "void");
  // Nothing bound by the evaluation reaches the caller's environment.
  ASSERT_NE(env.find("x"), nullptr);
  EXPECT_EQ(*env.find("x"), CtValue::ofInt(41));
  EXPECT_EQ(env.size(), 3u);

  Decl* sq = a->item("sq");
  ASSERT_NE(sq, nullptr);
  CtEnv six;
  six.bind("n", CtValue::ofInt(6));
  EXPECT_EQ(describeValue(evalBlock(ctx, sq->declFuncBody(), six)), "int 36");
  EXPECT_EQ(describeValue(evalBlock(ctx, sq->declFuncBody(), CtEnv{})), "void");
  // The evaluator reports nothing and folds nothing on its own.
  EXPECT_EQ(a->diagnostics.size(), ctx.diagnostics.size());
}

TEST(SemaEval, StringLiteralTextsLoseOnlyTheirDelimiters) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\"abc\"", "abc"},
      {"\"\"", ""},
      {"c8\"hi\"", "hi"},
      {"c16\"hi\"", "hi"},
      {"c32\"hi\"", "hi"},
      {"`a\\nb`", "a\\nb"},
      {"``", ""},
      {"\"\\x41\"", "\\x41"},
      {"\"\"hi\"\"", "\"hi\""},
      {"\"a\tb\"", "a\tb"},
      {"\"ab\\\"", "ab\\"},
      {"\"\\\"", "\\"},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(unescapeStringLiteral(text), value) << text;
}

TEST(SemaEval, FoldingRewritesOnlyFoldedConstants) {
  auto a = analyse("const A = 2 + 3 * 4\npub const B: bool = 1 < 2\nconst C = 1 / 0\nconst D = 0x10\n");
  ASSERT_TRUE(a->ok());
  Decl* A = a->item("A");
  Decl* B = a->item("B");
  Decl* C = a->item("C");
  Decl* D = a->item("D");
  ASSERT_TRUE(A && B && C && D);
  expectFoldedLiteral(A, A->declConstValue(), "int 14");
  EXPECT_EQ(at(A->declConstValue()->loc), "1:1");
  expectFoldedLiteral(B, B->declConstValue(), "bool true");
  EXPECT_EQ(at(B->declConstValue()->loc), "2:5");
  EXPECT_EQ(C->declConstValue(), a->parsedConstValue(C));
  EXPECT_EQ(C->declConstValue()->kind, ekBinary);
  EXPECT_EQ(D->declConstValue(), a->parsedConstValue(D));
  // A folded literal evaluates to the same value again.
  EXPECT_EQ(describeValue(evalExpr(a->ctx(), A->declConstValue(), CtEnv{})), "int 14");
  // constFoldConstDecl answers whether it folded; declarations of other kinds are left alone.
  Decl* fn = a->module().arena.newDecl(dkFunc, SourceLocation{});
  EXPECT_FALSE(constFoldConstDecl(a->ctx(), fn));
  EXPECT_FALSE(constFoldConstDecl(a->ctx(), C));
  EXPECT_EQ(C->declConstValue(), a->parsedConstValue(C));
  EXPECT_TRUE(constFoldConstDecl(a->ctx(), A));
  expectFoldedLiteral(A, A->declConstValue(), "int 14");
}

}  // namespace
}  // namespace jix::full::testing
