// The check texts of ownership_suite's thirteen cases: path, line, column and condition of every
// check, read from ownership_suite_stubbed, whose checkSource answers every snippet with one fixed
// result (check_source_stub.cpp), so that each check can be made to fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_run.h"
#include "suite_output.h"

namespace jix::testing {
namespace {

// Predicts the full output of the stubbed suite from a table of check texts and compares it with
// what the program prints. runStubbed picks the stub's answer through the environment, and
// expectedRun works out from the same StubResult which checks fail and how each is reported. The
// table, the three stub constants and the suite's source positions must stay in step, because the
// comparison is exact.
constexpr const char* kPath = "programs/ownership_suite.cpp";

// What makes a check fail: `accepted` fails when hasErrors is true, `rejected` when it is false,
// and `firstMessage` with each of the stub's results, either because the text does not match or
// because there is no first diagnostic to read.
enum class Form { accepted, rejected, firstMessage };

// caseNo counts from 1. afterPath runs from the position to the end of the condition, without the
// line break, which failure() adds.
struct CheckText {
  int caseNo;
  Form form;
  const char* afterPath;
};

// Rows of one case must stay in the order in which the case runs its checks, since expectedRun
// prints them in table order. Moving a check in the suite's source changes the position expected
// here.
const CheckText kCheckTexts[] = {
    {1, Form::accepted, "(28, 10): Check failed: not res.hasErrors"},
    {2, Form::rejected, "(42, 13): Check failed: res.hasErrors"},
    {3, Form::accepted, "(55, 10): Check failed: not res.hasErrors"},
    {4, Form::accepted, "(68, 10): Check failed: not res.hasErrors"},
    {5, Form::accepted, "(82, 10): Check failed: not res.hasErrors"},
    {6, Form::rejected, "(98, 13): Check failed: res.hasErrors"},
    {6, Form::firstMessage,
     "(99, 45): Check failed: res.diagnostics[0].message.contains(\"mutable borrow\")"},
    {7, Form::rejected, "(117, 13): Check failed: res.hasErrors"},
    {7, Form::firstMessage, "(118, 45): Check failed: res.diagnostics[0].message.contains(\"moved\")"},
    {8, Form::accepted, "(137, 10): Check failed: not res.hasErrors"},
    {9, Form::rejected, "(150, 13): Check failed: res.hasErrors"},
    {9, Form::firstMessage, "(151, 45): Check failed: res.diagnostics[0].message.contains(\"moved\")"},
    {10, Form::accepted, "(169, 10): Check failed: not res.hasErrors"},
    {11, Form::accepted, "(184, 10): Check failed: not res.hasErrors"},
    {12, Form::accepted, "(196, 10): Check failed: not res.hasErrors"},
    {13, Form::accepted, "(212, 10): Check failed: not res.hasErrors"},
};

std::string failure(const CheckText& check) {
  return std::string("    ") + kPath + check.afterPath + "\n";
}

// The stub's result for every snippet.
struct StubResult {
  // Passed on as JIX_STUB_RESULT; the two flags below must describe what checkSource returns for
  // this mode.
  const char* mode;
  bool hasErrors;
  bool hasDiagnostic;  // one diagnostic, whose message no check looks for
};
constexpr StubResult kUnrelated{"unrelated", true, true};
constexpr StubResult kClean{"clean", false, false};
constexpr StubResult kRejected{"rejected", true, false};

// The whole run over the thirteen cases for one stub result, from the table above.
std::string expectedRun(const StubResult& stub) {
  std::string out = suiteHeader("Borrow Checker");
  for (int n = 1; n <= 13; ++n) {
    bool failed = false;
    for (const CheckText& check : kCheckTexts) {
      if (check.caseNo != n) continue;
      if (check.form == Form::accepted && stub.hasErrors) {
        // Only a failed `not` check gets this second line, which shows the value of its operand.
        out += failure(check) + "    res.hasErrors was true\n";
        failed = true;
      } else if (check.form == Form::rejected && !stub.hasErrors) {
        out += failure(check);
        failed = true;
      } else if (check.form == Form::firstMessage) {
        // An error raised while reading the list is reported without a path or position, so the
        // row's text is not used.
        out += stub.hasDiagnostic ? failure(check) : std::string(kEmptyListRead);
        failed = true;
      }
    }
    // Case numbers start at 1, the array of names at 0.
    out += resultLine(kBorrowCheckerCases[n - 1], failed);
  }
  return out;
}

ProgramRun runStubbed(const StubResult& stub, std::vector<std::string> args = {},
                      std::vector<std::string> env = {}) {
  env.push_back(std::string("JIX_STUB_RESULT=") + stub.mode);
  return runProgram(OWNERSHIP_SUITE_STUBBED_PATH, {.args = std::move(args), .env = std::move(env)});
}

TEST(OwnershipSuiteCheckTexts, EveryCheckReportsItsPlaceAndCondition) {
  // Together the two runs fail every check: "unrelated" the accepted and first-message ones,
  // "clean" the rejected ones.
  for (const StubResult& stub : {kUnrelated, kClean}) {
    SCOPED_TRACE(stub.mode);
    ProgramRun run = runStubbed(stub);
    EXPECT_EQ(run.out, expectedRun(stub));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1);
  }
}

TEST(OwnershipSuiteCheckTexts, AnalyserThatAcceptsCase6) {
  // The filter leaves case 6 alone, and its expected text is written out in full because
  // expectedRun covers all thirteen cases.
  ProgramRun run = runStubbed(kClean, {"@[Checked] rejects double mutable borrow in call"});
  EXPECT_EQ(run.out,
            "\n[Suite] Borrow Checker\n"
            "    programs/ownership_suite.cpp(98, 13): Check failed: res.hasErrors\n" +
                std::string(kEmptyListRead) +
                "  [FAILED] @[Checked] rejects double mutable borrow in call\n");
  EXPECT_EQ(run.status, 1);
}

TEST(OwnershipSuiteCheckTexts, RejectedWithoutDiagnosticsFailsOnTheFirstMessage) {
  ProgramRun run =
      runStubbed(kRejected, {"*move in assignment", "*double mutable borrow in call", "*use after move"});
  std::string expected = suiteHeader("Borrow Checker");
  // The filters name cases 9, 6 and 7 in that order, but the suite runs them in its own. hasErrors
  // is true here, so their `rejected` checks pass and the failed read is the only report.
  for (int n : {6, 7, 9})
    expected += std::string(kEmptyListRead) + resultLine(kBorrowCheckerCases[n - 1], true);
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.status, 1);
}

TEST(OwnershipSuiteCheckTexts, AbortEndsTheRunAfterCase2) {
  ProgramRun run = runStubbed(kClean, {}, {"JIX_TEST_ABORT=1"});
  // Case 1 passes under "clean" and gets its OK line. Row 1 of the table is the check of case 2,
  // whose report ends the output: no FAILED line follows it.
  EXPECT_EQ(run.out, suiteHeader("Borrow Checker") + resultLine(kBorrowCheckerCases[0], false) +
                         failure(kCheckTexts[1]));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 1);
}

}  // namespace
}  // namespace jix::testing
