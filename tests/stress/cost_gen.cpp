// cost_gen: prints the text of one cost generator (tests/stress/cost_generators.h) to standard
// output.
//
//   cost_gen NAME BYTES   the text of that generator, at most BYTES long
//   cost_gen --list       every generator's name and what it stresses, one per line
//
// Exit status 0, or 2 on a usage error or an unknown name.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "cost_generators.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: cost_gen NAME BYTES | cost_gen --list\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    for (const jix::cost::Generator& g : jix::cost::generators()) std::printf("%s\t%s\n", g.name, g.stresses);
    return 0;
  }
  if (argc != 3) return usage();
  const jix::cost::Generator* g = jix::cost::findGenerator(argv[1]);
  if (g == nullptr) {
    std::fprintf(stderr, "cost_gen: unknown generator '%s' (see cost_gen --list)\n", argv[1]);
    return 2;
  }
  std::string_view bytesArg = argv[2];
  size_t bytes = 0;
  auto [end, ec] = std::from_chars(bytesArg.data(), bytesArg.data() + bytesArg.size(), bytes);
  if (ec != std::errc() || end != bytesArg.data() + bytesArg.size() || bytes == 0) return usage();
  const std::string text = jix::cost::generate(*g, bytes);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
