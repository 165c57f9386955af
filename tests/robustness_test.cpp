// Whole-pipeline robustness: malformed, truncated and deeply nested input always ends in
// diagnostics and a complete result, never in a crash, a hang or a sanitizer report.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "test_support.h"

namespace jix::JIX_NS::testing {
namespace {

std::string readBundledFile() {
  std::ifstream in(SELFHOST_AST_PATH, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Lexes and parses, and checks what holds for every input: one end-of-file token at the end, and
// every parse diagnostic located inside the source or at the zeroed location after the end.
void checkPipeline(const std::string& source) {
  LexResult lex = tokenize(source, "test.jix");
  ASSERT_FALSE(lex.tokens.empty());
  ASSERT_EQ(lex.tokens.back().kind, tkEof);
  for (size_t i = 0; i + 1 < lex.tokens.size(); ++i) ASSERT_NE(lex.tokens[i].kind, tkEof);
  ParseResult result = parse(lex.tokens, "test.jix");
  ASSERT_NE(result.module, nullptr);
  for (const Diagnostic& d : result.diagnostics) {
    ASSERT_LE(d.loc.offset, source.size());
    ASSERT_TRUE(d.loc.line > 0 || (d.loc.column == 0 && d.loc.offset == 0)) << d.message;
  }
}

LEVEL_TEST(Robustness, EveryTruncationOfTheBundledFile) {
  const std::string source = readBundledFile();
  ASSERT_GT(source.size(), 1000u);
  for (size_t n = 0; n <= source.size(); n += 7) {
    SCOPED_TRACE("prefix of " + std::to_string(n) + " bytes");
    checkPipeline(source.substr(0, n));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// A fixed-seed generator so every run sees the same inputs.
struct Rng {
  uint64_t state = 0x9E3779B97F4A7C15ull;
  uint32_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<uint32_t>(state >> 16);
  }
};

LEVEL_TEST(Robustness, TokenSoupAndByteNoise) {
  static const char* const kWords[] = {
      "func", "struct", "enum", "union", "interface", "extend", "module", "import", "extern", "pub", "const",
      "type", "let", "var", "if", "else", "while", "do", "loop", "for", "in", "match", "return", "break",
      "discard", "static_assert", "comptime", "#emit", "#line", "spawn", "sizeof", "borrow", "async", "self",
      "own", "mut", "dyn", "as", "is", "null", "x", "T", "a::b", "_", "1", "2.5", "\"s\"", "'c'", "'a", "true",
      "(", ")", "{", "}", "[", "]", "<", ">", ">>", ",", ";", ":", "::", ".", "..", "..=", "...", "->", "=>",
      "@", "[Checked]", "?", "!", "=", "+=", "+", "-", "*", "&", "&&", "||", "|", "**", "\n", "\n", "\n"};
  Rng rng;
  for (int i = 0; i < 1500; ++i) {
    std::string source;
    int length = 1 + static_cast<int>(rng.next() % 80);
    for (int j = 0; j < length; ++j) {
      source += kWords[rng.next() % std::size(kWords)];
      source += ' ';
    }
    SCOPED_TRACE(source);
    checkPipeline(source);
    if (::testing::Test::HasFatalFailure()) return;
  }
  for (int i = 0; i < 500; ++i) {
    std::string source(rng.next() % 300, '\0');
    for (char& c : source) c = static_cast<char>(rng.next());
    checkPipeline(source);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

std::string repeat(std::string_view piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

LEVEL_TEST(Robustness, DeepNestingOfEveryKind) {
  // Spaced where two marks in a row would lex as one token (&& or **).
  const std::string openers[] = {"(", "[", "{", "f(", "-", "& ", "match x { _ => ", "{ if x ", "S { a: "};
  for (const std::string& open : openers) {
    std::string source = "const c = " + repeat(open, 20000);
    SCOPED_TRACE(open);
    checkPipeline(source);
    ParsedSource p = parseSource(source);
    EXPECT_EQ(std::count_if(p.diagnostics.begin(), p.diagnostics.end(),
                            [](const std::string& d) { return d.ends_with(": nesting too deep"); }),
              1);
  }
  // Types and patterns nest through their own forms.
  for (const std::string& source : {"type t = " + std::string(20000, '('), "type t = " + repeat("* ", 20000),
                                    "func f() { match x { " + std::string(20000, '(') + " } }"}) {
    checkPipeline(source);
    ParsedSource p = parseSource(source);
    EXPECT_TRUE(std::any_of(p.diagnostics.begin(), p.diagnostics.end(),
                            [](const std::string& d) { return d.ends_with(": nesting too deep"); }));
  }
}

// Lists and floods of diagnostics past a megabyte, where the list scratch is copied out in pieces
// and the diagnostic list grows by remapping: every element arrives, in order.
LEVEL_TEST(Robustness, LongListsAndFloodsKeepEveryElement) {
  constexpr int kFields = 40000;  // 40-byte fields
  std::string fields = "struct S {\n";
  for (int i = 0; i < kFields; ++i) fields += "  f" + std::to_string(i) + ": int\n";
  ParsedSource s = parseSource(fields + "}\n");
  ASSERT_EQ(s.diagnostics, std::vector<std::string>{});
  const List<StructField>& got = s.module().items[0]->declStructFields();
  ASSERT_EQ(got.size(), size_t{kFields});
  for (int i = 0; i < kFields; ++i) ASSERT_EQ(got[i].name, "f" + std::to_string(i));

  // 8-byte arguments of a call that is itself the second argument of one (its list starts above
  // another of the same type), each third one a call of its own whose list finishes inside.
  constexpr int kArgs = 200000;
  std::string call = "const c = g(first, k(";
  for (int i = 0; i < kArgs; ++i) call += i % 3 == 1 ? "h(a" + std::to_string(i) + "), " : "a" + std::to_string(i) + ", ";
  ParsedSource c = parseSource(call + "))\n");
  ASSERT_EQ(c.diagnostics, std::vector<std::string>{});
  const List<Expr*>& outer = c.module().items[0]->declConstValue()->exprCallArgs();
  ASSERT_EQ(outer.size(), 2u);
  EXPECT_EQ(outer[0]->exprIdent(), "first");
  const List<Expr*>& args = outer[1]->exprCallArgs();
  ASSERT_EQ(args.size(), size_t{kArgs});
  for (int i = 0; i < kArgs; ++i) {
    const Expr* arg = i % 3 == 1 ? args[i]->exprCallArgs()[0] : args[i];
    ASSERT_EQ(arg->exprIdent(), "a" + std::to_string(i));
  }

  // One lexical diagnostic per byte, and three parse diagnostics per attribute mark.
  constexpr size_t kBytes = 100000;
  LexResult lex = tokenize(std::string(kBytes, '$'), "test.jix");
  const Diagnostic first = tokenize("$", "test.jix").diagnostics.at(0);
  ASSERT_EQ(lex.diagnostics.size(), kBytes);
  for (size_t i = 0; i < kBytes; ++i) {
    ASSERT_EQ(lex.diagnostics[i], (Diagnostic{sevError, {1, static_cast<uint32_t>(i + 1), static_cast<uint32_t>(i)}, first.message}));
  }
  const std::vector<Diagnostic> few = parse(tokenize("@@@", "test.jix").tokens, "test.jix").diagnostics;
  const DiagnosticList many = parse(tokenize(std::string(kBytes, '@'), "test.jix").tokens, "test.jix").diagnostics;
  ASSERT_EQ(few.size(), 10u);
  ASSERT_EQ(many.size(), 3 * kBytes + 1);
  for (size_t i = 0; i < many.size(); ++i) {
    // Each mark but the last gets the first mark's three texts, one column on each time; the
    // last mark's three and the unreadable declaration's close the list as they close few's.
    Diagnostic want;
    if (i + 4 < many.size()) {
      want = few[i % 3];
      want.loc = {1, static_cast<uint32_t>(i / 3 + 2), static_cast<uint32_t>(i / 3 + 1)};
    } else {
      want = few[i + few.size() - many.size()];
      if (want.loc.offset != 0) {
        want.loc.offset += kBytes - 3;
        want.loc.column += kBytes - 3;
      }
    }
    ASSERT_EQ(many[i], want) << i;
  }
}

}  // namespace
}  // namespace jix::JIX_NS::testing
