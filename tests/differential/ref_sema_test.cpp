// Tests of the reference analyser itself, so that its side of a difference can be trusted: the
// type rules directly, and small programs with the diagnostics and write-backs they must give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lexer.h"
#include "parser.h"
#include "program_gen.h"
#include "ref_internal.h"
#include "ref_sema.h"
#include "writeback_dump.h"

namespace jix::full::reference {
namespace {

// What one source text gives at each stage. Parse diagnostics are kept apart from the analyser's,
// so that a typing slip in a program's syntax is not taken for a finding of the analyser.
struct Analysed {
  // The lexer's messages come first, then the parser's, in the same format as the analyser's.
  std::vector<std::string> parseDiagnostics;
  std::vector<std::string> diagnostics;  // "line:column: message"
  // Text dump of the tree, taken after the analysis; dumpLines picks the lines of interest out of
  // it.
  std::string writeBacks;
};

// Keeps the order of the input, so comparisons against the result also check the order in which
// the diagnostics were found.
std::vector<std::string> format(const std::vector<Diagnostic>& diags) {
  std::vector<std::string> out;
  for (const Diagnostic& d : diags)
    out.push_back(std::to_string(d.loc.line) + ":" + std::to_string(d.loc.column) + ": " + d.message);
  return out;
}

// Runs lexer, parser and analyser over one text. Parse errors do not stop the run: the analyser
// gets whatever module the parser gave, and callers that care must look at parseDiagnostics
// themselves.
Analysed analyseText(const std::string& source) {
  LexResult lex = tokenize(source, "test.jix");
  ParseResult parsed = parse(lex.tokens, "test.jix");
  Analysed a;
  a.parseDiagnostics = format(lex.diagnostics);
  for (const std::string& d : format(parsed.diagnostics)) a.parseDiagnostics.push_back(d);
  // The analysis has to come before the dump below, because it stores its results in the same tree
  // that is dumped.
  a.diagnostics = format(analyze(parsed.module));
  a.writeBacks = differential::dumpWriteBacks(*parsed.module);
  return a;
}

// One program with the complete list of diagnostics it must give, in order. An empty list means
// that the analyser must stay silent, which many cases rely on.
struct ProgramCase {
  std::string source;
  std::vector<std::string> diagnostics;
};

// Compares whole lists, so an additional, missing or reordered message fails the case. The checks
// are non-fatal, so the remaining programs still run, and the source is printed to tell which one
// failed.
void expectPrograms(const std::vector<ProgramCase>& cases) {
  for (const ProgramCase& c : cases) {
    Analysed a = analyseText(c.source);
    // A program that does not parse cleanly would make the comparison below meaningless, so it
    // fails in its own right.
    EXPECT_TRUE(a.parseDiagnostics.empty()) << c.source;
    EXPECT_EQ(a.diagnostics, c.diagnostics) << c.source;
  }
}

// The write-back lines of the dump that start with the given text.
std::vector<std::string> dumpLines(const std::string& dump, const std::string& prefix) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < dump.size()) {
    size_t end = dump.find('\n', pos);
    // On a last line without a newline, end is npos and the length is huge; substr clamps it to
    // the rest of the text.
    std::string line = dump.substr(pos, end - pos);
    // rfind with start position 0 can match only at the beginning of the line, so this is a prefix
    // test that does not search further.
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
    // Steps over the newline, or to the end of the text when there was none. For "a\nb" pos goes
    // 0, 2, 3 and the loop stops.
    pos = end == std::string::npos ? dump.size() : end + 1;
  }
  return out;
}

// ---- types ----------------------------------------------------------------------------------------

TEST(RefTypes, AssignabilityFollowsTheRuleOrder) {
  // Shared operands for the table. They are immutable (TypeRef points to const Type), so the rows
  // can reuse them freely.
  TypeRef i = makeInt(), i8 = makeSimple(tyInt8), i16 = makeSimple(tyInt16), u = makeSimple(tyUInt);
  TypeRef f32 = makeSimple(tyFloat32), f64 = makeSimple(tyFloat64), tp = makeTypeParam("T");
  TypeRef named = makeNamed("S"), unknown = makeUnknown();
  // The direction matters: source is the value's type and target the type it is stored into, and
  // several pairs below differ when swapped.
  struct Row {
    TypeRef source, target;
    bool assignable;
  };
  // Rows that look alike but differ mark the edges of the rules. A type parameter accepts an int
  // but is not accepted as one, while the unknown type passes both ways. int8 widens to int but
  // not to int16, and int and uint convert both ways. float32 widens to float64, but an int does
  // not become a float. A reference may become a pointer, though a pointer becomes a reference
  // only with an unknown pointee. Slices need equal elements even where the elements alone would
  // convert.
  std::vector<Row> rows = {
      {tp, i, false},
      {i, tp, true},
      {unknown, named, true},
      {named, unknown, true},
      {i8, i16, false},
      {i8, i, true},
      {i, u, true},
      {u, i, true},
      {f64, f32, false},
      {f32, f64, true},
      {i, f64, false},
      {named, makeNamed("S"), true},
      {named, makeNamed("R"), false},
      {named, i, false},
      {makeWrapper(tyPointer, makeSimple(tyChar8)), makeStr(), true},
      {makeWrapper(tyPointer, makeSimple(tyChar16)), makeStr(), false},
      {makeWrapper(tyRef, i), makeDynRef("I"), true},
      {makeWrapper(tyMutRef, named), makeDynRef("I"), true},
      {makeDynRef("I"), makeWrapper(tyRef, i), false},
      {makeDynRef("I"), makeDynRef("J"), true},
      {makeSimple(tyBool8), makeSimple(tyBool32), true},
      {makeSimple(tyChar8), makeSimple(tyChar16), false},
      {makeWrapper(tyMutRef, makeSimple(tyInt32)), makeWrapper(tyRef, i), true},
      {makeWrapper(tyRef, i), makeWrapper(tyMutRef, i), false},
      {makeWrapper(tyPointer, i), makeWrapper(tyRef, i), false},
      {makeWrapper(tyRef, i), makeWrapper(tyPointer, i), true},
      {makeWrapper(tyPointer, unknown), makeWrapper(tyMutRef, i), true},
      {makeWrapper(tySlice, i), makeWrapper(tySlice, makeSimple(tyInt32)), false},
  };
  // Types in the table are non-null, so they can be dereferenced; their display names go into the
  // message because the rows carry no label.
  for (const Row& r : rows)
    EXPECT_EQ(isAssignableTo(*r.source, *r.target), r.assignable) << toString(*r.source) << " to " << toString(*r.target);
}

