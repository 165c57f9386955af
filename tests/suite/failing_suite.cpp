// failing_suite: the suite "Deliberate Failures", whose cases fail on purpose, one for each report
// the unit-check runner prints. Its results are made by hand, not by the analyser, so its output
// is fixed. suite_run_test.cpp compares that output exactly, check positions included: moving a
// CHECK here means updating the expectations there.
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "case_result.h"
#include "lexer.h"
#include "parser.h"
#include "unit_check.h"

namespace {

using namespace jix::full;

CaseResult resultOf(bool hasErrors, std::vector<std::string> messages) {
  CheckResult result{hasErrors, {}};
  for (std::string& m : messages) result.diagnostics.push_back({jix::sevError, {1, 1, 0}, std::move(m)});
  return CaseResult(std::move(result));
}

}  // namespace

int main(int argc, char** argv) {
  // clang-format off
  std::vector<jix::unit::UnitCase> cases = {
      {"accepted result", [] {
         CaseResult res = resultOf(false, {});
         CHECK(not res.hasErrors);
       }},
      {"accepted check fails", [] {
         CaseResult res = resultOf(true, {"undeclared identifier 'x'"});
         CHECK(not res.hasErrors);
       }},
      {"rejected check fails", [] {
         CaseResult res = resultOf(false, {});
         CHECK(res.hasErrors);
       }},
      // Only the first message counts, and case matters.
      {"first-message checks fail", [] {
         CaseResult res = resultOf(true, {"use of moved value 'b'", "conflicting mutable borrow of 'x'"});
         CHECK(res.diagnostics[0].message.contains("mutable borrow"));
         CHECK(res.diagnostics[0].message.contains("moved"));
         CHECK(res.diagnostics[0].message.contains("Moved"));
       }},
      {"first diagnostic of an empty list", [] {
         CaseResult res = resultOf(true, {});
         CHECK(res.hasErrors);
         CHECK(res.diagnostics[0].message.contains("moved"));
       }},
      // Failed checks go on; the error ends the case, so the last check never runs.
      {"reports in order until an error", [] {
         CaseResult res = resultOf(false, {"unrelated"});
         CHECK(res.hasErrors);
         CHECK(res.diagnostics[0].message.contains("moved"));
         CHECK(res.diagnostics[1].message.contains("moved"));
         CHECK(res.hasErrors);
       }},
      {"syntax tree field of another kind", [] {
         LexResult lexed = tokenize("func f() {}\n", "test.jix");
         ParseResult parsed = parse(lexed.tokens, "test.jix");
         CHECK(parsed.module->items[0]->declStructFields().empty());
       }},
      {"standard error raised", [] { throw std::runtime_error("no space left"); }},
      {"non-standard error raised", [] { throw 42; }},
      {"accepted after failures", [] {
         CaseResult res = resultOf(true, {"use of moved value 'b'"});
         CHECK(res.hasErrors);
         CHECK(res.diagnostics[0].message.contains("moved"));
       }},
  };
  // clang-format on
  return jix::unit::runSuite("Deliberate Failures", cases, argc, argv);
}
