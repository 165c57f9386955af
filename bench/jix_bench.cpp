// jix_bench: runs the front end once over one file, at the full language level, for whole-process
// timers to compare with other tools.
//
//   jix_bench --stage lex|parse|check FILE
//
// lex tokenizes; parse tokenizes and parses; check also runs the analysis (analyzeFull). Prints
// the source size, the token count, the number of top-level declarations and the diagnostic count
// of each stage that ran; the time of each stage goes to standard error. Exit status 0 after the report, 2 on a usage error, 1 when the file
// cannot be read.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "lexer.h"
#include "parser.h"
#include "sema.h"
#include "source_file.h"

namespace {

using namespace jix::JIX_NS;

// Milliseconds since the last lap, on standard error beside the counts (whole-process timers see
// the reading of the file and the exit as well).
class Clock {
 public:
  double lap() {
    auto now = std::chrono::steady_clock::now();
    double ms = std::chrono::duration<double, std::milli>(now - last_).count();
    last_ = now;
    return ms;
  }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

int usage() {
  std::fprintf(stderr, "usage: jix_bench --stage lex|parse|check FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::strcmp(argv[1], "--stage") != 0) return usage();
  const std::string_view stage = argv[2];
  if (stage != "lex" && stage != "parse" && stage != "check") return usage();

  jix::SourceText source;
  int error = 0;
  if (jix::readSourceFile(argv[3], source, error) != jix::ReadStatus::ok) {
    std::fprintf(stderr, "cannot open: %s\n", argv[3]);
    return 1;
  }
  const size_t bytes = source.size();

  // Everything below is released by the process exit, not by destructors: the front end's
  // libraries free what they build, but a timing of the front end should not include the release.
  Clock clock;
  auto* lexed = new LexResult(tokenize(std::move(source), "bench.jix"));
  const double lexMs = clock.lap();
  std::printf("bytes: %zu\ntokens: %zu\nlex diagnostics: %zu\n", bytes, lexed->tokens.size(),
              lexed->diagnostics.size());
  std::fprintf(stderr, "lex: %.1f ms\n", lexMs);
  if (stage != "lex") {
    clock.lap();
    auto* parsed = new ParseResult(parse(lexed->tokens, "bench.jix"));
    const double parseMs = clock.lap();
    std::printf("items: %zu\nparse diagnostics: %zu\n", parsed->module->items.size(), parsed->diagnostics.size());
    std::fprintf(stderr, "parse: %.1f ms (tree %zu bytes)\n", parseMs, parsed->module->arena.bytesUsed());
    if (stage == "check") {
      clock.lap();
      auto* analysed = new AnalysisResult(analyzeFull(parsed->module));
      const double checkMs = clock.lap();
      std::printf("check diagnostics: %zu\n", analysed->diagnostics.size());
      std::fprintf(stderr, "check: %.1f ms\n", checkMs);
    }
  }
  std::fflush(stdout);
  std::_Exit(0);
}