TEST(RefTypes, EqualityAndDisplay) {
  // The function takes references that may be null, so both null cases are pinned before the
  // structural ones.
  EXPECT_TRUE(typeEquals(nullptr, nullptr));
  EXPECT_FALSE(typeEquals(makeInt(), nullptr));
  // Equal names are not enough: a type parameter T and a named type T have different kinds.
  EXPECT_FALSE(typeEquals(makeTypeParam("T"), makeNamed("T")));
  // The interface name takes no part in equality, in line with the assignability row from one dyn
  // reference to another.
  EXPECT_TRUE(typeEquals(makeDynRef("A"), makeDynRef("B")));
  // The return type is stored as the last element, after the parameters; the display has to split
  // it off again. With no parameters the list holds the return type alone and the parentheses stay
  // empty.
  EXPECT_EQ(toString(*makeFunc({makeInt(), makeBool()}, makeVoid())), "func(int, bool) -> void");
  EXPECT_EQ(toString(*makeFunc({}, makeInt())), "func() -> int");
  EXPECT_EQ(toString(*makeTuple({})), "()");
  // Prefix and suffix combine without parentheses: this is a mutable reference to a slice of
  // strings, and the brackets belong to the slice.
  EXPECT_EQ(toString(*makeWrapper(tyMutRef, makeWrapper(tySlice, makeStr()))), "&mut String[]");
  EXPECT_EQ(toString(*makeWrapper(tyRange, makeInt())), "Range<int>");
  EXPECT_EQ(toString(*makeDynRef("Shape")), "&dyn Shape");
}

// ---- compile-time evaluation ------------------------------------------------------------------------

// The folded value of the constant C, or "unfolded". A folded literal stands at the constant's
// own location.
std::string foldedValue(const std::string& program) {
  // Tells a folded constant from one whose initialiser merely is a literal already, by location:
  // folding places the new literal at the declaration, while a written literal keeps its own
  // place. In "const C = 0x10;" the declaration is at 1:1 and the literal at 1:11, so the result
  // is "unfolded".
  Analysed a = analyseText(program);
  // The space after C keeps constants whose names merely begin with C out of the match.
  for (const std::string& line : dumpLines(a.writeBacks, "const C ")) {
    // Cuts from the '@' up to the next space, giving for example "@1:1" with the '@' included,
    // ready to be searched for in the value.
    std::string declLoc = line.substr(line.find('@'), line.find(' ', line.find('@')) - line.find('@'));
    std::string value = line.substr(line.find(" = ") + 3);
    // The word " token" after the location ends the match: without it "@1:1" would also be found
    // at the start of "@1:11", and an untouched literal would count as folded.
    if (value.find("literal \"") == std::string::npos || value.find("\" " + declLoc + " token") == std::string::npos)
      return "unfolded";
    // Keeps the text up to and including the closing quote of the literal, such as integer literal
    // "14", and drops the location behind it.
    return value.substr(0, value.find("\" @") + 1);
  }
  // No line for C was dumped at all. The separate word keeps a broken program or a changed dump
  // format from passing as "unfolded".
  return "missing";
}

TEST(RefEval, ConstantsFoldToLiteralsOrStayUnfolded) {
  // The program must declare a constant named C, since foldedValue looks for no other name.
  struct Row {
    std::string program;
    std::string folded;
  };
  // Division and remainder truncate toward zero: -7 / 2 is -3 and -7 % 2 is -1. Division by zero
  // and results outside int64 give no value. The && needs both operands, so false && x stays
  // unfolded, whereas a ternary evaluates just the chosen branch. A block takes its first
  // expression as value, so { 1; 2 } gives 1. Surplus call arguments are ignored and missing ones
  // give no value. A called function sees its caller's locals, which is how g finds k = 7 through
  // h. Folded strings are written back with quotes around their value.
  std::vector<Row> rows = {
      {"const C = 2 + 3 * 4;", "integer literal \"14\""},
      {"const N = -5;\nconst C = N * 2;", "integer literal \"-10\""},
      {"const C = -7 / 2;", "integer literal \"-3\""},
      {"const C = -7 % 2;", "integer literal \"-1\""},
      {"const C = 7 % -2;", "integer literal \"1\""},
      {"const C = 7 / 0;", "unfolded"},
      {"const C = 9223372036854775807 + 1;", "unfolded"},
      {"const C = -(-9223372036854775807 - 1);", "unfolded"},
      {"const C = (-9223372036854775807 - 1) / -1;", "unfolded"},
      {"const C = 9223372036854775807;", "integer literal \"9223372036854775807\""},
      {"const C = 0x10;", "unfolded"},
      {"const C = 1u8;", "unfolded"},
      {"const C = 1 < 2 && 3 > 2;", "boolean literal \"true\""},
      {"const C = true == true;", "unfolded"},
      {"const C = \"a\" == \"a\";", "unfolded"},
      {"const C = false && x;", "unfolded"},
      {"const C = c\n? 1 : 2;", "unfolded"},
      {"const C = true\n? 1 : 1 / 0;", "integer literal \"1\""},
      {"const C = { let x = 2; x * 3 };", "integer literal \"6\""},
      {"const C = { 1; 2 };", "integer literal \"1\""},
      {"const C = { if y > 0 { return 1; } 5 };", "unfolded"},
      {"const C = { if true { let z = 1; } z };", "unfolded"},
      {"const C = A + 1;\nconst A = 2;", "integer literal \"3\""},
      {"const C = C + 1;", "unfolded"},
      {"const func sq(n: int) -> int { return n * n; }\nconst C = sq(4);", "integer literal \"16\""},
      {"const func sq(n: int) -> int { return n * n; }\nconst C = sq(4, 5);", "integer literal \"16\""},
      {"const func sq(n: int) -> int { return n * n; }\nconst C = sq();", "unfolded"},
      {"func sq(n: int) -> int { return n * n; }\nconst C = sq(4);", "unfolded"},
      {"const func g() -> int { return k; }\nconst C = g();", "unfolded"},
      {"const func g() -> int { return k; }\nconst func h() -> int { let k = 7; return g(); }\nconst C = h();",
       "integer literal \"7\""},
      {"const func f() -> int { if false { return 1; } else if true { return 2; } else { return 3; } }\nconst C = f();",
       "integer literal \"2\""},
      {"const func f(c: bool) -> int { if false { return 1; } else if c { return 2; } else { return 3; } }\n"
       "const C = f(x);",
       "unfolded"},
      {"const func f(n: int) -> int { return f(n + 1); }\nconst C = f(0);", "unfolded"},
      // the step budget cuts an evaluation that would take exponential time
      {"const func fib(n: int) -> int { return fib(n - 1) + fib(n - 2); }\nconst C = fib(40);", "unfolded"},
      // strings are not decoded a second time
      {"const C = \"a\\tb\";", "string literal \"\\\"a\\tb\\\"\""},
      {"const C = \"\\\\x41\";", "string literal \"\\\"\\\\x41\\\"\""},
      {"const Q = \"\\\"hi\\\"\";\nconst C = Q;", "string literal \"\\\"\\\"hi\\\"\\\"\""},
      {"const C = `a\\n`;", "string literal \"\\\"a\\\\n\\\"\""},
      {"const C = c8\"xy\";", "string literal \"\\\"xy\\\"\""},
  };
  // Comparing against "unfolded" matters as much as the values: folding too much is a difference
  // from the rules just as folding too little is.
  for (const Row& r : rows) EXPECT_EQ(foldedValue(r.program), r.folded) << r.program;
}

