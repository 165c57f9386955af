// Lexer tests. Compiled once per language level; rows that differ between the levels pick their
// expectation with levelText / levelDiags / levelTokens.
#include "lexer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "test_support.h"

namespace jix::JIX_NS {
namespace {

using namespace std::string_view_literals;

#if JIX_FULL_LEVEL
constexpr TokenKind kBorrowWord = tkBorrow;
#else
constexpr TokenKind kBorrowWord = tkIdent;  // an ordinary identifier at the base level
#endif

// One expected token; the end-of-file token is not listed (see expectLexes).
struct Tk {
  TokenKind kind;
  std::string_view text;
  uint32_t line;
  uint32_t column;
};

struct Case {
  std::string_view source;
  std::vector<Tk> tokens;
  std::vector<std::string> diagnostics;  // "line:column: message"
};

std::string_view levelText(std::string_view full, std::string_view base) {
  return kFullLevel ? full : base;
}
std::vector<std::string> levelDiags(std::vector<std::string> full, std::vector<std::string> base) {
  return kFullLevel ? full : base;
}
std::vector<Tk> levelTokens(std::vector<Tk> full, std::vector<Tk> base) {
  return kFullLevel ? full : base;
}

// Bytes outside printable ASCII as \xNN, so failures show what the texts really hold.
std::string printable(std::string_view s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : s) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += ch;
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string describe(TokenKind kind, std::string_view text, uint32_t line, uint32_t column) {
  return std::to_string(line) + ":" + std::to_string(column) + " " + std::string(tokenKindName(kind)) + " `" +
         printable(text) + "`";
}

// The location of a byte offset, counted here independently of the lexer.
SourceLocation locationAt(std::string_view source, size_t offset) {
  SourceLocation loc{1, 1, static_cast<uint32_t>(offset)};
  for (size_t i = 0; i < offset && i < source.size(); ++i) {
    if (source[i] == '\n') {
      ++loc.line;
      loc.column = 1;
    } else {
      ++loc.column;
    }
  }
  return loc;
}

// Lexes the row's source and compares kinds, texts, lines and columns of all tokens (the final
// end-of-file token is expected at the end of the source), checks every offset against its line
// and column, and compares the diagnostics.
void expectLexes(const Case& c) {
  SCOPED_TRACE("source `" + printable(c.source) + "`");
  const LexResult result = tokenize(c.source, "test.jix");

  std::vector<std::string> expected;
  for (const Tk& t : c.tokens) expected.push_back(describe(t.kind, t.text, t.line, t.column));
  const SourceLocation end = locationAt(c.source, c.source.size());
  expected.push_back(describe(tkEof, "", end.line, end.column));
  std::vector<std::string> actual;
  for (const Token& t : result.tokens) actual.push_back(describe(t.kind, t.text, t.loc.line, t.loc.column));
  EXPECT_EQ(actual, expected);

  for (const Token& t : result.tokens) EXPECT_EQ(t.loc, locationAt(c.source, t.loc.offset));
  EXPECT_EQ(testing::formatDiagnostics(result.diagnostics), c.diagnostics);
  for (const Diagnostic& d : result.diagnostics) {
    EXPECT_EQ(d.severity, sevError);
    EXPECT_EQ(d.loc, locationAt(c.source, d.loc.offset));
  }
  EXPECT_EQ(hasErrors(result), !c.diagnostics.empty());
}

void expectAllLex(const std::vector<Case>& cases) {
  for (const Case& c : cases) expectLexes(c);
}

// ---------------------------------------------------------------------------------------------
// Vocabulary

LEVEL_TEST(Lexer, TokenNumberingFollowsTheLevel) {
  // Everything after `mut` moves down by one at the base level, which has no `borrow`.
  EXPECT_EQ(int{tkMut}, 39);
  EXPECT_EQ(int{tkDiscard}, kFullLevel ? 41 : 40);
  EXPECT_EQ(int{tkDyn}, kFullLevel ? 47 : 46);
  EXPECT_EQ(int{tkLifetime}, kFullLevel ? 48 : 47);
  EXPECT_EQ(int{tkLParen}, kFullLevel ? 49 : 48);
  EXPECT_EQ(int{tkShrEq}, kFullLevel ? 101 : 100);
  EXPECT_EQ(int{tkHashLine}, kFullLevel ? 102 : 101);
  EXPECT_EQ(int{tkNewline}, kFullLevel ? 110 : 109);
  EXPECT_EQ(int{tkEof}, kFullLevel ? 111 : 110);
  EXPECT_EQ(int{tkUnknown}, kFullLevel ? 112 : 111);
  EXPECT_EQ(int{kTokenKindCount}, kFullLevel ? 113 : 112);
}

LEVEL_TEST(Lexer, DisplayTexts) {
  const std::pair<TokenKind, std::string_view> rows[] = {
      {tkIntLit, "integer literal"},
      {tkFloatLit, "float literal"},
      {tkStringLit, "string literal"},
      {tkCharLit, "char literal"},
      {tkBoolLit, "boolean literal"},
      {tkIdent, "identifier"},
      {tkUnderscore, "'_'"},
      {tkIf, "'if'"},
      {tkStaticAssert, "'static_assert'"},
      {tkLifetime, "lifetime"},
      {tkColonColon, "'::'"},
      {tkShlEq, "'<<='"},
      {tkHashEmit, "'#emit'"},
      {tkNewline, "newline"},
      {tkEof, "end of file"},
      {tkUnknown, "unknown token"},
  };
  for (const auto& [kind, name] : rows) EXPECT_EQ(tokenKindName(kind), name) << int{kind};
  EXPECT_EQ(tokenKindName(static_cast<TokenKind>(kTokenKindCount)), "");
}

// The display text of every keyword, mark and directive is its spelling in quotes; lexing that
// spelling alone must give exactly that kind. This walks the whole keyword table and every form
// of scanSymbol and the directive scanner.
LEVEL_TEST(Lexer, EverySpellingLexesAsItsOwnKind) {
  auto expectSpelling = [](TokenKind kind) {
    std::string_view name = tokenKindName(kind);
    ASSERT_GE(name.size(), 3u);
    ASSERT_EQ(name.front(), '\'');
    ASSERT_EQ(name.back(), '\'');
    const std::string spelling(name.substr(1, name.size() - 2));
    const uint32_t end = static_cast<uint32_t>(spelling.size()) + 1;
    expectLexes({spelling, {{kind, spelling, 1, 1}}, {}});
    // Followed by a blank and a word: the token must stop where the spelling stops.
    expectLexes({spelling + " z", {{kind, spelling, 1, 1}, {tkIdent, "z", 1, end + 1}}, {}});
  };
  for (int k = tkIf; k <= tkDyn; ++k) {
    expectSpelling(static_cast<TokenKind>(k));
    const std::string_view name = tokenKindName(static_cast<TokenKind>(k));
    EXPECT_EQ(keywordKind(name.substr(1, name.size() - 2)), k);
  }
  for (int k = tkLParen; k <= tkHashEmit; ++k) expectSpelling(static_cast<TokenKind>(k));
}

// The diagnostic record is small, and its text reads like a string wherever a caller uses one:
// built from a std::string or a literal, compared, searched, converted and printed.
LEVEL_TEST(Lexer, DiagnosticTextReadsLikeAString) {
  static_assert(sizeof(Diagnostic) == 16);
  std::string built = "undeclared identifier '";
  built += "x'";
  Diagnostic d{sevError, SourceLocation{1, 2, 1}, built};
  Diagnostic same{sevError, SourceLocation{1, 2, 1}, "undeclared identifier 'x'"};
  EXPECT_EQ(d, same);
  EXPECT_EQ(d.message, "undeclared identifier 'x'");
  EXPECT_TRUE("undeclared identifier 'x'" == d.message);
  EXPECT_EQ(d.message, built);
  EXPECT_NE(d.message.find("'x'"), std::string::npos);
  EXPECT_EQ(std::string(d.message), built);
  std::string_view view = d.message;
  EXPECT_EQ(view, built);
  EXPECT_EQ(std::string(d.message.c_str()), built);  // NUL-terminated
  EXPECT_EQ(d.message.size(), built.size());
  EXPECT_EQ("error: " + d.message, "error: " + built);
  std::ostringstream out;
  out << d.message;
  EXPECT_EQ(out.str(), built);
  DiagnosticText grown = "expected ')'";
  grown += " (got newline)";
  EXPECT_EQ(grown, "expected ')' (got newline)");
  EXPECT_TRUE(Diagnostic{}.message.empty());
  EXPECT_EQ(std::string(Diagnostic{}.message.c_str()), "");
}

// The lexer's and the parser's diagnostic list reads like the vector callers used to get: indexed,
// iterated, compared either way round with a vector, converted to one, copied apart and moved.
LEVEL_TEST(Lexer, DiagnosticListReadsLikeAVector) {
  const std::vector<Diagnostic> plain = {{sevError, {1, 1, 0}, "a"}, {sevError, {2, 3, 9}, "b"}};
  DiagnosticList list = plain;
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].loc, (SourceLocation{2, 3, 9}));
  EXPECT_EQ(list.back().message, "b");
  EXPECT_TRUE(list == plain);
  EXPECT_TRUE(plain == list);
  EXPECT_EQ(list, (DiagnosticList{plain[0], plain[1]}));
  EXPECT_NE(list, (DiagnosticList{plain[1], plain[0]}));
  EXPECT_NE(list, DiagnosticList{plain[0]});
  EXPECT_EQ(std::vector<Diagnostic>(list), plain);
  EXPECT_EQ(std::vector<Diagnostic>(list.rbegin(), list.rend()), (std::vector<Diagnostic>{plain[1], plain[0]}));
  EXPECT_THROW(list.at(2), std::out_of_range);

