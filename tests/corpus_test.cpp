// The front end's output over a fixed corpus, checked against recorded hashes: every token (kind,
// text, location), every lexical and parse diagnostic (location and text) and the whole tree with
// the location of every node. The corpus is the bundled input, two generated programs, mutations of
// them, a soup of every lexical form, and runs of the characters that make the most diagnostics.
//
// Any change in what the lexer or the parser produces shows as a changed hash. To record the
// hashes again after an intended change, run the binary with JIX_UPDATE_CORPUS=1 and review the
// diff of tests/corpus/*.hashes.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "test_support.h"
#include "text_file.h"

namespace jix::JIX_NS::testing {
namespace {

constexpr const char* kLevelName = kFullLevel ? "full" : "base";

using ::jix::testing::readText;

class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint64_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  size_t below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(next() % n); }

 private:
  uint64_t state_;
};

// Fragments that between them reach every token form, every lexical diagnostic and the parser's
// recovery paths.
const std::vector<std::string>& fragments() {
  static const std::vector<std::string> f = {
      "func", "let", "var", "if", "else", "while", "return", "struct", "enum", "union", "match", "pub",
      "extern", "module", "import", "extend", "interface", "type", "const", "async", "await", "spawn",
      "borrow", "discard", "static_assert", "comptime", "own", "mut", "dyn", "self", "sizeof", "as", "is",
      "for", "in", "do", "loop", "break", "continue", "null", "true", "false", "_", "__", "x", "Point",
      "c8", "c16", "a1", "0", "42", "0x1F", "0b101", "0b12", "0o17", "0x", "3.14", "2e10", "1.5e-3",
      "1.5f32", "2.0f64", "1u8", "7i", "5f32", "1e", "1else", "1..2", "1_000", "\"s\"", "\"a\\nb\"",
      "\"\\x41\"", "\"\\x4\"", "\"\\q\"", "\"open", "c8\"p\"", "c32\"q\"", "'a'", "'\\n'", "''", "'''",
      "'ab'", "'x", "c16'z'", "'\\x4'", "`raw`", "`open", "// note", "/* c */", "/* /* n */ */", "/* open",
      "#line", "#column", "#file", "#function", "#date", "#time", "#module", "#emit", "#fun", "#", "@",
      "@[Checked]", "@[Import(lib: \"m\")]", "(", ")", "{", "}", "[", "]", ",", ";", ":", "::", ".", "..",
      "...", "..=", "->", "=>", "?", "+", "-", "*", "/", "%", "**", "++", "--", "&", "|", "^", "~", "<<",
      ">>", "&&", "||", "!", "==", "!=", "<", "<=", ">", ">=", "=", "+=", "-=", "*=", "/=", "%=", "&=",
      "|=", "^=", "<<=", ">>=", "\n", "\n", "\n", "\r\n", "\t", " ", " ", " ", "$", "\x7f", "\xc3\xa9",
      std::string(1, '\0'), "\f", "'static", "&'a", "<T>", "<T: I>", "Vec<int>",
  };
  return f;
}

std::string soup(uint64_t seed, size_t pieces) {
  Rng rng(seed);
  const auto& f = fragments();
  std::string out;
  for (size_t i = 0; i < pieces; ++i) {
    out += f[rng.below(f.size())];
    if (rng.below(3) == 0) out += ' ';
  }
  return out;
}

// One edit of a program text: a deleted span, a duplicated span, an inserted fragment, bytes
// replaced by fragments, or the text cut short.
std::string mutate(const std::string& text, uint64_t seed) {
  Rng rng(seed);
  std::string s = text;
  const auto& f = fragments();
  for (size_t edits = 1 + rng.below(4); edits > 0 && !s.empty(); --edits) {
    size_t at = rng.below(s.size());
    size_t len = 1 + rng.below(std::min<size_t>(40, s.size() - at));
    switch (rng.below(5)) {
      case 0:
        s.erase(at, len);
        break;
      case 1:
        s.insert(at, s.substr(at, len));
        break;
      case 2:
        s.insert(at, f[rng.below(f.size())]);
        break;
      case 3:
        s.replace(at, 1, f[rng.below(f.size())]);
        break;
      default:
        s.resize(at);
        break;
    }
  }
  return s;
}