TEST(RefEval, NestingBoundCutsDeepConstantChains) {
  // 256 nested references are evaluated; one more gives no value.
  auto chain = [](int n) {
    // Builds C = K1, K1 = K2 and so on up to Kn = 1, so evaluating C nests n references. C has to
    // stand first: constants are folded in declaration order, and reading one that is folded
    // already would not descend through the chain.
    std::string s = "const C = K1;\n";
    for (int i = 1; i < n; ++i) s += "const K" + std::to_string(i) + " = K" + std::to_string(i + 1) + ";\n";
    s += "const K" + std::to_string(n) + " = 1;\n";
    return s;
  };
  // The pair sits exactly on the bound: 256 still has a value and 257 has none. Moving the limit
  // by one in either direction breaks one of the two lines.
  EXPECT_EQ(foldedValue(chain(256)), "integer literal \"1\"");
  EXPECT_EQ(foldedValue(chain(257)), "unfolded");
}

TEST(RefEval, StepBudgetAllowsAMillionStepsAndNotOneMore) {
  using differential::stepsExpr;
  const std::string helper = std::string(differential::stepsHelperDecl()) + "\n";
  // Builds the text that foldedValue returns for an integer constant, from the value that comes
  // with the generated expression.
  auto folded = [](int64_t v) { return "integer literal \"" + std::to_string(v) + "\""; };
  // Each generated expression carries its text and its value. The small one shows that the
  // generator and the evaluator agree on the value well inside the budget, so a failure at the
  // limit points to the step count.
  differential::StepsExpr fits = stepsExpr(1000000), small = stepsExpr(37);
  struct Row {
    std::string program;
    std::string folded;
  };
  // Worked sum for BIG declared first: 999997 steps for the right side, two for reading BIG and
  // one for the addition make exactly 1000000. Declared after C, BIG is not folded yet and its
  // 600000 steps are spent again, which exceeds the budget. In the last row, A goes 100 steps
  // over, and C must still fold to 512: running out in one evaluation leaves nothing behind for
  // the next.
  std::vector<Row> rows = {
      {helper + "const C = " + small.text + ";", folded(small.value)},
      {helper + "const C = " + fits.text + ";", folded(fits.value)},
      {helper + "const C = " + stepsExpr(1000001).text + ";", "unfolded"},
      // a folded constant costs two steps where it is read, an unfolded one its whole expression
      {helper + "const BIG = " + stepsExpr(600000).text + ";\nconst C = BIG + " + stepsExpr(999997).text + ";",
       folded(stepsExpr(600000).value + stepsExpr(999997).value)},
      {helper + "const C = BIG + " + stepsExpr(999997).text + ";\nconst BIG = " + stepsExpr(600000).text + ";", "unfolded"},
      // the same through a constant function, where the call costs one step and its return two
      {helper + "const BIG = " + stepsExpr(600000).text + ";\nconst func readBig() -> int { return BIG; }\nconst C = readBig() + " +
           stepsExpr(999996).text + ";",
       folded(stepsExpr(600000).value + stepsExpr(999996).value)},
      {helper + "const func readBig() -> int { return BIG; }\nconst C = readBig() + " + stepsExpr(999996).text +
           ";\nconst BIG = " + stepsExpr(600000).text + ";",
       "unfolded"},
      // cut by the budget inside its last call; the same call alone afterwards has its value
      {helper + "const A = " + stepsExpr(1000000 - differential::stepsOfHelperCall(9) - 1 + 100).text +
           " + stepsT(9);\nconst C = stepsT(9);",
       folded(512)},
  };
  // The generated expressions can be very long, so the failure message shows just the beginning of
  // the program.
  for (const Row& r : rows) EXPECT_EQ(foldedValue(r.program), r.folded) << r.program.substr(0, 200);
  // The condition E == V + 1 costs E and two steps; pickFits(E - V) costs E and seven.
  auto assertion = [&](uint64_t steps) {
    // The argument counts the steps of E alone; the comparison around it adds its own two.
    differential::StepsExpr e = stepsExpr(steps);
    // Comparing with the value plus one makes the condition false. A completed evaluation
    // therefore reports "fits", while one cut by the budget has no value and reports nothing, so
    // the two outcomes can be told apart.
    return helper + "func main() {\n  static_assert " + e.text + " == " + std::to_string(e.value + 1) + ", \"fits\";\n}\n";
  };
  // 999998 + 2 is the full million and the assertion is decided; 999999 + 2 is one step too many
  // and it stays silent.
  expectPrograms({{assertion(999998), {"3:3: fits"}}, {assertion(999999), {}}});
  // The same boundary for #emit, seen through the written-back text instead of a diagnostic.
  auto emit = [&](uint64_t steps) {
    // E minus its own value is 0, so pickFits returns "fits" if the argument was evaluated
    // correctly, and a wrong sum would show up as "off".
    differential::StepsExpr e = stepsExpr(steps);
    return helper + "const func pickFits(v: int) -> String { if v == 0 { return \"fits\"; } return \"off\"; }\n" +
           "func main() {\n  #emit pickFits(" + e.text + " - " + std::to_string(e.value) + ");\n}\n";
  };
  EXPECT_EQ(dumpLines(analyseText(emit(999993)).writeBacks, "emit"), (std::vector<std::string>{"emit @4:3 \"fits\""}));
  // One step more and no emit line appears in the dump.
  EXPECT_EQ(dumpLines(analyseText(emit(999994)).writeBacks, "emit"), (std::vector<std::string>{}));
}

