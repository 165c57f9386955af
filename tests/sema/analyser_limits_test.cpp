// The analyser's own bounds, on trees deeper than the parser ever builds: the checker reports
// "nesting too deep" once where its bound is crossed, and an evaluation nested too deeply has no
// value. Trees are built by hand, since the parser stops far earlier.
#include <gtest/gtest.h>

#include <vector>

#include "lexer.h"
#include "parser.h"
#include "sema.h"
#include "sema_internal.h"

namespace jix::full {
namespace {

SourceLocation lineLoc(uint32_t line) { return SourceLocation{line, 1, 0}; }

// A constant's value after the analysis: the literal it was folded to, or "unfolded".
std::string foldedValue(const Decl* constant) {
  const Expr* v = constant->declConstValue();
  return v->kind == ekLiteral ? std::string(v->exprLit().text) : std::string("unfolded");
}

// true ? (true ? (... ? 1 : 1) ...) : 1, `depth` ternaries deep; ternary i stands on line i + 1.
Expr* nestedTernaries(AstArena& arena, int depth) {
  Expr* inner = newLiteralExpr(arena, Token{tkIntLit, "1", lineLoc(1)});
  for (int i = depth - 1; i >= 0; --i) {
    Expr* t = arena.newExpr(ekTernary, lineLoc(static_cast<uint32_t>(i + 1)));
    t->exprTernaryCond() = newLiteralExpr(arena, Token{tkBoolLit, "true", lineLoc(1)});
    t->exprTernaryThen() = inner;
    t->exprTernaryElse() = newLiteralExpr(arena, Token{tkIntLit, "1", lineLoc(1)});
    inner = t;
  }
  return inner;
}

// { { ... { 1 } ... } } as nested block expressions, `depth` blocks deep; block i and the
// statement inside it stand on line i + 1.
Expr* nestedBlocks(AstArena& arena, int depth) {
  Expr* inner = newLiteralExpr(arena, Token{tkIntLit, "1", lineLoc(1)});
  for (int i = depth - 1; i >= 0; --i) {
    SourceLocation loc = lineLoc(static_cast<uint32_t>(i + 1));
    Stmt* s = arena.newStmt(skExpr, loc);
    s->stmtExpr() = inner;
    Block* b = newBlock(arena, loc);
    std::vector<Stmt*> stmts{s};
    b->stmts = arena.copyList(stmts);
    Expr* e = arena.newExpr(ekBlock, loc);
    e->exprBlock() = b;
    inner = e;
  }
  return inner;
}

std::shared_ptr<Module> functionOf(Expr* (*build)(AstArena&, int), int depth) {
  auto m = newModule("deep.jix", {});
  Decl* f = m->arena.newDecl(dkFunc, lineLoc(1));
  f->declFuncName() = m->arena.copyText("f");
  Stmt* s = m->arena.newStmt(skExpr, lineLoc(1));
  s->stmtExpr() = build(m->arena, depth);
  Block* body = newBlock(m->arena, lineLoc(1));
  std::vector<Stmt*> stmts{s};
  body->stmts = m->arena.copyList(stmts);
  f->declFuncBody() = body;
  m->items.push_back(f);
  return m;
}

TEST(AnalyserLimits, CheckerReportsNestingTooDeepOnceWhereItIsCrossed) {
  AnalysisResult shallow = analyzeFull(functionOf(nestedBlocks, kCheckDepthBound / 2 - 10));
  EXPECT_TRUE(shallow.diagnostics.empty());

  AnalysisResult deep = analyzeFull(functionOf(nestedBlocks, 3 * kCheckDepthBound));
  ASSERT_EQ(deep.diagnostics.size(), 1u);
  // The outer statement is one level, and each block two more (the block, its statement): the
  // bound is crossed at the statement of block kCheckDepthBound / 2, on that block's line.
  EXPECT_EQ(deep.diagnostics[0].message, "nesting too deep");
  EXPECT_EQ(deep.diagnostics[0].loc.line, static_cast<uint32_t>(kCheckDepthBound / 2));
}

TEST(AnalyserLimits, EvaluationNestedTooDeeplyHasNoValue) {
  auto fold = [](int depth) {
    auto m = newModule("deep.jix", {});
    Decl* c = m->arena.newDecl(dkConst, lineLoc(1));
    c->declConstName() = m->arena.copyText("C");
    c->declConstValue() = nestedTernaries(m->arena, depth);
    m->items.push_back(c);
    AnalysisResult r = analyzeFull(m);
    return foldedValue(r.ctx.module->items[0]);
  };
  EXPECT_EQ(fold(kEvalDepthBound / 2), "1");
  EXPECT_EQ(fold(2 * kEvalDepthBound), "unfolded");
}

// A constant function that calls itself twice per level does 2^n steps' worth of work: values
// are reused within one evaluation, but the budget is charged as if each call ran, so results are
// those of plain evaluation and a call far beyond the budget still ends at once.
TEST(AnalyserLimits, ReusedValuesAreChargedTheStepsTheyTook) {
  std::string source =
      "const func f(n: int) -> int {\n  if n == 0 {\n    return 1;\n  }\n  return f(n - 1) + f(n - 1);\n}\n"
      "const A = f(14);\nconst B = f(17);\nconst C = f(60);\n";
  // f(n) costs 16 * 2^n + 2 steps or so: f(14) fits in the budget, f(17) does not.
  for (int i = 0; i < 2000; ++i) source += "const D" + std::to_string(i) + " = f(60);\n";
  LexResult lex = tokenize(source, "memo.jix");
  ParseResult parsed = parse(lex.tokens, "memo.jix");
  ASSERT_TRUE(parsed.diagnostics.empty());
  AnalysisResult r = analyzeFull(parsed.module);
  EXPECT_TRUE(r.diagnostics.empty());
  auto folded = [&](size_t item) { return foldedValue(parsed.module->items[item]); };
  EXPECT_EQ(folded(1), "16384");
  EXPECT_EQ(folded(2), "unfolded");
  EXPECT_EQ(folded(3), "unfolded");
  EXPECT_EQ(folded(parsed.module->items.size() - 1), "unfolded");
}

// Values are kept from one constant's evaluation for the next, charged with their steps; a value
// that read a constant before it was folded is not kept past that folding, since reading the
// folded literal takes far fewer steps. f(15, k) takes about 786,000 steps: once fits the budget,
// twice does not.
TEST(AnalyserLimits, KeptValuesFollowTheFoldingOfWhatTheyRead) {
  const std::string source =
      "const func f(d: int, k: int) -> int {\n  if d == 0 { return 1 }\n"
      "  return f(d - 1, 2 * k) + f(d - 1, 2 * k + 1)\n}\n"
      "const func g() -> int { return B }\n"
      "const func h() -> int { return f(15, 0) }\n"
      "const A1 = g() + 0\n"     // reads B before B is folded
      "const B = f(15, 0)\n"
      "const A2 = g() + g()\n"   // B is a literal now: cheap twice
      "const D1 = h() + 0\n"
      "const D2 = h() + 0\n"     // h() as kept from D1, within the budget
      "const D3 = h() + h()\n";  // twice over the budget, kept or not
  LexResult lex = tokenize(source, "kept.jix");
  ParseResult parsed = parse(lex.tokens, "kept.jix");
  ASSERT_TRUE(parsed.diagnostics.empty());
  AnalysisResult r = analyzeFull(parsed.module);
  EXPECT_TRUE(r.diagnostics.empty());
  auto folded = [&](size_t item) { return foldedValue(parsed.module->items[item]); };
  EXPECT_EQ(folded(3), "32768");
  EXPECT_EQ(folded(4), "32768");
  EXPECT_EQ(folded(5), "65536");
  EXPECT_EQ(folded(6), "32768");
  EXPECT_EQ(folded(7), "32768");
  EXPECT_EQ(folded(8), "unfolded");
}

// A tuple of itself, sixty times over, has 2^60 leaves: its display text is cut at the limit.
TEST(AnalyserLimits, DisplayTextsAreCutAtTheLimit) {
  TypeArena arena;
  const Type* t = makeInt();
  for (int i = 0; i < 60; ++i) {
    const Type* pair[] = {t, t};
    t = makeTuple(arena, pair);
  }
  std::string text = toString(t);
  EXPECT_EQ(text.size(), kTypeTextLimit + 3);
  EXPECT_TRUE(text.starts_with("(((((")) << text.substr(0, 20);
  EXPECT_TRUE(text.ends_with("...")) << text.substr(text.size() - 20);
  // Texts within the limit are whole.
  const Type* small[] = {makeInt(), makeBool()};
  EXPECT_EQ(toString(makeTuple(arena, small)), "(int, bool)");
}

// Messages are cut after kMessageLimit bytes and then end in "...": a long name can appear in a
// message at every use of something that does not spell it.
TEST(AnalyserLimits, MessagesAreCutAtTheLimit) {
  auto diagnosticsOf = [](const std::string& source) {
    LexResult lex = tokenize(source, "cut.jix");
    ParseResult parsed = parse(lex.tokens, "cut.jix");
    EXPECT_TRUE(lex.diagnostics.empty() && parsed.diagnostics.empty());
    std::vector<std::string> out;
    for (const Diagnostic& d : analyzeFull(parsed.module).diagnostics) out.push_back(d.message);
    return out;
  };
  // "undeclared identifier '" + name + "'" is 24 bytes longer than the name.
  const std::string whole(kMessageLimit - 24, 'n');
  const std::string over(kMessageLimit - 23, 'n');
  std::vector<std::string> got = diagnosticsOf("func Main() {\n" + whole + "\n" + over + "\n}\n");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], "undeclared identifier '" + whole + "'");
  EXPECT_EQ(got[1], "undeclared identifier '" + over.substr(0, kMessageLimit - 23) + "...");
  // A struct's long name in every access of a missing field, a long constant as a static_assert
  // message.
  const std::string name(3 * kMessageLimit, 'S');
  got = diagnosticsOf("struct " + name + " { a: int }\nconst M = \"" + std::string(2 * kMessageLimit, 'm') +
                      "\"\nfunc Main(s: " + name + ") {\ns.b\ns.b\nstatic_assert false, M\n}\n");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], "struct '" + name.substr(0, kMessageLimit - 8) + "...");
  EXPECT_EQ(got[1], got[0]);
  EXPECT_EQ(got[2], std::string(kMessageLimit, 'm') + "...");
}

