// ownership_suite run end to end with the settings and filters a user gives it: exact standard
// output, standard error and exit status. Every case passes against the analyser, so these runs
// print no failure reports; the reports of the real cases are read through ownership_suite_stubbed
// (check_texts_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_run.h"
#include "suite_output.h"

namespace jix::testing {
namespace {

// Runs the real suite as a separate program and checks which cases it prints under different
// filters, output levels and colour settings. Each table row lists the case numbers, from 1, whose
// OK lines must appear, and passingRun turns them into the expected text. Since no case fails
// here, the status is 0 in all runs but those with a rejected output level.
const std::vector<int> kAll = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

// The header and an OK line for each case number given.
std::string passingRun(const std::vector<int>& cases, bool colour = false) {
  std::string out = suiteHeader("Borrow Checker", colour);
  for (int n : cases) out += resultLine(kBorrowCheckerCases[n - 1], false, colour);
  return out;
}

ProgramRun runSuite(const RunOptions& options) {
  return runProgram(OWNERSHIP_SUITE_PATH, options);
}

struct RunCase {
  const char* label;
  RunOptions options;
  // Empty when no case was selected, or when the output level hides passing ones; the header is
  // expected in both situations.
  std::vector<int> cases;  // the cases printed as OK
};

void expectPassingRuns(const std::vector<RunCase>& rows) {
  for (const RunCase& row : rows) {
    SCOPED_TRACE(row.label);
    ProgramRun run = runSuite(row.options);
    // The expected text is built without colour, so rows that need escape codes belong in the
    // colour test below.
    EXPECT_EQ(run.out, passingRun(row.cases));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
  }
}

TEST(OwnershipSuite, EveryCaseMeetsItsExpectation) {
  expectPassingRuns({
      {"no settings, no filters", {}, kAll},
      {"abort setting, nothing fails", {.env = {"JIX_TEST_ABORT=1"}}, kAll},
      {"explicit PRINT_ALL", {.env = {"JIX_TEST_OUTPUT=PRINT_ALL"}}, kAll},
  });
}

// Only the first star in a pattern's part is a wildcard: "*move*" looks for names ending in
// "move*" and finds none. "*after move" matches cases 7 and 8 by their ending. An empty filter
// selects everything, and a case named twice still runs once, in suite order.
TEST(OwnershipSuite, FiltersSelectCases) {
  expectPassingRuns({
      {"a case name", {.args = {"&T allows reading"}}, {4}},
      {"suite and case name", {.args = {"Borrow Checker::&T allows reading"}}, {4}},
      {"patterns on both sides", {.args = {"Borrow*::*reading"}}, {4}},
      {"trailing star", {.args = {"@[Checked] move*"}}, {9, 10}},
      {"leading star", {.args = {"*after move"}}, {7, 8}},
      {"a second star is an ordinary character", {.args = {"*move*"}}, {}},
      {"empty filter", {.args = {""}}, kAll},
      {"another suite's name", {.args = {"Other Suite::&T allows reading"}}, {}},
      {"order and repetition do not matter",
       {.args = {"own T type parses and resolves", "&T allows reading", "&T allows reading"}},
       {4, 5}},
  });
}

// With nothing failing, PRINT_FAILURES and PRINT_NONE look the same: the header alone. Three
// spellings of the failure level are accepted; the all-lowercase one is refused in the next test.
TEST(OwnershipSuite, OutputLevelsWithoutFailures) {
  expectPassingRuns({
      {"PRINT_FAILURES", {.env = {"JIX_TEST_OUTPUT=PRINT_FAILURES"}}, {}},
      {"PrintFailures", {.env = {"JIX_TEST_OUTPUT=PrintFailures"}}, {}},
      {"Print_failures", {.env = {"JIX_TEST_OUTPUT=Print_failures"}}, {}},
      {"PRINT_NONE", {.env = {"JIX_TEST_OUTPUT=PRINT_NONE"}}, {}},
  });
}

TEST(OwnershipSuite, RejectedOutputLevelEndsTheRunBeforeTheHeader) {
  // Setting the variable to an empty text is an error too, unlike leaving it unset. The message
  // then ends in the space after the colon.
  for (const char* value : {"print_failures", "", "PRINT_EVERYTHING"}) {
    SCOPED_TRACE(value);
    ProgramRun run = runSuite({.env = {std::string("JIX_TEST_OUTPUT=") + value}});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("JIX_TEST_OUTPUT: Invalid enum value: ") + value + "\n");
    EXPECT_EQ(run.status, 1);
  }
}

// JIX_TEST_COLOR is looked at first: `always` and `never` decide alone, and another value leaves
// the choice to the terminal without reading NO_COLOR. Only when it is unset does NO_COLOR count,
// and then its presence is enough, even when empty.
TEST(OwnershipSuite, ColourFollowsTheSettingsAndTheTerminal) {
  struct ColourCase {
    const char* label;
    std::vector<std::string> env;
    bool terminal;
    // The expected outcome, not an input to the run.
    bool colour;
  };
  const ColourCase cases[] = {
      {"terminal, no settings", {}, true, true},
      {"file, no settings", {}, false, false},
      {"always, to a file", {"JIX_TEST_COLOR=always"}, false, true},
      {"never, on a terminal", {"JIX_TEST_COLOR=never"}, true, false},
      {"another value keeps the default on a terminal", {"JIX_TEST_COLOR=auto"}, true, true},
      {"another value keeps the default in a file", {"JIX_TEST_COLOR=auto"}, false, false},
      {"NO_COLOR on a terminal", {"NO_COLOR=1"}, true, false},
      {"empty NO_COLOR on a terminal", {"NO_COLOR="}, true, false},
      {"the colour setting present, NO_COLOR is not read", {"JIX_TEST_COLOR=auto", "NO_COLOR=1"}, true, true},
      {"always wins over NO_COLOR", {"JIX_TEST_COLOR=always", "NO_COLOR=1"}, false, true},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.label);
    // One case is enough, as it prints both coloured kinds of line, a header and a result.
    ProgramRun run = runSuite({.args = {"&T allows reading"}, .env = c.env, .terminal = c.terminal});
    EXPECT_EQ(run.out, passingRun({4}, c.colour));
    EXPECT_EQ(run.status, 0);
  }
}

}  // namespace
}  // namespace jix::testing
