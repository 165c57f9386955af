// Written types as semantic types, and the type-parameter bindings of generic items, which keep
// the entry a name had before them.
#include <string>
#include <vector>

#include "sema_test_support.h"

namespace jix::full::testing {
namespace {

// A type written in `text`, resolved in the context of `a`.
const Type* resolveText(Analysis& a, std::string_view text, ParsedPiece& keep) {
  keep = parseTypeText(text);
  EXPECT_TRUE(keep.diagnostics.empty()) << text;
  return resolveType(a.ctx(), static_cast<const TypeExpr*>(keep.node));
}

std::string describeResolved(Analysis& a, std::string_view text) {
  ParsedPiece keep;
  const Type* t = resolveText(a, text, keep);
  if (t == nullptr) return "<null>";
  return toString(t) + " " + std::string(typeKindName(t->kind));
}

constexpr const char* kDeclarations =
    "struct Point { x: int }\n"
    "struct int { v: int }\n"
    "type Alias = Point\n"
    "type Num = int\n"
    "interface Coll { type Item }\n";

TEST(SemaResolve, WrittenTypes) {
  auto a = analyse(kDeclarations);
  ASSERT_TRUE(a->ok());
  EXPECT_EQ(a->diagnostics, std::vector<std::string>{});
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"void", "void tyVoid"},
      {"bool", "bool tyBool"},
      {"bool8", "bool8 tyBool8"},
      {"bool16", "bool16 tyBool16"},
      {"bool32", "bool32 tyBool32"},
      {"char8", "char8 tyChar8"},
      {"char16", "char16 tyChar16"},
      {"char32", "char32 tyChar32"},
      {"String", "String tyStr"},
      {"str", "String tyStr"},
      {"int8", "int8 tyInt8"},
      {"int16", "int16 tyInt16"},
      {"int32", "int32 tyInt32"},
      {"int64", "int64 tyInt64"},
      // A struct named int never takes effect in written types.
      {"int", "int tyInt"},
      {"uint8", "uint8 tyUInt8"},
      {"uint16", "uint16 tyUInt16"},
      {"uint32", "uint32 tyUInt32"},
      {"uint64", "uint64 tyUInt64"},
      {"uint", "uint tyUInt"},
      {"float32", "float32 tyFloat32"},
      {"float64", "float64 tyFloat64"},
      {"float", "float64 tyFloat64"},
      // Primitive names compare with their letter case.
      {"Int", "Int tyNamed"},
      {"Str", "Str tyNamed"},
      {"Point", "Point tyNamed"},
      {"Alias", "Point tyNamed"},
      {"Num", "int tyInt"},
      {"Item", "Item tyTypeParam"},
      {"Undeclared", "Undeclared tyNamed"},
      // Type arguments are ignored.
      {"Point<int>", "Point tyNamed"},
      {"Box<int, bool>", "Box tyNamed"},
      {"own int", "int tyInt"},
      {"own Alias", "Point tyNamed"},
      // Paths are joined and never looked up.
      {"a::b::C", "a::b::C tyNamed"},
      {"a::Point", "a::Point tyNamed"},
      {"int[]", "int[] tySlice"},
      {"int[4]", "int[] tySlice"},
      {"own int[]", "int[] tySlice"},
      {"Num[][2]", "int[][] tySlice"},
      {"()", "() tyTuple"},
      {"(int)", "(int) tyTuple"},
      {"(str, Alias, Item)", "(String, Point, Item) tyTuple"},
      {"*Point", "*Point tyPointer"},
      {"* *int", "**int tyPointer"},
      {"&int", "&int tyRef"},
      {"&'a int", "&int tyRef"},
      {"&mut Num", "&mut int tyMutRef"},
      {"&'a mut int", "&mut int tyMutRef"},
      // The interface of a &dyn type is not looked up; a lifetime before dyn is dropped.
      {"&dyn Nope", "&dyn Nope tyDynRef"},
      {"&'a dyn Coll", "&dyn Coll tyDynRef"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(describeResolved(*a, text), expected) << text;

  const Type* omitted = resolveType(a->ctx(), nullptr);
  ASSERT_NE(omitted, nullptr);
  EXPECT_EQ(omitted->kind, tyUnknown);
  EXPECT_EQ(toString(omitted), "?");
}

TEST(SemaResolve, SameTypesForOwnSizesAndTableEntries) {
  auto a = analyse(kDeclarations);
  ASSERT_TRUE(a->ok());
  ParsedPiece k1, k2, k3, k4, k5;
  EXPECT_TRUE(typeEquals(resolveText(*a, "int[4]", k1), resolveText(*a, "int[]", k2)));
  // The stored entry itself, also through own.
  const Type* const* entry = a->ctx().namedTypes.find("Point");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(resolveText(*a, "Point", k3), *entry);
  EXPECT_EQ(resolveText(*a, "own Point", k4), *entry);
  EXPECT_EQ(resolveText(*a, "Point<int>", k5), *entry);
}

TEST(SemaResolve, TypeParametersKeepEarlierEntries) {
  auto a = analyse(
      "type T = int\n"
      "func id<T>(x: T) -> T { return x }\n"
      "interface I { type Item }\n"
      "func g<Item>(x: Item) {}\n"
      "struct S { v: int }\n"
      "func h<S>(x: S) {}\n"
      "type E = bool\n"
      "extend Vec<E> { func get(self: &Vec<E>) -> E }\n"
      "func k<Q, 'a>(x: Q) {}\n");
  ASSERT_TRUE(a->ok());
  EXPECT_EQ(a->diagnostics, std::vector<std::string>{});
  EXPECT_EQ(describeResolved(*a, "T"), "int tyInt");
  EXPECT_EQ(describeResolved(*a, "Item"), "Item tyTypeParam");
  EXPECT_EQ(describeResolved(*a, "S"), "S tyNamed");
  EXPECT_EQ(describeResolved(*a, "E"), "bool tyBool");
  // Names that had no entry are removed again.
  EXPECT_EQ(a->ctx().namedTypes.find("Q"), nullptr);
  EXPECT_EQ(a->ctx().namedTypes.find("'a"), nullptr);
  // While an item is entered, its type parameters are type parameters.
  Symbol* id = a->global("id");
  ASSERT_NE(id, nullptr);
  ASSERT_NE(id->type, nullptr);
  ASSERT_EQ(id->type->kind, tyFunc);
  ASSERT_EQ(id->type->elems.size(), 2u);
  EXPECT_EQ(id->type->elems[0]->kind, tyTypeParam);
  EXPECT_EQ(id->type->elems[1]->kind, tyTypeParam);
  EXPECT_EQ(typeText(id->type), "func(T) -> T");
  Symbol* h = a->global("h");
  ASSERT_NE(h, nullptr);
  ASSERT_NE(h->type, nullptr);
  ASSERT_EQ(h->type->elems.size(), 2u);
  EXPECT_EQ(h->type->elems[0]->kind, tyTypeParam);
  const MethodList* vec = a->ctx().methods.find("Vec");
  ASSERT_NE(vec, nullptr);
  ASSERT_EQ(vec->size(), 1u);
  EXPECT_EQ(kindOf(vec->items()[0].returnType), "tyTypeParam");
}

TEST(SemaResolve, BodiesSeeTheEntriesTypeParametersShadowed) {
  expectDiagnostics({
      // The alias T still means int in a body checked after the generic function.
      {"type T = int\n"
       "func id<T>(x: T) -> T { return x }\n"
       "func use(v: T) {\n"
       "let s: String = v\n"
       "}\n",
       {"4:1: cannot assign int to String"}},
      // An associated type stays a type parameter, which takes any value.
      {"interface I { type Item }\n"
       "func g<Item>(x: Item) {}\n"
       "func use(v: Item, s: String) {\n"
       "v = s\n"
       "}\n",
       {}},
      // A struct named like a type parameter still names the struct.
      {"struct S { v: int }\n"
       "func h<S>(x: S) {}\n"
       "func use(v: S) {\n"
       "v = 1\n"
       "}\n",
       {"4:1: cannot assign int to S"}},
      // A generic call binds its callee's type parameters only for its return type.
      {"func id<T>(x: T) -> T { return x }\n"
       "type T = int\n"
       "func use() {\n"
       "let a = id(5)\n"
       "let z: T = \"s\"\n"
       "}\n",
       {"5:1: cannot assign String to int"}},
      // An extend block's type parameters likewise.
      {"type E = int\n"
       "extend Vec<E> { func get(self: &Vec<E>) -> E }\n"
       "func use(v: E) {\n"
       "let s: String = v\n"
       "}\n",
       {"4:1: cannot assign int to String"}},
  });
}

}  // namespace
}  // namespace jix::full::testing
