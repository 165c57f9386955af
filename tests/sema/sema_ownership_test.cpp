// The ownership and borrow rules of checked functions: moves by call, let, assignment and return,
// reinitialisation of the first occurrence, uses of moved names in every position, mutable-borrow
// conflicts within one call, writes through shared references, and functions without the rules.
#include <string>
#include <vector>

#include "sema_test_support.h"

namespace jix::full::testing {
namespace {

const std::string kSharedWrite =
    "cannot assign through shared reference '&T' in checked function \xE2\x80\x94 use '&mut T' instead";

constexpr const char* kPrelude =
    "struct Box { value: int }\n"
    "struct Point { x: int }\n"
    "func Consume(b: own Box) {}\n"
    "func Take(b: own Box) {}\n"
    "func Swap(a: &mut int, b: &mut int) {}\n"
    "func Three(a: &mut int, b: &mut int, c: &mut int) {}\n"
    "func Five(a: &mut int, b: &mut int, c: &mut int, d: &mut int, e: &mut int) {}\n"
    "func Mixed(a: &mut int, b: &int) {}\n"
    "func Pair(a: own Box, b: own Box) {}\n"
    "func Keep(b: Box) {}\n"
    "extend Box { func eat(self: Box, o: own Box) {} }\n"
    "func Gen<T>(x: own T) {}\n";

struct OwnCase {
  std::string params;
  std::string body;  // its first line is line 3 of the source
  std::vector<std::string> diagnostics;
};

// Each body as the body of Main, with or without the attribute (line 1), before the prelude.
void expectOwnership(const std::string& attribute, const std::vector<OwnCase>& cases) {
  std::vector<DiagCase> sources;
  for (const OwnCase& c : cases) {
    sources.push_back({attribute + "\nfunc Main(" + c.params + ") {\n" + c.body + "}\n" + kPrelude, c.diagnostics});
  }
  expectDiagnostics(sources);
}

const std::vector<OwnCase>& moveCases() {
  static const std::vector<OwnCase> cases = {
      // A let of an owned variable moves it.
      {"", "var b: own Box = Box { value: 1 }\nvar c: own Box = b\nb.value\n",
       {"5:1: use of moved value 'b'", "5:2: cannot access field on type ?"}},
      // A call moves into an own parameter whatever the variable's declaration.
      {"", "var b: Box = Box { value: 1 }\nConsume(b)\nb.value\n",
       {"5:1: use of moved value 'b'", "5:2: cannot access field on type ?"}},
      {"", "var b: Box = Box { value: 1 }\nConsume(b)\nConsume(b)\n", {"5:9: use of moved value 'b'"}},
      {"", "var b: own Box = Box { value: 1 }\nTake(b)\nb = Box { value: 2 }\nb.value\n", {}},
      {"", "var b: Box = Box { value: 1 }\nvar c = b\nb.value\n", {}},
      {"", "var x: own Box = Box { value: 1 }\nreturn x\nx.value\n",
       {"5:1: use of moved value 'x'", "5:2: cannot access field on type ?"}},
      // Parameters are never owned, own T or not; calls still move them.
      {"p: own Box", "let q = p\nvar x = Box { value: 1 }\nx = p\nreturn p\np.value\n", {}},
      {"p: own Box", "Consume(p)\np.value\n", {"4:1: use of moved value 'p'", "4:2: cannot access field on type ?"}},
      // Moves by assignment.
      {"", "var a: own Box = Box { value: 1 }\nvar c = Box { value: 2 }\nc = a\na.value\n",
       {"6:1: use of moved value 'a'", "6:2: cannot access field on type ?"}},
      {"", "var a = Box { value: 1 }\nvar c = Box { value: 2 }\nc = a\na.value\n", {}},
      // All arguments are checked before the moves; a reinitialisation removes one occurrence.
      {"", "var b: own Box = Box { value: 1 }\nPair(b, b)\nb = Box { value: 2 }\nb.value\n",
       {"5:1: use of moved value 'b'", "6:1: use of moved value 'b'", "6:2: cannot access field on type ?"}},
      {"", "var b: own Box = Box { value: 1 }\nPair(b, b)\nb = Box { value: 2 }\nb = Box { value: 3 }\nb.value\n",
       {"5:1: use of moved value 'b'"}},
      {"", "var x: own Box = Box { value: 1 }\nvar y: own Box = x\nx = x\nx.value\n",
       {"6:1: use of moved value 'x'", "6:2: cannot access field on type ?"}},
      // The list holds names: a new variable of a moved name counts as moved.
      {"", "var b: own Box = Box { value: 1 }\nConsume(b)\n{\nlet b = 1\nb + 1\n}\n", {"7:1: use of moved value 'b'"}},
      // The let move looks the name up after the definition.
      {"", "var x: own Box = Box { value: 1 }\n{\nlet x = x\n}\nx.value\n", {}},
      {"", "var x: own Box = Box { value: 1 }\n{\nlet y = x\n}\nx.value\n",
       {"7:1: use of moved value 'x'", "7:2: cannot access field on type ?"}},
  };
  return cases;
}

TEST(SemaOwnership, Moves) { expectOwnership("@[Checked]", moveCases()); }

TEST(SemaOwnership, UsesOfMovedValuesEverywhere) {
  expectOwnership("@[Checked]", {
      {"",
       "var b: Box = Box { value: 1 }\nConsume(b)\nlet r = &b\nlet t = borrow &b\nif b.value > 0 {}\nKeep(b)\nb()\n",
       {"5:10: use of moved value 'b'", "6:17: use of moved value 'b'", "7:4: use of moved value 'b'",
        "7:5: cannot access field on type ?", "8:6: use of moved value 'b'", "9:1: use of moved value 'b'"}},
      // Not flow-sensitive: a then-branch move reaches the else-branch, a loop move the code after.
      {"", "var b: Box = Box { value: 1 }\nvar c = true\nif c { Consume(b) } else { b.value }\n",
       {"5:28: use of moved value 'b'", "5:29: cannot access field on type ?"}},
      {"", "var b: Box = Box { value: 1 }\nwhile true {\nb.value\nConsume(b)\n}\nb.value\n",
       {"8:1: use of moved value 'b'", "8:2: cannot access field on type ?"}},
      {"", "var b: Box = Box { value: 1 }\ndo { Consume(b) } while b.value > 0\n",
       {"4:25: use of moved value 'b'", "4:26: cannot access field on type ?"}},
      // Method calls, spawn, explicit type arguments and calls of the wrong arity move nothing.
      {"",
       "var b: Box = Box { value: 1 }\nvar c: Box = Box { value: 2 }\nConsume(b, b)\nc.eat(b)\nspawn Consume(b)\n"
       "Gen<Box>(b)\nb.value\n",
       {"5:8: expected 1 arguments, got 2"}},
  });
}

TEST(SemaOwnership, MutableBorrowConflicts) {
  expectOwnership("@[Checked]", {
      {"",
       "var x = 1\nvar y = 2\nSwap(&x, &x)\nSwap(&x, &y)\nSwap(&mut x, &mut x)\nSwap(borrow &mut x, borrow &mut x)\n",
       {"5:5: mutable borrow conflict: arguments 1 and 2 both borrow '&mut x'",
        "7:5: mutable borrow conflict: arguments 1 and 2 both borrow '&mut x'",
        "8:5: argument 1: expected &mut int, got int", "8:5: argument 2: expected &mut int, got int"}},
      {"",
       "var x = 1\nvar y = 2\nThree(&x, &x, &x)\nThree(&x, &y, &x)\nMixed(&x, &x)\nSwap(&x, &x, &x)\n"
       "var s = Box { value: 1 }\nSwap(&s.value, &s.value)\n",
       {"5:6: mutable borrow conflict: arguments 1 and 2 both borrow '&mut x'",
        "5:6: mutable borrow conflict: arguments 1 and 3 both borrow '&mut x'",
        "5:6: mutable borrow conflict: arguments 2 and 3 both borrow '&mut x'",
        "6:6: mutable borrow conflict: arguments 1 and 3 both borrow '&mut x'", "8:5: expected 2 arguments, got 3"}},
      // A call reports at most as many conflicts as it has arguments, the first ones in order.
      {"",
       "var x = 1\nvar y = 2\nFive(&x, &x, &x, &x, &y)\nFive(&x, &x, &x, &x, &x)\nFive(&x, &y, &x, &y, &x)\n",
       {"5:5: mutable borrow conflict: arguments 1 and 2 both borrow '&mut x'",
        "5:5: mutable borrow conflict: arguments 1 and 3 both borrow '&mut x'",
        "5:5: mutable borrow conflict: arguments 1 and 4 both borrow '&mut x'",
        "5:5: mutable borrow conflict: arguments 2 and 3 both borrow '&mut x'",
        "5:5: mutable borrow conflict: arguments 2 and 4 both borrow '&mut x'",
        "6:5: mutable borrow conflict: arguments 1 and 2 both borrow '&mut x'",
        "6:5: mutable borrow conflict: arguments 1 and 3 both borrow '&mut x'",
        "6:5: mutable borrow conflict: arguments 1 and 4 both borrow '&mut x'",
        "6:5: mutable borrow conflict: arguments 1 and 5 both borrow '&mut x'",
        "6:5: mutable borrow conflict: arguments 2 and 3 both borrow '&mut x'",
        "7:5: mutable borrow conflict: arguments 1 and 3 both borrow '&mut x'",
        "7:5: mutable borrow conflict: arguments 1 and 5 both borrow '&mut x'",
        "7:5: mutable borrow conflict: arguments 2 and 4 both borrow '&mut y'",
        "7:5: mutable borrow conflict: arguments 3 and 5 both borrow '&mut x'"}},
  });
}

TEST(SemaOwnership, WritesThroughReferences) {
  expectOwnership("@[Checked]", {
      {"p: &int, m: &mut int, r: *int, pt: &Point",
       "*p = 42\n*m = 42\n*r = 42\n*p += 1\n(*pt).x = 1\npt.x = 1\n",
       {"3:1: " + kSharedWrite, "6:1: " + kSharedWrite}},
      // The operand is checked a second time for the test.
      {"", "*p = 42\n",
       {"3:2: undeclared identifier 'p'", "3:1: dereference requires pointer operand", "3:2: undeclared identifier 'p'"}},
      // Only the outermost dereferenced target is checked again, and assignments inside that
      // second check get none of their own.
      {"p: &int", "*(*p = 2) = 3\n*(*(*p = 1) = 2) = 3\n",
       {"3:3: " + kSharedWrite, "3:1: dereference requires pointer operand", "4:5: " + kSharedWrite,
        "4:3: dereference requires pointer operand", "4:1: dereference requires pointer operand",
        "4:3: dereference requires pointer operand"}},
  });
}

TEST(SemaOwnership, FunctionsWithoutTheAttribute) {
  const std::vector<OwnCase> cases = {
      {"", "var b: own Box = Box { value: 1 }\nvar c: own Box = b\nb.value\n", {}},
      {"", "var x = 1\nSwap(&x, &x)\n", {}},
      {"p: &int", "*p = 42\n", {}},
      {"", "*p = 42\n", {"3:2: undeclared identifier 'p'", "3:1: dereference requires pointer operand"}},
  };
  expectOwnership("", cases);
  // Attribute names compare exactly.
  expectOwnership("@[checked]", cases);
  expectOwnership("@[Shared]", {{"", "var b: Box = Box { value: 1 }\nConsume(b)\nb.value\n", {}}});
}

TEST(SemaOwnership, EachCheckedFunctionStartsAfresh) {
  expectDiagnostics({
      {"@[Checked]\n"
       "func A(b: own Box) {\nConsume(b)\n}\n"
       "@[Checked]\n"
       "func B(b: Box) {\nb.value\n}\n"
       "func C(b: Box) {\nConsume(b)\nb.value\n}\n" +
           std::string(kPrelude),
       {}},
  });
}

}  // namespace
}  // namespace jix::full::testing