TEST(RefEval, NestingBoundCountsCallsAndConstantReferences) {
  // deep(n, k) nests n + 1 calls of deep and k + 1 of stepsT: 256 levels are allowed.
  const std::string prelude = std::string(differential::stepsHelperDecl()) +
                              "\nconst func deep(n: int, k: int) -> int { if n == 0 { return stepsT(k); } return deep(n - 1, k); }\n";
  // deep(251, 3) nests 252 calls of deep and 4 of stepsT, together 256, and yields stepsT(3) = 8.
  EXPECT_EQ(foldedValue(prelude + "const C = deep(251, 3);"), "integer literal \"8\"");
  // 253 + 4 makes 257 levels, one more than allowed.
  EXPECT_EQ(foldedValue(prelude + "const C = deep(252, 3);"), "unfolded");
  // one constant more on the way: one level more
  EXPECT_EQ(foldedValue(prelude + "const C = D;\nconst D = deep(250, 3);"), "integer literal \"8\"");
  // The reference to D takes a level too: 1 + 252 + 4 is 257. D on its own would still fold, so it
  // is the reading from C that goes over.
  EXPECT_EQ(foldedValue(prelude + "const C = D;\nconst D = deep(251, 3);"), "unfolded");
  // read after D was folded, the reference to D costs no call levels
  EXPECT_EQ(foldedValue(prelude + "const D = deep(251, 3);\nconst C = D;"), "integer literal \"8\"");
}

TEST(RefEval, StaticAssertAndEmitUseTheEvaluator) {
  // A condition or text that cannot be evaluated is passed over in silence, as with the variable x
  // and the parameter s. Errors come from a known false condition or from a wrong type. A message
  // that is not a string falls back to the fixed text, and a failed assertion inside a comptime
  // block is not reported.
  expectPrograms({
      {"func main() {\n  static_assert 1 == 2, \"one\";\n}", {"2:3: one"}},
      {"func main() {\n  static_assert 1 == 2, 42;\n}", {"2:3: static assertion failed"}},
      {"func main() {\n  let x = 1;\n  static_assert x == 1;\n}", {}},
      {"func main() {\n  static_assert 5;\n}", {"2:3: static_assert condition must be bool"}},
      {"func main() {\n  comptime { static_assert false; }\n}", {}},
      {"func main() {\n  #emit 42;\n}", {"2:3: #emit requires a string expression"}},
      {"func main(s: String) {\n  #emit s;\n}", {}},
  });
  // Covers both sources of the emitted text, a named string constant and a literal written in
  // place.
  Analysed a = analyseText("const S = \"t\\n\";\nfunc main() {\n  #emit S;\n  #emit \"x\";\n}");
  // Each text is recorded at its own #emit statement, not at the constant it came from.
  EXPECT_EQ(dumpLines(a.writeBacks, "emit"),
            (std::vector<std::string>{"emit @3:3 \"t\\n\"", "emit @4:3 \"x\""}));
}

// ---- declarations ---------------------------------------------------------------------------------

TEST(RefDecls, DuplicatesByKindPair) {
  // The later declaration is the one reported, at its own location, and the order of a pair
  // matters. A bodyless function goes with a definition on either side, but an extern function
  // followed by a definition clashes while the reverse does not. An import clashes with a later
  // function, not with an earlier one. An enum claims names like Color_Red for its variants, which
  // collides only with a constant declared after it. The column in 2:8 is that of func, behind the
  // extern keyword.
  expectPrograms({
      {"func f() {}\nfunc f() {}", {"2:1: duplicate symbol 'f'"}},
      {"func f();\nfunc f() {}\nfunc f();\nfunc f();", {}},
      {"struct S {}\nfunc S();", {"2:1: duplicate symbol 'S'"}},
      {"func S() {}\nstruct S {}", {"2:1: duplicate symbol 'S'"}},
      {"extern func f();\nfunc f() {}", {"2:1: duplicate symbol 'f'"}},
      {"extern func f();\nfunc f();", {}},
      {"func f() {}\nextern func f();", {}},
      {"struct f {}\nextern func f();", {"2:8: duplicate symbol 'f'"}},
      {"import a::f;\nfunc f() {}", {"2:1: duplicate symbol 'f'"}},
      {"func f() {}\nimport a::f;", {}},
      {"enum Color { Red }\nconst Color_Red = 1;", {"2:1: duplicate symbol 'Color_Red'"}},
      {"const Color_Red = 1;\nenum Color { Red }", {}},
      {"const A = 1;\nconst A = 2;", {"2:1: duplicate symbol 'A'"}},
      {"interface I {}\ntype I = int;\nunion I { x: int; }", {"2:1: duplicate symbol 'I'", "3:1: duplicate symbol 'I'"}},
  });
}

TEST(RefDecls, CompletionReplacesTheBodylessDeclaration) {
  // The definition's type wins: calling with the definition's arity is accepted.
  expectPrograms({
      {"func f(a: int);\nfunc f(a: int, b: int) {}\nfunc main() {\n  f(1, 2);\n}", {}},
      {"func f(a: int, b: int) {}\nfunc f(a: int);\nfunc main() {\n  f(1);\n}", {"4:4: expected 2 arguments, got 1"}},
  });
}

TEST(RefDecls, MethodsByName) {
  // A function named after a struct and an underscore becomes its method if the struct is declared
  // earlier and the first parameter is called self. The first program proves the lookup by the
  // method's return type: int cannot go into a String. Where no method is found, the call falls
  // back to field access, which leaves two messages, one for the field and one for the call.
  expectPrograms({
      {"struct Point { x: int }\nfunc Point_len(self: Point) -> int { return 1; }\n"
       "func main(p: Point) {\n  let n: String = p.len();\n}",
       {"4:3: cannot assign int to String"}},
      // declared before the struct: no method
      {"func Point_len(self: Point) -> int { return 1; }\nstruct Point { x: int }\n"
       "func main(p: Point) {\n  p.len();\n}",
       {"4:4: struct 'Point' has no field 'len'", "4:8: cannot call non-function field 'len' on type Point"}},
      // the longest struct prefix wins
      {"struct P {}\nstruct P_x {}\nfunc P_x_y(self: P_x) {}\nfunc main(a: P_x, b: P) {\n  a.y();\n  b.x_y();\n}",
       {"6:4: struct 'P' has no field 'x_y'", "6:8: cannot call non-function field 'x_y' on type P"}},
      // a first parameter not named self is never a method
      {"struct P {}\nfunc P_m(me: P) {}\nfunc main(a: P) {\n  a.m();\n}",
       {"4:4: struct 'P' has no field 'm'", "4:6: cannot call non-function field 'm' on type P"}},
  });
}