// Long names take other paths than short ones (hashed once per analysis, compared by address):
// a program means the same with every name long, bound, shadowed and met through several views.
TEST(AnalyserLimits, LongNamesMeanWhatShortNamesMean) {
  const std::string program =
      "const func f(@P: int, k: int) -> int {\n"
      "  let @L = @P + k\n"
      "  if k > 0 {\n    let @P = 100\n    return @L + @P + f(@L, k - 1)\n  }\n"
      "  return @L\n}\n"
      "const A = f(1, 0)\n"
      "const B = f(2, 3)\n"
      "const C = f(2, 3) + f(1, 0)\n"
      "interface @I {\n  func m(self: &Self) -> int\n}\n"
      "struct @S { a: int }\n"
      "extend @S {\n  func m(self: &@S) -> int { return 1 }\n}\n"
      "enum @E { V(int, bool), W(x: @S) }\n"
      "func id<@T>(x: @T) -> @T { return x }\n"
      "func need<@T: @I>(x: @T) -> int { return 0 }\n"
      "func Main(d: &dyn @I, o: @E) {\n"
      "  let s = @S { a: 1 }\n"
      "  let t: @S = id(s)\n"
      "  let u: int = id(s)\n"
      "  need(s)\n  need(1)\n"
      "  d.m()\n  d.zz\n"
      "  o.data.V_1\n  o.data.V_2\n  o.data.x\n"
      "  @E_V\n  @S_m\n"
      "  static_assert B == 0\n"
      "}\n";
  auto render = [&](bool longNames) {
    std::string out;
    for (size_t i = 0; i < program.size(); ++i) {
      if (program[i] != '@') {
        out += program[i];
        continue;
      }
      char c = program[++i];
      out += c;
      if (longNames) out += std::string(kLongNameBytes + 36, static_cast<char>(c - 'A' + 'a'));
    }
    return out;
  };
  struct Outcome {
    std::vector<std::string> folded;
    std::vector<std::string> diagnostics;
  };
  auto analyse = [&](bool longNames) {
    std::string source = render(longNames);
    LexResult lex = tokenize(source, "names.jix");
    ParseResult parsed = parse(lex.tokens, "names.jix");
    EXPECT_TRUE(lex.diagnostics.empty() && parsed.diagnostics.empty());
    Outcome o;
    for (const Diagnostic& d : analyzeFull(parsed.module).diagnostics) {
      std::string m = std::to_string(d.loc.line) + ": " + std::string(d.message);
      // Each long name back to its one letter.
      for (char c : std::string("PLISETb")) {
        std::string tail(kLongNameBytes + 36, static_cast<char>(c - 'A' + 'a'));
        for (size_t at; (at = m.find(tail)) != std::string::npos;) m.erase(at, tail.size());
      }
      o.diagnostics.push_back(m);
    }
    for (Decl* d : parsed.module->items) {
      if (d != nullptr && d->kind == dkConst) o.folded.push_back(foldedValue(d));
    }
    return o;
  };
  Outcome shortNames = analyse(false);
  Outcome longNames = analyse(true);
  EXPECT_EQ(shortNames.folded, (std::vector<std::string>{"1", "328", "329"}));
  EXPECT_EQ(shortNames.diagnostics,
            (std::vector<std::string>{"27: type 'int' does not implement trait 'I'", "29: interface 'I' has no method 'zz'",
                                      "31: union 'E_Data' has no field 'V_2'", "35: static assertion failed"}));
  EXPECT_EQ(longNames.folded, shortNames.folded);
  EXPECT_EQ(longNames.diagnostics, shortNames.diagnostics);
}

}  // namespace
}  // namespace jix::full