  DiagnosticList copy = list;
  copy.push_back(plain[0]);
  copy[0].message = "changed";
  EXPECT_EQ(list, plain);
  std::vector<Diagnostic> assigned;
  assigned = std::move(copy);
  EXPECT_EQ(assigned.size(), 3u);
  EXPECT_EQ(assigned[0].message, "changed");
  copy = std::move(list);
  EXPECT_EQ(copy, plain);
  copy.clear();
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(copy, std::vector<Diagnostic>{});
}

// Texts made on several threads at once, each thread making some texts of its own and all of
// them the same shared ones, over and over: equal texts get one entry wherever they are made,
// and every text reads back as made, on every thread.
LEVEL_TEST(Lexer, DiagnosticTextsAgreeAcrossThreads) {
  constexpr int kThreads = 4;
  constexpr int kTexts = 300;
  std::vector<std::vector<DiagnosticText>> made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &made] {
      for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < kTexts; ++i) {
          const std::string text = i % 2 == 0 ? "shared text " + std::to_string(i)
                                              : "thread " + std::to_string(t) + " text " + std::to_string(i);
          DiagnosticText d(text);
          if (round == 0) made[t].push_back(d);
          if (d != made[t][i] || d.view() != text) {
            made[t].clear();
            return;
          }
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(made[t].size(), size_t{kTexts}) << "thread " << t << " read a text other than it made";
    for (int i = 0; i < kTexts; ++i) {
      if (i % 2 == 0) {
        EXPECT_EQ(made[t][i], made[0][i]);
        EXPECT_EQ(made[t][i], "shared text " + std::to_string(i));
      } else {
        EXPECT_EQ(made[t][i], "thread " + std::to_string(t) + " text " + std::to_string(i));
        EXPECT_NE(made[t][i], made[(t + 1) % kThreads][i]);
      }
    }
  }
}

