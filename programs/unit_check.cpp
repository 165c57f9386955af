/*
 * Runs a suite's cases in order, prints their results and turns them into an exit status. runSuite
 * reads the settings, prints the header and publishes its ActiveRun through the activeRun pointer.
 * A CHECK in a case body reaches that record by way of reportCheck and failCase, so no run has to
 * be passed to the case. A failed check prints its report, marks the case and lets the body go on,
 * whereas an exception ends the body and is reported by runCaseBody. In abort mode failCase throws
 * AbortRun instead, which must unwind as far as runSuite.
 */
#include "unit_check.h"

#include <cxxabi.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <typeinfo>

namespace jix::unit {
namespace {

constexpr std::string_view kCheckMacro = "CHECK(";

// ANSI select-graphic-rendition sequences.
constexpr const char* kBright = "\x1b[1m";
constexpr const char* kBlue = "\x1b[34m";
constexpr const char* kGreen = "\x1b[32m";
constexpr const char* kRed = "\x1b[31m";
constexpr const char* kReset = "\x1b[0m";

struct Settings {
  bool colour = false;
  OutputLevel level = olPrintAll;
  bool abortOnFailure = false;
};

// Thrown by a failure report when the abort setting is on; only runSuite catches it.
struct AbortRun {};

// The run in progress, which CHECK reports to.
struct ActiveRun {
  bool abortOnFailure = false;
  bool caseFailed = false;
};
// Null while no run is active. It points at a local variable of runSuite, so the returns after it
// is set must clear it first.
ActiveRun* activeRun = nullptr;

// The settings; none once a rejected JIX_TEST_OUTPUT value has been reported on standard error.
std::optional<Settings> readSettings() {
  Settings s;
  s.colour = isatty(STDOUT_FILENO) != 0;
  // A present JIX_TEST_COLOR hides NO_COLOR even when its value is neither word: with
  // JIX_TEST_COLOR=auto and NO_COLOR set, the terminal test above still decides.
  if (const char* colour = std::getenv("JIX_TEST_COLOR")) {
    std::string_view value = colour;
    if (value == "never") s.colour = false;
    if (value == "always") s.colour = true;
  } else if (std::getenv("NO_COLOR") != nullptr) {
    s.colour = false;
  }
  if (const char* output = std::getenv("JIX_TEST_OUTPUT")) {
    std::optional<OutputLevel> level = parseOutputLevel(output);
    if (!level) {
      std::cerr << "JIX_TEST_OUTPUT: Invalid enum value: " << output << '\n';
      return std::nullopt;
    }
    s.level = *level;
  }
  s.abortOnFailure = std::getenv("JIX_TEST_ABORT") != nullptr;
  return s;
}

// `text` in bright `colour`, followed by a reset; plain without colour.
void writeColoured(bool on, const char* colour, std::string_view text) {
  if (on) std::cout << kBright << colour;
  std::cout << text;
  if (on) std::cout << kReset;
}

void printHeader(const Settings& s, std::string_view suiteName) {
  writeColoured(s.colour, kBlue, "\n[Suite] ");
  std::cout << suiteName;
  if (s.colour) std::cout << kReset;
  std::cout << '\n';
}

void printResult(const Settings& s, bool failed, std::string_view caseName) {
  writeColoured(s.colour, failed ? kRed : kGreen, failed ? "  [FAILED] " : "  [OK] ");
  std::cout << caseName;
  if (s.colour) std::cout << kReset;
  std::cout << '\n';
}

// Marks the case failed, and ends the run when the abort setting asks for it. Called after the
// failure's report is printed.
void failCase() {
  // A check made while no run is active has already printed its report and has no case to mark.
  if (activeRun == nullptr) return;
  activeRun->caseFailed = true;
  if (activeRun->abortOnFailure) {
    // runSuite returns on AbortRun without flushing, so the report is pushed out here.
    std::cout.flush();
    throw AbortRun{};
  }
}

// The operand of a leading `not` or `!`, or nothing.
std::optional<std::string_view> negatedOperand(std::string_view condition) {
  // The blank or bracket after the word keeps a name such as notEmpty(x) from counting as a
  // negation. For "not x" the result is " x", with the blank still in front.
  if (condition.starts_with("not ") || condition.starts_with("not(")) return condition.substr(3);
  if (condition.starts_with("!") && !condition.starts_with("!=")) return condition.substr(1);
  return std::nullopt;
}

// The demangled name of the exception being handled; call only inside a handler.
std::string currentExceptionTypeName() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (type == nullptr) return "unknown";
  int status = 0;
  // __cxa_demangle returns a buffer from malloc, so the pointer releases it with std::free. If
  // demangling fails, the mangled name is returned instead.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(type->name());
}

// Call only inside a handler, since the type name is that of the exception being handled.
void reportError(std::string_view message) {
  std::cout << "    Unhandled exception: " << message << " [" << currentExceptionTypeName() << "]\n";
}

// Runs one case's body; an error raised in it ends the case and is reported. AbortRun passes.
void runCaseBody(const UnitCase& c) {
  // An AbortRun thrown by failCase inside a handler below leaves this function: a handler's
  // siblings do not catch what it throws.
  try {
    c.body();
  } catch (const AbortRun&) {
    // Without this handler, catch (...) would report the abort as an unhandled exception of the
    // case.
    throw;
  } catch (const std::exception& e) {
    reportError(e.what());
    failCase();
  } catch (...) {
    reportError("(no message)");
    failCase();
  }
}

bool selected(const std::vector<std::string_view>& filters, std::string_view suiteName,
              std::string_view caseName) {
  if (filters.empty()) return true;
  for (std::string_view f : filters) {
    if (matchesFilter(f, suiteName, caseName)) return true;
  }
  return false;
}

bool matchesPattern(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return true;
  size_t star = pattern.find('*');
  if (star == std::string_view::npos) return pattern == name;
  std::string_view head = pattern.substr(0, star);
  std::string_view tail = pattern.substr(star + 1);
  // The length test keeps the two parts from overlapping: "ab*ba" must not match "aba", which
  // begins with "ab" and ends with "ba" but has only three characters.
  return name.size() >= head.size() + tail.size() && name.starts_with(head) && name.ends_with(tail);
}

}  // namespace

