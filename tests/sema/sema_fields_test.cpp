// Field access: struct and union fields through at most one pointer, the pseudo-fields of enums
// and the fields of their payload unions, methods of interface references, and every failure.
#include <string>
#include <vector>

#include "sema_test_support.h"

namespace jix::full::testing {
namespace {

// Foo_Data is a struct whose name has the form of a payload union, but there is no enum Foo. Opt
// mixes unnamed, named and absent payloads to show where the field names of its union come from.
constexpr const char* kPrelude =
    "struct Point { x: int, pub y: String }\n"
    "struct Node { next: *Node, tag: Opt }\n"
    "union U { a: int; b: float32 }\n"
    "enum Opt { Some(int, String), Pair(first: int, second: *Point), None }\n"
    "struct Foo_Data { x: int }\n"
    "interface Shape {\n"
    "func area(self: &Self) -> int\n"
    "func reset(self: &mut Self, k: int)\n"
    "}\n"
    "type Alias = Point\n"
    "func helper() {}\n"
    "func mkPoint() -> Point { return Point { x: 1 } }\n"
    "import m::u\n";

// Bar_Data and Nope are declared nowhere, yet the failures expected for bd and nd concern only the
// field access.
constexpr const char* kParams =
    "pt: Point, p: *Point, q: &mut Point, r: &Point, pp: * *Point, un: U, up: *U, o: Opt, po: &Opt, "
    "fd: Foo_Data, bd: Bar_Data, d: &dyn Shape, nd: &dyn Nope, n: int, al: Alias, sh: Shape, nd2: Node";

// Messages point to the dot. A chain may cross several pointers as long as each access follows
// just one, as nd2.next.next.tag does. al.x works because the written type Alias resolves to
// Point.
TEST(SemaFields, StructsAndUnions) {
  expectProbes(kPrelude, kParams, {
      {"pt.x", "int"},
      {"pt.y", "String"},
      {"p.x", "int"},
      {"q.x", "int"},
      {"r.y", "String"},
      {"al.x", "int"},
      {"mkPoint().x", "int"},
      {"nd2.next.next.tag", "Opt"},
      {"pt.z", "?", {"2:3: struct 'Point' has no field 'z'"}},
      {"p.z", "?", {"2:2: struct 'Point' has no field 'z'"}},
      // One pointer is followed, not two.
      {"pp.x", "?", {"2:3: cannot access field on type **Point"}},
      {"un.b", "float32"},
      {"up.a", "int"},
      {"un.z", "?", {"2:3: union 'U' has no field 'z'"}},
      {"up.z", "?", {"2:3: union 'U' has no field 'z'"}},
  });
}

// An unnamed payload is called after its variant and index, so Some(int, String) gives Some_0 and
// Some_1 but no Some_2. A named payload keeps its own name: first exists and Pair_0 does not. The
// fields of Some and Pair lie side by side in Opt_Data, so access does not depend on the variant
// held.
TEST(SemaFields, EnumsAndTheirPayloadUnions) {
  expectProbes(kPrelude, kParams, {
      {"o.tag", "Opt_Tag"},
      {"o.data", "Opt_Data"},
      {"po.tag", "Opt_Tag"},
      {"o.data.Some_0", "int"},
      {"o.data.Some_1", "String"},
      {"o.data.first", "int"},
      {"o.data.second.y", "String"},
      {"o.data.Some_2", "?", {"2:7: union 'Opt_Data' has no field 'Some_2'"}},
      {"o.data.Pair_0", "?", {"2:7: union 'Opt_Data' has no field 'Pair_0'"}},
      {"o.data.None", "?", {"2:7: union 'Opt_Data' has no field 'None'"}},
      {"o.value", "?", {"2:2: enum 'Opt' has no field 'value'"}},
      {"o.Some", "?", {"2:2: enum 'Opt' has no field 'Some'"}},
      // A payload union is recognised by its name; without an enum of that name it is none.
      {"fd.x", "?", {"2:3: cannot access field on type Foo_Data"}},
      {"bd.x", "?", {"2:3: cannot access field on type Bar_Data"}},
      {"Opt_Some.x", "?", {"2:9: cannot access field on type Opt_Tag"}},
  });
}

// Payload names that several variants share: the first variant that has a name keeps it, and a
// variant's positional payloads come before its named ones. A small enum is searched and a large
// one indexed; both must answer alike.
TEST(SemaFields, PayloadNamesSharedByVariants) {
  const std::string variants =
      "C(A_1: bool), A(int), A(float32, String), A_0(first: *Point), A_1_0(Point), D(bool, D_0: int)";
  const std::string prelude = "struct Point { x: int }\nenum Few { " + variants + " }\nenum Many { " + variants +
                              ", P(int, int, int, int, int, int, int, int) }\n";
  for (const char* e : {"f", "m"}) {
    std::string o = std::string(e) + ".data.";
    std::string u = std::string(e) == "f" ? "Few_Data" : "Many_Data";
    auto missing = [&](const char* name) {
      return ProbeCase{o + name, "?", {"2:" + std::to_string(o.size()) + ": union '" + u + "' has no field '" + name + "'"}};
    };
    expectProbes(prelude, "f: Few, m: Many", {
        {o + "A_0", "int"},
        {o + "A_1", "bool"},
        {o + "first", "*Point"},
        {o + "A_1_0_0", "Point"},
        {o + "D_0", "bool"},
        missing("A_2"),
        missing("A_1_0"),
        missing("A_00"),
        missing("A_"),
        missing("A"),
        missing("C_0"),
        missing("_0"),
    });
  }
}

// The method type keeps self as its first parameter and leaves Self unreplaced. Methods are found
// through a reference only: sh is a Shape by value and gets the general message.
TEST(SemaFields, InterfaceReferences) {
  expectProbes(kPrelude, kParams, {
      {"d.area", "func(&Self) -> int"},
      {"d.reset", "func(&mut Self, int) -> void"},
      {"d.size", "?", {"2:2: interface 'Shape' has no method 'size'"}},
      {"nd.x", "?", {"2:3: unknown interface 'Nope'"}},
      {"nd.area", "?", {"2:3: unknown interface 'Nope'"}},
      {"sh.area", "?", {"2:3: cannot access field on type Shape"}},
  });
}

// Field access has no leniency for unknown types, so nope.x gives two messages: the name at column
// 1 and the access at the dot in column 5. Alias { } keeps the type Alias and so does not reach
// the fields of Point.
TEST(SemaFields, EverythingElseHasNoFields) {
  expectProbes(kPrelude, kParams, {
      {"n.x", "?", {"2:2: cannot access field on type int"}},
      {"u.x", "?", {"2:2: cannot access field on type ?"}},
      {"nope.x", "?", {"2:1: undeclared identifier 'nope'", "2:5: cannot access field on type ?"}},
      {"helper.x", "?", {"2:7: cannot access field on type func() -> void"}},
      {"Alias { }.x", "?", {"2:10: cannot access field on type Alias"}},
      {"Shape { }.area", "?", {"2:10: cannot access field on type Shape"}},
      {"(1, 2).x", "?", {"2:7: cannot access field on type (int, int)"}},
      {"pt.x.y", "?", {"2:5: cannot access field on type int"}},
      {"\"s\".len", "?", {"2:4: cannot access field on type String"}},
  });
}

}  // namespace
}  // namespace jix::full::testing
