// Expression checking of every form but calls and field access: names and literals, the operator
// rules with their leniency (float32 results of lenient arithmetic), assignment, the other forms,
// indexing, spawn, blocks and match, and the marks written into the tree.
#include <string>
#include <vector>

#include "sema_test_support.h"

namespace jix::full::testing {
namespace {

using Lines = std::vector<std::string>;

// Each declaration serves particular cases. The import brings in u, which types as ? without a
// message, so cases with u show how a rule treats an unknown type alone, while nope always adds a
// name error. struct a gives a::b a known first segment, and a_b is the async function that spawn
// a::b() has to find.
constexpr const char* kPrelude =
    "struct Point { x: int, y: int }\n"
    "interface Shape { func area(self: &Self) -> int }\n"
    "enum Color { Red, Green }\n"
    "type Alias = Point\n"
    "func helper() {}\n"
    "import m::u\n"
    "struct a {}\n"
    "async func work(n: int) {}\n"
    "func plain() {}\n"
    "async func a_b() {}\n";

// Near types separate the rules: i8 and i32 against i for widening, b8 against b where bool8 is
// accepted too, q against mq for assignment between reference kinds, and d for a reference without
// an element type.
constexpr const char* kParams =
    "i: int, i8: int8, i32: int32, f32: float32, f64: float64, b: bool, b8: bool8, s: String, pt: Point, "
    "q: &int, mq: &mut int, rp: *int, xs: int[], d: &dyn Shape";

TEST(SemaExpr, NamesAndLiterals) {
  expectProbes(kPrelude, kParams, {
      {"42", "int"},
      {"1u8", "int"},
      {"1.5", "float64"},
      {"2.0f32", "float64"},
      {"\"s\"", "String"},
      {"c8\"s\"", "String"},
      {"`raw`", "String"},
      {"'a'", "char32"},
      {"true", "bool"},
      {"null", "*?"},
      {"i", "int"},
      {"nope", "?", {"2:1: undeclared identifier 'nope'"}},
      {"helper", "func() -> void"},
      {"u", "?"},
      // Variants are constants named with _ and typed by the tag; a path types as its first segment.
      {"Color_Red", "Color_Tag"},
      {"Color::Red", "Color"},
      {"a::b", "a"},
      {"zz::y", "?", {"2:1: undeclared identifier 'zz'"}},
      {"self", "self"},
      {"sizeof(Nope)", "int"},
      {"#line", "int"},
      {"#column", "int"},
      {"#file", "String"},
      {"#function", "String"},
      {"#date", "String"},
      {"#time", "String"},
      {"#module", "String"},
  });
  // Without a declaration, self types as a placeholder of that name, as in the table above. A
  // parameter called self takes precedence over it.
  expectProbes(kPrelude, "self: Point", {{"self", "Point"}});
}

// A failed operand test keeps the result type for !, -, ~ and postfix ++, so -true reports and is
// still bool; a failed dereference falls back to ?. Unknown types pass - and ++ but not ! or *.
// The operator ~ shares its message with -, so its cases expect the text unary '-'. Prefix ++ and
// -- accept even bool and String.
TEST(SemaExpr, UnaryAndPostfixOperators) {
  // The space in * *rp keeps the stars apart, since ** is the power operator. The inner star gives
  // int, so the outer one has no pointer left and reports at 2:1. Plain & already gives a mutable
  // reference, so &i and &mut i have the same type.
  expectProbes(kPrelude, kParams, {
      {"!b", "bool"},
      {"!b8", "bool"},
      {"!u", "bool", {"2:1: '!' requires bool operand"}},
      {"!i", "bool", {"2:1: '!' requires bool operand"}},
      {"-i8", "int8"},
      {"-u", "?"},
      {"-pt", "Point"},
      {"~i", "int"},
      {"-true", "bool", {"2:1: unary '-' requires numeric operand"}},
      {"~true", "bool", {"2:1: unary '-' requires numeric operand"}},
      {"-s", "String", {"2:1: unary '-' requires numeric operand"}},
      {"*q", "int"},
      {"*mq", "int"},
      {"*rp", "int"},
      {"*5", "?", {"2:1: dereference requires pointer operand"}},
      {"*u", "?", {"2:1: dereference requires pointer operand"}},
      {"* *rp", "?", {"2:1: dereference requires pointer operand"}},
      // An interface reference has no element: no type and no message.
      {"*d", "?"},
      {"&i", "&mut int"},
      {"&mut i", "&mut int"},
      {"&q", "&mut &int"},
      {"&nope", "&mut ?", {"2:2: undeclared identifier 'nope'"}},
      {"++b", "bool"},
      {"--s", "String"},
      {"b++", "bool", {"2:2: increment/decrement requires numeric operand"}},
      {"i--", "int"},
      {"u++", "?"},
      {"pt++", "Point"},
  });
}

// The operator families differ in what a failure returns: arithmetic gives ?, bitwise keeps the
// left type, comparison and logic give bool. They differ in leniency too. An unknown operand
// passes arithmetic, bitwise and comparison, but u && true is rejected; pt + 1 passes, yet pt != 1
// is reported.
TEST(SemaExpr, BinaryOperators) {
  // A float64 operand wins over the lenient result: f64 + u is float64, while u + 1 and even pt *
  // pt are float32. In nope + nope both sides are unknown and so lenient, which leaves the two
  // name errors as the only messages.
  expectProbes(kPrelude, kParams, {
      {"1 + 2", "int"},
      {"1.5 + 2", "float64"},
      {"2 + 1.5", "float64"},
      {"i32 * i32", "int32"},
      {"i % 2", "int"},
      {"2 ** 3", "int"},
      // Two integers give the left type; a lenient operand makes the result float32.
      {"i8 + i", "int8"},
      {"i + i8", "int"},
      {"f32 + 1", "float32"},
      {"1 + f32", "float32"},
      {"f32 + f64", "float64"},
      {"u + 1", "float32"},
      {"1 + u", "float32"},
      {"pt + 1", "float32"},
      {"pt * pt", "float32"},
      {"f64 + u", "float64"},
      {"\"a\" + \"b\"", "?", {"2:1: arithmetic operator requires numeric operands (String, String)"}},
      {"s * 2", "?", {"2:1: arithmetic operator requires numeric operands (String, int)"}},
      {"1 - b", "?", {"2:1: arithmetic operator requires numeric operands (int, bool)"}},
      {"xs + 1", "?", {"2:1: arithmetic operator requires numeric operands (int[], int)"}},
      {"1 | 2.5", "int", {"2:1: bitwise operator requires integer operands"}},
      {"i8 << 2", "int8"},
      {"u & 1", "?"},
      {"pt ^ 1", "Point"},
      {"f32 >> 1", "float32", {"2:1: bitwise operator requires integer operands"}},
      {"b & true", "bool", {"2:1: bitwise operator requires integer operands"}},
      {"b || b8", "bool"},
      {"u && true", "bool", {"2:1: logical operator requires bool operands"}},
      {"1 && 2", "bool", {"2:1: logical operator requires bool operands"}},
      {"u == 1", "bool"},
      {"1 == \"a\"", "bool", {"2:1: cannot compare types int and String"}},
      {"null == rp", "bool"},
      {"rp == null", "bool"},
      {"i < i8", "bool"},
      {"i8 == f32", "bool", {"2:1: cannot compare types int8 and float32"}},
      {"pt == pt", "bool"},
      {"pt != 1", "bool", {"2:1: cannot compare types Point and int"}},
      {"s >= s", "bool"},
      {"q == mq", "bool"},
      {"d == q", "bool"},
      // Every operand is checked, and each unknown name reported where it stands.
      {"nope + nope", "float32", {"2:1: undeclared identifier 'nope'", "2:8: undeclared identifier 'nope'"}},
  });
}

// An assignment has the type of its target, even when it is rejected. Widening goes one way: i =
// i8 passes and i8 = i does not, just as &mut int goes to &int but not back. An unknown type on
// either side is accepted, so nope = 1 gives the name error and no second message about the
// assignment.
TEST(SemaExpr, Assignments) {
  expectProbes(kPrelude, kParams, {
      {"i = 2", "int"},
      {"i = u", "int"},
      {"i = i8", "int"},
      {"u = 5", "?"},
      {"q = mq", "&int"},
      {"i = pt", "int", {"2:1: cannot assign Point to int"}},
      {"pt = 1", "Point", {"2:1: cannot assign int to Point"}},
      {"i8 = i", "int8", {"2:1: cannot assign int to int8"}},
      {"mq = q", "&mut int", {"2:1: cannot assign &int to &mut int"}},
      // Compound assignments are checked like =, without an operator test.
      {"s += 1", "String", {"2:1: cannot assign int to String"}},
      {"i += \"s\"", "int", {"2:1: cannot assign String to int"}},
      {"i <<= 1", "int"},
      {"b += 1", "bool", {"2:1: cannot assign int to bool"}},
      {"nope = 1", "?", {"2:1: undeclared identifier 'nope'"}},
  });
}

// Ternary branches, range bounds and slice elements have no leniency: 1 beside u is a mismatch,
// and so is i beside i8. After a mismatch the first part still decides the type, so 1..2.0 is
// Range<int>. A cast takes the written type, with no message even for pt as int.
TEST(SemaExpr, OtherForms) {
  // Postfix ? is a form of its own, as in 5?, so the ternaries put their ? on the next line; their
  // messages still point to the condition at 2:1. A struct literal reports at its opening brace.
  // Alias { } keeps the type Alias, while i as Alias resolves to Point. spawn work() passes
  // although work takes n, but arguments that are given are checked.
  expectProbes(kPrelude, kParams, {
      {"b\n? 1 : 2", "int"},
      {"b8\n? pt : pt", "Point"},
      {"b\n? 1 : \"a\"", "int", {"2:1: ternary branches must have same type"}},
      {"b\n? i : i8", "int", {"2:1: ternary branches must have same type"}},
      {"1\n? 1 : 2", "int", {"2:1: ternary condition must be bool"}},
      {"u\n? 1 : u", "int", {"2:1: ternary condition must be bool", "2:1: ternary branches must have same type"}},
      {"1..i", "Range<int>"},
      {"1..2.0", "Range<int>", {"2:1: range bounds must have same type"}},
      {"i8..i", "Range<int8>", {"2:1: range bounds must have same type"}},
      {"0..=u", "Range<int>", {"2:1: range bounds must have same type"}},
      // Struct literals: the name is looked up globally, the fields not at all.
      {"Point { x: undefinedName }", "Point"},
      {"Point { z: 1 }", "Point"},
      {"Shape { }", "Shape"},
      {"Alias { }", "Alias"},
      {"Color { }", "Color"},
      {"Nope { a: 1 }", "?", {"2:6: unknown struct type 'Nope'"}},
      {"helper { }", "?", {"2:8: unknown struct type 'helper'"}},
      {"geo::Point { x: 1 }", "?", {"2:12: unknown struct type 'geo::Point'"}},
      {"[1, 2]", "int[]"},
      {"[pt, pt]", "Point[]"},
      {"[]", "?[]"},
      {"[1, \"a\", true]", "int[]", {"2:1: slice elements must have same type", "2:1: slice elements must have same type"}},
      {"[u, 1]", "?[]", {"2:1: slice elements must have same type"}},
      {"[1, u]", "int[]", {"2:1: slice elements must have same type"}},
      {"[i, i8]", "int[]", {"2:1: slice elements must have same type"}},
      {"(1, \"a\")", "(int, String)"},
      {"()", "()"},
      {"(i, (b, s))", "(int, (bool, String))"},
      {"u as float32", "float32"},
      {"pt as int", "int"},
      {"i as Alias", "Point"},
      {"i as str", "String"},
      {"i is int", "bool"},
      {"nope is int", "bool", {"2:1: undeclared identifier 'nope'"}},
      {"5?", "int"},
      {"s!", "int"},
      {"nope?", "int", {"2:1: undeclared identifier 'nope'"}},
      {"spawn work(1)", "*void"},
      {"spawn work()", "*void"},
      {"spawn work(nope)", "*void", {"2:12: undeclared identifier 'nope'"}},
      {"spawn nope()", "*void", {"2:7: undeclared identifier 'nope'"}},
      {"u.await", "*void"},
      {"nope.await", "*void", {"2:1: undeclared identifier 'nope'"}},
      {"borrow &mut i", "int"},
      {"borrow &pt", "Point"},
  });
}

// The index and the target are tested separately: u["a"] fails both, with the index message first.
// An unknown index is accepted, an unknown target is not. A bad index does not lose the element
// type, so xs["a"] is still int. Messages point to the opening bracket, which is column 3 in
// xs[f32].
TEST(SemaExpr, Indexing) {
  expectProbes(kPrelude, kParams, {
      {"\"abc\"[0]", "char8"},
      {"s[i]", "char8"},
      {"xs[i]", "int"},
      {"xs[u]", "int"},
      {"q[0]", "int"},
      {"rp[1]", "int"},
      {"d[0]", "?"},
      {"xs[\"a\"]", "int", {"2:3: index must be integer"}},
      {"xs[f32]", "int", {"2:3: index must be integer"}},
      {"s[b]", "char8", {"2:2: index must be integer"}},
      {"5[0]", "?", {"2:2: cannot index non-slice/non-pointer type"}},
      {"u[0]", "?", {"2:2: cannot index non-slice/non-pointer type"}},
      {"pt[0]", "?", {"2:3: cannot index non-slice/non-pointer type"}},
      {"u[\"a\"]", "?", {"2:2: index must be integer", "2:2: cannot index non-slice/non-pointer type"}},
  });
}

// A block has the type of its trailing expression, and is void when it ends in a let or return. A
// match takes the first arm type that is known: for u, "s", 1 the unknown arm is passed over,
// String decides, and the 1 is reported at its own column, 34. Unknown arms after that pass as
// well, but int8 after int does not, as no widening applies.
TEST(SemaExpr, BlocksAndMatches) {
  expectProbes(kPrelude, kParams, {
      {"{ }", "void"},
      {"{ let a = 1; a }", "int"},
      {"{ let a = 1 }", "void"},
      {"{ i; s }", "String"},
      {"{ return 1 }", "void"},
      {"{ let a = nope; a }", "?", {"2:11: undeclared identifier 'nope'"}},
      {"match i { 1 => 1, 2 => u, _ => \"s\" }", "int", {"2:32: match arm type mismatch"}},
      {"match i { _ => u, _ => \"s\", _ => 1 }", "String", {"2:34: match arm type mismatch"}},
      {"match i { 1 => i, _ => i8 }", "int", {"2:24: match arm type mismatch"}},
      {"match i { x => x }", "?"},
      {"match i { }", "?"},
      // Bindings are unknown; a name bound twice keeps the first silently; guards are not checked.
      {"match i { (x, x) => x }", "?"},
      {"match i { Some(y) => y + 1 }", "float32"},
      {"match i { Point { x: px } => px }", "?"},
      {"match i { Shape::Circle(r, w: h) => h }", "?"},
      {"match i { x if nope => 1 }", "int"},
      {"match nope { _ => 1 }", "int", {"2:7: undeclared identifier 'nope'"}},
  });
}

// An empty program is enough, because the nodes go to the checker directly. checkExpr returns a
// type object even for a null expression, so its kind can be read without a null test. Null is
// silent, while a call node that lacks its callee is reported as an internal error.
TEST(SemaExpr, NullExpressionAndInternalCallee) {
  auto a = analyse("");
  ASSERT_TRUE(a->ok());
  SemaContext& ctx = a->ctx();
  Scope scope(ctx.globalScope.get());
  const Type* t = checkExpr(ctx, nullptr, scope);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->kind, tyUnknown);
  EXPECT_TRUE(ctx.diagnostics.empty());
  // A call without a callee cannot come from the parser.
  Expr* call = a->module().arena.newExpr(ekCall, SourceLocation{4, 2, 0});
  const Type* c = checkExpr(ctx, call, scope);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->kind, tyUnknown);
  // The 4:2 is the location given to newExpr above, so the message is placed by the call node
  // itself.
  EXPECT_EQ(formatDiagnostics(ctx.diagnostics), Lines{"4:2: internal error: nil callee in call expression"});
  List<Expr*> none;
  EXPECT_TRUE(checkExprList(ctx, none, scope).empty());
}