TEST(RefDecls, ExtendBlocksRewriteTypeParameterLists) {
  // Two blocks that differ in one point, whether the block itself has type parameters, since that
  // decides what happens to the methods' lists.
  Analysed a = analyseText(
      "extend Vec<T> {\n  func get(self: &Vec<T>, i: int) -> T;\n  func map<U>(self: Vec<T>) -> U;\n}\n"
      "extend Box {\n  func map<U>(self: Box) -> U;\n}\n");
  // A block's parameters replace a method's own list, so map<U> inside Vec<T> is dumped with <T>.
  // Box has none, and map keeps <U>.
  EXPECT_EQ(dumpLines(a.writeBacks, "func"),
            (std::vector<std::string>{"func get @2:3 <T>", "func map @3:3 <T>", "func map @6:3 <U>"}));
  // the member of a block without type parameters does not bind its own: U is a named type
  expectPrograms({
      {"extend Box {\n  func map<U>(self: Box) -> U;\n}\nstruct Box {}\nfunc main(b: Box) {\n  let n: int = b.map();\n}", {}},
      {"extend Vec<T> {\n  func get(self: Vec<T>) -> T;\n}\nfunc main(v: Vec<int>) {\n  let n: String = v.get();\n}", {}},
  });
}

TEST(RefDecls, TypeParameterBindingsPutBackEarlierEntries) {
  // The alias T and the type parameter T share one table entry. Assigning a string to a T
  // afterwards makes the restored meaning visible: the message names int, which it could not do if
  // the binding had leaked or the alias had been erased.
  expectPrograms({
      {"type T = int;\nfunc id<T>(x: T) -> T { return x; }\nfunc main() {\n  let a: T = \"s\";\n}",
       {"4:3: cannot assign String to int"}},
      // a generic call binds T for its return type and restores the alias afterwards
      {"func id<T>(x: T) -> T { return x; }\ntype T = int;\nfunc main() {\n  id(true);\n  let a: T = \"s\";\n}",
       {"5:3: cannot assign String to int"}},
      // an associated type stays a type parameter (lenient as an initialiser)
      {"interface I { type Item; }\nfunc g<Item>(x: Item) {}\nfunc main(x: Item) {\n  let a: int = x;\n}", {}},
  });
}

TEST(RefDecls, InnerModulesAndExternBlocksStayInvisible) {
  // Names declared inside a module or an extern block do not enter the global scope, and neither
  // does a single extern variable. A top-level extern function behaves differently, as the
  // duplicate rules show.
  expectPrograms({
      {"module m { func inner() {} }\nextern { func ext(); v: int; }\nextern w: int;\n"
       "func main() {\n  inner();\n  ext();\n  v;\n  w;\n}",
       {"5:3: undeclared identifier 'inner'", "6:3: undeclared identifier 'ext'", "7:3: undeclared identifier 'v'",
        "8:3: undeclared identifier 'w'"}},
  });
}

// ---- generics -------------------------------------------------------------------------------------

TEST(RefGenerics, InferenceBoundsAndConflicts) {
  // Inference wants the same type at each use of T: int32 and int conflict although they convert
  // to each other. A bound is met through a reference too, so need(&s) passes, but the extend
  // block on int does not make int implement Shape. An interface name that does not exist is let
  // through for the struct S and still reported for int.
  expectPrograms({
      {"func f<T>(a: T, b: T) -> T { return a; }\nstruct S {}\n"
       "func main(x: int8, s: S) {\n  f(x, s);\n}",
       {"4:4: conflicting types for type parameter 'T': int8 vs S"}},
      {"func g<T>(p: &T, q: &T) {}\nfunc main() {\n  let x: int32 = 1;\n  let y: int = 2;\n  g(&x, &y);\n}",
       {"5:4: conflicting types for type parameter 'T': int32 vs int"}},
      {"interface Shape { func area(self: &Self) -> int; }\nstruct Sq {}\n"
       "extend Sq { func area(self: &Sq) -> int { return 1; } }\n"
       "extend int { func area(self: int) -> int { return 1; } }\nstruct No {}\n"
       "func need<T: Shape>(x: T) {}\nfunc main(s: Sq, n: No) {\n  need(s);\n  need(&s);\n  need(5);\n  need(n);\n}",
       {"10:7: type 'int' does not implement trait 'Shape'", "11:7: type 'No' does not implement trait 'Shape'"}},
      {"func need<T: Missing>(x: T) {}\nstruct S {}\nfunc main(s: S) {\n  need(s);\n  need(1);\n}",
       {"5:7: type 'int' does not implement trait 'Missing'"}},
      {"func need<T: Shape>(x: T) {}\ninterface Shape {}\nfunc main() {\n  need([1]);\n}",
       {"4:7: type 'int[]' does not implement trait 'Shape'"}},
      // U's argument is shown as T: the bounds see the alias, the return type T's binding
      {"type T = int;\ninterface I {}\nfunc hT<T, U: I>(a: U, b: T) -> (T, U);\nfunc main() {\n"
       "  let a: bool8 = hT(T { x: 1 }, \"s\");\n}",
       {"5:20: type 'int' does not implement trait 'I'", "5:3: cannot assign (String, String) to bool8"}},
  });
  // Calls that should record inferred arguments stand beside calls that should not, and assigning
  // the results to String makes the substituted return types show up in the diagnostics.
  Analysed a = analyseText(
      "func id<T>(x: T) -> T { return x; }\nfunc h<T>(p: own T) -> T;\nfunc r<'a>(x: &'a int) {}\n"
      "func main(p: *int, n: int) {\n  let a: String = id(5);\n  let b: String = h(1);\n  let c: String = id<int>(u);\n"
      "  let d: String = id<*int>(p);\n  r(&n);\n  r();\n}");
  // h(1) gives no message because nothing is inferred through the own parameter. The undeclared u
  // is not reported either: a call with explicit type arguments leaves its arguments unchecked.
  EXPECT_EQ(a.diagnostics, (std::vector<std::string>{"5:3: cannot assign int to String", "7:3: cannot assign int to String",
                                                     "10:4: expected 1 arguments, got 0"}));
  // Explicit type arguments are not recorded as inferred, and the wrong-arity call r() records
  // nothing. A lifetime parameter gets a placeholder entry. The location is that of the opening
  // parenthesis, as in 5:21.
  EXPECT_EQ(dumpLines(a.writeBacks, "call"),
            (std::vector<std::string>{"call @5:21 inferred [int]", "call @9:4 inferred [lifetime]"}));
}

