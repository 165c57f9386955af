// plain_call FILE: the front end as a plain library caller uses it, at the full language level:
// the file read into a std::string, then tokenize(text) and parse(tokens), each result kept until
// the counts are printed and released on return. For whole-process memory measures
// (/usr/bin/time -f %M) of the library's own results, without the programs' shortcuts.
// Prints the size, the token count, the declaration count and each stage's diagnostic count.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "lexer.h"
#include "parser.h"

int main(int argc, char** argv) {
  using namespace jix::JIX_NS;
  if (argc != 2) {
    std::fprintf(stderr, "usage: plain_call FILE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot open: %s\n", argv[1]);
    return 1;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  LexResult lexed = tokenize(text, "plain.jix");
  ParseResult parsed = parse(lexed.tokens, "plain.jix");
  std::printf("bytes: %zu\ntokens: %zu\nitems: %zu\nlex diagnostics: %zu\nparse diagnostics: %zu\n", text.size(),
              lexed.tokens.size(), parsed.module->items.size(), lexed.diagnostics.size(), parsed.diagnostics.size());
  return 0;
}
