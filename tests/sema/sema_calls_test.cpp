// Calls: the three routes (explicit type arguments, methods, everything else), arity, the
// argument-type test and its leniency, method lookup through extend blocks and Type_method
// functions, interface references, and the field-access fallback of method calls.
#include <string>
#include <vector>

#include "sema_test_support.h"

namespace jix::full::testing {
namespace {

constexpr const char* kPrelude =
    "func f(a: int, b: int) -> int { return a }\n"
    "func g0() -> String { return \"\" }\n"
    "struct Box { w: int }\n"
    "extend Box {\n"
    "func area(self: Box) -> int { return 1 }\n"
    "func scale(self: Box, k: int) -> Box { return self }\n"
    "func dup(self: Box) -> int { return 1 }\n"
    "}\n"
    "extend Box { func dup(self: Box, k: int) -> String { return \"\" } }\n"
    "extend int { func abs(self: int) -> int { return self } }\n"
    "extend str { func len(self: String) -> int { return 0 } }\n"
    "extend bool { func flip(self: bool) -> bool { return self } }\n"
    "extend uint8 { func hi(self: uint8) -> uint8 { return self } }\n"
    "extend bool8 { func lo(self: bool8) -> bool8 { return self } }\n"
    "struct Pt { x: float }\n"
    "func Pt_norm(self: Pt) -> float64 { return 0.0 }\n"
    "interface Shape {\n"
    "func area(self: &Self) -> int\n"
    "func grow(self: &Self, k: int)\n"
    "}\n"
    "func id<T>(x: T) -> T { return x }\n"
    "func mk<T>() -> Box { return Box { w: 1 } }\n"
    "import m::u\n";

constexpr const char* kParams =
    "i: int, s: String, b: Box, pb: &Box, p: Pt, bo: bool, u8: uint8, b8: bool8, xs: int[], q: &int, "
    "d: &dyn Shape, pd: & &dyn Shape, rp: *int";

TEST(SemaCalls, PlainCalls) {
  expectProbes(kPrelude, kParams, {
      {"f(1, 2)", "int"},
      {"f(1)", "int", {"2:2: expected 2 arguments, got 1"}},
      {"f(1, 2, 3)", "int", {"2:2: expected 2 arguments, got 3"}},
      // With a wrong number of arguments none is compared.
      {"f(\"a\", 2, 3)", "int", {"2:2: expected 2 arguments, got 3"}},
      {"f(1, \"x\")", "int", {"2:2: argument 2: expected int, got String"}},
      {"f(\"a\", \"b\")", "int", {"2:2: argument 1: expected int, got String", "2:2: argument 2: expected int, got String"}},
      {"f(...xs, 1)", "int", {"2:2: argument 1: expected int, got int[]"}},
      // Unknown, named and type-parameter arguments are never reported.
      {"f(u, b)", "int"},
      {"f(1, nope)", "int", {"2:6: undeclared identifier 'nope'"}},
      {"g0()", "String"},
      {"g()", "?", {"2:1: undeclared identifier 'g'"}},
      {"nope(zz)", "?", {"2:1: undeclared identifier 'nope'", "2:6: undeclared identifier 'zz'"}},
      {"u()", "?"},
      {"u(nope)", "?", {"2:3: undeclared identifier 'nope'"}},
      {"i()", "?", {"2:2: cannot call non-function type int"}},
      {"s(1)", "?", {"2:2: cannot call non-function type String"}},
      // A path types as its first segment when the joined name is no symbol.
      {"Box::make()", "?", {"2:10: cannot call non-function type Box"}},
      {"f(1, 2)(3)", "?", {"2:8: cannot call non-function type int"}},
  });
}

TEST(SemaCalls, ExplicitTypeArguments) {
  expectProbes(kPrelude, kParams, {
      {"id<int>(5)", "int"},
      {"id<String>(5)", "String"},
      // The arguments are not checked at all.
      {"id<int>(nope)", "int"},
      {"id<int>()", "int"},
      // Only plain named type arguments are substituted.
      {"id<*int>(rp)", "T"},
      {"id<(int, bool)>(1)", "T"},
      {"f<int>(1)", "int"},
      {"mk<int>()", "Box"},
      {"i<int>()", "?"},
      {"nope<int>(1)", "?", {"2:10: undeclared identifier 'nope'"}},
      // Without a call the return type comes unsubstituted.
      {"id<int>", "T"},
      {"g0<int>", "String"},
      {"i<int>", "?"},
      {"nope<int>", "?", {"2:5: undeclared identifier 'nope'"}},
  });
}

TEST(SemaCalls, MethodCalls) {
  expectProbes(kPrelude, kParams, {
      {"b.area()", "int"},
      {"b.area(1)", "int", {"2:7: too many arguments for method 'area'"}},
      {"b.scale()", "Box", {"2:8: too few arguments for method 'scale'"}},
      {"b.scale(2)", "Box"},
      {"b.scale(\"x\")", "Box", {"2:8: argument 1: expected int, got String"}},
      {"b.scale(u)", "Box"},
      // Arguments are checked once, before the arity.
      {"b.area(nope)", "int", {"2:8: undeclared identifier 'nope'", "2:7: too many arguments for method 'area'"}},
      // The first method of a name wins.
      {"b.dup()", "int"},
      {"b.dup(1)", "int", {"2:6: too many arguments for method 'dup'"}},
      {"pb.area()", "int"},
      {"p.norm()", "float64"},
      // Receivers named by their display text: int, bool, uint8 ...; String looks for "String".
      {"i.abs()", "int"},
      {"bo.flip()", "bool"},
      {"u8.hi()", "uint8"},
      {"s.len()", "?", {"2:2: cannot access field on type String", "2:6: cannot call non-function field 'len' on type String"}},
      {"b8.lo()", "?", {"2:3: cannot access field on type bool8", "2:6: cannot call non-function field 'lo' on type bool8"}},
      {"q.abs()", "?", {"2:2: cannot access field on type &int", "2:6: cannot call non-function field 'abs' on type &int"}},
      {"xs.len()", "?", {"2:3: cannot access field on type int[]", "2:7: cannot call non-function field 'len' on type int[]"}},
      {"f(1, 2).abs()", "int"},
  });
}

TEST(SemaCalls, InterfaceReferencesAndTheFallback) {
  expectProbes(kPrelude, kParams, {
      {"d.area()", "int"},
      {"d.area(1)", "int", {"2:7: too many arguments for method 'area'"}},
      {"d.grow(1)", "void"},
      {"d.grow()", "void", {"2:7: too few arguments for method 'grow'"}},
      {"d.grow(\"x\")", "void", {"2:7: argument 1: expected int, got String"}},
      {"d.size()", "?",
       {"2:2: interface 'Shape' has no method 'size'", "2:7: cannot call non-function field 'size' on type &dyn Shape"}},
      // Field functions are compared by count only, the receiver being one of the parameters.
      {"pd.area()", "int", {"2:8: expected 1 arguments, got 0"}},
      {"pd.area(pd)", "int"},
      {"pd.area(1, 2)", "int", {"2:8: expected 1 arguments, got 2"}},
      {"b.w()", "?", {"2:4: cannot call non-function field 'w' on type Box"}},
      {"b.len()", "?", {"2:2: struct 'Box' has no field 'len'", "2:6: cannot call non-function field 'len' on type Box"}},
      // The fallback works on the object's type found before: the object is not checked again.
      {"q2.m()", "?",
       {"2:1: undeclared identifier 'q2'", "2:3: cannot access field on type ?",
        "2:5: cannot call non-function field 'm' on type ?"}},
      {"nope(1).m()", "?",
       {"2:1: undeclared identifier 'nope'", "2:8: cannot access field on type ?",
        "2:10: cannot call non-function field 'm' on type ?"}},
      {"b.len(nope)", "?",
       {"2:7: undeclared identifier 'nope'", "2:2: struct 'Box' has no field 'len'",
        "2:6: cannot call non-function field 'len' on type Box"}},
  });
}

}  // namespace
}  // namespace jix::full::testing
