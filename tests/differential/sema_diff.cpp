// sema_diff: runs the production analyser and the reference analyser over the same inputs and
// reports every difference in their diagnostic lists and in what they write back into the tree.
//
//   sema_diff [N] [--start S] [--show K] [--no-shrink] [--quiet] [--mode all|gen|mutgen|mutseed|repeat]
//   sema_diff --file PATH       compare one source file
//   sema_diff --print S         print the input of seed S and exit
//   sema_diff --self-check ...  the reference on both sides (a check of the driver itself)
//   sema_diff --explain S       print the input of seed S, its lexical and parse diagnostics, and
//                               the reference analyser's diagnostics and write-backs
//
// Seeds 0 .. (number of hand-written seeds - 1) are the seeds themselves; every further seed
// index selects a generated program, a mutation of one, or a mutation of a hand-written seed.
// Exit status 1 when any difference was found.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "lexer.h"
#include "parser.h"
#include "program_gen.h"
#include "ref_sema.h"
#include "sema.h"
#include "writeback_dump.h"

namespace jix::full::differential {
namespace {

// The seed being compared, for the report of a crash.
volatile sig_atomic_t currentSeed = -1;

extern "C" void reportCrash(int sig) {
  char buf[96];
  int n = 0;
  const char head[] = "sema_diff: crashed on seed ";
  for (char c : head)
    if (c) buf[n++] = c;
  long seed = currentSeed;
  char digits[24];
  int d = 0;
  do {
    digits[d++] = char('0' + seed % 10);
    seed /= 10;
  } while (seed > 0 && d < 20);
  while (d > 0) buf[n++] = digits[--d];
  buf[n++] = '\n';
  ssize_t ignored = write(2, buf, size_t(n));
  (void)ignored;
  signal(sig, SIG_DFL);
  raise(sig);
}

void installCrashReport() {
#if !defined(__SANITIZE_ADDRESS__)
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(sig, reportCrash);
#endif
}

struct AnalyserRun {
  std::vector<std::string> diagnostics;  // "line:col: message"
  std::string writeBacks;
  std::string raised;  // the message of an error raised by the analyser, if any
};

struct Outcome {
  bool lexErrors = false;
  bool parseErrors = false;
  AnalyserRun reference;
  AnalyserRun production;