TEST(SemaExpr, CheckExprListKeepsOrder) {
  Probe p = probe(kPrelude, kParams, "f(i, s, nope, pt)");
  ASSERT_NE(p.expr, nullptr);
  SemaContext& ctx = p.analysis->ctx();
  // probe has already checked the whole call, with the parameters in scope and f undeclared.
  // Messages from that pass must not mix with those of the second pass over the arguments.
  ctx.diagnostics.clear();
  Scope scope(ctx.globalScope.get());
  std::vector<const Type*> types = checkExprList(ctx, p.expr->exprCallArgs(), scope);
  Lines texts;
  for (const Type* t : types) texts.push_back(typeText(t));
  // The parameters are not in this scope: only the globals are.
  EXPECT_EQ(texts, (Lines{"?", "?", "?", "?"}));
  // Since each type is ?, the order shows in the columns instead: 3, 6, 9 and 15 follow the
  // arguments from left to right.
  EXPECT_EQ(formatDiagnostics(ctx.diagnostics),
            (Lines{"2:3: undeclared identifier 'i'", "2:6: undeclared identifier 's'",
                   "2:9: undeclared identifier 'nope'", "2:15: undeclared identifier 'pt'"}));
}

// One pattern nests positional and labelled payloads, a tuple, a struct pattern and a binding with
// a guard. Opt and P are declared nowhere, and extraction still reports nothing.
TEST(SemaExpr, PatternBindings) {
  auto a = analyse("");
  ASSERT_TRUE(a->ok());
  SemaContext& ctx = a->ctx();
  ParsedPiece piece = parsePatternText("Opt::Some(x, tag: t, (y, _), 1..3, P { f: z }, w if w > 0)");
  ASSERT_TRUE(piece.diagnostics.empty());
  Scope scope(ctx.globalScope.get());
  // The parsed piece carries its node as an untyped const pointer, so the cast has to name the
  // type that parsePatternText produces.
  extractPatternBindings(ctx, static_cast<Pattern*>(const_cast<void*>(piece.node)), scope);
  extractPatternBindings(ctx, nullptr, scope);
  for (const char* name : {"x", "t", "y", "z", "w"}) {
    Symbol* s = lookup(scope, name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_EQ(describeSymbol(s), "symVariable ? -") << name;
    EXPECT_FALSE(s->isMutable);
    EXPECT_FALSE(s->owned);
  }
  // The five are x, t, y, z and w. A sixth symbol would mean that a label (tag, f), a path, the
  // wildcard or the null pattern had added one.
  EXPECT_EQ(scope.symbols.size(), 5u);
  EXPECT_TRUE(ctx.diagnostics.empty());
}

// The spawn mark follows the callee: work is async, plain is not. The segments of a path are
// joined with _, so a::b() finds a_b. A spawn without a call and one of an undeclared name stay
// unmarked.
TEST(SemaExpr, MarksWrittenIntoTheTree) {
  struct Case {
    std::string expr;
    bool async;
  };
  const std::vector<Case> spawns = {
      {"spawn work(1)", true},
      {"spawn plain()", false},
      {"spawn a::b()", true},
      {"spawn u", false},
      {"spawn nope()", false},
  };
  for (const Case& c : spawns) {
    Probe p = probe(kPrelude, kParams, c.expr);
    ASSERT_NE(p.expr, nullptr) << c.expr;
    ASSERT_EQ(p.expr->kind, ekSpawn) << c.expr;
    EXPECT_EQ(p.expr->exprSpawnAsync(), c.async) << c.expr;
  }
  // Slice indexes are marked for a bounds check in checked functions only.
  auto a = analyse(
      "@[Checked]\n"
      "func c(xs: int[], q: &int) {\nxs[0]\nq[0]\nxs[xs[1]]\n}\n"
      "func n(xs: int[]) {\nxs[0]\n}\n");
  ASSERT_TRUE(a->ok());
  EXPECT_EQ(a->diagnostics, Lines{});
  Expr* checked = stmtExpr(a->item("c"), 0);
  Expr* pointer = stmtExpr(a->item("c"), 1);
  // Statements count from 0, so this is xs[xs[1]], where the outer index and the one inside it
  // must both be marked.
  Expr* nested = stmtExpr(a->item("c"), 2);
  Expr* unchecked = stmtExpr(a->item("n"), 0);
  ASSERT_TRUE(checked && pointer && nested && unchecked);
  EXPECT_TRUE(checked->exprIndexBoundsCheck());
  // Indexing through a reference stays unmarked even in a checked function.
  EXPECT_FALSE(pointer->exprIndexBoundsCheck());
  EXPECT_TRUE(nested->exprIndexBoundsCheck());
  EXPECT_TRUE(nested->exprIndexIdx()->exprIndexBoundsCheck());
  EXPECT_FALSE(unchecked->exprIndexBoundsCheck());
}

}  // namespace
}  // namespace jix::full::testing
