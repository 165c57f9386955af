// checkSource: which stage's verdict counts and which diagnostics reach the caller; and the view of
// its result that suite checks read.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "case_result.h"

namespace jix::full {
namespace {

// Feeds short sources to checkSource and pins down the three shapes its result can take: hasErrors
// with an empty list when the lexer or parser rejects the text, no errors and an empty list for
// accepted text, and hasErrors with the analyser's messages in order. The last test runs no
// checker; it wraps a CheckResult made by hand in a CaseResult to test indexing and message
// matching.
struct Rejected {
  const char* label;
  const char* source;
};

TEST(CheckSource, LexerOrParserProblemGivesTheVerdictWithoutDiagnostics) {
  const Rejected cases[] = {
      // The name would be undeclared and the body unparsable: only the lexer's verdict counts.
      {"unterminated string", "func Main() -> int {\n  return missing + \"abc\n}\n"},
      {"statement where a declaration must stand", "return 1;\n"},
      {"malformed let in a body", "func Main() {\n  let = 5;\n}\n"},
  };
  for (const Rejected& c : cases) {
    SCOPED_TRACE(c.label);
    CheckResult res = checkSource(c.source);
    EXPECT_TRUE(res.hasErrors);
    EXPECT_TRUE(res.diagnostics.empty());
  }
}

TEST(CheckSource, AcceptedTextGivesNoErrors) {
  // The empty source counts as accepted text, so a program without declarations is no error.
  for (const char* source : {"", "func Main() -> int {\n  return 0;\n}\n"}) {
    SCOPED_TRACE(source);
    CheckResult res = checkSource(source);
    EXPECT_FALSE(res.hasErrors);
    EXPECT_TRUE(res.diagnostics.empty());
  }
}

TEST(CheckSource, AnalyserDiagnosticsArriveInEmissionOrder) {
  CheckResult res = checkSource("func Main() {\n  let a: int = first;\n  let b: int = second;\n}\n");
  EXPECT_TRUE(res.hasErrors);
  ASSERT_EQ(res.diagnostics.size(), 2u);
  EXPECT_EQ(res.diagnostics[0].message, "undeclared identifier 'first'");
  EXPECT_EQ(res.diagnostics[0].loc.line, 2u);
  EXPECT_EQ(res.diagnostics[1].message, "undeclared identifier 'second'");
  EXPECT_EQ(res.diagnostics[1].loc.line, 3u);
}

TEST(CaseResult, IndexingIsRangeCheckedAndContainsIsExact) {
  CheckResult result{true, {Diagnostic{sevError, {2, 5, 9}, "use of moved value 'b'"}}};
  CaseResult res(std::move(result));
  EXPECT_TRUE(res.hasErrors);
  EXPECT_EQ(res.diagnostics[0].loc, (SourceLocation{2, 5, 9}));
  EXPECT_TRUE(res.diagnostics[0].message.contains("moved"));
  // An empty text is found in every message.
  EXPECT_TRUE(res.diagnostics[0].message.contains(""));
  EXPECT_FALSE(res.diagnostics[0].message.contains("Moved"));
  // The message ends at the quote, so one trailing space is enough to make the match fail.
  EXPECT_FALSE(res.diagnostics[0].message.contains("moved value 'b' "));
  // The list holds one entry, so 1 is the first index out of range; it must throw, where a plain
  // vector's operator[] would be undefined behaviour.
  EXPECT_THROW(res.diagnostics[1], std::out_of_range);
  EXPECT_THROW(CaseResult(CheckResult{true, {}}).diagnostics[0], std::out_of_range);
}

}  // namespace
}  // namespace jix::full