struct Input {
  std::string name;
  std::string text;
};

std::vector<Input> corpus() {
  std::vector<Input> in;
  const std::string ast = readText(SELFHOST_AST_PATH);
  const std::string gen1 = readText(std::string(CORPUS_DIR) + "/gen_seed1.jix");
  const std::string gen2 = readText(std::string(CORPUS_DIR) + "/gen_seed2.jix");
  in.push_back({"ast", ast});
  in.push_back({"gen1", gen1});
  in.push_back({"gen2", gen2});
  in.push_back({"empty", ""});
  for (uint64_t i = 0; i < 40; ++i) in.push_back({"soup" + std::to_string(i), soup(i, 50 + 40 * i)});
  for (uint64_t i = 0; i < 30; ++i) in.push_back({"ast-mut" + std::to_string(i), mutate(ast, 100 + i)});
  for (uint64_t i = 0; i < 30; ++i) in.push_back({"gen-mut" + std::to_string(i), mutate(i % 2 ? gen1 : gen2, 200 + i)});
  for (char c : std::string("@;$(){}[]<")) in.push_back({std::string("run-") + c, std::string(3000, c)});
  in.push_back({"deep-parens", std::string(2000, '(') + "x" + std::string(2000, ')')});
  in.push_back({"lt-chain", [] {
                  std::string s = "func f() { let x = a";
                  for (int i = 0; i < 500; ++i) s += " < a";
                  return s + " }";
                }()});
  {
    Rng rng(7);
    std::string bytes(20000, ' ');
    for (char& c : bytes) c = static_cast<char>(rng.below(256));
    in.push_back({"random-bytes", bytes});
  }
  return in;
}

// Everything the lexer and the parser make of the text, as one string.
std::string fullDump(const std::string& text) {
  std::string out;
  LexResult lex = tokenize(text, "test.jix");
  for (const Token& t : lex.tokens) {
    out += std::to_string(t.kind) + " " + std::to_string(t.loc.line) + ":" + std::to_string(t.loc.column) + ":" +
           std::to_string(t.loc.offset) + " ";
    out.append(t.text.data(), t.text.size());
    out += '\n';
  }
  auto diagnostics = [&out](const char* stage, const auto& list) {
    for (const Diagnostic& d : list) {
      out += std::string(stage) + " " + std::to_string(static_cast<int>(d.severity)) + " " +
             std::to_string(d.loc.line) + ":" + std::to_string(d.loc.column) + ":" + std::to_string(d.loc.offset) +
             " " + std::string(std::string_view(d.message)) + "\n";
    }
  };
  diagnostics("lex", lex.diagnostics);
  ParseResult parsed = parse(lex.tokens, "test.jix");
  diagnostics("parse", parsed.diagnostics);
  out += parsed.module->name + " " + std::to_string(parsed.module->items.size()) + "\n";
  setDumpLocations(true);
  out += dumpModule(*parsed.module);
  setDumpLocations(false);
  return out;
}

uint64_t fnv1a(const std::string& s) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

std::string hex(uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

LEVEL_TEST(Corpus, EveryTokenDiagnosticAndNodeAsRecorded) {
  const std::string path = std::string(CORPUS_DIR) + "/" + kLevelName + ".hashes";
  std::vector<std::pair<std::string, std::string>> actual;
  for (const Input& input : corpus()) actual.emplace_back(input.name, hex(fnv1a(fullDump(input.text))));

  const char* update = std::getenv("JIX_UPDATE_CORPUS");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream outFile(path, std::ios::binary | std::ios::trunc);
    for (const auto& [name, hash] : actual) outFile << name << ' ' << hash << '\n';
    GTEST_SKIP() << "recorded " << actual.size() << " hashes in " << path;
  }

  std::map<std::string, std::string> recorded;
  std::ifstream in(path);
  ASSERT_TRUE(in) << "no recorded hashes at " << path;
  std::string name;
  std::string hash;
  while (in >> name >> hash) recorded[name] = hash;
  ASSERT_EQ(recorded.size(), actual.size());
  for (const auto& [inputName, inputHash] : actual) EXPECT_EQ(recorded[inputName], inputHash) << inputName;
}

}  // namespace
}  // namespace jix::JIX_NS::testing
