// ownership_suite: the "Borrow Checker" suite, thirteen Jix snippets run through the whole front
// end. A failed check prints this file's path with the line and column of its condition (see
// unit_check.h), so where each check stands in the table is part of the program's output.
#include "case_result.h"
#include "unit_check.h"

namespace {
using jix::full::CaseResult;

struct SnippetCase {
  const char* name;
  const char* snippet;
  void (*checks)(const CaseResult& res);  // on the snippet's result, in order
};
// clang-format off
const SnippetCase kCases[] = {
  {"@[Checked] function with &mut allows mutation", R"(@[Checked]
func Inc(p: &mut int) {
  *p = *p + 1;
}
@[Checked]
func Main() -> int {
  var x: int = 5;
  Inc(&x);
  return x;
}
)", [](const CaseResult& res) {
    CHECK(not res.hasErrors);
  }},

  {"@[Checked] function rejects write through &T", R"(@[Checked]
func BadWrite(p: &int) {
  *p = 42;
}
@[Checked]
func Main() -> int {
  var x: int = 5;
  BadWrite(&x);
  return x;
}
)", [](const CaseResult& res) {
    CHECK(res.hasErrors);
  }},

  // Outside @[Checked] nothing is enforced: here a value is written through a raw pointer.
  {"unchecked function allows write through raw pointer", R"(func RawWrite(p: *int) {
  *p = 42;
}
func Main() -> int {
  var x: int = 5;
  RawWrite(&x);
  return x;
}
)", [](const CaseResult& res) {
    CHECK(not res.hasErrors);
  }},

  {"&T allows reading", R"(@[Checked]
func Get(p: &int) -> int {
  return *p;
}
@[Checked]
func Main() -> int {
  var x: int = 5;
  return Get(&x);
}
)", [](const CaseResult& res) {
    CHECK(not res.hasErrors);
  }},

  {"own T type parses and resolves", R"(struct Box {
  value: int;
}
func TakeOwn(b: own Box) -> int {
  return b.value;
}
func Main() -> int {
  var b: Box = Box { value: 42 };
  return TakeOwn(b);
}
)", [](const CaseResult& res) {
    CHECK(not res.hasErrors);
  }},

  {"@[Checked] rejects double mutable borrow in call", R"(@[Checked]
func Swap(a: &mut int, b: &mut int) {
  let tmp = *a;
  *a = *b;
  *b = tmp;
}
@[Checked]
func Main() -> int {
  var x: int = 10;
  Swap(&x, &x);
  return 0;
}
)", [](const CaseResult& res) {
    CHECK(res.hasErrors);
    CHECK(res.diagnostics[0].message.contains("mutable borrow"));
  }},

  // Passing b to an own parameter moves it; reading b.value afterwards uses a moved value.
  {"@[Checked] rejects use after move", R"(struct Box {
  value: int;
}
@[Checked]
func Consume(b: own Box) -> int {
  return b.value;
}
@[Checked]
func Main() -> int {
  var b: Box = Box { value: 42 };
  let x: int = Consume(b);
  return b.value;
}
)", [](const CaseResult& res) {
    CHECK(res.hasErrors);
    CHECK(res.diagnostics[0].message.contains("moved"));
  }},

  // Assigning a fresh value to a moved variable makes it usable again.
  {"@[Checked] allows reinitialization after move", R"(struct Box {
  value: int;
}
@[Checked]
func Take(b: own Box) -> int {
  return b.value;
}
@[Checked]
func Main() -> int {
  var b: own Box = Box { value: 1 };
  Take(b);
  b = Box { value: 2 };
  return b.value;
}
)", [](const CaseResult& res) {
    CHECK(not res.hasErrors);
  }},

  {"@[Checked] move in assignment", R"(struct Box {
  value: int;
}
@[Checked]
func Main() -> int {
  var a: own Box = Box { value: 1 };
  var b: own Box = a;
  return a.value;
}
)", [](const CaseResult& res) {
    CHECK(res.hasErrors);
    CHECK(res.diagnostics[0].message.contains("moved"));
  }},

  // Returning an owned local moves it to the caller; nothing reads it afterwards.
  {"@[Checked] move in return", R"(struct Box {
  value: int;
}
@[Checked]
func Give() -> own Box {
  var x: own Box = Box { value: 42 };
  return x;
}
@[Checked]
func Main() -> int {
  let b: own Box = Give();
  return b.value;
}
)", [](const CaseResult& res) {
    CHECK(not res.hasErrors);
  }},

  // Outside @[Checked] a mutable borrow only has to parse and type-check.
  {"borrow &mut expr parses and type-checks", R"(struct Point {
  x: int;
  y: int;
}
func Main() -> int {
  var p: Point;
  p.x = 10;
  let r: &mut Point = borrow &mut p;
  return 0;
}
)", [](const CaseResult& res) {
    CHECK(not res.hasErrors);
  }},

  // An attribute other than Checked is read and has no effect.
  {"@[Shared] attribute parses without errors", R"(@[Shared]
func SharedFunc() -> int {
  return 42;
}
func Main() -> int {
  return SharedFunc();
}
)", [](const CaseResult& res) {
    CHECK(not res.hasErrors);
  }},

  // Reading a field through a shared borrow.
  {"borrow & expr with shared ref", R"(struct Point {
  x: int;
  y: int;
}
func Main() -> int {
  var p: Point;
  p.x = 10;
  let r: &Point = borrow &p;
  let val: int = (*r).x;
  return val;
}
)", [](const CaseResult& res) {
    CHECK(not res.hasErrors);
  }},
};
// clang-format on

}  // namespace

int main(int argc, char** argv) {
  std::vector<jix::unit::UnitCase> cases;
  for (const SnippetCase& c : kCases) {
    cases.push_back({c.name, [&c] { c.checks(CaseResult(jix::full::checkSource(c.snippet))); }});
  }
  return jix::unit::runSuite("Borrow Checker", cases, argc, argv);
}
