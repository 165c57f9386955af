// Statements and bodies: let and var with their scopes, conditions, loops, returns,
// static_assert, comptime, #emit and its write-back, nested declarations, which functions the
// body pass checks, the driver's result, and deeply nested input.
#include <string>
#include <vector>

#include "sema_test_support.h"

namespace jix::full::testing {
namespace {

using Lines = std::vector<std::string>;

TEST(SemaStmts, LetAndVar) {
  expectDiagnostics({
      // The initialiser is checked before the new name is defined.
      {"func f() {\n"
       "let x = 1\n"
       "{\n"
       "let x = x\n"
       "let s: String = x\n"
       "}\n"
       "}\n",
       {"5:1: cannot assign int to String"}},
      // The body shares the function scope with the parameters; nested blocks may shadow.
      {"func f(p: int) {\n"
       "let p = 1\n"
       "if true { let p = 2 }\n"
       "let a = 1\n"
       "var a = 2\n"
       "}\n",
       {"2:1: duplicate variable 'p'", "5:1: duplicate variable 'a'"}},
      // A repeated parameter keeps its first definition silently.
      {"func f(a: int, a: String) {\nlet s: String = a\n}\n", {"2:1: cannot assign int to String"}},
      {"struct S { v: int }\n"
       "func f(s: S) {\n"
       "let x: int = s\n"
       "let s2: S = 5\n"
       "let e: int = \"s\"\n"
       "let ok: int = nope\n"
       "var t\n"
       "let y: int = t\n"
       "let w: int8 = 1\n"
       "let v: String = { let a = 1; a }\n"
       "let z: String = { }\n"
       "var m: int\n"
       "let n: String = m\n"
       "}\n",
       {"4:1: cannot assign int to S", "5:1: cannot assign String to int", "6:15: undeclared identifier 'nope'",
        "7:1: variable must have either type annotation or initializer", "8:1: cannot assign void to int",
        "9:1: cannot assign int to int8", "10:1: cannot assign int to String", "11:1: cannot assign void to String",
        "13:1: cannot assign int to String"}},
      // Declared types are resolved, own included.
      {"struct Box { v: int }\n"
       "func f() {\n"
       "var b: own Box = Box { v: 1 }\n"
       "let c: Box = b\n"
       "let d: int = b\n"
       "let q: &Box = &b\n"
       "}\n",
       {}},
  });
}

TEST(SemaStmts, ConditionsAndLoops) {
  expectDiagnostics({
      {"func f(b8: bool8) {\n"
       "if nope {}\n"
       "if 1 {} else if 2 {} else if true {} else {}\n"
       "while 1 {}\n"
       "do {} while 1\n"
       "if b8 {}\n"
       "while b8 { }\n"
       "do { } while b8\n"
       "}\n",
       {"2:4: undeclared identifier 'nope'", "2:1: if condition must be bool", "3:1: if condition must be bool",
        "3:17: else-if condition must be bool", "4:1: while condition must be bool",
        "5:1: do-while condition must be bool"}},
      // A do-while body comes before its condition.
      {"func f() {\ndo { nope } while nope2\n}\n",
       {"2:6: undeclared identifier 'nope'", "2:19: undeclared identifier 'nope2'",
        "2:1: do-while condition must be bool"}},
      // Branches and loop bodies are scopes of their own; a for variable is unknown.
      {"func f() {\n"
       "if true { let a = 1 }\n"
       "a\n"
       "for i in 5 { let s: String = i + 1 }\n"
       "for i in 5 { let i = 1 }\n"
       "i\n"
       "for j in nope { j.x }\n"
       "loop { nope2 }\n"
       "{ let c = 1 }\n"
       "c\n"
       "while true { let w = 1 }\n"
       "w\n"
       "}\n",
       {"3:1: undeclared identifier 'a'", "4:14: cannot assign float32 to String", "6:1: undeclared identifier 'i'",
        "7:10: undeclared identifier 'nope'", "7:18: cannot access field on type ?", "8:8: undeclared identifier 'nope2'",
        "10:1: undeclared identifier 'c'", "12:1: undeclared identifier 'w'"}},
      // Nothing compares returns with the declared type; break and continue are not placed.
      {"func f() -> String {\nreturn 1\nbreak\ncontinue outer\nreturn nope\nreturn;\n}\n",
       {"5:8: undeclared identifier 'nope'"}},
      {"func f() {\nmatch 1 { x => x + nope }\nx\n}\n",
       {"2:20: undeclared identifier 'nope'", "3:1: undeclared identifier 'x'"}},
  });
}

TEST(SemaStmts, StaticAssertAndComptime) {
  expectDiagnostics({
      {"const N = 1\n"
       "const MSG = \"custom\"\n"
       "const func sq(n: int) -> int { return n * n }\n"
       "func f(x: int) {\n"
       "static_assert 1 == 2, \"boom\"\n"
       "static_assert 1 == 2, 42\n"
       "static_assert 1 == 2\n"
       "static_assert x == 1\n"
       "static_assert 5\n"
       "static_assert nope\n"
       "static_assert N > 1\n"
       "static_assert true, nope\n"
       "static_assert false, nope\n"
       "static_assert false, \"a\" + \"b\"\n"
       "static_assert false, MSG\n"
       "static_assert sq(3) == 9\n"
       "static_assert sq(3) == 10, \"a\\tb\"\n"
       "static_assert N == 1, 1 + \"s\"\n"
       "}\n",
       {"5:1: boom", "6:1: static assertion failed", "7:1: static assertion failed",
        "9:1: static_assert condition must be bool", "10:15: undeclared identifier 'nope'",
        "10:1: static_assert condition must be bool", "11:1: static assertion failed", "13:1: static assertion failed",
        "14:1: static assertion failed", "15:1: custom", "17:1: a\tb"}},
      // A comptime block is evaluated, never checked.
      {"func f() {\ncomptime { nope }\ncomptime { let x = 1 + \"s\" }\n}\n", {}},
  });
}

TEST(SemaStmts, EmitStoresItsText) {
  auto a = analyse(
      "const S1 = \"abc\"\n"
      "func f(s: String) {\n"
      "#emit 42\n"
      "#emit \"text\"\n"
      "#emit nope\n"
      "#emit s\n"
      "#emit true\n"
      "#emit S1\n"
      "#emit \"\\\"q\\\"\"\n"
      "#emit `raw\\n`\n"
      "#emit \"a\" + \"b\"\n"
      "}\n");
  ASSERT_TRUE(a->ok());
  EXPECT_EQ(a->diagnostics,
            (Lines{"3:1: #emit requires a string expression", "5:7: undeclared identifier 'nope'",
                   "7:1: #emit requires a string expression",
                   "11:7: arithmetic operator requires numeric operands (String, String)"}));
  Decl* f = a->item("f");
  ASSERT_NE(f, nullptr);
  Lines evaluated;
  for (Stmt* s : f->declFuncBody()->stmts) {
    ASSERT_EQ(s->kind, skEmit);
    evaluated.emplace_back(s->stmtEmitEvaluated());
  }
  EXPECT_EQ(evaluated, (Lines{"", "text", "", "", "", "abc", "\"q\"", "raw\\n", ""}));
}

TEST(SemaStmts, NestedDeclarations) {
  expectDiagnostics({
      {"func f() {\n"
       "func inner() { nope }\n"
       "struct Local { x: int }\n"
       "let l: Local = 5\n"
       "Local\n"
       "Local { x: 1 }\n"
       "const C = 1\n"
       "C\n"
       "}\n",
       {"2:1: nested functions not yet supported", "4:1: cannot assign int to Local",
        "5:1: undeclared identifier 'Local'", "6:7: unknown struct type 'Local'", "8:1: undeclared identifier 'C'"}},
  });
}

TEST(SemaStmts, WhichBodiesAreChecked) {
  expectDiagnostics({
      // Generic functions (lifetimes count), signatures, and functions that are not top-level.
      {"func g<T>(x: T) { nope }\n"
       "func l<'a>(x: &'a int) { nope }\n"
       "func sig(x: int)\n"
       "module m { func h() { nope } }\n"
       "extern { func e() { nope } }\n"
       "extend Box { func k(self: Box) { nope } }\n"
       "interface I { func d(self: &Self) { nope } }\n",
       {}},
      // Every top-level function in source order, each in a scope of its own under the globals.
      {"func b() { nope1 }\nfunc a(p: int) { nope2 }\nfunc c() { p }\n",
       {"1:12: undeclared identifier 'nope1'", "2:18: undeclared identifier 'nope2'", "3:12: undeclared identifier 'p'"}},
  });
}

TEST(SemaStmts, EveryBodyOfALargeModuleIsChecked) {
  std::string source;
  for (int i = 0; i < 5000; ++i) source += "func f" + std::to_string(i) + "() {}\n";
  source += "func bad() {\nnope\n}\nfunc Main() {\nnope2\n}\n";
  auto a = analyse(source);
  ASSERT_TRUE(a->ok());
  EXPECT_EQ(a->diagnostics, (Lines{"5002:1: undeclared identifier 'nope'", "5005:1: undeclared identifier 'nope2'"}));
}

TEST(SemaStmts, TheDriversResult) {
  auto clean = analyse("func f() { let a = 1 }\n");
  ASSERT_TRUE(clean->ok());
  EXPECT_TRUE(clean->result->diagnostics.empty());
  EXPECT_TRUE(clean->ctx().diagnostics.empty());
  EXPECT_FALSE(hasErrors(clean->result->diagnostics));

  auto a = analyse(
      "struct Box { v: int }\n"
      "func Consume(b: own Box) {}\n"
      "@[Checked]\n"
      "func Main(b: Box) {\nConsume(b)\n}\n"
      "func later() { nope }\n");
  ASSERT_TRUE(a->ok());
  EXPECT_EQ(a->diagnostics, Lines{"7:16: undeclared identifier 'nope'"});
  EXPECT_EQ(a->result->diagnostics, a->ctx().diagnostics);
  EXPECT_TRUE(hasErrors(a->result->diagnostics));
  ASSERT_FALSE(a->result->diagnostics.empty());
  EXPECT_EQ(a->result->diagnostics[0].severity, Severity::sevError);
  // The context comes back with the rules off and the last checked function's moves.
  EXPECT_FALSE(a->ctx().inChecked);
  EXPECT_EQ(a->ctx().movedVars.names(), std::vector<std::string_view>{"b"});
  EXPECT_EQ(a->ctx().module, a->parsed.parse.module);
  EXPECT_EQ(a->ctx().globalScope->parent, nullptr);
  EXPECT_FALSE(hasErrors(std::vector<Diagnostic>{}));
}

TEST(SemaStmts, CheckFuncRestoresTheCallersRules) {
  auto a = analyse(
      "struct Box { v: int }\n"
      "func Consume(b: own Box) {}\n"
      "func plain(b: Box) {\nConsume(b)\nb.v\n}\n"
      "@[Checked]\n"
      "func checked(b: Box) {\nlet c = 1\n}\n"
      "func gen<T>(b: Box) {\nnope\n}\n"
      "func sig(b: Box)\n");
  ASSERT_TRUE(a->ok());
  EXPECT_EQ(a->diagnostics, Lines{});
  SemaContext& ctx = a->ctx();
  ctx.inChecked = true;
  ctx.movedVars.clear();
  ctx.movedVars.append("z");
  // Without the attribute the rules are off inside, and the caller's state comes back after.
  checkFunc(ctx, a->item("plain"));
  EXPECT_TRUE(ctx.inChecked);
  EXPECT_EQ(ctx.movedVars.names(), std::vector<std::string_view>{"z"});
  // A checked function starts with no moves.
  checkFunc(ctx, a->item("checked"));
  EXPECT_TRUE(ctx.inChecked);
  EXPECT_TRUE(ctx.movedVars.empty());
  ctx.inChecked = false;
  checkFunc(ctx, a->item("gen"));
  checkFunc(ctx, a->item("sig"));
  EXPECT_FALSE(ctx.inChecked);
  EXPECT_EQ(formatDiagnostics(ctx.diagnostics), Lines{});
  // Diagnostics are appended as they come, equal ones included.
  emitError(ctx, SourceLocation{2, 3, 9}, "same");
  emitError(ctx, SourceLocation{2, 3, 9}, "same");
  EXPECT_EQ(formatDiagnostics(ctx.diagnostics), (Lines{"2:3: same", "2:3: same"}));
}

TEST(SemaStmts, CheckStmtTypes) {
  auto a = analyse("func f(s: String) {\ns\nlet x = 1\n{ 2 }\nif true { 3 }\n}\n");
  ASSERT_TRUE(a->ok());
  SemaContext& ctx = a->ctx();
  Scope scope(ctx.globalScope.get());
  Symbol s{symVariable, "s", makeStr()};
  define(scope, &s);
  List<Stmt*>& stmts = a->item("f")->declFuncBody()->stmts;
  EXPECT_EQ(typeText(checkStmt(ctx, stmts[0], scope)), "String");
  EXPECT_EQ(typeText(checkStmt(ctx, stmts[1], scope)), "void");
  EXPECT_EQ(typeText(checkStmt(ctx, stmts[2], scope)), "int");
  EXPECT_EQ(typeText(checkStmt(ctx, stmts[3], scope)), "void");
  EXPECT_EQ(typeText(checkStmt(ctx, nullptr, scope)), "void");
  EXPECT_EQ(describeSymbol(lookup(scope, "x")), "symVariable int -");
}

// A left-deep chain is as long as the input, not as deep as the parser allows: it is checked
// without nesting, so it draws no diagnostic at all.
TEST(SemaStmts, LongChainsNeedNoNesting) {
  std::string chain = "1";
  for (int i = 0; i < 100000; ++i) chain += " + 1";
  auto a = analyse("func f() {\nlet v = " + chain + "\n}\n");
  ASSERT_TRUE(a->ok());
  EXPECT_TRUE(a->result->diagnostics.empty());
}

TEST(SemaStmts, DeepConstantsEvaluateWithoutCrashing) {
  std::string chain = "1";
  for (int i = 0; i < 100000; ++i) chain += " + 1";
  auto a = analyse("const X = " + chain + "\nfunc f() {\nstatic_assert " + chain + " == 0\n#emit " + chain + "\n}\n");
  ASSERT_TRUE(a->ok());
}

}  // namespace
}  // namespace jix::full::testing
