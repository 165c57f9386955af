// Lexer and parser throughput on generated source that looks like ordinary Jix code: structs, enums
// and functions with expressions, string and char literals, numbers in several forms and comments.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "lexer.h"
#include "parser.h"
#include "sema.h"

namespace {

using namespace jix::JIX_NS;

// A fixed-seed generator so every run lexes the same text.
class Rng {
 public:
  // Three xorshift steps update the 64-bit state, and bits 11 to 42 of the result are returned.
  // The steps map zero to zero, so the state has to start out nonzero, which the fixed seed
  // ensures.
  uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<uint32_t>(state_ >> 11);
  }
  // Gives 0 to n - 1, and n must not be zero. Each call advances the one sequence, so an added
  // draw, or a word added to a table below, changes the text generated after it.
  uint32_t below(uint32_t n) { return next() % n; }
  template <size_t N>
  std::string_view pick(const std::string_view (&words)[N]) {
    return words[below(N)];
  }

 private:
  uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

constexpr std::string_view kNouns[] = {"node",   "count", "buffer", "index", "total", "name",  "value",
                                       "offset", "left",  "right",  "item",  "token", "scope", "entry"};
constexpr std::string_view kTypes[] = {"i32", "i64",   "u8",          "u32",       "f64", "bool",
                                       "Str", "&Node", "&mut Buffer", "own Entry", "*u8", "Vec<i32>"};
constexpr std::string_view kBinaryOps[] = {"+", "-",  "*",  "/", "%",  "<<", ">>", "&",  "|",
                                           "^", "==", "!=", "<", "<=", ">",  ">=", "&&", "||"};
constexpr std::string_view kNumbers[] = {"0",    "1",    "42",     "1024",   "0xFF", "0x1Fu8", "0b1010",
                                         "0o17", "3.14", "2.5e-3", "1.0f32", "7u64", "255u8",  "1e9"};
constexpr std::string_view kStrings[] = {"\"hello\"",           "\"value: \\n\"",
                                         "\"tab\\tseparated\"", "\"\\x41\\x42\"",
                                         "c8\"bytes\"",         "\"a longer message for the log\""};
constexpr std::string_view kChars[] = {"'a'", "'\\n'", "'0'", "'\\''", "c32'x'"};

// Appends declarations to out_ and takes its random choices from rng_. Expressions and statements
// carry a depth that ends their recursion, and build() hands the text away, so a writer serves for
// one build.
class SourceWriter {
 public:
  std::string build(size_t targetBytes) {
    out_.reserve(targetBytes + 4096);
    out_ += "// Generated module for the lexer benchmark.\n\n";
    int item = 0;
    // The size is tested between declarations, so the text ends with a complete one and can run
    // past the target, which the extra 4096 reserved bytes allow for.
    while (out_.size() < targetBytes) {
      switch (rng_.below(6)) {
        case 0:
          structDecl(item);
          break;
        case 1:
          enumDecl(item);
          break;
        default:
          funcDecl(item);
          break;
      }
      // One number runs through all kinds of declaration and keeps top-level names distinct: Rec0
      // may be followed by compute1 and Kind2.
      ++item;
    }
    return std::move(out_);
  }

 private:
  // One name in three gets a second noun and one in four a number under 100, giving forms such as
  // left, left_count, left42 and left_count42. Names may repeat and are not tied to a declaration.
  std::string ident() {
    std::string s(rng_.pick(kNouns));
    if (rng_.below(3) == 0) s += "_" + std::string(rng_.pick(kNouns));
    if (rng_.below(4) == 0) s += std::to_string(rng_.below(100));
    return s;
  }

  void structDecl(int item) {
    out_ += "/* Record number " + std::to_string(item) + ".\n   Fields are laid out in order. */\n";
    out_ += "pub struct Rec" + std::to_string(item) + " {\n";
    // n is drawn once in the initialiser, so the bound holds still while the body draws more
    // numbers; 2 + below(5) gives 2 to 6 fields.
    for (uint32_t i = 0, n = 2 + rng_.below(5); i < n; ++i) {
      out_ += "    " + ident() + ": " + std::string(rng_.pick(kTypes)) + ",\n";
    }
    out_ += "}\n\n";
  }

