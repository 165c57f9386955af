// failing_suite run end to end: every failure report of the runner, their order, the colours, the
// output levels, the abort setting and the exit status, on cases that fail on purpose.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_run.h"
#include "suite_output.h"

namespace jix::testing {
namespace {

// Runs the failing suite as a separate program under various settings and compares its output,
// standard error and exit status with text built from kCases. Cases are named by number, from 1,
// in the suite's order; expectedRun joins their reports and result lines, and expectRuns does the
// comparing. This string must stay above kCases, which reads it during its own initialization:
// globals of one file are initialized in order of definition.
const std::string kAt = "    tests/suite/failing_suite.cpp";

struct FailingCase {
  const char* name;
  // Empty for a case that passes; failed() relies on this.
  std::string reports;  // printed before the result line
};

// The positions are those of the CHECKs in failing_suite.cpp. The fourth case has three checks but
// two reports, because "moved" does occur in its first message. The sixth has two failed checks
// and then an index of 1 into a list of one, which ends the case before its last check.
const FailingCase kCases[] = {
    {"accepted result", ""},
    {"accepted check fails", kAt + "(36, 15): Check failed: not res.hasErrors\n    res.hasErrors was true\n"},
    {"rejected check fails", kAt + "(40, 18): Check failed: res.hasErrors\n"},
    {"first-message checks fail",
     kAt + "(45, 50): Check failed: res.diagnostics[0].message.contains(\"mutable borrow\")\n" + kAt +
         "(47, 50): Check failed: res.diagnostics[0].message.contains(\"Moved\")\n"},
    {"first diagnostic of an empty list", std::string(kEmptyListRead)},
    {"reports in order until an error",
     kAt + "(57, 18): Check failed: res.hasErrors\n" + kAt +
         "(58, 50): Check failed: res.diagnostics[0].message.contains(\"moved\")\n"
         "    Unhandled exception: vector::_M_range_check: __n (which is 1) >= this->size() (which is 1) "
         "[std::out_of_range]\n"},
    {"syntax tree field of another kind",
     "    Unhandled exception: field 'declStructFields' is not accessible for type 'Decl' using 'kind = "
     "dkFunc' "
     "[jix::full::FieldAccessError]\n"},
    {"standard error raised", "    Unhandled exception: no space left [std::runtime_error]\n"},
    {"non-standard error raised", "    Unhandled exception: (no message) [int]\n"},
    {"accepted after failures", ""},
};
const std::vector<int> kAll = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

bool failed(int n) {
  return !kCases[n - 1].reports.empty();
}

// Selects result lines only; reports are printed with each of these values.
enum class Lines { all, failures, none };

// The header, then each case's reports and, as `lines` selects, its result line.
std::string expectedRun(const std::vector<int>& cases, Lines lines = Lines::all, bool colour = false) {
  // Colour reaches the header and the result lines, never the reports.
  std::string out = suiteHeader("Deliberate Failures", colour);
  for (int n : cases) {
    out += kCases[n - 1].reports;
    if (lines == Lines::all || (lines == Lines::failures && failed(n))) {
      out += resultLine(kCases[n - 1].name, failed(n), colour);
    }
  }
  return out;
}

struct RunCase {
  const char* label;
  RunOptions options;
  std::string out;
  int status;
};

// Runs the failing suite once per row: its exact output, nothing on standard error, its status.
template <size_t N>
void expectRuns(const RunCase (&cases)[N]) {
  // Each row starts a new process, so no row depends on the one before it.
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.label);
    ProgramRun run = runProgram(FAILING_SUITE_PATH, c.options);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, c.status);
  }
}

TEST(FailingSuite, ReportsOutputLevelsFiltersAndColours) {
  // The status depends on the cases that ran and not on what was printed: it is 1 even with
  // PRINT_NONE, and 0 when the filters leave nothing to run, where the header still appears.
  // "accepted*" takes in cases 1, 2 and 10, and case 2 makes that run fail.
  const RunCase cases[] = {
      {"every report, no settings", {}, expectedRun(kAll), 1},
      {"colour: result lines only",
       {.env = {"JIX_TEST_COLOR=always"}},
       expectedRun(kAll, Lines::all, true),
       1},
      {"PRINT_FAILURES", {.env = {"JIX_TEST_OUTPUT=PRINT_FAILURES"}}, expectedRun(kAll, Lines::failures), 1},
      {"PRINT_NONE", {.env = {"JIX_TEST_OUTPUT=PRINT_NONE"}}, expectedRun(kAll, Lines::none), 1},
      {"PRINT_FAILURES in colour",
       {.env = {"JIX_TEST_OUTPUT=PRINT_FAILURES", "JIX_TEST_COLOR=always"}},
       expectedRun(kAll, Lines::failures, true),
       1},
      {"only a passing case runs", {.args = {"accepted result"}}, expectedRun({1}), 0},
      {"suite-qualified pattern", {.args = {"Deliberate Failures::accepted*"}}, expectedRun({1, 2, 10}), 1},
      {"no case runs", {.args = {"Borrow Checker::*"}}, expectedRun({}), 0},
  };
  expectRuns(cases);
}

TEST(FailingSuite, AbortEndsTheRunAfterTheFirstReport) {
  const std::string header = suiteHeader("Deliberate Failures");
  // Case 4 has two failing checks; with the abort setting only the first is reported.
  const std::string firstOfCase4 =
      kAt + "(45, 50): Check failed: res.diagnostics[0].message.contains(\"mutable borrow\")\n";
  // In the rows that fail, the output stops right after a report, without a FAILED line. An empty
  // JIX_TEST_ABORT aborts just as 1 does. In the "error raised" row case 10 is named first, but
  // case 7 comes first in the suite, so its report is the only one. At PRINT_NONE case 1 passes
  // unseen and case 2 still reports before the run ends.
  const RunCase cases[] = {
      {"a failed check",
       {.env = {"JIX_TEST_ABORT=1"}},
       header + resultLine("accepted result", false) + kCases[1].reports,
       1},
      {"the first of several failed checks",
       {.args = {"first-message checks fail"}, .env = {"JIX_TEST_ABORT="}},
       header + firstOfCase4,
       1},
      {"an error raised",
       {.args = {"accepted after failures", "syntax tree field of another kind"},
        .env = {"JIX_TEST_ABORT=1"}},
       header + kCases[6].reports,
       1},
      {"at no output level",
       {.args = {"accepted*"}, .env = {"JIX_TEST_ABORT=1", "JIX_TEST_OUTPUT=PRINT_NONE"}},
       header + kCases[1].reports,
       1},
      {"nothing fails",
       {.args = {"accepted result", "accepted after failures"}, .env = {"JIX_TEST_ABORT=1"}},
       expectedRun({1, 10}),
       0},
  };
  expectRuns(cases);
}

}  // namespace
}  // namespace jix::testing
