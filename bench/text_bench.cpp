// The diagnostic text table: what making a DiagnosticText costs when its text is already interned
// (the case of a flood of diagnostics, which repeats a few texts millions of times), what a new
// text costs, and what reading a text back costs; on one thread and on several at once.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "diagnostic.h"

namespace {

// Texts shaped like the analyser's messages, built at run time as the analyser builds them.
std::vector<std::string> messages(size_t count) {
  std::vector<std::string> out;
  for (size_t i = 0; i < count; ++i) {
    out.push_back("cannot assign value of type 'Record" + std::to_string(i) + "' to a binding of type 'int'");
  }
  return out;
}

// One text over and over.
void BM_InternRepeated(benchmark::State& state) {
  const std::string text = messages(1)[0];
  for (auto _ : state) {
    jix::DiagnosticText t(text);
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(BM_InternRepeated)->Threads(1)->Threads(4);

// A handful of texts in turn, each time from a fresh copy (a new buffer, as a message built anew).
void BM_InternRotatingCopies(benchmark::State& state) {
  const std::vector<std::string> texts = messages(8);
  size_t i = 0;
  for (auto _ : state) {
    std::string copy = texts[i++ & 7];
    jix::DiagnosticText t(copy);
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(BM_InternRotatingCopies)->Threads(1)->Threads(4);

// A literal, as the lexer and the parser pass their messages.
void BM_InternLiteral(benchmark::State& state) {
  for (auto _ : state) {
    jix::DiagnosticText t("expected expression");
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(BM_InternLiteral)->Threads(1)->Threads(4);

// Texts not seen before (each thread its own), so every call adds to the table.
void BM_InternNew(benchmark::State& state) {
  std::string text = "new text " + std::to_string(state.thread_index()) + " ";
  const size_t base = text.size();
  uint64_t n = 0;
  for (auto _ : state) {
    text.resize(base);
    text += std::to_string(n++);
    jix::DiagnosticText t(text);
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(BM_InternNew)->Threads(1)->Threads(4);

// Reading a text back.
void BM_View(benchmark::State& state) {
  const jix::DiagnosticText t(messages(1)[0]);
  for (auto _ : state) {
    std::string_view v = t.view();
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_View)->Threads(1)->Threads(4);

}  // namespace
