// jix_bench: runs the front end once over one file, at the full language level, for whole-process
// timers to compare with other tools.
//
//   jix_bench --stage lex|parse|check FILE
//
// lex tokenizes; parse tokenizes and parses; check also runs the analysis (analyzeFull). Prints
// the source size, the token count, the number of top-level declarations and the diagnostic count
// of each stage that ran. Exit status 0 after the report, 2 on a usage error, 1 when the file
// cannot be read.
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
  std::string error;
  if (!jix::readSourceFile(argv[3], source, error)) {
    std::fprintf(stderr, "cannot open: %s%s\n", argv[3], error.c_str());
    return 1;
  }
  const size_t bytes = source.size();

  // Everything below is released by the process exit, not by destructors: the front end's
  // libraries free what they build, but a timing of the front end should not include the release.
  auto* lexed = new LexResult(tokenize(std::move(source), "bench.jix"));
  std::printf("bytes: %zu\ntokens: %zu\nlex diagnostics: %zu\n", bytes, lexed->tokens.size(),
              lexed->diagnostics.size());
  if (stage != "lex") {
    auto* parsed = new ParseResult(parse(lexed->tokens, "bench.jix"));
    std::printf("items: %zu\nparse diagnostics: %zu\n", parsed->module->items.size(), parsed->diagnostics.size());
    if (stage == "check") {
      auto* analysed = new AnalysisResult(analyzeFull(parsed->module));
      std::printf("check diagnostics: %zu\n", analysed->diagnostics.size());
    }
  }
  std::fflush(stdout);
#if defined(JIX_RELEASE_AT_EXIT)
  // Sanitizer builds would see the results above as leaks; none is built for them today.
#endif
  std::_Exit(0);
}
