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

TEST(KeptStrings, EqualValuesShareOneText) {
  auto a = analyse(
      "const A = \"long text\"\n"
      "const B = A\n"
      "const C = { let x = B; x }\n"
      "const D = \"long text\"\n"
      "const E = \"other\"\n"
      "func f() {\n"
      "#emit C\n"
      "#emit \"long text\"\n"
      "#emit E\n"
      "}\n");
  ASSERT_TRUE(a->ok());
  EXPECT_TRUE(a->diagnostics.empty());
  std::string_view text = foldedText(*a, "A");
  EXPECT_EQ(text, "\"long text\"");
  for (std::string_view name : {"B", "C", "D"}) {
    EXPECT_EQ(foldedText(*a, name).data(), text.data()) << name;
    EXPECT_EQ(foldedText(*a, name), text) << name;
  }
  EXPECT_EQ(foldedText(*a, "E"), "\"other\"");
  EXPECT_NE(foldedText(*a, "E").data(), text.data());

  const List<Stmt*>& emits = a->item("f")->declFuncBody()->stmts;
  ASSERT_EQ(emits.size(), 3u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(emits[i]->stmtEmitEvaluated(), "long text");
    EXPECT_EQ(emits[i]->stmtEmitEvaluated().data(), text.data() + 1);
  }
  EXPECT_EQ(emits[2]->stmtEmitEvaluated(), "other");
  EXPECT_EQ(emits[2]->stmtEmitEvaluated().data(), foldedText(*a, "E").data() + 1);
}

}  // namespace
}  // namespace jix::full::testing
