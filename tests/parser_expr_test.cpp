// Expressions: the precedence ladder, newlines, prefix, postfix and primary forms, struct
// literals, match expressions, the generic-arguments lookahead and the missing operand.
#include "test_support.h"

#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace jix::JIX_NS::testing {
namespace {

using Strings = std::vector<std::string>;

// One expression read from the start of `source` by parseExpr.
using Case = PieceCase;

// A row reads source, dump, diagnostics, then the texts of the tokens left unread. Diagnostics
// come before the leftovers, so a row with leftovers but no diagnostics needs an explicit {} in
// third place.
void expectCases(const std::vector<Case>& cases) { expectPieces(parseExprText, cases); }

// Both rows are built and the constant picks one. The rows below use this for `borrow`, a prefix
// keyword at the full level and an ordinary name otherwise.
Case level(Case full, Case base) { return kFullLevel ? full : base; }

std::string at(SourceLocation loc) { return std::to_string(loc.line) + ":" + std::to_string(loc.column); }

// The cast is unchecked, so the piece must come from parseExprText and not from a helper that
// reads another kind of node.
const Expr* exprOf(const ParsedPiece& p) { return static_cast<const Expr*>(p.node); }

// Assignment groups to the right, while binary operators group to the left, even `**`. Prefix
// operators bind tighter than `**`, so -a ** b negates first, but `as` and `is` bind tighter
// still, so -x as int casts first. A range sits between equality and the relational operators:
// 1..n == r compares a range, 1 < n .. m has a comparison as its low end. Ranges do not chain, so
// a..b..c stops before the second "..".
LEVEL_TEST(ParserExpr, PrecedenceAndAssociativity) {
  expectCases({
      {"a = b += c", "(= a (+= b c))"},
      {"x <<= y >>= z", "(<<= x (>>= y z))"},
      {"a + b * c - d", "(- (+ a (* b c)) d)"},
      {"a % b / c", "(/ (% a b) c)"},
      {"a << 1 + 2 >> 3", "(>> (<< a (+ 1 2)) 3)"},
      {"a ** b ** c", "(** (** a b) c)"},
      {"2 ** -1", "(** 2 (u- 1))"},
      {"-a ** b", "(** (u- a) b)"},
      {"1 < a == 2 < b", "(== (< 1 a) (< 2 b))"},
      {"1..n == r", "(== (.. 1 n) r)"},
      {"a == 1..n", "(== a (.. 1 n))"},
      {"0..n + 1", "(.. 0 (+ n 1))"},
      {"1 < n .. m", "(.. (< 1 n) m)"},
      {"0..=9", "(..= 0 9)"},
      {"a..b..c", "(.. a b)", {}, {"..", "c"}},
      {"a | b ^ c & d == e", "(| a (^ b (& c (== d e))))"},
      {"a || b && c | d", "(|| a (&& b (| c d)))"},
      {"a && b || c && d", "(|| (&& a b) (&& c d))"},
      {"x < y >= z", "(>= (< x y) z)"},
      {"-x as int", "(u- (as x int))"},
      {"!a is T", "(u! (is a T))"},
      {"a + b as T", "(+ a (as b T))"},
  });
}

// A line may begin with =, &&, ||, ? or the ternary's ":" and still continue the expression, but +
// and | at the start of a line do not. After an operator, && skips the newline, whereas = and +
// take it as a missing operand. In "x =\n5" the newline at 1:4 is reported and consumed, the value
// becomes 0 and 5 is left over.
LEVEL_TEST(ParserExpr, NewlinesAndTheTernary) {
  expectCases({
      {"x\n= 5", "(= x 5)"},
      {"x =\n5", "(= x 0)", {"1:4: expected expression"}, {"5"}},
      {"a &&\nb", "(&& a b)"},
      {"a\n&& b\n\n|| c\n", "(|| (&& a b) c)"},
      {"a\n+ b", "a", {}, {"+", "b"}},
      {"a\n| b", "a", {}, {"|", "b"}},
      {"a +\nb", "(+ a 0)", {"1:4: expected expression"}, {"b"}},
      // A "?" right after an operand is the try form; a ternary needs its "?" to begin a line.
      {"c ? a : b", "(try c)", {}, {"a", ":", "b"}},
      {"c\n? a : b", "(? c a b)"},
      {"c\n? a\n: b", "(? c a b)"},
      {"c\n? a = 1 : b\n? x : y", "(? c (= a 1) (? b x y))"},
      {"c\n? a b", "(? c a b)", {"2:5: expected ':' in ternary expression (got identifier)"}},
      {"c\n? a : b = d", "(= (? c a b) d)"},
  });
}

// There is no unary plus, and && is a single token, so it never reads as two address-of operators.
// The dump shows &x and &mut x alike. Below the full level `borrow &x` is a binary & on a name; in
// `borrow &mut x` the `mut` at 1:9 is then consumed as the missing right operand, which leaves x.
LEVEL_TEST(ParserExpr, PrefixForms) {
  expectCases({
      {"&mut x", "(u& x)"},
      {"&x", "(u& x)"},
      {"- -x", "(u- (u- x))"},
      {"!*p", "(u! (u* p))"},
      {"&*p", "(u& (u* p))"},
      {"~x", "(u~ x)"},
      {"++x", "(u++ x)"},
      {"--x.y", "(u-- (. x y))"},
      {"+x", "0", {"1:1: expected expression"}, {"x"}},
      {"&&x", "0", {"1:1: expected expression"}, {"x"}},
      // The operand of - * & ~ ! is read without struct literals; ++ and -- leave the switch.
      {"-Point { x: 1 }", "(u- Point)", {}, {"{", "x", ":", "1", "}"}},
      {"&mut Point { x: 1 }", "(u& Point)", {}, {"{", "x", ":", "1", "}"}},
      {"++Point { x: 1 }", "(u++ (init Point (x 1)))"},
      // The switch comes back after the operand.
      {"f(-a, P { y: 2 })", "(call f (u- a) (init P (y 2)))"},
      level({"borrow &mut x", "(borrow-mut x)"}, {"borrow &mut x", "(& borrow 0)", {"1:9: expected expression"}, {"x"}}),
      level({"borrow &x", "(borrow x)"}, {"borrow &x", "(& borrow x)"}),
      level({"borrow x", "(borrow x)", {"1:8: expected '&' after 'borrow' (got identifier)"}},
            {"borrow x", "borrow", {}, {"x"}}),
      level({"borrow &P { x: 1 }", "(borrow (init P (x 1)))"}, {"borrow &P { x: 1 }", "(& borrow (init P (x 1)))"}),
  });
}

// Commas between call arguments are optional, but an index takes one expression and stops at a
// comma. Some keywords serve as field names (type, match, discard); async is reported, yet its
// text still names the field and the token stays unread. `await` is postfix, so as a prefix it is
// a missing operand. After `as`, a "<" opens type arguments, hence the parentheses needed for (x
// as T) < y.
LEVEL_TEST(ParserExpr, PostfixForms) {
  expectCases({
      {"f(a, b)", "(call f a b)"},
      {"f(a b)", "(call f a b)"},
      {"f()", "(call f)"},
      {"f(...xs, y,)", "(call f (... xs) y)"},
      {"f(x)(y)", "(call (call f x) y)"},
      {"f(\na)", "(call f 0 a)", {"1:3: expected expression"}},
      {"f(a,", "(call f a)", {"1:5: expected ')' to close call (got end of file)"}},
      {"a.b(c)[d].e?", "(try (. (index (call (. a b) c) d) e))"},
      {"a[1, 2]", "(index a 1)", {"1:4: expected ']' to close index (got ',')"}, {",", "2", "]"}},
      {"x.type.match.discard", "(. (. (. x type) match) discard)"},
      {"x.async", "(. x async)", {"1:3: expected field name after '.' (got 'async')"}, {"async"}},
      {"x.\ny", "(. x \\n)", {"1:3: expected field name after '.' (got newline)"}, {"y"}},
      {"v.await", "(await v)"},
      {"await v", "0", {"1:1: expected expression"}, {"v"}},
      {"x!??", "(try (try (unwrap x)))"},
      {"x++ + y--", "(+ (p++ x) (p-- y))"},
      {"x as T < y", "(as x T<y>)", {"1:11: expected '>' to close type arguments (got end of file)"}},
      {"(x as T) < y", "(< (as x T) y)"},
      {"x is Foo[]", "(is x Foo[])"},
  });
}

// `spawn` takes a callee without its postfix forms, plus an optional argument list: in spawn
// obj.run(x) the field and call apply to the spawned result. Its arguments have no spread form, so
// "..." is consumed as a bad operand and xs becomes a second argument. Parentheses around one
// expression leave no node. A tuple allows no trailing comma: in (a, b,) the ")" is consumed as
// the third element, and the closing one is then sought on the next line.
LEVEL_TEST(ParserExpr, PrimaryForms) {
  expectCases({
      {"42", "42"},
      {"4.5", "4.5"},
      {"\"s\"", "\"s\""},
      {"'c'", "'c'"},
      {"true", "true"},
      {"self", "self"},
      {"null", "null"},
      {"a::b::c", "a::b::c"},
      {"a::", "a::", {"1:4: expected identifier in path (got end of file)"}},
      {"a::b<int>", "(> (< a::b int) 0)", {"1:10: expected expression"}},
      {"sizeof(int)", "(sizeof int)"},
      {"sizeof int", "(sizeof int)", {"1:8: expected '(' (got identifier)", "1:11: expected ')' (got end of file)"}},
      {"spawn work(a, b)", "(spawn work a b)"},
      {"spawn work(a b)", "(spawn work a b)"},
      {"spawn work", "(spawn work)"},
      {"spawn obj.run(x)", "(call (. (spawn obj) run) x)"},
      {"spawn -f", "(spawn (u- f))"},
      {"spawn f(...xs)", "(spawn f 0 xs)", {"1:9: expected expression"}},
      {"spawn f(a", "(spawn f a)", {"1:10: expected ')' after spawn arguments (got end of file)"}},
      level({"spawn borrow", "(spawn 0)", {"1:7: expected expression"}}, {"spawn borrow", "(spawn borrow)"}),
      {"()", "(tuple)"},
      {"(a)", "a"},
      {"((a))", "a"},
      {"(a, b)", "(tuple a b)"},
      {"(a b)", "a", {"1:4: expected ')' (got identifier)"}, {"b", ")"}},
      {"(a, b", "(tuple a b)", {"1:6: expected ')' to close tuple (got end of file)"}},
      {"(a, b,)\nc", "(tuple a b 0)", {"1:7: expected expression", "2:1: expected ')' to close tuple (got identifier)"}, {"c"}},
      {"{ x }", "(block x)"},
      {"[1, 2 3]", "(slice 1 2 3)"},
      {"[]", "(slice)"},
      {"[1,", "(slice 1)", {"1:4: expected ']' to close slice (got end of file)"}},
      {"#line + #column + #file + #function + #date + #time + #module",
       "(+ (+ (+ (+ (+ (+ #line #column) #file) #function) #date) #time) #module)"},
      {"#emit", "0", {"1:1: expected expression"}},
      {"_", "0", {"1:1: expected expression"}},
      {"=> x", "0", {"1:1: expected expression"}, {"x"}},
      {"", "0", {"1:1: expected expression"}},
  });
}

// A name, a path or a name with type arguments may head a literal; a field access may not. In S {
// type: 1 } the keyword at 1:5 is reported as name, as colon and as value, and the value step
// consumes it. The ":" at 1:9 then names the next field and also serves as its colon, giving (:
// 1).
LEVEL_TEST(ParserExpr, StructLiterals) {
  expectCases({
      {"Point { x: 1, y: 2 }", "(init Point (x 1) (y 2))"},
      {"Point { x: 1 y: 2 }", "(init Point (x 1) (y 2))"},
      {"Point {\n  x: 1,\n\n  y: 2,\n}", "(init Point (x 1) (y 2))"},
      {"S {}", "(init S)"},
      {"geo::Point { x: 1 }", "(init geo::Point (x 1))"},
      {"Pair<int, str> { a: 1 }", "(init Pair <int, str> (a 1))"},
      {"P { x: 1 }.x", "(. (init P (x 1)) x)"},
      {"a.b { x: 1 }", "(. a b)", {}, {"{", "x", ":", "1", "}"}},
      {"S { x 1 }", "(init S (x 1))", {"1:7: expected ':' (got integer literal)"}},
      {"S { x: 1", "(init S (x 1))", {"1:9: expected '}' (got end of file)"}},
      // A keyword names no field; each bad field still yields one value and moves on.
      {"S { type: 1 }",
       "(init S (type 0) (: 1))",
       {"1:5: expected field name (got 'type')", "1:5: expected ':' (got 'type')", "1:5: expected expression",
        "1:9: expected field name (got ':')"}},
      // No newline between ':' and the value.
      {"S { x:\n1 }",
       "(init S (x 0) (1 1))",
       {"1:7: expected expression", "2:1: expected field name (got integer literal)",
        "2:1: expected ':' (got integer literal)"}},
  });
}

// The lookahead runs after a plain name and needs a closing ">" on the same line. It gives up at
// ";" or "{" but passes over &&, so a < b && c > d becomes a generic form with && as an <error>
// argument. What follows the ">" does not matter: a < b > c is generic and leaves c. A field
// access, a path or an existing argument list gets no lookahead, so there "<" compares.
LEVEL_TEST(ParserExpr, GenericArgumentsLookahead) {
  expectCases({
      {"id<int>(x)", "(call (generic id int) x)"},
      {"f<A, B>", "(generic f A B)"},
      {"f<A B>", "(generic f A B)"},
      {"f<Vec<int> >(x)", "(call (generic f Vec<int>) x)"},
      {"a < b > c", "(generic a b)", {}, {"c"}},
      // The progress rule skips the token where no type starts.
      {"a < b && c > d", "(generic a b <error> c)", {"1:7: expected type expression"}, {"d"}},
      {"a < b {}", "(< a (init b))"},
      {"a < b; c > d", "(< a b)", {}, {";", "c", ">", "d"}},
      // A type-argument list stands on one line.
      {"a < b\nc > d", "(< a b)", {}, {"c", ">", "d"}},
      {"a.b < c > d", "(> (< (. a b) c) d)"},
      {"f<T><U>", "(> (< (generic f T) U) 0)", {"1:8: expected expression"}},
  });
  // Here the "<" and the ">" belong to separate statements. A lookahead that crossed the newline
  // would pair them and merge the two lets.
  ParsedPiece two = parseBlockText("{\n  let lt = a < b\n  let gt = c > d\n}");
  EXPECT_EQ(two.dump, "(block (let lt = (< a b)) (let gt = (> c d)))");
  EXPECT_TRUE(two.diagnostics.empty());
}

// The subject is read without struct literals, or k { would open one. A missing "{" or "=>" is
// reported and the arms are read all the same. A match is an ordinary operand, so + 1 may follow
// it. In the newline row the pattern falls back to _, and the missing body consumes the newline,
// which lets the real arm start cleanly.
LEVEL_TEST(ParserExpr, MatchExpressions) {
  expectCases({
      {"match k { 1 => a, _ => b }", "(match k (arm 1 a) (arm _ b))"},
      {"match k { 1 => a _ => b, }", "(match k (arm 1 a) (arm _ b))"},
      {"match k {}", "(match k)"},
      {"match a { _ => b } + 1", "(+ (match a (arm _ b)) 1)"},
      {"match k { 1 a }", "(match k (arm 1 a))", {"1:13: expected '=>' in match arm (got identifier)"}},
      {"match k 1 => a }", "(match k (arm 1 a))", {"1:9: expected '{' to start match (got integer literal)"}},
      {"match k { 1 => a", "(match k (arm 1 a))", {"1:17: expected '}' to close match (got end of file)"}},
      // A newline where a pattern is expected costs one extra arm.
      {"match k {\n1 => a }",
       "(match k (arm _ 0) (arm 1 a))",
       {"1:10: expected pattern", "1:10: expected '=>' in match arm (got newline)", "1:10: expected expression"}},
  });
}

// The struct-literal switch around heads: cleared by a statement head, restored by prefix
// operators, set again by the subject of a match expression.
LEVEL_TEST(ParserExpr, StructLiteralSwitch) {
  // Each row starts with the switch off, so a name followed by "{" stops before the brace.
  struct SwitchCase {
    std::string source;
    std::string dump;
    Strings rest;
    bool after;  // the switch once the expression is read
  };
  // Parentheses and index brackets do not turn the switch back on. A prefix operator puts back the
  // value it found, here false. A match turns it on, so its arm can hold S { x: 1 } and the switch
  // reads true afterwards.
  const std::vector<SwitchCase> cases = {
      {"Point { x: 1 }", "Point", {"{", "x", ":", "1", "}"}, false},
      {"p == Point { x: 1 }", "(== p Point)", {"{", "x", ":", "1", "}"}, false},
      {"-a", "(u- a)", {}, false},
      {"(Point) { x: 1 }", "Point", {"{", "x", ":", "1", "}"}, false},
      {"a[Point { x: 1 }]", "(index a Point)", {"{", "x", ":", "1", "}", "]"}, false},
      {"match k { _ => S { x: 1 } } { }", "(match k (arm _ (init S (x 1))))", {"{", "}"}, true},
  };
  for (const SwitchCase& c : cases) {
    // The parser is built by hand because the switch must be cleared before the read and inspected
    // after it.
    LexResult lex = tokenize(c.source, "test.jix");
    std::shared_ptr<Module> m = newModule("test.jix", {});
    Parser p(lex.tokens, "test.jix", *m);
    p.allowStructLit = false;
    EXPECT_EQ(dumpExpr(p.parseExpr()), c.dump) << c.source;
    EXPECT_EQ(p.allowStructLit, c.after) << c.source;
    Strings rest;
    // The bound leaves out the end-of-file token: "-a" gives three tokens and stops at position 2,
    // so nothing is collected. A position past the end also yields an empty list.
    for (auto i = static_cast<size_t>(p.pos); i + 1 < lex.tokens.size(); ++i) rest.emplace_back(lex.tokens[i].text);
    EXPECT_EQ(rest, c.rest) << c.source;
  }
}

// A binary node takes the location of its left operand, not of its operator.
LEVEL_TEST(ParserExpr, NodeLocations) {
  {
    ParsedPiece p = parseExprText("a + b * c - d");
    const Expr* minus = exprOf(p);
    const Expr* plus = minus->exprBinaryLeft();
    EXPECT_EQ(at(minus->loc), "1:1");
    EXPECT_EQ(at(plus->loc), "1:1");
    EXPECT_EQ(at(plus->exprBinaryRight()->loc), "1:5");
  }
  {
    // Postfix nodes sit at their postfix token.
    ParsedPiece p = parseExprText("a.b(c)[d].e?");
    // The last postfix token is the outermost node, so the walk goes from right to left through
    // the source.
    const Expr* tryE = exprOf(p);
    const Expr* field = tryE->exprTryOperand();
    const Expr* index = field->exprFieldObj();
    const Expr* call = index->exprIndexObj();
    EXPECT_EQ(at(tryE->loc), "1:12");
    EXPECT_EQ(at(field->loc), "1:10");
    EXPECT_EQ(at(index->loc), "1:7");
    EXPECT_EQ(at(call->loc), "1:4");
    EXPECT_EQ(at(call->exprCallCallee()->loc), "1:2");
  }
  {
    ParsedPiece p = parseExprText("f(x, ...ys)");
    const Expr* spread = exprOf(p)->exprCallArgs()[1];
    EXPECT_EQ(spread->kind, ekSpread);
    EXPECT_EQ(at(spread->loc), "1:9");  // the operand, not the "..."
  }
  {
    ParsedPiece p = parseExprText("x\n= -(y) ..= k<T>");
    const Expr* assign = exprOf(p);
    const Expr* range = assign->exprAssignValue();
    EXPECT_EQ(at(assign->loc), "1:1");
    EXPECT_EQ(at(range->loc), "2:3");
    EXPECT_EQ(at(range->exprRangeLo()->exprUnaryOperand()->loc), "2:5");  // no node for parentheses
    EXPECT_EQ(at(range->exprRangeHi()->loc), "2:13");                    // the "<"
  }
  {
    // The ternary stands at its condition, the tuple at its "(".
    ParsedPiece p = parseExprText("c\n? S { a: null } : (1, 2)");
    const Expr* ternary = exprOf(p);
    EXPECT_EQ(at(ternary->loc), "1:1");
    const Expr* init = ternary->exprTernaryThen();
    EXPECT_EQ(at(init->loc), "2:5");  // the "{"
    const Token& lit = init->exprStructInitFields()[0].value->exprLit();
    EXPECT_EQ(lit.kind, tkNull);
    EXPECT_EQ(lit.text, "null");
    EXPECT_EQ(at(lit.loc), "2:10");
    EXPECT_EQ(at(ternary->exprTernaryElse()->loc), "2:19");
  }
  {
    ParsedPiece p = parseExprText("spawn match k {\n  _ => 0 }");
    const Expr* spawn = exprOf(p);
    EXPECT_EQ(at(spawn->loc), "1:1");
    const Expr* match = spawn->exprSpawnCallee();
    EXPECT_EQ(at(match->loc), "1:7");
    // The arm starts at the newline where no pattern stands.
    EXPECT_EQ(at(match->exprMatchArms()[0].loc), "1:16");
  }
}

LEVEL_TEST(ParserExpr, MissingOperand) {
  ParsedPiece p = parseExprText("a * ]");
  const Expr* zero = exprOf(p)->exprBinaryRight();
  EXPECT_EQ(zero->kind, ekLiteral);
  EXPECT_EQ(zero->exprLit().kind, tkIntLit);
  EXPECT_EQ(zero->exprLit().text, "0");
  EXPECT_EQ(at(zero->loc), "1:5");
  EXPECT_EQ(at(zero->exprLit().loc), "1:5");
  EXPECT_TRUE(p.rest.empty());  // the "]" is consumed

  // At the end of input the end-of-file token itself is consumed; later reports stand at 0:0.
  expectCases({
      {"(a +", "(+ a 0)", {"1:5: expected expression", "0:0: expected ')' (got end of file)"}},
      {"f(a -", "(call f (- a 0))", {"1:6: expected expression", "0:0: expected ')' to close call (got end of file)"}},
  });
}

// Malformed input of any shape ends, and every expression consumes at least one token.
LEVEL_TEST(ParserExpr, ArbitraryInputEnds) {
  const char* const pieces[] = {"a",  "1",     "(",   ")",  "[",     "]",     "{",     "}",    ",",  ".",
                                "::", "<",     ">",   "?",  ":",     "!",     "&",     "mut",  "-",  "=",
                                "..", "...",   "=>",  "\n", "match", "spawn", "sizeof", "as",  "is", "borrow",
                                "S",  "await", "_",   "&&", "||",    "#line", "x.y",   "f<T>", "'a", "\"s\""};
  // The seed is fixed and the standard defines the sequence of mt19937, so every run tries the
  // same 2000 sources. Taking the remainder avoids the library distributions, whose results differ
  // between implementations.
  std::mt19937 rng(12345);
  for (int round = 0; round < 2000; ++round) {
    std::string src;
    // From 1 to 12 pieces. With none there would be no token to consume, and the strict comparison
    // below would fail.
    int n = 1 + static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i) {
      src += pieces[rng() % std::size(pieces)];
      // The space keeps neighbours apart; two "." pieces would otherwise join into "..".
      src += ' ';
    }
    ParsedPiece p = parseExprText(src);
    size_t tokens = p.lex.tokens.size() - 1;  // without the end-of-file token
    EXPECT_LT(p.rest.size(), tokens) << src;
    // The same text then goes through statement parsing inside a function body. Diagnostics are
    // expected here, so the check is just that some item comes out.
    ParsedSource whole = parseSource("func f() {\n" + src + "\n}\n");
    EXPECT_FALSE(whole.module().items.empty()) << src;
  }
}