// The lexer's lookup on padded text agrees with the plain one for every word and for words that
// differ from one in a byte, are a byte shorter or longer, or run into further letters.
LEVEL_TEST(Lexer, PaddedKeywordLookupAgrees) {
  std::vector<std::string> words = {"true", "false", "x", "truex", "static_assertx", "interfaces", "a"};
  for (int k = tkIf; k <= tkDyn; ++k) {
    const std::string_view name = tokenKindName(static_cast<TokenKind>(k));
    const std::string word(name.substr(1, name.size() - 2));
    words.push_back(word);
    words.push_back(word.substr(0, word.size() - 1));
    words.push_back(word + "s");
    std::string changed = word;
    changed.back() = changed.back() == 'z' ? 'y' : 'z';
    words.push_back(changed);
  }
  for (const std::string& word : words) {
    for (const char* after : {"", "abcdefghijklmnop"}) {
      std::string padded = word + after + std::string(16, '\0');
      EXPECT_EQ(keywordKindPadded(padded.data(), word.size()), keywordKind(word)) << word << " + " << after;
    }
  }
}

LEVEL_TEST(Lexer, WordsAndKeywordTable) {
  EXPECT_EQ(keywordKind("borrow"), kBorrowWord);
  EXPECT_EQ(keywordKind("true"), tkBoolLit);
  EXPECT_EQ(keywordKind("_"), tkIdent);  // only the scanner makes tkUnderscore
  expectAllLex({
      {"_ __ _a borrow true false If TRUE Func self_ self c8 c1 c16x",
       {{tkUnderscore, "_", 1, 1},
        {tkIdent, "__", 1, 3},
        {tkIdent, "_a", 1, 6},
        {kBorrowWord, "borrow", 1, 9},
        {tkBoolLit, "true", 1, 16},
        {tkBoolLit, "false", 1, 21},
        {tkIdent, "If", 1, 27},
        {tkIdent, "TRUE", 1, 30},
        {tkIdent, "Func", 1, 35},
        {tkIdent, "self_", 1, 40},
        {tkSelf, "self", 1, 46},
        {tkIdent, "c8", 1, 51},
        {tkIdent, "c1", 1, 54},
        {tkIdent, "c16x", 1, 57}},
       {}},
      {"a1_b2 ifx x9", {{tkIdent, "a1_b2", 1, 1}, {tkIdent, "ifx", 1, 7}, {tkIdent, "x9", 1, 11}}, {}},
  });
}

// ---------------------------------------------------------------------------------------------
// Blanks, newlines, comments and locations

