// Blocks and statements: every statement form, optional ';', newlines, the struct-literal switch
// around statement heads, recovery and locations.
#include "test_support.h"

#include <string>
#include <vector>

namespace jix::JIX_NS::testing {
namespace {

using Case = PieceCase;

void checkCases(ParsedPiece (*read)(std::string_view), const std::vector<Case>& cases) {
  expectPieces(read, cases);
}

void expectAt(SourceLocation loc, uint32_t line, uint32_t column, const char* what) {
  EXPECT_EQ(loc.line, line) << what;
  EXPECT_EQ(loc.column, column) << what;
}

LEVEL_TEST(ParserStmt, EveryForm) {
  checkCases(parseStmtText, {
      {"let x = 1", "(let x = 1)"},
      {"let x: int = f(1);", "(let x : int = (call f 1))"},
      {"var x", "(var x)"},
      {"var x: int[]; y", "(var x : int[])", {}, {"y"}},
      {"var x = a b", "(var x = a)", {}, {"b"}},
      {"if a { b } else if c { d } else if e { f } else { g }",
       "(if a (block b) (elif c (block d)) (elif e (block f)) (else (block g)))"},
      {"if a {}", "(if a (block))"},
      {"while i < n { i += 1 }", "(while (< i n) (block (+= i 1)))"},
      {"do { x } while a;", "(do (block x) a)"},
      {"loop { break }", "(loop (block (break)))"},
      {"for i in 0..n { f(i) }", "(for i (.. 0 n) (block (call f i)))"},
      {"break outer;", "(break outer)"},
      {"break;", "(break)"},
      {"continue next", "(continue next)"},
      {"continue", "(continue)"},
      {"return a + b;", "(return (+ a b))"},
      {"return;", "(return)"},
      {"return }", "(return)", {}, {"}"}},
      // A statement-level match is an expression statement holding the match expression.
      {"match k { 1 => a, _ => b }", "(match k (arm 1 a) (arm _ b))"},
      {"match k {}", "(match k)"},
      {"match k { 1 => a 2 => b, }", "(match k (arm 1 a) (arm 2 b))"},
      {"discard f(x);", "(call f x)"},
      {"discard;", "0"},
      {"discard }", "0", {}, {"}"}},
      {"discard\nx", "0", {}, {"\\n", "x"}},
      {"static_assert n > 0, \"n\";", "(static_assert (> n 0) \"n\")"},
      {"static_assert(a, b)", "(static_assert (tuple a b))"},
      {"comptime { x }", "(comptime (block x))"},
      {"#emit s;", "(emit s)"},
      {"x = 1;", "(= x 1)"},
      {"f(x) g", "(call f x)", {}, {"g"}},
      {"func f() {}", "(func f (params) (block))"},
      {"pub @[Checked] func f() {}", "(func f pub @Checked (params) (block))"},
      {"struct S { x: int }", "(struct S (x int))"},
  });
}

LEVEL_TEST(ParserStmt, OptionalSemicolon) {
  // Forms without a trailing ';' leave it to the next statement; the others take exactly one.
  checkCases(parseStmtText, {
      {"if a {};", "(if a (block))", {}, {";"}},
      {"if a {} else {};", "(if a (block) (else (block)))", {}, {";"}},
      {"while a {};", "(while a (block))", {}, {";"}},
      {"loop {};", "(loop (block))", {}, {";"}},
      {"for x in y {};", "(for x y (block))", {}, {";"}},
      {"comptime {};", "(comptime (block))", {}, {";"}},
      {"match a {};", "(match a)", {}, {";"}},
      {"break;;", "(break)", {}, {";"}},
      {"do {} while a;;", "(do (block) a)", {}, {";"}},
  });
  checkCases(parseBlockText, {
      {"{ x;; }", "(block x 0)", {"1:5: expected expression"}},
      {"{ if a {}; }", "(block (if a (block)) 0)", {"1:10: expected expression"}},
  });
}

LEVEL_TEST(ParserStmt, Newlines) {
  checkCases(parseStmtText, {
      // The else chain may run across lines; nothing is skipped after the final else block.
      {"if a {\n}\n\nelse\n\nif b {\n}\n else {\n}\nx", "(if a (block) (elif b (block)) (else (block)))", {},
       {"\\n", "x"}},
      {"if a {}\n\nx", "(if a (block))", {}, {"x"}},
      {"while a\n{ }", "(while a (block))"},
      {"match k\n{\n1 => a\n\n2 => b,\n}\n", "(match k (arm 1 a) (arm 2 b))", {}, {"\\n"}},
      // A newline does not end a bare return: the value is read there.
      {"return\nx", "(return 0)", {"1:7: expected expression"}, {"x"}},
      {"let x: int\ny", "(let x : int)", {"1:11: expected '=' in let statement (got newline)"}, {"\\n", "y"}},
      {"var x: int\n", "(var x : int)", {}, {"\\n"}},
      {"let\nx = 1", "(let \\n)",
       {"1:4: expected variable name (got newline)", "1:4: expected '=' in let statement (got newline)"},
       {"\\n", "x", "=", "1"}},
      {"do { }\nwhile c", "(do (block) 0)",
       {"1:7: expected 'while' after 'do' block (got newline)", "1:7: expected expression"}, {"while", "c"}},
      // The block of `loop` does not start at the newline, but its statements are read all the same.
      {"loop\n{ }", "(loop (block (block)))",
       {"1:5: expected '{' to start block (got newline)", "2:4: expected '}' to close block (got end of file)"}},
  });
  // Statements need no separator, and a block skips the newlines between them.
  ParsedSource p = parseSource("func f() {\n\n  let x = 1\n  x = 2 y = 3\n\n}\n");
  EXPECT_EQ(dumpModule(p.module()), "(func f (params) (block (let x = 1) (= x 2) (= y 3)))");
  EXPECT_TRUE(p.diagnostics.empty());
}

LEVEL_TEST(ParserStmt, Recovery) {
  checkCases(parseBlockText, {
      {"{ let 5 = 3 }", "(block (let 5) (= 5 3))",
       {"1:7: expected variable name (got integer literal)",
        "1:7: expected '=' in let statement (got integer literal)"}},
      {"{ for in xs {} }", "(block (for in xs (block)))", {"1:7: expected loop variable name (got 'in')"}},
      {"{ for x xs {} }", "(block (for x xs (block)))", {"1:9: expected 'in' in for loop (got identifier)"}},
      {"{ match k { 1 a } }", "(block (match k (arm 1 a)))", {"1:15: expected '=>' in match arm (got identifier)"}},
      {"{ match k { => a } }", "(block (match k (arm _ a)))", {"1:13: expected pattern"}},
      {"{ match k 1 => a } }", "(block (match k (arm 1 a)))",
       {"1:11: expected '{' to start match (got integer literal)"}},
      {"{ match k {", "(block (match k))",
       {"1:12: expected '}' to close match (got end of file)", "1:12: expected '}' to close block (got end of file)"}},
      // A lifetime after `break` is no label; it starts the next statement.
      {"{ break 'outer }", "(block (break) 0)", {"1:9: expected expression"}},
      {"{ ) else => }", "(block 0 0 0)",
       {"1:3: expected expression", "1:5: expected expression", "1:10: expected expression"}},
      {"{ a", "(block a)", {"1:4: expected '}' to close block (got end of file)"}},
      // The end-of-file token was consumed by the missing operand: the block's report is at 0:0.
      {"{ x =", "(block (= x 0))", {"1:6: expected expression", "0:0: expected '}' to close block (got end of file)"}},
      {"x }", "(block x)", {"1:1: expected '{' to start block (got identifier)"}},
      // An unreadable nested declaration recovers as at the top level, past the block's '}'.
      {"{ pub }", "(block (func  (params) nobody))",
       {"1:3: expected declaration", "1:8: expected '}' to close block (got end of file)"}},
      // `async` and `@` start no declaration inside a block.
      {"{ async func f() {} }", "(block 0 (func f (params) (block)))", {"1:3: expected expression"}},
      {"{ @[Checked] func f() {} }", "(block (index 0 Checked) (func f (params) (block)))",
       {"1:3: expected expression"}},
  });
}

LEVEL_TEST(ParserStmt, StructLiteralSwitch) {
  checkCases(parseBlockText, {
      // Off in the head, on again after it.
      {"{ if x == P {} P { x: 1 } }", "(block (if (== x P) (block)) (init P (x 1)))"},
      {"{ match P { _ => 1 } }", "(block (match P (arm _ 1)))"},
      {"{ let p = P { x: 1 } }", "(block (let p = (init P (x 1))))"},
      // A statement inside a block expression in a head turns it on for the rest of that head.
      {"{ while { if a {} P { x: 1 } } {} }", "(block (while (block (if a (block)) (init P (x 1))) (block)))"},
  });

  // Set, not restored, after a head; a do-while condition leaves the switch as it is.
  struct FlagCase {
    const char* src;
    bool before;
    const char* dump;
    bool after;
  };
  for (const FlagCase& c : std::vector<FlagCase>{
           {"if a {}", false, "(if a (block))", true},
           {"for x in y {}", false, "(for x y (block))", true},
           {"do {} while P { x: 1 }", true, "(do (block) (init P (x 1)))", true},
           {"do {} while P { x: 1 }", false, "(do (block) P)", false},
       }) {
    LexResult lex = tokenize(c.src, "test.jix");
    std::shared_ptr<Module> m = newModule("test.jix", {});
    Parser p(lex.tokens, "test.jix", *m);
    p.allowStructLit = c.before;
    EXPECT_EQ(dumpStmt(p.parseStmt()), c.dump) << c.src;
    EXPECT_EQ(p.allowStructLit, c.after) << c.src;
  }
}

LEVEL_TEST(ParserStmt, Locations) {
  ParsedPiece p = parseBlockText(
      "{\n"
      "  let x = 1\n"
      "  match k {\n"
      "    1 => a\n"
      "  }\n"
      "  discard\n"
      "  if a {\n"
      "  } else if b {\n"
      "  } else {\n"
      "  }\n"
      "}");
  ASSERT_TRUE(p.diagnostics.empty());
  const Block* b = static_cast<const Block*>(p.node);
  expectAt(b->loc, 1, 1, "block");
  ASSERT_EQ(b->stmts.size(), 4u);
  expectAt(b->stmts[0]->loc, 2, 3, "let");

  Stmt* match = b->stmts[1];
  expectAt(match->loc, 3, 3, "match statement");
  ASSERT_EQ(match->stmtExpr()->kind, ekMatch);
  expectAt(match->stmtExpr()->loc, 3, 3, "match expression");
  expectAt(match->stmtExpr()->exprMatchArms()[0].loc, 4, 5, "arm");

  Stmt* discard = b->stmts[2];
  expectAt(discard->loc, 6, 3, "discard");
  const Token& zero = discard->stmtExpr()->exprLit();
  EXPECT_EQ(zero.kind, tkIntLit);
  EXPECT_EQ(zero.text, "0");
  expectAt(zero.loc, 6, 3, "discard literal token");
  expectAt(discard->stmtExpr()->loc, 6, 3, "discard literal");

  Stmt* ifs = b->stmts[3];
  expectAt(ifs->loc, 7, 3, "if");
  expectAt(ifs->stmtIfThen()->loc, 7, 8, "then block");
  expectAt(ifs->stmtIfElseIfs()[0].loc, 8, 5, "else-if at its 'else'");
  expectAt(ifs->stmtIfElseIfs()[0].body->loc, 8, 15, "else-if block");
  expectAt(ifs->stmtIfElse()->loc, 9, 10, "else block");

  // Without '{' the block sits at the token found there.
  ParsedPiece missing = parseBlockText("\nx }");
  expectAt(static_cast<const Block*>(missing.node)->loc, 1, 1, "block without '{'");
}

LEVEL_TEST(ParserStmt, LevelsDifferOnlyInBorrow) {
  // `borrow` is a keyword only at the full level, so only there it is no label.
  ParsedPiece p = parseStmtText("break borrow");
#if JIX_FULL_LEVEL
  EXPECT_EQ(p.dump, "(break)");
  EXPECT_EQ(p.rest, std::vector<std::string>{"borrow"});
#else
  EXPECT_EQ(p.dump, "(break borrow)");
  EXPECT_TRUE(p.rest.empty());
#endif
}

LEVEL_TEST(ParserStmt, MalformedInputEnds) {
  // Every prefix of a body using each form ends in a module and diagnostics.
  const std::string body =
      "func f() {\n let x: int = 1; var y\n if a { } else if b { } else { }\n while c { break l }\n"
      " do { continue } while d; loop { return }\n for i in xs { discard }\n"
      " match k { 1 => a, _ => b }\n static_assert e, \"m\"; comptime { #emit s; }\n"
      " pub struct S { x: int }\n}\n";
  EXPECT_TRUE(parseSource(body).diagnostics.empty());
  for (size_t n = 0; n < body.size(); ++n) {
    ParsedSource p = parseSource(std::string_view(body).substr(0, n));
    EXPECT_EQ(p.module().items.empty(), n == 0) << n;
  }
  // Deep nesting is cut off with a diagnostic instead of exhausting the stack.
  ParsedSource deep = parseSource("func f() " + std::string(5000, '{'));
  EXPECT_FALSE(deep.diagnostics.empty());
}

}  // namespace
}  // namespace jix::JIX_NS::testing