std::optional<OutputLevel> parseOutputLevel(std::string_view value) {
  // Reading value[0] below needs at least one character.
  if (value.empty()) return std::nullopt;
  std::string normal(1, value[0]);
  // PRINT_ALL keeps its P and the rest becomes "rintall", giving "Printall"; print_all gives
  // "printall", which no comparison below accepts.
  for (char c : value.substr(1)) {
    if (c == '_') continue;
    normal += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (normal == "Printall") return olPrintAll;
  if (normal == "Printfailures") return olPrintFailures;
  if (normal == "Printnone") return olPrintNone;
  return std::nullopt;
}

bool matchesFilter(std::string_view filter, std::string_view suiteName, std::string_view caseName) {
  // Comparing the whole filter before splitting lets a case whose own name contains "::" or "*" be
  // selected by that exact name.
  if (filter.empty() || filter == caseName) return true;
  size_t sep = filter.find("::");
  if (sep == std::string_view::npos) return matchesPattern(filter, caseName);
  // An empty half matches everything, so "Ast::" selects the whole suite Ast and "::x" selects
  // case x whatever the suite.
  return matchesPattern(filter.substr(0, sep), suiteName) && matchesPattern(filter.substr(sep + 2), caseName);
}

size_t principalTokenOffset(std::string_view condition) {
  if (negatedOperand(condition)) return 0;
  // The last candidate outside brackets wins: for a.b(c).d it moves from 1 to 3 to 6.
  size_t principal = 0;
  int depth = 0;
  char quote = 0;
  for (size_t i = 0; i < condition.size(); ++i) {
    char c = condition[i];
    if (quote != 0) {
      if (c == '\\') {
        // Steps over the escaped character, so an escaped quote does not end the literal.
        ++i;
      } else if (c == quote) {
        quote = 0;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(' || c == '[') {
      // Only an outermost bracket is a candidate: f(g(x)) gives 1, not 3.
      if (depth++ == 0) principal = i;
    } else if (c == ')' || c == ']') {
      --depth;
    } else if (depth == 0 && c == '.') {
      principal = i;
    } else if (depth == 0 && c == '-' && i + 1 < condition.size() && condition[i + 1] == '>') {
      principal = i++;
    } else if (depth == 0 && c == ' ') {
      // For a.size() == 2 the dot and bracket found so far are dropped at this blank.
      return 0;  // not a postfix chain
    }
  }
  return principal;
}

void reportCheck(bool passed, const char* condition, std::source_location where) {
  if (passed) return;
  std::string_view text = condition;
  // The condition starts right after "CHECK(", whose C is at where.column() counted from 1.
  size_t macroColumn = where.column() > 0 ? where.column() - 1 : 0;
  // For a CHECK(x.y) indented by two blanks, where.column() is 3, so the sum is 2 + 6 + 1 = 9, the
  // 0-based column of the dot.
  size_t column = macroColumn + kCheckMacro.size() + principalTokenOffset(text);
  std::cout << "    " << where.file_name() << '(' << where.line() << ", " << column
            << "): Check failed: " << text << '\n';
  // A failed negation can only have had a true operand.
  if (std::optional<std::string_view> operand = negatedOperand(text)) {
    while (operand->starts_with(' ')) operand->remove_prefix(1);
    std::cout << "    " << *operand << " was true\n";
  }
  failCase();
}

int runSuite(std::string_view suiteName, const std::vector<UnitCase>& cases, int argc,
             const char* const* argv) {
  std::optional<Settings> settings = readSettings();
  if (!settings) return 1;
  // Skips the program name; an argc of 0 gives an empty range. The views refer to the argv
  // strings, which must stay valid during the run.
  std::vector<std::string_view> filters(argv + (argc > 0 ? 1 : 0), argv + argc);

  printHeader(*settings, suiteName);
  ActiveRun run{settings->abortOnFailure, false};
  activeRun = &run;
  bool anyFailed = false;
  for (const UnitCase& c : cases) {
    if (!selected(filters, suiteName, c.name)) continue;
    run.caseFailed = false;
    try {
      runCaseBody(c);
    } catch (const AbortRun&) {
      activeRun = nullptr;
      // The aborted case gets no result line, since this returns before printResult.
      return 1;
    }
    if (settings->level == olPrintAll || (settings->level == olPrintFailures && run.caseFailed)) {
      printResult(*settings, run.caseFailed, c.name);
    }
    // caseFailed is cleared for the next case, so the verdict of the whole run is gathered here.
    anyFailed = anyFailed || run.caseFailed;
  }
  activeRun = nullptr;
  std::cout.flush();
  return anyFailed ? 1 : 0;
}

}  // namespace jix::unit