  void enumDecl(int item) {
    out_ += "enum Kind" + std::to_string(item) + " {\n";
    for (uint32_t i = 0, n = 2 + rng_.below(4); i < n; ++i) {
      out_ += "    Variant" + std::to_string(i);
      if (rng_.below(2) == 0) out_ += "(" + std::string(rng_.pick(kTypes)) + ")";
      out_ += ",\n";
    }
    out_ += "}\n\n";
  }

  // No branch calls expr(), so an operand ends the recursion. Draws 4 and 5 both reach the
  // default, which makes a third of the operands bare names.
  std::string operand() {
    switch (rng_.below(6)) {
      case 0:
        return std::string(rng_.pick(kNumbers));
      case 1:
        return ident() + "." + ident();
      case 2:
        return ident() + "(" + ident() + ", " + std::string(rng_.pick(kNumbers)) + ")";
      case 3:
        return ident() + "[" + ident() + "]";
      default:
        return ident();
    }
  }

  // Joins one to three operands with random operators. Parentheses may open at depths 0 and 1, so
  // the longest result has 3 operands at depth 2, 1 + 2 * 3 = 7 at depth 1 and 1 + 2 * 7 = 15 at
  // depth 0.
  std::string expr(int depth = 0) {
    std::string e = operand();
    for (uint32_t i = 0, n = rng_.below(3); i < n; ++i) {
      e += " " + std::string(rng_.pick(kBinaryOps)) + " ";
      e += depth < 2 && rng_.below(4) == 0 ? "(" + expr(depth + 1) + ")" : operand();
    }
    return e;
  }

  void statement(const std::string& indent, int depth) {
    // Draws 5 to 8 produce the compound statements, and from depth 2 on they cannot come up. The
    // body of a while inside an if therefore holds simple statements, which stops block() and
    // statement() from calling each other further.
    switch (depth < 2 ? rng_.below(9) : rng_.below(5)) {
      case 0:
        out_ += indent + "let " + ident() + " = " + std::string(rng_.pick(kStrings)) + ";\n";
        break;
      case 1:
        out_ += indent + "var " + ident() + ": " + std::string(rng_.pick(kTypes)) + " = " + expr() + ";\n";
        break;
      case 2:
        out_ += indent + ident() + " += " + expr() + ";  // keep the running total\n";
        break;
      case 3:
        out_ += indent + "let c = " + std::string(rng_.pick(kChars)) + ";\n";
        break;
      case 4:
        out_ += indent + ident() + "(" + expr() + ", &mut " + ident() + ");\n";
        break;
      case 5:
        out_ += indent + "if " + expr() + " {\n";
        block(indent + "    ", depth + 1);
        out_ += indent + "} else {\n";
        block(indent + "    ", depth + 1);
        out_ += indent + "}\n";
        break;
      case 6:
        out_ += indent + "for i in 0..=" + ident() + " {\n";
        block(indent + "    ", depth + 1);
        out_ += indent + "}\n";
        break;
      case 7:
        out_ += indent + "while " + expr() + " {\n";
        block(indent + "    ", depth + 1);
        out_ += indent + "}\n";
        break;
      default:
        out_ += indent + "match " + ident() + " {\n";
        for (uint32_t i = 0, n = 2 + rng_.below(3); i < n; ++i) {
          out_ += indent + "    Kind::Variant" + std::to_string(i) + "(x) => " + expr() + ",\n";
        }
        out_ += indent + "    _ => " + std::string(rng_.pick(kNumbers)) + ",\n" + indent + "}\n";
        break;
    }
  }

  void block(const std::string& indent, int depth) {
    for (uint32_t i = 0, n = 1 + rng_.below(4); i < n; ++i) statement(indent, depth);
  }

  void funcDecl(int item) {
    if (rng_.below(3) == 0) out_ += "@[Checked]\n";
    out_ += "func compute" + std::to_string(item) + "(";
    for (uint32_t i = 0, n = rng_.below(4); i < n; ++i) {
      if (i) out_ += ", ";
      out_ += ident() + ": " + std::string(rng_.pick(kTypes));
    }
    out_ += ") -> " + std::string(rng_.pick(kTypes)) + " {\n";
    block("    ", 0);
    // In about one function in eight, the C++ \n puts a real line break inside the backquoted
    // literal, so the lexer meets a literal that spans two lines.
    if (rng_.below(8) == 0) out_ += "    let raw = `multi\nline ` + #file;\n";
    out_ += "    return " + expr() + ";\n}\n\n";
  }