// ---- expressions, calls and field access ----------------------------------------------------------

TEST(RefExpr, OperatorsAndForms) {
  // Adding 1 to an operand of unknown type gives float32, which is what the first message shows.
  // Prefix ++ checks its operand and postfix does not. Slice elements are compared with the first,
  // so [1, "a", true] reports twice at the same place. Field values of a struct literal are not
  // checked, hence no message for undefinedName. Operand errors are followed by the error of the
  // enclosing form, so the order of the lists matters.
  expectPrograms({
      {"func main() {\n  for u in 0 {\n    let a: String = u + 1;\n    !u;\n    u == 1;\n  }\n}",
       {"3:5: cannot assign float32 to String", "4:5: '!' requires bool operand"}},
      {"func main() {\n  \"a\" + \"b\";\n  -true;\n  ~true;\n  *5;\n  1 | 2.5;\n  1 == \"a\";\n}",
       {"2:3: arithmetic operator requires numeric operands (String, String)", "3:3: unary '-' requires numeric operand",
        "4:3: unary '-' requires numeric operand", "5:3: dereference requires pointer operand",
        "6:3: bitwise operator requires integer operands", "7:3: cannot compare types int and String"}},
      {"func main(b: bool) {\n  ++b;\n  b++;\n}", {"3:4: increment/decrement requires numeric operand"}},
      {"func main(x: int) {\n  x += \"s\";\n  let r = 1..2.0;\n  [1, \"a\", true];\n}",
       {"2:3: cannot assign String to int", "3:11: range bounds must have same type",
        "4:3: slice elements must have same type", "4:3: slice elements must have same type"}},
      {"func main(c: bool) {\n  let t = (c\n  ? 1 : \"a\");\n}", {"2:12: ternary branches must have same type"}},
      {"func main(s: int[]) {\n  let c: String = \"abc\"[0];\n  s[\"a\"];\n  5[0];\n}",
       {"2:3: cannot assign char8 to String", "3:4: index must be integer", "4:4: cannot index non-slice/non-pointer type"}},
      {"struct Box { v: int }\nfunc main() {\n  Nope { a: 1 };\n  Box { v: undefinedName };\n}",
       {"3:8: unknown struct type 'Nope'"}},
      {"func main(n: int) {\n  let m = match n { 1 => 1, 2 => u, _ => \"s\" };\n  let k = match n { (x, x) => x };\n}",
       {"2:34: undeclared identifier 'u'", "2:42: match arm type mismatch"}},
      // an interface reference dereferences and indexes to the unknown type, silently
      {"interface I {}\nfunc main(d: &dyn I) {\n  let a: String = *d;\n  let b: String = d[0];\n}", {}},
  });
}

TEST(RefExpr, CallsOnEveryRoute) {
  // A wrong number of arguments is reported at the opening parenthesis. For methods the numbering
  // leaves out self, so the string passed for k is argument 1. Methods added to int are found on
  // an int, but those added to str are not found on a String. Calls through an interface reference
  // check their arguments against the interface's declaration.
  expectPrograms({
      {"func f(a: int, b: int) -> int { return a; }\nfunc main(x: int) {\n  f(1);\n  f(1, \"x\");\n  g();\n  x();\n}",
       {"3:4: expected 2 arguments, got 1", "4:4: argument 2: expected int, got String", "5:3: undeclared identifier 'g'",
        "6:4: cannot call non-function type int"}},
      {"struct Box {}\nfunc main() {\n  Box::make();\n}", {"3:12: cannot call non-function type Box"}},
      {"struct Box {}\nextend Box {\n  func area(self: Box) -> int { return 1; }\n  func scale(self: Box, k: int) {}\n}\n"
       "func main(b: Box) {\n  b.area(1);\n  b.scale();\n  b.scale(\"x\");\n}",
       {"7:9: too many arguments for method 'area'", "8:10: too few arguments for method 'scale'",
        "9:10: argument 1: expected int, got String"}},
      {"interface Shape { func area(self: &Self, k: int) -> int; }\nfunc main(d: &dyn Shape) {\n  d.area(\"x\");\n  d.size();\n}",
       {"3:9: argument 1: expected int, got String", "4:4: interface 'Shape' has no method 'size'",
        "4:9: cannot call non-function field 'size' on type &dyn Shape"}},
      // the fallback checks the object once
      {"func main() {\n  q.m();\n}",
       {"2:3: undeclared identifier 'q'", "2:4: cannot access field on type ?",
        "2:6: cannot call non-function field 'm' on type ?"}},
      {"extend str { func shout(self: String) {} }\nextend int { func abs(self: int) -> int { return 1; } }\n"
       "func main(s: String, n: int) {\n  n.abs();\n  s.shout();\n}",
       {"5:4: cannot access field on type String", "5:10: cannot call non-function field 'shout' on type String"}},
      // explicit type arguments: the arguments are not checked
      {"func id<T>(x: T) -> T { return x; }\nfunc main() {\n  let a: String = id<int>(undeclaredArg);\n}",
       {"3:3: cannot assign int to String"}},
      {"async func work() {}\nfunc plain() {}\nfunc main() {\n  spawn work();\n  spawn plain();\n}", {}},
  });
  // One call to an async function and one to a name that is not declared, to show that the mark
  // depends on what the name resolves to.
  Analysed a = analyseText("async func work() {}\nfunc main() {\n  spawn work();\n  spawn other();\n}");
  // The mark sits at the spawn statement, and the unresolved call gets none.
  EXPECT_EQ(dumpLines(a.writeBacks, "spawn"), (std::vector<std::string>{"spawn @3:3 async"}));
}