  bool differs() const {
    return reference.diagnostics != production.diagnostics || reference.writeBacks != production.writeBacks ||
           reference.raised != production.raised;
  }
};

std::vector<std::string> formatDiagnostics(const std::vector<Diagnostic>& diags) {
  std::vector<std::string> out;
  for (const Diagnostic& d : diags)
    out.push_back(std::to_string(d.loc.line) + ":" + std::to_string(d.loc.column) + ": " + escapeText(d.message));
  return out;
}

template <class Analyse>
AnalyserRun runAnalyser(const TokenList& tokens, Analyse&& analyse) {
  AnalyserRun run;
  // A fresh tree for each analyser: both write into the tree they analyse.
  ParseResult parsed = parse(tokens, "test.jix");
  try {
    run.diagnostics = formatDiagnostics(analyse(parsed.module));
    run.writeBacks = dumpWriteBacks(*parsed.module);
  } catch (const std::exception& e) {
    run.raised = e.what();
  }
  return run;
}

// With this set, the reference stands on both sides: a check of the driver and of the
// reference's determinism (every input must then agree).
bool selfCheck = false;

Outcome compareOn(const std::string& source) {
  Outcome o;
  LexResult lex = tokenize(source, "test.jix");
  o.lexErrors = hasErrors(lex);
  ParseResult probe = parse(lex.tokens, "test.jix");
  o.parseErrors = !probe.diagnostics.empty();
  o.reference = runAnalyser(lex.tokens, [](const std::shared_ptr<Module>& m) { return reference::analyze(m); });
  o.production = runAnalyser(lex.tokens, [](const std::shared_ptr<Module>& m) {
    return selfCheck ? reference::analyze(m) : analyzeFull(m).diagnostics;
  });
  return o;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Smaller inputs on which the analysers still differ: chunks of lines, then of token spans.
std::string shrink(const std::string& source, int budget) {
  auto stillDiffers = [&](const std::string& s) {
    if (budget <= 0) return false;
    --budget;
    return compareOn(s).differs();
  };
  auto reduce = [&](std::vector<std::string> parts, const std::string& sep) {
    auto join = [&](const std::vector<std::string>& p) {
      std::string s;
      for (size_t i = 0; i < p.size(); ++i) s += p[i] + sep;
      return s;
    };
    for (size_t chunk = std::max<size_t>(1, parts.size() / 2); chunk >= 1; chunk /= 2) {
      for (size_t i = 0; i < parts.size();) {
        std::vector<std::string> trial = parts;
        trial.erase(trial.begin() + long(i), trial.begin() + long(std::min(parts.size(), i + chunk)));
        if (!trial.empty() && stillDiffers(join(trial)))
          parts = trial;
        else
          i += chunk;
      }
      if (chunk == 1) break;
    }
    return join(parts);
  };
  std::string s = reduce(splitLines(source), "\n");
  // token spans of the line-reduced text
  LexResult lex = tokenize(s, "test.jix");
  std::vector<std::string> spans;
  if (!lex.tokens.empty() && lex.tokens.front().loc.offset > 0) spans.push_back(s.substr(0, lex.tokens.front().loc.offset));
  for (size_t i = 0; i + 1 < lex.tokens.size(); ++i) {
    size_t b = lex.tokens[i].loc.offset, e = lex.tokens[i + 1].loc.offset;
    if (e >= b && e <= s.size()) spans.push_back(s.substr(b, e - b));
  }
  return reduce(spans, "");
}

void printList(const char* title, const AnalyserRun& run) {
  std::cout << "  " << title << " (" << run.diagnostics.size() << " diagnostics)";
  if (!run.raised.empty()) std::cout << " raised: " << run.raised;
  std::cout << "\n";
  for (const std::string& d : run.diagnostics) std::cout << "    " << d << "\n";
}

void printDifference(const std::string& label, const std::string& source, const Outcome& o) {
  std::cout << "==== difference: " << label << (o.lexErrors ? " [lex errors]" : "") << (o.parseErrors ? " [parse errors]" : "")
            << "\n---- input\n"
            << source << (source.empty() || source.back() == '\n' ? "" : "\n") << "---- end of input\n";
  printList("reference", o.reference);
  printList("production", o.production);
  const auto& a = o.reference.diagnostics;
  const auto& b = o.production.diagnostics;
  if (a != b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    std::cout << "  first differing diagnostic #" << i << ": reference " << (i < a.size() ? a[i] : "<none>")
              << " | production " << (i < b.size() ? b[i] : "<none>") << "\n";
  }
  if (o.reference.writeBacks != o.production.writeBacks) {
    auto la = splitLines(o.reference.writeBacks), lb = splitLines(o.production.writeBacks);
    size_t i = 0;
    while (i < la.size() && i < lb.size() && la[i] == lb[i]) ++i;
    std::cout << "  first differing write-back line #" << i << ": reference " << (i < la.size() ? la[i] : "<none>")
              << " | production " << (i < lb.size() ? lb[i] : "<none>") << "\n";
  }
}

// Which inputs the seed indices select: every kind, or one kind only. The repeating programs are
// a mode of their own, so that the seeds of the other modes keep their inputs.
enum class InputMode { all, generated, mutatedGenerated, mutatedSeed, repeated };

std::string inputForSeed(uint64_t seed, InputMode mode) {
  const auto& seeds = seedPrograms();
  if (mode == InputMode::all && seed < seeds.size()) return seeds[seed];
  Rng rng(seed);
  int roll = rng.range(1, 100);
  if (mode == InputMode::repeated) return roll <= 75 ? generateRepeatProgram(rng) : mutateProgram(rng, generateRepeatProgram(rng));
  if (mode == InputMode::generated || (mode == InputMode::all && roll <= 45)) return generateProgram(rng);
  if (mode == InputMode::mutatedGenerated || (mode == InputMode::all && roll <= 75))
    return mutateProgram(rng, generateProgram(rng));
  return mutateProgram(rng, rng.pick(seeds));
}

struct Options {
  uint64_t count = 200;
  uint64_t start = 0;
  int show = 3;
  bool shrinkInputs = true;
  bool quiet = false;
  std::string file;
  bool print = false;
  bool explain = false;
  uint64_t printSeed = 0;
  InputMode mode = InputMode::all;
};

void explainInput(const std::string& source) {
  std::cout << source << (source.empty() || source.back() == '\n' ? "" : "\n") << "---- lexical and parse diagnostics\n";
  LexResult lex = tokenize(source, "test.jix");
  for (const std::string& d : formatDiagnostics(lex.diagnostics)) std::cout << "  " << d << "\n";
  ParseResult parsed = parse(lex.tokens, "test.jix");
  for (const std::string& d : formatDiagnostics(parsed.diagnostics)) std::cout << "  " << d << "\n";
  AnalyserRun ref = runAnalyser(lex.tokens, [](const std::shared_ptr<Module>& m) { return reference::analyze(m); });
  printList("reference", ref);
  std::cout << "---- reference write-backs\n" << ref.writeBacks;
}

int run(const Options& opt) {
  if (opt.print) {
    std::cout << inputForSeed(opt.printSeed, opt.mode);
    return 0;
  }
  if (opt.explain) {
    explainInput(inputForSeed(opt.printSeed, opt.mode));
    return 0;
  }
  if (!opt.file.empty()) {
    std::ifstream in(opt.file, std::ios::binary);
    if (!in) {
      std::cerr << "cannot open: " << opt.file << "\n";
      return 2;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    Outcome o = compareOn(buf.str());
    if (!o.differs()) {
      std::cout << "no difference\n";
      return 0;
    }
    printDifference(opt.file, buf.str(), o);
    return 1;
  }
  uint64_t differing = 0, clean = 0, lexErr = 0, parseErr = 0, refDiagnostics = 0, refRaised = 0, prodRaised = 0;
  int shown = 0;
  for (uint64_t seed = opt.start; seed < opt.start + opt.count; ++seed) {
    currentSeed = sig_atomic_t(seed);
    std::string source = inputForSeed(seed, opt.mode);
    Outcome o = compareOn(source);
    if (o.lexErrors)
      ++lexErr;
    else if (o.parseErrors)
      ++parseErr;
    else
      ++clean;
    refDiagnostics += o.reference.diagnostics.size();
    refRaised += !o.reference.raised.empty();
    prodRaised += !o.production.raised.empty();
    if (!o.differs()) continue;
    ++differing;
    if (shown < opt.show) {
      ++shown;
      std::string label = "seed " + std::to_string(seed);
      if (opt.shrinkInputs) {
        std::string small = shrink(source, 3000);
        Outcome so = compareOn(small);
        if (so.differs()) {
          printDifference(label + " (shrunk)", small, so);
          continue;
        }
      }
      printDifference(label, source, o);
    } else if (!opt.quiet) {
      std::cout << "difference: seed " << seed << "\n";
    }
  }
  std::cout << "sema_diff: " << opt.count << " inputs (" << clean << " clean, " << parseErr << " with parse errors, "
            << lexErr << " with lexical errors), " << refDiagnostics << " reference diagnostics, " << refRaised
            << " reference and " << prodRaised << " production analyses raised an error, " << differing
            << " with differences\n";
  return differing == 0 ? 0 : 1;
}

struct ThreadArgs {
  Options opt;
  int status = 0;
};

void* threadMain(void* p) {
  auto* args = static_cast<ThreadArgs*>(p);
  args->status = run(args->opt);
  return nullptr;
}

}  // namespace
}  // namespace jix::full::differential

int main(int argc, char** argv) {
  using jix::full::differential::Options;
  Options opt;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "missing value after " << a << "\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--start")
      opt.start = std::stoull(next());
    else if (a == "--show")
      opt.show = std::stoi(next());
    else if (a == "--no-shrink")
      opt.shrinkInputs = false;
    else if (a == "--quiet")
      opt.quiet = true;
    else if (a == "--self-check")
      jix::full::differential::selfCheck = true;
    else if (a == "--mode") {
      std::string m = next();
      if (m == "gen")
        opt.mode = jix::full::differential::InputMode::generated;
      else if (m == "mutgen")
        opt.mode = jix::full::differential::InputMode::mutatedGenerated;
      else if (m == "mutseed")
        opt.mode = jix::full::differential::InputMode::mutatedSeed;
      else if (m == "repeat")
        opt.mode = jix::full::differential::InputMode::repeated;
      else if (m != "all") {
        std::cerr << "unknown mode " << m << "\n";
        return 2;
      }
    } else if (a == "--file")
      opt.file = next();
    else if (a == "--print" || a == "--explain") {
      (a == "--print" ? opt.print : opt.explain) = true;
      opt.printSeed = std::stoull(next());
    } else if (!a.empty() && a[0] != '-')
      opt.count = std::stoull(a);
    else {
      std::cerr << "usage: sema_diff [N] [--start S] [--show K] [--no-shrink] [--quiet] [--mode all|gen|mutgen|mutseed|repeat] [--file PATH] [--print S] [--explain S] [--self-check]\n";
      return 2;
    }
  }
  // Deeply nested constant evaluation recurses far; the comparison runs on a thread with a large
  // stack so that the reference side never runs out of it.
  jix::full::differential::installCrashReport();
  jix::full::differential::ThreadArgs args{opt, 0};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, size_t(512) << 20);
  pthread_t thread;
  if (pthread_create(&thread, &attr, jix::full::differential::threadMain, &args) != 0) {
    std::cerr << "cannot start the comparison thread\n";
    return 2;
  }
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  return args.status;
}
