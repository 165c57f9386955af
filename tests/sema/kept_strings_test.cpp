// Compile-time string values kept in the tree: constants and #emit statements that pass one string
// along share its text instead of holding a copy each, so a chain of them costs no more memory
// than the literal it starts from.
#include <gtest/gtest.h>

#include <string_view>

#include "sema_test_support.h"

namespace jix::full::testing {
namespace {

std::string_view foldedText(Analysis& a, std::string_view name) {
  Decl* d = a.item(name);
  if (d == nullptr || d->declConstValue() == nullptr || d->declConstValue()->kind != ekLiteral) return {};
  return d->declConstValue()->exprLit().text;
}

// Each literal's text serves every constant and #emit that passes its value along; a value that
// is not between double quotes in any text (a backtick string) is written out once, where it is
// first folded.
TEST(KeptStrings, ValuesPassedAlongShareTheirText) {
  auto a = analyse(
      "const A = \"long text\"\n"
      "const B = A\n"
      "const C = { let x = B; x }\n"
      "const D = \"long text\"\n"
      "const R = `raw text`\n"
      "const S = R\n"
      "func f() {\n"
      "#emit C\n"
      "#emit \"long text\"\n"
      "#emit S\n"
      "}\n");
  ASSERT_TRUE(a->ok());
  EXPECT_TRUE(a->diagnostics.empty());
  std::string_view text = foldedText(*a, "A");
  EXPECT_EQ(text, "\"long text\"");
  for (std::string_view name : {"B", "C"}) {
    EXPECT_EQ(foldedText(*a, name).data(), text.data()) << name;
    EXPECT_EQ(foldedText(*a, name), text) << name;
  }
  // Another literal of the same value keeps its own text.
  EXPECT_EQ(foldedText(*a, "D"), text);
  EXPECT_NE(foldedText(*a, "D").data(), text.data());
  std::string_view raw = foldedText(*a, "R");
  EXPECT_EQ(raw, "\"raw text\"");
  EXPECT_EQ(foldedText(*a, "S").data(), raw.data());

  const List<Stmt*>& emits = a->item("f")->declFuncBody()->stmts;
  ASSERT_EQ(emits.size(), 3u);
  EXPECT_EQ(emits[0]->stmtEmitEvaluated(), "long text");
  EXPECT_EQ(emits[0]->stmtEmitEvaluated().data(), text.data() + 1);
  EXPECT_EQ(emits[1]->stmtEmitEvaluated(), "long text");
  EXPECT_EQ(emits[2]->stmtEmitEvaluated(), "raw text");
  EXPECT_EQ(emits[2]->stmtEmitEvaluated().data(), raw.data() + 1);
}

}  // namespace
}  // namespace jix::full::testing