TEST(RefExpr, FieldAccess) {
  // Access looks through one pointer or reference: *Point and &mut Point work, **Point does not.
  // An enum offers tag and data, and data holds the payload fields named by variant and position,
  // so Some_0 is the int and Some_1 the String of Some(int, String). A struct whose own name ends
  // in _Data is refused field access altogether. Naming an interface method without calling it
  // gives its function type.
  expectPrograms({
      {"struct Point { x: int }\nfunc main(p: *Point, q: &mut Point, pp: * *Point) {\n  let a: String = p.x;\n"
       "  let b: String = q.x;\n  pp.x;\n  p.z;\n}",
       {"3:3: cannot assign int to String", "4:3: cannot assign int to String", "5:5: cannot access field on type **Point",
        "6:4: struct 'Point' has no field 'z'"}},
      {"enum Opt { Some(int, String), Pair(first: int) }\nfunc main(o: Opt) {\n  let a: String = o.data.Some_0;\n"
       "  let b: int = o.data.Some_1;\n  o.data.Some_2;\n  o.value;\n  let t: int = o.tag;\n}",
       {"3:3: cannot assign int to String", "4:3: cannot assign String to int",
        "5:9: union 'Opt_Data' has no field 'Some_2'", "6:4: enum 'Opt' has no field 'value'"}},
      {"struct Foo_Data { x: int }\nunion U { a: int; }\nfunc main(f: Foo_Data, u: *U, n: int) {\n  f.x;\n  u.z;\n  n.x;\n}",
       {"4:4: cannot access field on type Foo_Data", "5:4: union 'U' has no field 'z'",
        "6:4: cannot access field on type int"}},
      {"interface Shape { func area(self: &Self) -> int; }\nfunc main(d: &dyn Shape, e: &dyn Nope) {\n"
       "  let f: String = d.area;\n  e.x;\n}",
       {"3:3: cannot assign func(&Self) -> int to String", "4:4: unknown interface 'Nope'"}},
  });
}

// ---- ownership ----------------------------------------------------------------------------------

TEST(RefOwnership, MovesBorrowsAndSharedWrites) {
  // Must stay four lines long, because the locations expected below count on it.
  const std::string prelude =
      "struct Box { value: int }\nfunc Consume(b: own Box) {}\nfunc Swap(a: &mut int, b: &mut int) {}\n"
      "func Two(a: own Box, b: own Box) {}\n";
  auto checked = [&](const std::string& body) { return prelude + "@[Checked]\nfunc main(p: own Box) {\n" + body + "}\n"; };
  // A value moves when it goes into an own parameter or an own variable; a variable without
  // annotation does not take it over. Using a moved name gives the unknown type, hence the second
  // message about type "?". Assigning anew revives the name, though after Two(b, b) one assignment
  // is not enough. Moves go by name: in the last checked program an inner w that shadows the
  // returned one counts as moved. For *u = 1 the operand is checked twice, so its message appears
  // on both sides of the dereference error.
  expectPrograms({
      {checked("  var b: own Box = Box { value: 1 };\n  var c: own Box = b;\n  b.value;\n"),
       {"9:3: use of moved value 'b'", "9:4: cannot access field on type ?"}},
      {checked("  var b: Box = Box { value: 1 };\n  Consume(b);\n  b.value;\n"),
       {"9:3: use of moved value 'b'", "9:4: cannot access field on type ?"}},
      {checked("  var b: own Box = Box { value: 1 };\n  Consume(b);\n  b = Box { value: 2 };\n  b.value;\n"), {}},
      {checked("  var b: Box = Box { value: 1 };\n  var c = b;\n  b.value;\n"), {}},
      {checked("  let q = p;\n  p.value;\n  Consume(p);\n  p.value;\n"),
       {"10:3: use of moved value 'p'", "10:4: cannot access field on type ?"}},
      {checked("  var x: int = 1;\n  Swap(&x, &x);\n  Swap(&mut x, &mut x);\n  Swap(borrow &mut x, borrow &mut x);\n"),
       {"8:7: mutable borrow conflict: arguments 1 and 2 both borrow '&mut x'",
        "9:7: mutable borrow conflict: arguments 1 and 2 both borrow '&mut x'",
        "10:7: argument 1: expected &mut int, got int", "10:7: argument 2: expected &mut int, got int"}},
      {checked("  var x: int = 1;\n  let r: &int = &x;\n  *r = 42;\n  *u = 1;\n"),
       {"9:3: cannot assign through shared reference '&T' in checked function \u2014 use '&mut T' instead",
        "10:4: undeclared identifier 'u'", "10:3: dereference requires pointer operand", "10:4: undeclared identifier 'u'"}},
      {checked("  var b: Box = Box { value: 1 };\n  Two(b, b);\n  b = Box { value: 2 };\n  b.value;\n"),
       {"9:3: use of moved value 'b'", "10:3: use of moved value 'b'", "10:4: cannot access field on type ?"}},
      {checked("  var w: own Box = Box { value: 1 };\n  return w;\n  { let w = 1; w; }\n"),
       {"9:16: use of moved value 'w'"}},
      // without the attribute no rule runs
      {prelude + "func main() {\n  var b: own Box = Box { value: 1 };\n  var c: own Box = b;\n  b.value;\n"
                 "  var x: int = 1;\n  Swap(&x, &x);\n}\n",
       {}},
  });
  // The same index expression in a function with the attribute and in one without it.
  Analysed a = analyseText("@[Checked]\nfunc f(s: int[]) {\n  s[0];\n}\nfunc g(s: int[]) {\n  s[0];\n}\n");
  // Just the access in the checked function is marked; the one in g leaves no line in the dump.
  EXPECT_EQ(dumpLines(a.writeBacks, "index"), (std::vector<std::string>{"index @3:4 bounds-checked"}));
}

TEST(RefOwnership, BorrowConflictsAreCappedAtTheArgumentCount) {
  // Pairs in order of a, then b; a call gives at most as many conflicts as it has arguments.
  const std::string prelude =
      "func Three(a: &mut int, b: &mut int, c: &mut int) {}\n"
      "func Four(a: &mut int, b: &mut int, c: &mut int, d: &mut int) {}\n"
      "func Five(a: &mut int, b: &mut int, c: &mut int, d: &mut int, e: &mut int) {}\n"
      "@[Checked]\nfunc main() {\n  var x: int = 1;\n  var y: int = 1;\n";
  // The line is fixed at 8 because the prelude takes seven lines. The column is that of the call's
  // opening parenthesis, so it depends on the length of the function's name: 8 for Three, 7 for
  // Four and Five.
  auto conflict = [](int col, int a, int b, const std::string& name) {
    return "8:" + std::to_string(col) + ": mutable borrow conflict: arguments " + std::to_string(a) + " and " +
           std::to_string(b) + " both borrow '&mut " + name + "'";
  };
  // Three equal arguments form 3 pairs and all fit under the cap. Four form 6 pairs and the cap of
  // 4 drops (2, 4) and (3, 4). Five form 10, of which the first 5 remain. The last call has 2
  // conflicts over two variables and is not cut.
  expectPrograms({
      {prelude + "  Three(&x, &x, &x);\n}\n", {conflict(8, 1, 2, "x"), conflict(8, 1, 3, "x"), conflict(8, 2, 3, "x")}},
      {prelude + "  Four(&x, &x, &x, &x);\n}\n",
       {conflict(7, 1, 2, "x"), conflict(7, 1, 3, "x"), conflict(7, 1, 4, "x"), conflict(7, 2, 3, "x")}},
      {prelude + "  Five(&x, &x, &x, &x, &x);\n}\n",
       {conflict(7, 1, 2, "x"), conflict(7, 1, 3, "x"), conflict(7, 1, 4, "x"), conflict(7, 1, 5, "x"),
        conflict(7, 2, 3, "x")}},
      // fewer conflicts than arguments: all of them
      {prelude + "  Four(&x, &y, &x, &y);\n}\n", {conflict(7, 1, 3, "x"), conflict(7, 2, 4, "y")}},
  });
}

