// A small unit-check runner: named cases grouped under one suite name, CHECK conditions that
// report their place in the source and their text when they fail, and errors raised in a case
// reported as failures of that case. The run goes on after every failure unless told to abort.
//
// What a run prints on standard output:
//   - the suite header: an empty line, then "[Suite] " and the suite name;
//   - for each case that runs, the reports of its failures as they happen, then its result line
//     "  [OK] NAME" or "  [FAILED] NAME" (when the output level asks for it).
// A failed check reports "    FILE(LINE, COLUMN): Check failed: CONDITION", where FILE is the path
// the build records (see CMake: relative to the repository), LINE the line of the CHECK, and
// COLUMN, counted from 0, the column of the condition's principal token (see
// principalTokenOffset); the condition must follow "CHECK(" directly. A failed `not X` also
// reports "    X was true". An error raised in a case reports
// "    Unhandled exception: MESSAGE [TYPE]" and ends the case. No stack trace is printed: the
// toolchain offers none for the point where an exception was raised without extra libraries.
//
// Settings, read from the environment once before the header:
//   JIX_TEST_COLOR   "always" or "never"; any other value keeps the default, which is colour
//                    exactly when standard output is a terminal.
//   NO_COLOR         when JIX_TEST_COLOR is absent and NO_COLOR is present (any value): no colour.
//   JIX_TEST_OUTPUT  which result lines to print: PRINT_ALL (the default), PRINT_FAILURES or
//                    PRINT_NONE (see parseOutputLevel). Any other value is reported on standard
//                    error after "Invalid enum value: " and ends the run with status 1 before the
//                    header. The header and the failure reports are printed at every level.
//   JIX_TEST_ABORT   when present (any value), the first failure ends the run with status 1 right
//                    after its report.
// Command-line arguments are case filters (see matchesFilter); with at least one, only the cases
// that some filter matches run. The exit status is 1 when a case failed, else 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace jix::unit {

struct UnitCase {
  std::string name;
  std::function<void()> body;  // runs the case's checks
};

// Runs the cases that the filters in argv[1..] select, in order; returns the exit status.
int runSuite(std::string_view suiteName, const std::vector<UnitCase>& cases, int argc,
             const char* const* argv);

enum OutputLevel : uint8_t { olPrintAll, olPrintFailures, olPrintNone };

// The level a JIX_TEST_OUTPUT value names, or none. The value is normalised first: its first
// character stays as written; in the rest, A to Z become lower-case and underscores go. The result
// must be "Printall", "Printfailures" or "Printnone": PRINT_FAILURES and Print_failures are
// accepted, print_failures is not.
std::optional<OutputLevel> parseOutputLevel(std::string_view value);

// A filter matches a case when it is empty, equals the case name, or, split at its first "::",
// matches the suite name before it and the case name after it by the pattern rule; a filter
// without "::" matches the case name by the pattern rule. Pattern rule: an empty pattern matches
// every name, a pattern without "*" only the equal name; otherwise the pattern is split at its
// first "*" and a name matches when it is at least as long as the two parts together, begins with
// the first and ends with the second (a second "*" is an ordinary character).
bool matchesFilter(std::string_view filter, std::string_view suiteName, std::string_view caseName);

// The offset in a condition's text of its principal token: 0 for a leading prefix operator
// (`not`, `!`); for a postfix chain (names, literals, calls, indexing, member access, no blank
// outside brackets and quotes) its last dot, arrow, call parenthesis or index bracket; 0 for any
// other condition.
size_t principalTokenOffset(std::string_view condition);

// What CHECK calls. `where` is the place of the CHECK macro itself (GCC records a macro's
// expansion point, the C of CHECK).
void reportCheck(bool passed, const char* condition, std::source_location where);

}  // namespace jix::unit

#define CHECK(condition) \
  ::jix::unit::reportCheck(static_cast<bool>(condition), #condition, std::source_location::current())