LEVEL_TEST(Lexer, LayoutAndComments) {
  expectAllLex({
      {"", {}, {}},
      {"\tx", {{tkIdent, "x", 1, 2}}, {}},
      // Each byte of a multi-byte character is one column.
      {"\"\xC3\xA9\" x", {{tkStringLit, "\"\xC3\xA9\"", 1, 1}, {tkIdent, "x", 1, 6}}, {}},
      // CR LF: the carriage return is a blank; the newline token sits at the newline byte.
      {"a\r\nb", {{tkIdent, "a", 1, 1}, {tkNewline, "\n", 1, 3}, {tkIdent, "b", 2, 1}}, {}},
      {"a\n\n\tb\r",
       {{tkIdent, "a", 1, 1}, {tkNewline, "\n", 1, 2}, {tkNewline, "\n", 2, 1}, {tkIdent, "b", 3, 2}},
       {}},
      // A line comment leaves its newline in place; a NUL inside a comment is comment.
      {"x // note\ny", {{tkIdent, "x", 1, 1}, {tkNewline, "\n", 1, 10}, {tkIdent, "y", 2, 1}}, {}},
      {"// \0\nx"sv, {{tkNewline, "\n", 1, 5}, {tkIdent, "x", 2, 1}}, {}},
      {"  // only a comment", {}, {}},
      // Nesting: the comment ends at the second */.
      {"/* a /* b */ c */x", {{tkIdent, "x", 1, 18}}, {}},
      // Slash-star-slash opens a level instead of closing one.
      {"/* /*/ */ */x", {{tkIdent, "x", 1, 13}}, {}},
      // A newline inside a block comment yields no token but moves the line.
      {"/*\n*/x\n", {{tkIdent, "x", 2, 3}, {tkNewline, "\n", 2, 4}}, {}},
      {"/* a /* b */ x", {}, {"1:3: unterminated block comment"}},
      {"/*", {}, {"1:3: unterminated block comment"}},
      {"x\n  /*/", {{tkIdent, "x", 1, 1}, {tkNewline, "\n", 1, 2}}, {"2:5: unterminated block comment"}},
      // A slash that starts no comment is an operator.
      {"a/b/=c",
       {{tkIdent, "a", 1, 1},
        {tkSlash, "/", 1, 2},
        {tkIdent, "b", 1, 3},
        {tkSlashEq, "/=", 1, 4},
        {tkIdent, "c", 1, 6}},
       {}},
  });
}

// ---------------------------------------------------------------------------------------------
// Strings, characters and escapes. Full level: prefix, quote, decoded value, quote. Base level:
// the source bytes.