  Rng rng_;
  std::string out_;
};

// The generated text, or the file named by JIX_BENCH_FILE (for instance a program of bench/gen.py).
const std::string& benchSource() {
  // The static is filled on the first call, which comes before a timed loop, so neither reading
  // nor generating is measured and the benchmarks share one text.
  static const std::string source = [] {
    if (const char* path = std::getenv("JIX_BENCH_FILE")) {
      std::ifstream in(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return SourceWriter().build(4 << 20);
  }();
  return source;
}

void BM_TokenizeGeneratedSource(benchmark::State& state) {
  const std::string& source = benchSource();
  size_t tokens = 0;
  for (auto _ : state) {
    LexResult result = tokenize(source, "bench.jix");
    tokens = result.tokens.size();
    benchmark::DoNotOptimize(result.tokens.packed());
    if (hasErrors(result)) state.SkipWithError("generated source has lexical errors");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
  state.counters["source_bytes"] = static_cast<double>(source.size());
  state.counters["tokens"] = static_cast<double>(tokens);
  state.counters["bytes_per_token"] = static_cast<double>(source.size()) / static_cast<double>(tokens);
  // The library multiplies this per-iteration count by the iterations and divides by the time:
  // 1000000 tokens over 50 iterations in 2 seconds give 25 million per second.
  state.counters["tokens_per_second"] =
      benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TokenizeGeneratedSource)->Unit(benchmark::kMillisecond);

// The generated source with its comparisons < and > turned into <= and >=: the writer puts them in
// chains such as a < (b > c), whose '<' opens a type-argument list that then runs on, so the parse
// would measure error recovery rather than ordinary code.
const std::string& parseBenchSource() {
  static const std::string source = [] {
    std::string s = benchSource();
    for (size_t i = 0; i + 2 < s.size(); ++i) {
      // Overwriting the space after the sign keeps the length and all later offsets: "a < b"
      // becomes "a <=b". Shifts, <= and types such as Vec<i32> have no sign with a space on both
      // sides and stay as they are.
      if (s[i] == ' ' && (s[i + 1] == '<' || s[i + 1] == '>') && s[i + 2] == ' ') s[i + 2] = '=';
    }
    return s;
  }();
  return source;
}

// The parser alone, on the tokens of that source; the tree is released with each iteration.
void BM_ParseGeneratedSource(benchmark::State& state) {
  const std::string& source = parseBenchSource();
  LexResult lexed = tokenize(source, "bench.jix");
  size_t diagnostics = 0;
  size_t arenaBytes = 0;
  for (auto _ : state) {
    ParseResult result = parse(lexed.tokens, "bench.jix");
    diagnostics = result.diagnostics.size();
    // Read while result still holds the module. It counts the sizes asked for, without alignment
    // padding or the unused ends of blocks.
    arenaBytes = result.module->arena.bytesUsed();
    benchmark::DoNotOptimize(result.module->items.data());
  }
  // Diagnostics would mean time spent on error recovery, so the run is then reported as an error
  // instead of a timing.
  if (diagnostics != 0) state.SkipWithError("generated source has parse diagnostics");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
  state.counters["tokens"] = static_cast<double>(lexed.tokens.size());
  state.counters["arena_bytes"] = static_cast<double>(arenaBytes);
  state.counters["tokens_per_second"] = benchmark::Counter(static_cast<double>(lexed.tokens.size()),
                                                           benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ParseGeneratedSource)->Unit(benchmark::kMillisecond);

// The analysis alone, on a fresh tree of that source per iteration (the tree is built outside the
// timing, since the analysis writes into it).
void BM_CheckGeneratedSource(benchmark::State& state) {
  const std::string& source = parseBenchSource();
  LexResult lexed = tokenize(source, "bench.jix");
  size_t diagnostics = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ParseResult parsed = parse(lexed.tokens, "bench.jix");
    // The tree and the analysis result are released at the end of the pass, after timing resumes,
    // so their release is measured too.
    state.ResumeTiming();
    AnalysisResult analysed = analyzeFull(parsed.module);
    diagnostics = analysed.diagnostics.size();
    benchmark::DoNotOptimize(analysed.diagnostics.data());
  }
  // Diagnostics are a counter here, not an error, since the writer picks names and types without
  // regard to what is declared.
  state.counters["diagnostics"] = static_cast<double>(diagnostics);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_CheckGeneratedSource)->Unit(benchmark::kMillisecond);

}  // namespace