TEST(RefOwnership, SecondCheckOfADereferencedTargetChecksNoAssignmentAgain) {
  const std::string prelude = "@[Checked]\nfunc main() {\n  var q: int = 1;\n  var p: &int = &q;\n";
  const std::string shared =
      ": cannot assign through shared reference '&T' in checked function \u2014 use '&mut T' instead";
  const std::string deref = ": dereference requires pointer operand";
  // In the first program the inner *p starts at column 5 and the outer dereference at column 3.
  // The inner assignment does not yield a pointer, so the outer dereference fails as well. With
  // one more level, 5:5 appears before and after 5:3, once from the normal check of the target and
  // once from the second check, while 5:7 is not repeated.
  expectPrograms({
      // the inner assignment's operand p is checked again once, by the inner assignment itself
      {prelude + "  *(*p = 2) = 3;\n}\n", {"5:5" + shared, "5:3" + deref}},
      // one level more: the middle target is checked twice (its message twice), the inner one's
      // shared write is found once
      {prelude + "  *(*(*p = 2) = 3) = 4;\n}\n", {"5:7" + shared, "5:5" + deref, "5:3" + deref, "5:5" + deref}},
  });
}

// ---- limits ----------------------------------------------------------------------------------------

TEST(RefLimits, MessagesLongerThan4096BytesAreCut) {
  // "undeclared identifier '" is 23 bytes: a name of 4072 bytes makes a message of exactly 4096.
  auto undeclared = [](size_t nameLength) {
    // A name made of one repeated letter keeps the byte count equal to nameLength.
    std::string name(nameLength, 'n');
    return analyseText("func main() {\n  " + name + ";\n}\n").diagnostics;
  };
  // The "2:3: " in front is added by format after the message was made, so it does not count
  // toward the 4096 bytes.
  const std::string head = "2:3: undeclared identifier '";
  // 23 + 4072 + 1 for the closing quote is 4096: the longest message that stays whole.
  EXPECT_EQ(undeclared(4072), (std::vector<std::string>{head + std::string(4072, 'n') + "'"}));
  // One byte more: the first 4096 bytes are kept, 23 + 4073, which drops the closing quote. The
  // dots are added on top of the limit, not counted within it.
  EXPECT_EQ(undeclared(4073), (std::vector<std::string>{head + std::string(4073, 'n') + "..."}));
  // A far longer name gives the identical text, so the kept length does not depend on how much was
  // cut.
  EXPECT_EQ(undeclared(9000), (std::vector<std::string>{head + std::string(4073, 'n') + "..."}));
  // a string constant as the message of a failed assertion
  std::string text(5000, 's');
  // The limit also holds for text that comes from the program itself. There is no fixed beginning
  // here, so all 4096 bytes kept are from the constant.
  EXPECT_EQ(analyseText("const M = \"" + text + "\";\nfunc main() {\n  static_assert false, M;\n}\n").diagnostics,
            (std::vector<std::string>{"3:3: " + std::string(4096, 's') + "..."}));
}

// ---- statements and bodies -------------------------------------------------------------------------

TEST(RefStmt, StatementRules) {
  // A parameter and the body's outermost variables share one scope, so let p clashes with the
  // parameter, while a nested block may shadow it. An undeclared name in a condition gives two
  // messages, its own and the one about bool. The body of a do-while is checked before its
  // condition. Returning an int from a String function, and a break outside a loop, pass without a
  // message. Bodies of generic functions are not checked, so their undeclared u is silent.
  expectPrograms({
      {"func main(p: int) {\n  let p = 1;\n  if true { let p = 2; }\n}", {"2:3: duplicate variable 'p'"}},
      {"struct S {}\nfunc main(s: S) {\n  let x: int = s;\n  let t: S = 5;\n  var v;\n}",
       {"4:3: cannot assign int to S", "5:3: variable must have either type annotation or initializer"}},
      {"func main() {\n  if u { }\n  if true { } else if 1 { }\n  while 1 { }\n  do { w; } while 2;\n}",
       {"2:6: undeclared identifier 'u'", "2:3: if condition must be bool", "3:23: else-if condition must be bool",
        "4:3: while condition must be bool", "5:8: undeclared identifier 'w'", "5:3: do-while condition must be bool"}},
      {"func main() -> String {\n  for i in 5 { i + 1; }\n  return 1;\n  break;\n}", {}},
      {"func main() {\n  func nested() {}\n  struct Inner {}\n  Inner;\n}",
       {"2:3: nested functions not yet supported", "4:3: undeclared identifier 'Inner'"}},
      {"func g<T>(x: T) { u; }\nfunc l<'a>(x: &'a int) { u; }\nfunc b();", {}},
      {"func main() {\n  let x = { let a = 1; a };\n  a;\n}", {"3:3: undeclared identifier 'a'"}},
  });
}

TEST(RefStmt, EveryTopLevelFunctionIsChecked) {
  // The only error is put behind thousands of correct functions, so an analysis that stopped at
  // some count would return an empty list and fail.
  std::string program;
  for (int i = 0; i < 5001; ++i) program += "func f" + std::to_string(i) + "() {}\n";
  program += "func last() {\n  u;\n}\n";
  EXPECT_EQ(analyseText(program).diagnostics, (std::vector<std::string>{"5003:3: undeclared identifier 'u'"}));
}

}  // namespace
}  // namespace jix::full::reference
