// Parser core: the cursor past the end, expect, the declaration dispatch and its recovery.
#include "test_support.h"

#include <algorithm>

namespace jix::JIX_NS::testing {
namespace {

LEVEL_TEST(ParserCore, EmptyInputs) {
  ParseResult none = parse(std::vector<Token>{}, "empty.jix");
  EXPECT_EQ(none.module->name, "empty.jix");
  EXPECT_TRUE(none.module->path.empty());
  EXPECT_TRUE(none.module->items.empty());
  EXPECT_TRUE(none.diagnostics.empty());
  for (const char* src : {"", "\n\n\r\n", "// only a comment\n"}) {
    ParsedSource p = parseSource(src);
    EXPECT_TRUE(p.module().items.empty()) << src;
    EXPECT_TRUE(p.diagnostics.empty()) << src;
  }
}

LEVEL_TEST(ParserCore, CursorPastTheEnd) {
  LexResult lex = tokenize("a", "t.jix");
  std::shared_ptr<Module> m = newModule("t.jix", {});
  Parser p(lex.tokens, "t.jix", *m);
  EXPECT_EQ(p.previous().kind, tkEof);  // nothing before the first token
  EXPECT_EQ(p.previous().loc, (SourceLocation{0, 0, 0}));
  EXPECT_EQ(p.peek(1), tkEof);
  EXPECT_EQ(p.peek(5), tkEof);
  EXPECT_EQ(p.advance().text, "a");
  Token eof = p.advance();  // the real end-of-file token, at its own location
  EXPECT_EQ(eof.kind, tkEof);
  EXPECT_EQ(eof.loc, (SourceLocation{1, 2, 1}));
  EXPECT_EQ(p.pos, 2);
  // Past the end: the zeroed end-of-file token, and the cursor stays put.
  EXPECT_EQ(p.at().kind, tkEof);
  EXPECT_EQ(p.at().loc, (SourceLocation{0, 0, 0}));
  EXPECT_TRUE(p.at().text.empty());
  p.advance();
  EXPECT_EQ(p.pos, 2);
  EXPECT_TRUE(p.isAtEnd());
}

// The cursor's reads are safe for every distance and position: outside the list they see the
// end-of-file token (previous() and at() the zeroed one), and the cursor never leaves the list.
LEVEL_TEST(ParserCore, CursorIsSafeForEveryArgument) {
  LexResult lex = tokenize("a b", "t.jix");
  std::shared_ptr<Module> m = newModule("t.jix", {});
  Parser p(lex.tokens, "t.jix", *m);
  for (int64_t n : {int64_t{-1}, int64_t{-100}, INT64_MIN, INT64_MAX, int64_t{3}}) EXPECT_EQ(p.peek(n), tkEof) << n;
  for (int64_t i : {int64_t{-1}, INT64_MIN, INT64_MAX, int64_t{3}}) EXPECT_EQ(p.kindAt(i), tkEof) << i;
  EXPECT_EQ(p.peek(1), tkIdent);
  p.advance();
  EXPECT_EQ(p.peek(-1), tkIdent);
  EXPECT_EQ(p.peek(-2), tkEof);
  EXPECT_EQ(p.previous().text, "a");
  for (int i = 0; i < 5; ++i) p.skip();
  EXPECT_EQ(p.pos, 3);
  EXPECT_EQ(p.peek(-1), tkEof);  // the real end-of-file token
  EXPECT_EQ(p.peek(INT64_MIN), tkEof);
  EXPECT_EQ(p.peek(INT64_MAX), tkEof);
  EXPECT_EQ(p.previous().kind, tkEof);
  EXPECT_EQ(p.currentLoc(), (SourceLocation{0, 0, 0}));
}

LEVEL_TEST(ParserCore, ExpectReportsTheFoundTokenAndKeepsIt) {
  LexResult lex = tokenize("\n)", "t.jix");
  std::shared_ptr<Module> m = newModule("t.jix", {});
  Parser p(lex.tokens, "t.jix", *m);
  Token got = p.expect(tkRParen, "expected ')' to close call");
  EXPECT_EQ(got.kind, tkNewline);
  EXPECT_EQ(p.pos, 0);
  ASSERT_EQ(p.diagnostics.size(), 1u);
  EXPECT_EQ(p.diagnostics[0].message, "expected ')' to close call (got newline)");
  EXPECT_EQ(p.diagnostics[0].loc, (SourceLocation{1, 1, 0}));
  EXPECT_EQ(p.diagnostics[0].severity, sevError);
  p.skipNewlines();
  EXPECT_EQ(p.expect(tkRParen, "x").kind, tkRParen);
  EXPECT_EQ(p.pos, 2);
  EXPECT_EQ(p.diagnostics.size(), 1u);
}

LEVEL_TEST(ParserCore, KeywordsUsableAsNames) {
  for (TokenKind k : {tkIf, tkType, tkMatch, tkPub, tkSelf, tkOwn, tkDiscard, tkNull, tkSizeof}) {
    EXPECT_TRUE(isKeywordToken(k)) << tokenKindName(k);
  }
  for (TokenKind k : {tkMut, tkAsync, tkAwait, tkSpawn, tkStaticAssert, tkComptime, tkDyn, tkIdent, tkBoolLit,
                      tkUnderscore, tkLifetime}) {
    EXPECT_FALSE(isKeywordToken(k)) << tokenKindName(k);
  }
#if JIX_FULL_LEVEL
  EXPECT_FALSE(isKeywordToken(tkBorrow));
#endif
  LexResult lex = tokenize("match async", "t.jix");
  std::shared_ptr<Module> m = newModule("t.jix", {});
  Parser p(lex.tokens, "t.jix", *m);
  EXPECT_EQ(p.expectIdentOrKeyword("expected field name").text, "match");
  EXPECT_EQ(p.expectIdentOrKeyword("expected field name").text, "async");
  EXPECT_EQ(p.pos, 1);
  EXPECT_EQ(formatDiagnostics(p.diagnostics), std::vector<std::string>{"1:7: expected field name (got 'async')"});
}

struct TopLevelCase {
  const char* source;
  const char* dump;
  std::vector<std::string> diagnostics;
};

LEVEL_TEST(ParserCore, DeclarationDispatchAndRecovery) {
  const TopLevelCase cases[] = {
      // pub alone: the end-of-file token is consumed by the recovery.
      {"pub", "(func  (params) nobody)", {"1:1: expected declaration"}},
      {"\n\npub\n", "(func  (params) nobody)", {"3:1: expected declaration"}},
      // The recovery skips up to a declaration keyword, newlines included.
      {"let x = 1\n\nfunc f() {}", "(func  (params) nobody) (func f (params) (block))",
       {"1:1: expected declaration"}},
      {"let x = 1", "(func  (params) nobody)", {"1:1: expected declaration"}},
      // ... or to just after a ';'.
      {"x; func f() {}", "(func  (params) nobody) (func f (params) (block))", {"1:1: expected declaration"}},
      {"a b ; c", "(func  (params) nobody) (func  (params) nobody)",
       {"1:1: expected declaration", "1:7: expected declaration"}},
      // It does not stop at '}', '@', async, let or var.
      {"} @ async let var struct S {}", "(func  (params) nobody) (struct S)", {"1:1: expected declaration"}},
      // pub must come before the attribute groups; the diagnostic stands where the attempt began.
      {"@[Checked] pub func f() {}", "(func  (params) nobody) (func f (params) (block))",
       {"1:1: expected declaration"}},
      {"pub pub func f() {}", "(func  (params) nobody) (func f (params) (block))",
       {"1:1: expected declaration"}},
      {"@[Checked]\nfunc f() {}", "(func f @Checked (params) (block))", {}},
      {"const func f() {}", "(func f const (params) (block))", {}},
      {"pub async func f() {}", "(func f pub async (params) (block))", {}},
      {"const x = 1", "(const x = 1)", {}},
      {"async x\nfunc f() {}", "(func  (params) nobody) (func f (params) (block))", {"1:1: expected declaration"}},
      // extend and import take no public flag.
      {"pub extend Box { }", "(extend Box)", {}},
      {"pub import a", "(import single a)", {}},
      {"; ;", "(func  (params) nobody) (func  (params) nobody)",
       {"1:1: expected declaration", "1:3: expected declaration"}},
  };
  for (const TopLevelCase& c : cases) {
    ParsedSource p = parseSource(c.source);
    EXPECT_EQ(dumpModule(p.module()), c.dump) << c.source;
    EXPECT_EQ(p.diagnostics, c.diagnostics) << c.source;
  }
}

LEVEL_TEST(ParserCore, UnreadableDeclarationIsAnEmptyFunctionAtTheAttempt) {
  ParsedSource p = parseSource("  pub let");
  ASSERT_EQ(p.module().items.size(), 1u);
  const Decl* d = p.module().items[0];
  EXPECT_EQ(d->kind, dkFunc);
  EXPECT_EQ(d->loc, (SourceLocation{1, 3, 2}));
  EXPECT_FALSE(d->isPub);
  EXPECT_TRUE(d->attributes.empty());
  EXPECT_EQ(d->declFuncName(), "");
  EXPECT_EQ(d->declFuncBody(), nullptr);
}

LEVEL_TEST(ParserCore, DiagnosticsAfterTheEndOfFileWasConsumed) {
  // The missing operand consumes the end-of-file token; the block's closing expect then reports at
  // the zeroed location and names the end of file.
  ParsedSource p = parseSource("func f() { x =");
  EXPECT_EQ(p.diagnostics, (std::vector<std::string>{"1:15: expected expression",
                                                     "0:0: expected '}' to close block (got end of file)"}));
  ASSERT_EQ(p.parse.diagnostics.size(), 2u);
  EXPECT_EQ(p.parse.diagnostics[1].loc.offset, 0u);
  EXPECT_EQ(p.module().items.size(), 1u);
}

LEVEL_TEST(ParserCore, DeepNestingEndsInDiagnostics) {
  std::string deep(100000, '(');
  ParsedSource p = parseSource("const x = " + deep);
  auto tooDeep = [](const std::string& d) { return d.ends_with(": nesting too deep"); };
  EXPECT_EQ(std::count_if(p.diagnostics.begin(), p.diagnostics.end(), tooDeep), 1);
  std::string blocks = "func f() ";
  for (int i = 0; i < 50000; ++i) blocks += "{ ";
  ParsedSource q = parseSource(blocks);
  EXPECT_EQ(std::count_if(q.diagnostics.begin(), q.diagnostics.end(), tooDeep), 1);
  std::string prefixes = "const x = " + std::string(100000, '-') + "1";
  ParsedSource r = parseSource(prefixes);
  EXPECT_EQ(std::count_if(r.diagnostics.begin(), r.diagnostics.end(), tooDeep), 1);
}

}  // namespace
}  // namespace jix::JIX_NS::testing
