// deep_nesting: the deepest nesting of every construct, through the whole front end at both
// language levels (and the analyser at the full level), for runs under a small stack limit.
//
//   deep_nesting              runs every construct at the deepest nesting read whole and far
//                             beyond the parser's bound; exit 0
//   deep_nesting --depths     prints, per construct, the deepest nesting read without
//                             "nesting too deep"
//   deep_nesting NAME DEPTH   runs one construct at one depth (for measuring stack use)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "lexer.h"
#include "parser.h"
#include "sema.h"

namespace jix::base {
void runBaseLevel(const std::string& source);  // deep_nesting_base.cpp
}

namespace {

struct Construct {
  const char* name;
  std::string (*build)(int depth);
};

std::string repeat(std::string_view s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string inMain(const std::string& body) { return "func Main() -> int {\n" + body + "\n  return 0;\n}\n"; }

const Construct kConstructs[] = {
    {"parentheses", [](int n) { return inMain("let a = " + repeat("(", n) + "1" + repeat(")", n) + ";"); }},
    {"brackets", [](int n) { return inMain("let a = " + repeat("[", n) + "1" + repeat("]", n) + ";"); }},
    {"blocks", [](int n) { return inMain(repeat("{ ", n) + "1;" + repeat(" }", n)); }},
    {"ifs", [](int n) { return inMain(repeat("if true { ", n) + "1;" + repeat(" }", n)); }},
    {"calls", [](int n) { return "func f(a: int) -> int { return a; }\n" + inMain("let a = " + repeat("f(", n) + "1" + repeat(")", n) + ";"); }},
    {"prefix operators", [](int n) { return inMain("let a = " + repeat("- ", n) + "1;"); }},
    {"pointer types", [](int n) { return inMain("let a: " + repeat("* ", n) + "int = null;"); }},
    {"type arguments", [](int n) { return inMain("let a: " + repeat("A<", n) + "int" + repeat(" >", n) + " = null;"); }},
    {"match arms", [](int n) { return inMain("let a = " + repeat("match 1 { _ => ", n) + "1" + repeat(" }", n) + ";"); }},
    {"constant expressions", [](int n) { return "const A = " + repeat("(", n) + "1" + repeat(")", n) + ";\n"; }},
    {"constant functions", [](int n) {
       // A constant-function call as deep as the evaluator lets it go, inside deep blocks.
       return "const func f(n: int) -> int { if n == 0 { return 0; } return " + repeat("- ", 64) +
              "f(n - 1); }\n" + inMain(repeat("{ ", n) + "static_assert f(1000) == 0;" + repeat(" }", n));
     }},
    {"constant functions in ifs", [](int n) {
       // The same evaluation where the checker nests deepest: inside ifs.
       return "const func f(n: int) -> int { if n == 0 { return 0; } return " + repeat("- ", 64) +
              "f(n - 1); }\n" + inMain(repeat("if true { ", n) + "static_assert f(1000) == 0;" + repeat(" }", n));
     }},
};

// Whether the full-level parser read it without reaching its nesting bound.
bool runBoth(const std::string& source) {
  jix::full::LexResult lex = jix::full::tokenize(source, "deep.jix");
  jix::full::ParseResult parsed = jix::full::parse(lex.tokens, "deep.jix");
  bool tooDeep = false;
  for (const auto& d : parsed.diagnostics) tooDeep = tooDeep || std::string_view(d.message) == "nesting too deep";
  jix::full::analyzeFull(parsed.module);
  jix::base::runBaseLevel(source);
  return !tooDeep;
}

}  // namespace

// The deepest nesting of the construct that the parser reads whole (every later stage then walks
// all of it), or -1 when even 100000 levels are.
int deepestReadWhole(const Construct& c) {
  int lo = 1, hi = 100000;  // lo is read whole, hi is not
  if (runBoth(c.build(hi))) return -1;
  while (hi - lo > 1) {
    int mid = lo + (hi - lo) / 2;
    (runBoth(c.build(mid)) ? lo : hi) = mid;
  }
  return lo;
}

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--depths") == 0) {
    for (const Construct& c : kConstructs) {
      int depth = deepestReadWhole(c);
      if (depth < 0) {
        std::printf("%s: more than 100000\n", c.name);
      } else {
        std::printf("%s: %d\n", c.name, depth);
      }
    }
    return 0;
  }
  if (argc == 3) {
    for (const Construct& c : kConstructs) {
      if (std::strcmp(c.name, argv[1]) == 0) {
        runBoth(c.build(std::atoi(argv[2])));
        return 0;
      }
    }
    std::fprintf(stderr, "unknown construct: %s\n", argv[1]);
    return 2;
  }
  // The search itself runs every construct at its deepest and beyond.
  for (const Construct& c : kConstructs) {
    deepestReadWhole(c);
    runBoth(c.build(200000));
  }
  return 0;
}