// Reads one expression without dumping it (a dump recurses as deep as the tree).
struct Outcome {
  Strings diagnostics;
  // True when nothing but the end-of-file token may be left.
  bool consumedAll;
};
// The tree is dropped and only formatted strings and a flag are returned, so nothing in the result
// depends on the local parser or module.
Outcome readExpr(const std::string& source) {
  LexResult lex = tokenize(source, "test.jix");
  std::shared_ptr<Module> m = newModule("test.jix", {});
  Parser p(lex.tokens, "test.jix", *m);
  p.parseExpr();
  // The position may stand on the end-of-file token or beyond it, since a missing operand at the
  // end consumes that token too; hence >= and not ==.
  return {formatDiagnostics(p.diagnostics), p.pos + 1 >= static_cast<int64_t>(lex.tokens.size())};
}

LEVEL_TEST(ParserExpr, LongAndDeepInput) {
  // Long flat chains are read without any nesting limit.
  std::string chain = "a";
  // Since + groups to the left, every round wraps the tree so far as a left operand, giving a tree
  // about 20000 levels deep from flat source.
  for (int i = 0; i < 20000; ++i) chain += " + a.b(c)[d]";
  Outcome flat = readExpr(chain);
  EXPECT_TRUE(flat.diagnostics.empty());
  EXPECT_TRUE(flat.consumedAll);

  // Deep nesting ends in diagnostics, not in a crash.
  for (const std::string& unit : {std::string("("), std::string("-"), std::string("a = "), std::string("c\n? a : "),
                                  std::string("spawn "), std::string("[")}) {
    std::string deep;
    // Each unit opens another expression inside the one before: three rounds of "a = " give a = a
    // = a = x.
    for (int i = 0; i < 20000; ++i) deep += unit;
    deep += "x";
    Outcome o = readExpr(deep);
    // A fatal check, because the next line indexes the first diagnostic.
    ASSERT_FALSE(o.diagnostics.empty()) << unit;
    // The nesting report must come first; reports such as unclosed brackets may follow it.
    EXPECT_NE(o.diagnostics[0].find("nesting too deep"), std::string::npos) << unit;
    // Even after giving up on depth, the parser has to get through the remaining tokens.
    EXPECT_TRUE(o.consumedAll) << unit;
  }
}

}  // namespace
}  // namespace jix::JIX_NS::testing