LEVEL_TEST(Lexer, StringsAndEscapes) {
  expectAllLex({
      {R"("\\\"\n\x41")", {{tkStringLit, levelText("\"\\\"\nA\"", R"("\\\"\n\x41")"), 1, 1}}, {}},
      {R"("\0\t\r\'\x7e\xFF")",
       {{tkStringLit, levelText("\"\0\t\r'~\xFF\""sv, R"("\0\t\r\'\x7e\xFF")"), 1, 1}},
       {}},
      // A NUL byte inside a string is an ordinary byte, not the end.
      {"\"a\0b\""sv, {{tkStringLit, "\"a\0b\""sv, 1, 1}}, {}},
      // Cut off by the end: reported at the opening quote (or the prefix's c).
      {"\"abc", {{tkStringLit, levelText("\"abc\"", "\"abc"), 1, 1}}, {"1:1: unterminated string literal"}},
      {"x c8\"abc",
       {{tkIdent, "x", 1, 1}, {tkStringLit, levelText("c8\"abc\"", "c8\"abc"), 1, 3}},
       {"1:3: unterminated string literal"}},
      // Cut off by a newline: reported at the newline, which the string takes, so no newline token.
      {"\"ab\ncd\"",
       {{tkStringLit, levelText("\"ab\"", "\"ab\n"), 1, 1},
        {tkIdent, "cd", 2, 1},
        {tkStringLit, levelText("\"\"", "\""), 2, 3}},
       {"1:4: unterminated string literal", "2:3: unterminated string literal"}},
      // A backslash at the very end: no escape diagnostic.
      {"\"a\\", {{tkStringLit, levelText("\"a\"", "\"a\\"), 1, 1}}, {"1:1: unterminated string literal"}},
      // Backslash-newline is an unknown escape, located just after the newline; the string goes on.
      {"\"a\\\nb\"",
       {{tkStringLit, levelText("\"a\nb\"", "\"a\\\nb\""), 1, 1}},
       {"2:1: unknown escape sequence \\\\\n"}},
      {R"("\q")",
       {{tkStringLit, levelText("\"q\"", R"("\q")"), 1, 1}},
       {"1:4: unknown escape sequence \\\\q"}},
      // \x needs two hex digits; a lone digit is dropped and the report is at the missing one.
      {R"("\x4")",
       {{tkStringLit, levelText("\"\"", R"("\x4")"), 1, 1}},
       {"1:5: expected two hex digits after \\x"}},
      {R"("\xg1")",
       {{tkStringLit, levelText("\"g1\"", R"("\xg1")"), 1, 1}},
       {"1:4: expected two hex digits after \\x"}},
      {R"("\x)",
       {{tkStringLit, levelText("\"\"", R"("\x)"), 1, 1}},
       {"1:4: expected two hex digits after \\x", "1:1: unterminated string literal"}},
      // Prefixes: the token starts at the c and keeps the prefix as written.
      {R"(c16"x" c32"\n" c8"\"")",
       {{tkStringLit, "c16\"x\"", 1, 1},
        {tkStringLit, levelText("c32\"\n\"", R"(c32"\n")"), 1, 8},
        {tkStringLit, levelText("c8\"\"\"", R"(c8"\"")"), 1, 16}},
       {}},
  });
}

LEVEL_TEST(Lexer, CharsAndLifetimes) {
  expectAllLex({
      {"'a' '1' '\\0'",
       {{tkCharLit, "'a'", 1, 1}, {tkCharLit, "'1'", 1, 5}, {tkCharLit, levelText("'\0'"sv, "'\\0'"), 1, 9}},
       {}},
      {R"('\n' '\x41')",
       {{tkCharLit, levelText("'\n'", R"('\n')"), 1, 1}, {tkCharLit, levelText("'A'", R"('\x41')"), 1, 6}},
       {}},
      // Two quotes: the value is the second; the byte after it decides whether a quote closes it.
      {"'' ", {{tkCharLit, levelText("'''", "''"), 1, 1}}, {"1:3: expected closing ' for char literal"}},
      {"'''", {{tkCharLit, "'''", 1, 1}}, {}},
      // 'ab' is the lifetime 'ab and then a char literal cut off by the end.
      {"'ab'",
       {{tkLifetime, "'ab", 1, 1}, {tkCharLit, levelText("''", "'"), 1, 4}},
       levelDiags({"1:4: unterminated char literal", "1:5: expected closing ' for char literal"},
                  {"1:4: unterminated char literal"})},
      {"'",
       {{tkCharLit, levelText("''", "'"), 1, 1}},
       levelDiags({"1:1: unterminated char literal", "1:2: expected closing ' for char literal"},
                  {"1:1: unterminated char literal"})},
      // One identifier byte at the very end is a char literal, not a lifetime.
      {"'a", {{tkCharLit, levelText("'a'", "'a"), 1, 1}}, {"1:3: expected closing ' for char literal"}},
      {"'\\", {{tkCharLit, levelText("''", "'\\"), 1, 1}}, {"1:3: expected closing ' for char literal"}},
      // The newline is not taken into the literal: it still becomes a newline token.
      {"'\nx",
       {{tkCharLit, levelText("''", "'"), 1, 1}, {tkNewline, "\n", 1, 2}, {tkIdent, "x", 2, 1}},
       {"1:2: newline in char literal", "1:2: expected closing ' for char literal"}},
      // A multi-byte character: its first byte is the value, the second is where the quote is missing.
      {"'\xC3\xA9'",
       {{tkCharLit, levelText("'\xC3'", "'\xC3"), 1, 1},
        {tkUnknown, "\xA9", 1, 3},
        {tkCharLit, levelText("''", "'"), 1, 4}},
       levelDiags({"1:3: expected closing ' for char literal", "1:3: unexpected character '\xA9'",
                   "1:4: unterminated char literal", "1:5: expected closing ' for char literal"},
                  {"1:3: expected closing ' for char literal", "1:3: unexpected character '\xA9'",
                   "1:4: unterminated char literal"})},
      {R"('\x4')",
       {{tkCharLit, levelText("''", R"('\x4')"), 1, 1}},
       {"1:5: expected two hex digits after \\x"}},
      {R"(c8'a' c16'\'' c32')",
       {{tkCharLit, "c8'a'", 1, 1},
        {tkCharLit, levelText("c16'''", R"(c16'\'')"), 1, 7},
        {tkCharLit, levelText("c32''", "c32'"), 1, 15}},
       levelDiags({"1:15: unterminated char literal", "1:19: expected closing ' for char literal"},
                  {"1:15: unterminated char literal"})},
      {"'a 'static, '_x<'b> 'a'b",
       {{tkLifetime, "'a", 1, 1},
        {tkLifetime, "'static", 1, 4},
        {tkComma, ",", 1, 11},
        {tkLifetime, "'_x", 1, 13},
        {tkLt, "<", 1, 16},
        {tkLifetime, "'b", 1, 17},
        {tkGt, ">", 1, 19},
        {tkCharLit, "'a'", 1, 21},
        {tkIdent, "b", 1, 24}},
       {}},
  });
}

LEVEL_TEST(Lexer, BacktickStrings) {
  expectAllLex({
      {"`a\\n\nb` x",
       levelTokens({{tkStringLit, "`a\\n\nb`", 1, 1}, {tkIdent, "x", 2, 4}}, {{tkUnknown, "`", 1, 1},
                                                                              {tkIdent, "a", 1, 2},
                                                                              {tkUnknown, "\\", 1, 3},
                                                                              {tkIdent, "n", 1, 4},
                                                                              {tkNewline, "\n", 1, 5},
                                                                              {tkIdent, "b", 2, 1},
                                                                              {tkUnknown, "`", 2, 2},
                                                                              {tkIdent, "x", 2, 4}}),
       levelDiags({}, {"1:1: unexpected character '`'", "1:3: unexpected character '\\'",
                       "2:2: unexpected character '`'"})},
      {"`abc", levelTokens({{tkStringLit, "`abc", 1, 1}}, {{tkUnknown, "`", 1, 1}, {tkIdent, "abc", 1, 2}}),
       levelDiags({"1:1: unterminated backtick string literal"}, {"1:1: unexpected character '`'"})},
  });
}

// ---------------------------------------------------------------------------------------------
// Numbers

LEVEL_TEST(Lexer, NumbersThatAreOneToken) {
  const std::pair<std::string_view, TokenKind> rows[] = {
      {"0x1F", tkIntLit},     {"0b101", tkIntLit},    {"0o17", tkIntLit},    {"42", tkIntLit},
      {"09", tkIntLit},       {"0XFFu64", tkIntLit},  {"0xffi8", tkIntLit},  {"0B1", tkIntLit},
      {"0O7", tkIntLit},      {"0x", tkIntLit},       {"0b", tkIntLit},      {"1u8", tkIntLit},
      {"7i", tkIntLit},       {"5f32", tkIntLit},     {"3f", tkIntLit},      {"3.14", tkFloatLit},
      {"2e10", tkFloatLit},   {"1.5e-3", tkFloatLit}, {"1E+5", tkFloatLit},  {"1.5f32", tkFloatLit},
      {"2.0f64", tkFloatLit}, {"1e5f32", tkFloatLit}, {"1.5f3", tkFloatLit},
  };
  for (const auto& [source, kind] : rows) expectLexes({source, {{kind, source, 1, 1}}, {}});
}

LEVEL_TEST(Lexer, NumbersThatSplitOrReport) {
  expectAllLex({
      // A digit outside the base starts the next token, without a diagnostic.
      {"0b12", {{tkIntLit, "0b1", 1, 1}, {tkIntLit, "2", 1, 4}}, {}},
      {"0o78", {{tkIntLit, "0o7", 1, 1}, {tkIntLit, "8", 1, 4}}, {}},
      {"1_000", {{tkIntLit, "1", 1, 1}, {tkIdent, "_000", 1, 2}}, {}},
      {"7u8u", {{tkIntLit, "7u8", 1, 1}, {tkIdent, "u", 1, 4}}, {}},
      // A fraction needs a digit after the dot.
      {"1..2", {{tkIntLit, "1", 1, 1}, {tkDotDot, "..", 1, 2}, {tkIntLit, "2", 1, 4}}, {}},
      {"1.x", {{tkIntLit, "1", 1, 1}, {tkDot, ".", 1, 2}, {tkIdent, "x", 1, 3}}, {}},
      {"1.2.3", {{tkFloatLit, "1.2", 1, 1}, {tkDot, ".", 1, 4}, {tkIntLit, "3", 1, 5}}, {}},
      {"0x1.5", {{tkIntLit, "0x1", 1, 1}, {tkDot, ".", 1, 4}, {tkIntLit, "5", 1, 5}}, {}},
      // A float suffix is f followed by 3 or 6.
      {"1.5f16", {{tkFloatLit, "1.5", 1, 1}, {tkIdent, "f16", 1, 4}}, {}},
      // Any e starts an exponent.
      {"1e ", {{tkFloatLit, "1e", 1, 1}}, {"1:3: expected digits in exponent"}},
      {"1else", {{tkFloatLit, "1e", 1, 1}, {tkIdent, "lse", 1, 3}}, {"1:3: expected digits in exponent"}},
      {"2.5e+x", {{tkFloatLit, "2.5e+", 1, 1}, {tkIdent, "x", 1, 6}}, {"1:6: expected digits in exponent"}},
      {"3.0e", {{tkFloatLit, "3.0e", 1, 1}}, {"1:5: expected digits in exponent"}},
  });
}

// ---------------------------------------------------------------------------------------------
// Operators, directives and unknown bytes

LEVEL_TEST(Lexer, OperatorsTakeTheLongestListedForm) {
  auto two = [](std::string_view source, TokenKind k1, std::string_view t1, TokenKind k2,
                std::string_view t2) {
    return Case{source, {{k1, t1, 1, 1}, {k2, t2, 1, static_cast<uint32_t>(t1.size()) + 1}}, {}};
  };
  expectAllLex({
      two("**=", tkStarStar, "**", tkAssign, "="),
      two("&&=", tkAmpAmp, "&&", tkAssign, "="),
      two("||=", tkPipePipe, "||", tkAssign, "="),
      two("-->", tkMinusMinus, "--", tkGt, ">"),
      two("->>", tkArrow, "->", tkGt, ">"),
      two("-=-", tkMinusEq, "-=", tkMinus, "-"),
      two("+++=", tkPlusPlus, "++", tkPlusEq, "+="),
      two("<<==", tkShlEq, "<<=", tkAssign, "="),
      two("<<<", tkShl, "<<", tkLt, "<"),
      two(">>>=", tkShr, ">>", tkGtEq, ">="),
      two("....", tkDotDotDot, "...", tkDot, "."),
      two("..==", tkDotDotEq, "..=", tkAssign, "="),
      two(":::", tkColonColon, "::", tkColon, ":"),
      two("=>=", tkFatArrow, "=>", tkAssign, "="),
      two("!==", tkBangEq, "!=", tkAssign, "="),
  });
}

LEVEL_TEST(Lexer, Directives) {
  expectAllLex({
      {"#line #emit", {{tkHashLine, "#line", 1, 1}, {tkHashEmit, "#emit", 1, 7}}, {}},
      {"# x", {{tkHash, "#", 1, 1}, {tkIdent, "x", 1, 3}}, {}},
      {"#", {{tkHash, "#", 1, 1}}, {}},
      {"##file", {{tkHash, "#", 1, 1}, {tkHashFile, "#file", 1, 2}}, {}},
      // Only whole words count, but nothing checks the byte after the word.
      {"#fun", {{tkHash, "#", 1, 1}, {tkIdent, "fun", 1, 2}}, {}},
      {"#li", {{tkHash, "#", 1, 1}, {tkIdent, "li", 1, 2}}, {}},
      {"#Line", {{tkHash, "#", 1, 1}, {tkIdent, "Line", 1, 2}}, {}},
      {"#functions", {{tkHashFunction, "#function", 1, 1}, {tkIdent, "s", 1, 10}}, {}},
      {"#lineX", {{tkHashLine, "#line", 1, 1}, {tkIdent, "X", 1, 6}}, {}},
      {"#emits", {{tkHashEmit, "#emit", 1, 1}, {tkIdent, "s", 1, 6}}, {}},
  });
}

LEVEL_TEST(Lexer, UnknownBytes) {
  expectAllLex({
      {"\0"sv, {{tkUnknown, "\0"sv, 1, 1}}, {std::string("1:1: unexpected character '\0'"sv)}},
      {"x\0y"sv,
       {{tkIdent, "x", 1, 1}, {tkUnknown, "\0"sv, 1, 2}, {tkIdent, "y", 1, 3}},
       {std::string("1:2: unexpected character '\0'"sv)}},
      {"a\fb",
       {{tkIdent, "a", 1, 1}, {tkUnknown, "\f", 1, 2}, {tkIdent, "b", 1, 3}},
       {"1:2: unexpected character '\f'"}},
      // Bytes above 127 are reported one by one.
      {"\xC3\xA9",
       {{tkUnknown, "\xC3", 1, 1}, {tkUnknown, "\xA9", 1, 2}},
       {"1:1: unexpected character '\xC3'", "1:2: unexpected character '\xA9'"}},
      {"$\\",
       {{tkUnknown, "$", 1, 1}, {tkUnknown, "\\", 1, 2}},
       {"1:1: unexpected character '$'", "1:2: unexpected character '\\'"}},
  });
}

// ---------------------------------------------------------------------------------------------
// Cursor and storage

LEVEL_TEST(Lexer, CursorNeverReadsPastTheEnd) {
  Lexer lexer = initLexer(std::string("a\n"), "test.jix");
  EXPECT_EQ(lexer.peek(0), 'a');
  EXPECT_EQ(lexer.peek(1), '\n');
  EXPECT_EQ(lexer.peek(2), '\0');
  EXPECT_EQ(lexer.peek(1000), '\0');
  EXPECT_EQ(lexer.advance(), 'a');
  EXPECT_EQ(lexer.advance(), '\n');
  EXPECT_TRUE(lexer.isAtEnd());
  EXPECT_EQ(lexer.currentLocation(), (SourceLocation{2, 1, 2}));
  EXPECT_EQ(lexer.advance(), '\0');
  EXPECT_EQ(lexer.peek(0), '\0');
  EXPECT_EQ(lexer.currentLocation(), (SourceLocation{2, 1, 2}));
}

// Every distance is safe: before the start and past the end both read as NUL, other places read
// the byte that stands there (under the sanitizers a stray read would stop the test).
LEVEL_TEST(Lexer, PeekIsSafeForEveryDistance) {
  Lexer fresh = initLexer(std::string("ab"), "test.jix");
  for (int64_t n : {int64_t{-1}, int64_t{-2}, int64_t{-4096}, INT64_MIN, INT64_MAX, int64_t{2}, int64_t{3}}) {
    EXPECT_EQ(fresh.peek(n), '\0') << n;
  }
  Lexer empty = initLexer(std::string(), "test.jix");
  for (int64_t n : {int64_t{-1}, int64_t{0}, int64_t{1}, int64_t{8}, INT64_MIN, INT64_MAX}) EXPECT_EQ(empty.peek(n), '\0') << n;
  Lexer moved = initLexer(std::string("abc"), "test.jix");
  moved.advance();
  moved.advance();
  EXPECT_EQ(moved.peek(-1), 'b');
  EXPECT_EQ(moved.peek(-2), 'a');
  EXPECT_EQ(moved.peek(-3), '\0');
  EXPECT_EQ(moved.peek(0), 'c');
  EXPECT_EQ(moved.peek(1), '\0');
}

// Texts view the result's storage: they survive the caller's source and the LexResult they came
// in, and decoded texts stay put however many follow (including one larger than any block).
LEVEL_TEST(Lexer, TextsLiveAsLongAsTheStorage) {
  constexpr int kLines = 3000;
  std::string source;
  for (int i = 0; i < kLines; ++i)
    source += "x" + std::to_string(i) + " \"\\x41" + std::to_string(i) + "\"\n";
  const std::string big(100000, 'y');
  source += "\"\\t" + big + "\"";

  LexResult copy;
  {
    std::string temporary = source;
    LexResult result = tokenize(temporary, "test.jix");
    temporary.assign(temporary.size(), '#');
    copy = result;
  }
  ASSERT_EQ(copy.tokens.size(), kLines * 3u + 2);
  for (int i = 0; i < kLines; ++i) {
    const std::string n = std::to_string(i);
    EXPECT_EQ(copy.tokens[3 * i].text, "x" + n);
    EXPECT_EQ(copy.tokens[3 * i + 1].text, kFullLevel ? "\"A" + n + "\"" : "\"\\x41" + n + "\"");
  }
  EXPECT_EQ(copy.tokens[3 * kLines].text, kFullLevel ? "\"\t" + big + "\"" : "\"\\t" + big + "\"");
  EXPECT_TRUE(copy.diagnostics.empty());
}

// ---------------------------------------------------------------------------------------------
// Robustness: whatever the input, one end-of-file token at the end, consistent locations, and no
// crash (the sanitizer build checks the memory side).

void expectWellFormed(std::string_view source, const LexResult& result) {
  SCOPED_TRACE("source `" + printable(source) + "`");
  ASSERT_FALSE(result.tokens.empty());
  const Token& eof = result.tokens.back();
  EXPECT_EQ(eof.kind, tkEof);
  EXPECT_TRUE(eof.text.empty());
  EXPECT_EQ(eof.loc, locationAt(source, source.size()));
  const char* const sourceBegin = source.data();
  const char* const sourceEnd = source.data() + source.size();
  int64_t previousOffset = -1;
  for (size_t i = 0; i + 1 < result.tokens.size(); ++i) {
    const Token& t = result.tokens[i];
    ASSERT_NE(t.kind, tkEof) << "at token " << i;
    ASSERT_LT(t.kind, kTokenKindCount);
    ASSERT_LT(t.loc.offset, source.size());
    EXPECT_GT(int64_t{t.loc.offset}, previousOffset);
    previousOffset = t.loc.offset;
    EXPECT_EQ(t.loc, locationAt(source, t.loc.offset));
    ASSERT_FALSE(t.text.empty());
    // Texts never point into the caller's buffer.
    EXPECT_TRUE(t.text.data() + t.text.size() <= sourceBegin || t.text.data() >= sourceEnd);
    const bool decoded = kFullLevel && (t.kind == tkStringLit || t.kind == tkCharLit) && t.text[0] != '`';
    if (decoded) {
      EXPECT_EQ(t.text.back(), t.kind == tkStringLit ? '"' : '\'');
    } else {
      EXPECT_EQ(t.text, source.substr(t.loc.offset, t.text.size()));
    }
  }
  for (const Diagnostic& d : result.diagnostics) {
    EXPECT_LE(d.loc.offset, source.size());
    EXPECT_EQ(d.loc, locationAt(source, d.loc.offset));
  }
  EXPECT_EQ(hasErrors(result), !result.diagnostics.empty());
}

LEVEL_TEST(Lexer, TruncatedInputEndsInOneEof) {
  // Every construct; each prefix stops inside one of them.
  const std::string_view corpus =
      "func f(a: i32) -> i32 { /* c /* n */ */ // x\r\n"
      "  let s = c16\"a\\x41\\q\\\n\" + `raw\nb` + 'c' + c8'\\'' + '\\x4' + 'lt;\n"
      "  return 0x1Fu8 + 0b + 1.5e-3f32 + 1e+ + 0b2 ** 2 >>= a ..= #line #emit #fun ... \xC3\xA9\0\f $ '\n'"
      " c32'x' c8\"\\0\" /* open /*"sv;
  for (size_t n = 0; n <= corpus.size(); ++n) {
    const std::string prefix(corpus.substr(0, n));
    expectWellFormed(prefix, tokenize(prefix, "test.jix"));
  }
}

LEVEL_TEST(Lexer, RandomBytesEndInOneEof) {
  // The bytes that steer the scanners, with a share of arbitrary bytes.
  const std::string_view alphabet = "\"'`\\/*\n\r\t #.=<>-&|cx0189eEfui_a\0\xC3"sv;
  std::mt19937 rng(20240613u);  // fixed seed: the same inputs on every run
  for (int i = 0; i < 3000; ++i) {
    std::string input(rng() % 48, '\0');
    for (char& ch : input) {
      uint32_t r = rng();
      ch = (r & 7) == 0 ? static_cast<char>(r >> 8) : alphabet[(r >> 8) % alphabet.size()];
    }
    expectWellFormed(input, tokenize(input, "test.jix"));
  }
}

}  // namespace
}  // namespace jix::JIX_NS
