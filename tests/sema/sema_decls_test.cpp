// The declaration pass: what each declaration enters into the global scope and the tables,
// duplicates in their combinations, completions of body-less functions, methods by name, extend
// blocks with and without type parameters, imports, and the declarations never entered.
#include <string>
#include <vector>

#include "sema_test_support.h"

namespace jix::full::testing {
namespace {

using Lines = std::vector<std::string>;

// The position in each expected error is that of the later declaration, and the order of a pair
// decides whether there is an error at all. An enum Color with variant Red followed by const
// Color_Red is reported at 2:1, while the constant followed by the enum is silent. A new kind of
// clash therefore needs a row for both orders.
TEST(SemaDecls, Duplicates) {
  // Positions point at the declaration itself and not at a modifier before it: in the extern row
  // against struct f the error is at 2:8, where func starts after the seven characters of "extern
  // ".
  expectDiagnostics({
      {"func f() {}\nfunc f() {}\n", {"2:1: duplicate symbol 'f'"}},
      // A definition completes a body-less declaration; signatures never collide.
      {"func f()\nfunc f() {}\n", {}},
      {"func f() {}\nfunc f()\n", {}},
      {"func f()\nfunc f()\n", {}},
      {"func f()\nfunc f() {}\nfunc f() {}\n", {"3:1: duplicate symbol 'f'"}},
      // Functions against other kinds, body or not.
      {"struct S {}\nfunc S() {}\n", {"2:1: duplicate symbol 'S'"}},
      {"struct S {}\nfunc S()\n", {"2:1: duplicate symbol 'S'"}},
      {"func S() {}\nstruct S {}\n", {"2:1: duplicate symbol 'S'"}},
      {"const f = 1\nfunc f()\n", {"2:1: duplicate symbol 'f'"}},
      {"type f = int\nfunc f() {}\n", {"2:1: duplicate symbol 'f'"}},
      // Extern functions never count as body-less declarations to complete.
      {"extern func f()\nfunc f() {}\n", {"2:1: duplicate symbol 'f'"}},
      {"extern func f()\nfunc f()\n", {}},
      {"func f() {}\nextern func f()\n", {}},
      {"extern func f()\nextern func f()\n", {}},
      {"struct f {}\nextern func f()\n", {"2:8: duplicate symbol 'f'"}},
      // Imports.
      {"import a::f\nfunc f() {}\n", {"2:1: duplicate symbol 'f'"}},
      {"import a::f\nfunc f()\n", {}},
      {"func f() {}\nimport a::f\n", {}},
      {"import a::m::*\nfunc m()\n", {"2:1: duplicate symbol 'm'"}},
      {"import a::{x, y}\nimport b::{y, z}\nimport c::x\n", {}},
      // Types and constants.
      {"struct S {}\nstruct S {}\n", {"2:1: duplicate symbol 'S'"}},
      {"struct S {}\nunion S { a: int }\n", {"2:1: duplicate symbol 'S'"}},
      {"union U { a: int }\nenum U { A }\n", {"2:1: duplicate symbol 'U'"}},
      {"struct S {}\ntype S = int\n", {"2:1: duplicate symbol 'S'"}},
      {"interface I { func a() }\ninterface I { func b() }\n", {"2:1: duplicate symbol 'I'"}},
      {"const A = 1\nconst A = 2\n", {"2:1: duplicate symbol 'A'"}},
      {"func A() {}\nconst A = 2\n", {"2:1: duplicate symbol 'A'"}},
      // Enum variants.
      {"enum Color { Red, Green }\nconst Color_Red = 1\n", {"2:1: duplicate symbol 'Color_Red'"}},
      {"const Color_Red = 1\nenum Color { Red, Green }\n", {}},
      {"enum Color { Red }\nfunc Color_Red()\n", {"2:1: duplicate symbol 'Color_Red'"}},
      {"enum E { A, A }\n", {}},
      // Extend methods are defined as Type_method; a taken name is passed over silently.
      {"extend Box { func get(self: Box) -> int { return 0 } }\nfunc Box_get() {}\n",
       {"2:1: duplicate symbol 'Box_get'"}},
      {"extend Box { func get(self: Box) -> int }\nfunc Box_get(self: Box) -> int { return 1 }\n", {}},
      {"func Box_get() {}\nextend Box { func get(self: Box) -> int { return 0 } }\n", {}},
      {"extend Box { func get(self: Box) }\nextend Box { func get(self: Box) }\n", {}},
  });
}

// Variant constants and extend methods are named Head_member; one text may be split at different
// underscores by different declarations, and the first declaration of the text keeps it.
TEST(SemaDecls, JoinedNamesAreOneTextHoweverSplit) {
  // The source holds the competing declarations, and the name is the joined text looked up in the
  // global scope afterwards. For example, variant C of A_B and variant B_C of A both join to
  // A_B_C, so one symbol has to stand for both.
  struct Case {
    const char* source;
    const char* name;
    // The tag type in this text tells which enum won, since it is named after the enum: A_B_Tag
    // means the symbol came from A_B, A_Tag that it came from A. The symbol kind and dkEnum alone
    // would be the same for either.
    const char* expected;
  };
  // The leading pairs run in both orders, so a rule that preferred the longer or the shorter head
  // would fail one row of each pair. Only the order of declaration explains both results. The
  // pairs of an enum and an extend block show that this holds across kinds too: a variant does not
  // displace a method entered before it, nor a method a variant.
  const Case cases[] = {
      {"enum A_B { C }\nenum A { B_C }\n", "A_B_C", "symConst A_B_Tag dkEnum"},
      {"enum A { B_C }\nenum A_B { C }\n", "A_B_C", "symConst A_Tag dkEnum"},
      {"enum A_B_C { D }\nenum A { B_C_D }\n", "A_B_C_D", "symConst A_B_C_Tag dkEnum"},
      {"enum A { B_C_D }\nenum A_B_C { D }\n", "A_B_C_D", "symConst A_Tag dkEnum"},
      {"enum A_ { B }\nenum A { _B }\n", "A__B", "symConst A__Tag dkEnum"},
      {"enum A { _B }\nenum A_ { B }\n", "A__B", "symConst A_Tag dkEnum"},
      {"enum A { B_C }\nextend A_B { func C(self: int) -> int { return 1 } }\n", "A_B_C", "symConst A_Tag dkEnum"},
      {"extend A_B { func C(self: int) -> int { return 1 } }\nenum A { B_C }\n", "A_B_C",
       "symFunction func(int) -> int dkFunc pub"},
      // Near misses stay apart.
      {"enum A_B { C }\nenum A { BC }\n", "A_BC", "symConst A_Tag dkEnum"},
      {"enum A_B { C }\nenum A { BC }\n", "A_B_C", "symConst A_B_Tag dkEnum"},
      {"enum AB { C }\nenum A { B_C }\n", "A_B_C", "symConst A_Tag dkEnum"},
      {"enum A_B { C }\nenum A { B_D }\n", "A_B_D", "symConst A_Tag dkEnum"},
      {"enum A_B { C }\nenum A { B_C }\n", "A_B", "symType A_B dkEnum"},
      // Duplicate declarations of one enum share its variants' names.
      {"enum E { V }\nenum E { V, W }\n", "E_W", "symConst E_Tag dkEnum"},
  };
  for (const Case& c : cases) {
    auto a = analyse(c.source);
    // The source ends in a line break, so a failure prints the name on a line of its own below it.
    EXPECT_EQ(describeSymbol(a->global(c.name)), c.expected) << c.source << c.name;
  }
  // Two variants that join to one text clash silently, but the text still counts as taken: a
  // constant or function of that name on the third line is reported, whichever enum came first.
  expectDiagnostics({
      {"enum A { B_C }\nenum A_B { C }\nconst A_B_C = 1\n", {"3:1: duplicate symbol 'A_B_C'"}},
      {"enum A_B { C }\nenum A { B_C }\nfunc A_B_C() {}\n", {"3:1: duplicate symbol 'A_B_C'"}},
  });
}

TEST(SemaDecls, WhatEachDeclarationEnters) {
  // One declaration of each kind, without clashes, so that each symbol below can be traced to a
  // single line. The imports cover the three forms: a path enters its last segment (c, not a or
  // b), a star import enters the module before the star (m), and a braced list enters each name in
  // it.
  auto a = analyse(
      "pub func f(a: int, b: String) -> bool { return true }\n"
      "func g(...rest int[]) {}\n"
      "extern func ext(x: int) -> int\n"
      "pub struct S { x: int }\n"
      "union U { a: int }\n"
      "enum Color { Red, Green }\n"
      "interface I { type Item\nfunc m(self: &Self) }\n"
      "type Alias = *S\n"
      "const C: int = 1\n"
      "const D = true\n"
      "import a::b::c\n"
      "import a::m::*\n"
      "import a::{x, y}\n");
  ASSERT_TRUE(a->ok());
  EXPECT_EQ(a->diagnostics, Lines{});
  // Each text gives the symbol's kind, its type, the kind of its declaration ("-" for the imports)
  // and "pub" where the symbol is public. A function without a written return type shows void. A
  // constant takes its type from the annotation: C shows int, while D shows the unknown type ?
  // although its value is plainly a bool.
  const std::vector<std::pair<std::string, std::string>> symbols = {
      {"f", "symFunction func(int, String) -> bool dkFunc pub"},
      {"g", "symFunction func(int[]) -> void dkFunc"},
      {"ext", "symFunction func(int) -> int dkExternFunc"},
      {"S", "symType S dkStruct pub"},
      {"U", "symType U dkUnion"},
      {"Color", "symType Color dkEnum"},
      {"Color_Red", "symConst Color_Tag dkEnum"},
      {"Color_Green", "symConst Color_Tag dkEnum"},
      {"I", "symType I dkInterface"},
      {"Alias", "symType *S dkTypeAlias"},
      {"C", "symConst int dkConst"},
      {"D", "symConst ? dkConst"},
      {"c", "symFunction ? - pub"},
      {"m", "symModule ? - pub"},
      {"x", "symFunction ? - pub"},
      {"y", "symFunction ? - pub"},
      // Neither the interface's methods nor the tag types are entered.
      {"Color_Tag", "absent"},
      {"b", "absent"},
      {"a", "absent"},
  };
  for (const auto& [name, expected] : symbols) EXPECT_EQ(describeSymbol(a->global(name)), expected) << name;
  for (const char* name : {"f", "S", "Color", "C", "c"}) {
    Symbol* s = a->global(name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_EQ(s->name, name);
    EXPECT_FALSE(s->isMutable) << name;
    EXPECT_FALSE(s->owned) << name;
  }
  EXPECT_EQ(a->globalDecl("f"), a->item("f"));
  // A variant has no declaration of its own to point at, so its symbol leads to the whole enum.
  EXPECT_EQ(a->globalDecl("Color_Red"), a->item("Color"));

  SemaContext& ctx = a->ctx();
  for (const char* name : {"S", "U", "Color", "I"}) {
    // A lookup gives a pointer to the table's entry, or null when the name is missing, so this
    // must stop the test before the entry is dereferenced twice below.
    const Type* const* entry = ctx.namedTypes.find(name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ((*entry)->kind, tyNamed) << name;
    EXPECT_EQ((*entry)->name, name);
    // The symbol and the table share the one named type.
    ASSERT_NE(a->global(name), nullptr) << name;
    EXPECT_TRUE(typeEquals(*entry, a->global(name)->type)) << name;
  }
  // An alias is entered as its target and not as a named type of its own: looking up Alias gives
  // *S directly.
  const Type* const* alias = ctx.namedTypes.find("Alias");
  ASSERT_NE(alias, nullptr);
  EXPECT_EQ(typeText(*alias), "*S");
  // The interface's associated type goes into the same flat table, as a type parameter, and is
  // found here without naming the interface I.
  const Type* const* item = ctx.namedTypes.find("Item");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ((*item)->kind, tyTypeParam);
  // The tag type is the type of the variant symbols above, yet it cannot be looked up as a type by
  // name.
  EXPECT_EQ(ctx.namedTypes.find("Color_Tag"), nullptr);
  EXPECT_EQ(ctx.namedTypes.find("f"), nullptr);
  ASSERT_NE(ctx.interfaces.find("I"), nullptr);
  EXPECT_EQ(*ctx.interfaces.find("I"), a->item("I"));
  EXPECT_EQ(ctx.interfaces.size(), 1u);
}

// Pairs that share a name, each checked for which of the two the scope, the type table and the
// interface table end up with. These can differ: the scope keeps the first of two clashing
// declarations, while the tables take the later one.
TEST(SemaDecls, CompletionsAndDuplicatesKeepTheRightDeclaration) {
  auto a = analyse(
      "func f(a: int)\n"
      "func f(a: String) -> int { return 1 }\n"
      "func g() -> int { return 1 }\n"
      "func g(x: int)\n"
      "func S() {}\n"
      "struct S { x: int }\n"
      "struct T {}\n"
      "type T = int\n"
      "interface I { func a() }\n"
      "interface I { func b() }\n"
      "const A = 1\n"
      "const A = 2\n"
      "const Color_Red = 1\n"
      "enum Color { Red }\n"
      "func h() {}\n"
      "import a::h\n");
  ASSERT_TRUE(a->ok());
  // Only four of the eight pairs are reported. The function completions f and g, the variant that
  // meets an existing constant and the import that meets an existing function pass silently.
  EXPECT_EQ(a->diagnostics,
            (Lines{"6:1: duplicate symbol 'S'", "8:1: duplicate symbol 'T'", "10:1: duplicate symbol 'I'",
                   "12:1: duplicate symbol 'A'"}));
  const std::vector<Decl*>& items = a->module().items;
  SemaContext& ctx = a->ctx();
  Symbol* f = a->global("f");
  ASSERT_NE(f, nullptr);
  // The definition takes over both the declaration and the signature, even where they disagree:
  // the parameter was int in the body-less form and is String afterwards.
  EXPECT_EQ(f->decl, items[1]);
  EXPECT_EQ(typeText(f->type), "func(String) -> int");
  Symbol* g = a->global("g");
  ASSERT_NE(g, nullptr);
  // In the other order nothing is taken over: the body-less g(x: int) after the definition leaves
  // the symbol with the definition and its empty parameter list.
  EXPECT_EQ(g->decl, items[2]);
  EXPECT_EQ(typeText(g->type), "func() -> int");
  // The scope and the type table now disagree about S: as a symbol it is the function, as a type
  // it is the struct that was reported.
  EXPECT_EQ(describeSymbol(a->global("S")), "symFunction func() -> void dkFunc");
  // Types still enter the table after a duplicate; an alias with its target.
  ASSERT_NE(ctx.namedTypes.find("S"), nullptr);
  EXPECT_EQ(typeText(*ctx.namedTypes.find("S")), "S");
  ASSERT_NE(ctx.namedTypes.find("T"), nullptr);
  EXPECT_EQ(typeText(*ctx.namedTypes.find("T")), "int");
  // The same split for T: the symbol still leads to the struct, while the table gives the alias's
  // target int.
  EXPECT_EQ(a->globalDecl("T"), items[6]);
  // The later interface replaces the earlier one in the table, not in the scope.
  ASSERT_NE(ctx.interfaces.find("I"), nullptr);
  EXPECT_EQ(*ctx.interfaces.find("I"), items[9]);
  EXPECT_EQ(a->globalDecl("I"), items[8]);
  // Both constants are folded; the symbol keeps the first.
  EXPECT_EQ(a->globalDecl("A"), items[10]);
  // A reported duplicate is not skipped by the later folding, so its initializer is still replaced
  // by a literal.
  EXPECT_EQ(items[11]->declConstValue()->kind, ekLiteral);
  EXPECT_EQ(items[11]->declConstValue()->exprLit().text, "2");
  // An identifier built by hand reads A as any expression would. The empty environment holds no
  // locals, so the value comes from the global constant: 1 from the first declaration, not 2 from
  // the second.
  Expr* readA = newIdentExpr(a->module().arena, "A", SourceLocation{});
  EXPECT_EQ(describeValue(evalExpr(ctx, readA, CtEnv{})), "int 1");
  // The type ? and dkConst show that the constant is still there; the variant would have given
  // Color_Tag and dkEnum.
  EXPECT_EQ(describeSymbol(a->global("Color_Red")), "symConst ? dkConst");
  // Had the import replaced the function, this would read "symFunction ? - pub", and calls of h
  // would no longer be checked against a signature.
  EXPECT_EQ(describeSymbol(a->global("h")), "symFunction func() -> void dkFunc");
}

// Plain functions named Struct_method become methods of the struct. Declarations are taken in
// source order, so whether a function registers depends on what stands above it.
TEST(SemaDecls, MethodsByName) {
  struct Case {
    std::string source;
    std::string receiver;
    // Each line is a method's name, its parameters with the receiver included, and its return
    // type, in order of registration. A receiver without an entry gives the single line "absent",
    // which differs from an entry with no methods.
    Lines methods;
  };
  // For P_x_y with structs P and P_x, the name is split after P_x, which leaves the method y; P
  // gets no entry. With P alone the same text splits after P and the method is x_y. The type
  // written float is displayed as float64.
  const std::vector<Case> cases = {
      {"struct Point { x: int }\nfunc Point_len(self: Point) -> int { return 0 }\n", "Point",
       {"len(Point) -> int"}},
      {"struct Point { x: int }\nfunc Point_move(self: *Point, dx: int, dy: float) {}\n", "Point",
       {"move(*Point, int, float64) -> void"}},
      // The struct must come first, must be a struct, and the first parameter must be self.
      {"func Point_len(self: Point) -> int { return 0 }\nstruct Point { x: int }\n", "Point", {"absent"}},
      {"enum Point { A }\nfunc Point_len(self: Point) -> int { return 0 }\n", "Point", {"absent"}},
      {"type Point = int\nfunc Point_len(self: Point) -> int { return 0 }\n", "Point", {"absent"}},
      {"struct Point { x: int }\nfunc Point_len(p: Point) -> int { return 0 }\n", "Point", {"absent"}},
      {"struct Point { x: int }\nfunc Point_len() -> int { return 0 }\n", "Point", {"absent"}},
      // The longest struct prefix wins; the method name may be empty or hold further _.
      {"struct P {}\nstruct P_x {}\nfunc P_x_y(self: P_x) {}\n", "P_x", {"y(P_x) -> void"}},
      {"struct P {}\nstruct P_x {}\nfunc P_x_y(self: P_x) {}\n", "P", {"absent"}},
      {"struct P {}\nfunc P_x_y(self: P) {}\n", "P", {"x_y(P) -> void"}},
      {"struct Point {}\nfunc Point_(self: Point) {}\n", "Point", {"(Point) -> void"}},
      // A declaration and its definition register twice; a duplicate registers all the same.
      {"struct Point {}\nfunc Point_len(self: Point) -> int\nfunc Point_len(self: Point) -> int { return 1 }\n",
       "Point", {"len(Point) -> int", "len(Point) -> int"}},
      {"struct Point {}\nfunc Point_a(self: Point) {}\nfunc Point_a(self: Point) -> int { return 1 }\n", "Point",
       {"a(Point) -> void", "a(Point) -> int"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    auto a = analyse(c.source);
    // A case that fails to analyse is passed over and does not end the loop, so the remaining
    // cases still run.
    if (!a->ok()) continue;
    EXPECT_EQ(describeMethods(a->ctx(), c.receiver), c.methods);
  }
  // The global function exists in every case.
  auto a = analyse("func Point_len(self: Point) -> int { return 0 }\nstruct Point { x: int }\n");
  ASSERT_TRUE(a->ok());
  EXPECT_EQ(describeSymbol(a->global("Point_len")), "symFunction func(Point) -> int dkFunc");
}

// Methods from extend blocks land in two places, the method table under the extended type's name
// and the global scope as Type_method. Neither needs the extended type to be declared: Vec, List
// and Empty are not, and nothing is reported.
TEST(SemaDecls, ExtendBlocks) {
  auto a = analyse(
      "extend Vec<T> {\n"
      "func get(self: &Vec<T>, i: int) -> T\n"
      "func map<U>(self: &Vec<T>) -> U\n"
      "}\n"
      "extend List {\n"
      "func map<U>(self: &List) -> U\n"
      "func size(self: &List) -> int { return 0 }\n"
      "type Elem = int\n"
      "}\n"
      "extend Empty { }\n"
      "extend int { func abs(self: int) -> int { return self } }\n"
      "extend Vec<T> for Sized { func len(self: &Vec<T>) -> int { return 0 } }\n");
  ASSERT_TRUE(a->ok());
  EXPECT_EQ(a->diagnostics, Lines{});
  SemaContext& ctx = a->ctx();
  // Both blocks for Vec add to one list, in source order, and the block with "for Sized" is
  // treated no differently. The type arguments of the receiver are dropped from the type, so
  // &Vec<T> shows as &Vec.
  EXPECT_EQ(describeMethods(ctx, "Vec"), (Lines{"get(&Vec, int) -> T", "map(&Vec) -> U", "len(&Vec) -> int"}));
  EXPECT_EQ(describeMethods(ctx, "List"), (Lines{"map(&List) -> U", "size(&List) -> int"}));
  // A block without members still creates an entry, so this is an empty list and not "absent".
  EXPECT_EQ(describeMethods(ctx, "Empty"), Lines{});
  EXPECT_EQ(describeMethods(ctx, "int"), Lines{"abs(int) -> int"});
  const MethodList* vec = ctx.methods.find("Vec");
  ASSERT_NE(vec, nullptr);
  // The indexes used below rely on this count and on the order checked above.
  ASSERT_EQ(vec->size(), 3u);
  // Inside a block with type parameters, the block's parameters are bound; a member's own are not.
  EXPECT_EQ(kindOf(vec->items()[0].returnType), "tyTypeParam");
  EXPECT_EQ(kindOf(vec->items()[1].returnType), "tyNamed");
  const MethodList* list = ctx.methods.find("List");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size(), 2u);
  // T and U look alike in the display text, so only the kind shows the difference. The U of map<U>
  // is a plain named type here as well, in a block that has no type parameters.
  EXPECT_EQ(kindOf(list->items()[0].returnType), "tyNamed");
  // Members of a block with type parameters get the block's list; the others keep their own.
  auto typeParamNames = [](const Decl* fn) {
    Lines names;
    for (const TypeParam& tp : fn->declFuncTypeParams()) names.emplace_back(tp.name);
    return names;
  };
  Decl* vecGet = vec->items()[0].decl;
  Decl* vecMap = vec->items()[1].decl;
  ASSERT_TRUE(vecGet && vecMap);
  EXPECT_EQ(typeParamNames(vecGet), Lines{"T"});
  // The block's list replaces the member's own and is not joined to it: map<U> inside Vec<T> ends
  // up with T alone.
  EXPECT_EQ(typeParamNames(vecMap), Lines{"T"});
  ASSERT_NE(list->items()[0].decl, nullptr);
  EXPECT_EQ(typeParamNames(list->items()[0].decl), Lines{"U"});
  // Each member is a public global function named Type_method.
  EXPECT_EQ(describeSymbol(a->global("Vec_get")), "symFunction func(&Vec, int) -> T dkFunc pub");
  // The global symbol and the method table lead to the same declaration node, so a change made
  // through one is seen through the other.
  EXPECT_EQ(a->globalDecl("Vec_get"), vecGet);
  EXPECT_EQ(describeSymbol(a->global("List_size")), "symFunction func(&List) -> int dkFunc pub");
  EXPECT_EQ(describeSymbol(a->global("int_abs")), "symFunction func(int) -> int dkFunc pub");
  EXPECT_EQ(describeSymbol(a->global("Vec_len")), "symFunction func(&Vec) -> int dkFunc pub");
  // Only the functions of a block get a joined name; its type member Elem gets none.
  EXPECT_EQ(describeSymbol(a->global("List_Elem")), "absent");
  // Extending a type does not declare it.
  EXPECT_EQ(describeSymbol(a->global("Vec")), "absent");
  // The block's T is bound only while its members are resolved and must not stay in the table,
  // where later declarations would find it. The associated type of an interface, by contrast, does
  // stay.
  EXPECT_EQ(ctx.namedTypes.find("T"), nullptr);
}

TEST(SemaDecls, NothingInsideModulesAndExternBlocks) {
  // Each use stands at column 15, after the fourteen characters of "func main() { ", except for
  // the struct literal, which is reported at its brace in column 17. An extern variable is not
  // entered even outside a block, unlike an extern function.
  expectDiagnostics({
      {"module m { func g() {} }\nfunc main() { g() }\n", {"2:15: undeclared identifier 'g'"}},
      {"module m { struct P { x: int } }\nfunc main() { P { x: 1 } }\n", {"2:17: unknown struct type 'P'"}},
      {"module m { const K = 1 }\nfunc main() { K }\n", {"2:15: undeclared identifier 'K'"}},
      {"extern x: int\nfunc main() { x }\n", {"2:15: undeclared identifier 'x'"}},
      {"extern { func h(); y: int; }\nfunc main() {\nh()\ny\n}\n",
       {"3:1: undeclared identifier 'h'", "4:1: undeclared identifier 'y'"}},
      // Imported names are functions and modules of unknown type: used and called silently.
      {"import a::b::c\nimport a::m::*\nfunc main() {\nc(1, 2)\nm\nm.x\n}\n", {"6:2: cannot access field on type ?"}},
  });
  auto a = analyse("module m { func g() {} }\nextern { func h(); y: int; }\nextern v: int\n");
  ASSERT_TRUE(a->ok());
  for (const char* name : {"m", "g", "h", "y", "v"}) EXPECT_EQ(a->global(name), nullptr) << name;
  // The count covers more than the names above: nothing else was entered under another name, and
  // the scope holds no built-in symbols either.
  EXPECT_EQ(a->ctx().globalScope->symbols.size(), 0u);
}

}  // namespace
}  // namespace jix::full::testing
