// The semantic type model and the scopes: structural equality, every assignability rule in its
// order, display texts, the lenient kind tests, and definition and lookup in nested scopes.
#include <memory>
#include <string>
#include <vector>

#include "sema_test_support.h"

namespace jix::full::testing {
namespace {

struct TypePair {
  const char* source;
  const char* target;
  bool expected;
};

TEST(SemaTypes, EqualityIsStructural) {
  TypeArena arena;
  const std::vector<TypePair> cases = {
      {"int", "int", true},
      {"Point", "Point", true},
      {"Point", "Other", false},
      {"#T", "#T", true},
      {"#T", "#U", false},
      // A type parameter and a named type of the same name differ in kind.
      {"#T", "T", false},
      // The interface name of a &dyn type takes no part.
      {"&dyn Shape", "&dyn Other", true},
      {"*int", "&int", false},
      {"&mut Point", "&mut Point", true},
      {"&Point", "&Other", false},
      {"(int, bool)", "(int, bool)", true},
      {"(int, bool)", "(int)", false},
      {"()", "()", true},
      {"func(int, bool) -> void", "func(int, bool) -> void", true},
      {"func(int, bool) -> void", "func(int, bool) -> int", false},
      {"func(int) -> void", "func(int32) -> void", false},
      {"Range<int>", "Range<int8>", false},
      {"int[]", "int[]", true},
      {"int[]", "int[][]", false},
      {"int", "Int", false},
  };
  for (const TypePair& c : cases) {
    const Type* a = ty(arena, c.source);
    const Type* b = ty(arena, c.target);
    EXPECT_EQ(typeEquals(a, b), c.expected) << c.source << " == " << c.target;
    EXPECT_EQ(typeEquals(b, a), c.expected) << c.target << " == " << c.source;
    EXPECT_EQ(*a == *b, c.expected) << c.source << " == " << c.target;
  }
  EXPECT_TRUE(typeEquals(nullptr, nullptr));
  EXPECT_FALSE(typeEquals(nullptr, makeInt()));
  EXPECT_FALSE(typeEquals(makeInt(), nullptr));
  // Two constructions of one kind are equal, however the instances are shared.
  EXPECT_TRUE(typeEquals(makeInt(), makeInt()));
  EXPECT_TRUE(typeEquals(makeNamed(arena, "P"), makeNamed(arena, "P")));
}

TEST(SemaTypes, AssignabilityRulesInOrder) {
  TypeArena arena;
  const std::vector<TypePair> cases = {
      // An unknown side passes everything.
      {"?", "int", true},
      {"int", "?", true},
      {"?", "&dyn I", true},
      {"Point", "?", true},
      {"#T", "?", true},
      // Every source goes to a type parameter; a type parameter goes nowhere else.
      {"String", "#T", true},
      {"&int", "#T", true},
      {"#U", "#T", true},
      {"#T", "#T", true},
      {"Point", "#T", true},
      {"#T", "int", false},
      {"#T", "String", false},
      {"#T", "Point", false},
      // Equal types.
      {"Point", "Point", true},
      {"void", "void", true},
      {"String", "String", true},
      {"char16", "char16", true},
      {"(int, bool)", "(int, bool)", true},
      {"func(int) -> void", "func(int) -> void", true},
      {"int[]", "int[]", true},
      {"Range<int>", "Range<int>", true},
      {"&dyn Shape", "&dyn Other", true},
      // Numeric widening and the integer pairs, each direction on its own.
      {"float32", "float64", true},
      {"float64", "float32", false},
      {"int64", "int", true},
      {"int", "int64", true},
      {"uint64", "uint", true},
      {"uint", "uint64", true},
      {"int32", "int", true},
      {"int", "int32", true},
      {"uint32", "int", true},
      {"int", "uint32", true},
      {"uint32", "uint", true},
      {"uint", "uint32", true},
      {"int32", "uint32", true},
      {"uint32", "int32", true},
      {"int8", "int", true},
      {"int16", "int", true},
      {"uint8", "uint", true},
      {"uint16", "uint", true},
      {"int", "uint", true},
      {"uint", "int", true},
      // Numeric pairs the list does not name.
      {"int", "int8", false},
      {"int", "int16", false},
      {"uint", "uint8", false},
      {"int8", "int16", false},
      {"int16", "int32", false},
      {"int32", "int64", false},
      {"int64", "int32", false},
      {"int64", "uint", false},
      {"uint64", "int", false},
      {"uint64", "int64", false},
      {"uint8", "int", false},
      {"int8", "uint", false},
      {"int", "float64", false},
      {"int", "float32", false},
      {"float32", "int", false},
      // A raw pointer to char8 stands for a String.
      {"*char8", "String", true},
      {"*char16", "String", false},
      {"*?", "String", false},
      {"&char8", "String", false},
      {"String", "*char8", false},
      // Named types and type parameters pass the lenient numeric test and stop there.
      {"Point", "int", false},
      {"int", "Point", false},
      {"Point", "Other", false},
      {"Point", "String", false},
      // Bool widths.
      {"bool8", "bool32", true},
      {"bool", "bool16", true},
      {"bool32", "bool", true},
      {"bool", "int", false},
      {"int", "bool", false},
      // Pointer pairs: an unknown first element on either side passes before any kind rule.
      {"*?", "&int", true},
      {"&?", "&mut int", true},
      {"&mut ?", "*Point", true},
      {"*?", "&dyn I", true},
      {"&int", "&mut ?", true},
      {"*int", "&?", true},
      // &mut T to &U, &mut T to *U and &T to *U with assignable elements.
      {"&mut int32", "&int", true},
      {"&mut Point", "&Point", true},
      {"&mut int8", "&int16", false},
      {"&mut #T", "&int", false},
      {"&mut int", "&#T", true},
      {"&mut &mut int", "& &int", true},
      {"&mut int", "*int", true},
      {"&mut int32", "*int", true},
      {"&mut String", "*int", false},
      {"&int", "*int", true},
      {"&int16", "*int", true},
      {"&bool", "*int", false},
      // References to interfaces take any reference.
      {"&int", "&dyn I", true},
      {"&mut Point", "&dyn Shape", true},
      {"*int", "&dyn I", false},
      // Everything else between pointers fails.
      {"&int", "&mut int", false},
      {"*int", "&int", false},
      {"*int", "&mut int", false},
      {"&dyn I", "&int", false},
      {"&dyn I", "*int", false},
      {"&int32", "&int", false},
      {"*int32", "*int", false},
      {"&mut int32", "&mut int", false},
      // All other pairs.
      {"String", "int", false},
      {"String", "bool", false},
      {"char8", "char16", false},
      {"char8", "int", false},
      {"char8", "String", false},
      {"void", "int", false},
      {"int", "void", false},
      {"int32[]", "int[]", false},
      {"int[]", "*int", false},
      {"Range<int8>", "Range<int>", false},
      {"(int32)", "(int)", false},
      {"(int, bool)", "(int)", false},
      {"func(int32) -> void", "func(int) -> void", false},
  };
  for (const TypePair& c : cases) {
    EXPECT_EQ(isAssignableTo(ty(arena, c.source), ty(arena, c.target)), c.expected)
        << c.source << " to " << c.target;
  }
}

TEST(SemaTypes, DisplayTexts) {
  TypeArena arena;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"?", "?"},
      {"void", "void"},
      {"bool", "bool"},
      {"bool8", "bool8"},
      {"bool16", "bool16"},
      {"bool32", "bool32"},
      {"char8", "char8"},
      {"char16", "char16"},
      {"char32", "char32"},
      {"String", "String"},
      {"int8", "int8"},
      {"int16", "int16"},
      {"int32", "int32"},
      {"int64", "int64"},
      {"int", "int"},
      {"uint8", "uint8"},
      {"uint16", "uint16"},
      {"uint32", "uint32"},
      {"uint64", "uint64"},
      {"uint", "uint"},
      {"float32", "float32"},
      {"float64", "float64"},
      {"func(int, bool) -> void", "func(int, bool) -> void"},
      {"func() -> int", "func() -> int"},
      {"func(func() -> int) -> *void", "func(func() -> int) -> *void"},
      {"()", "()"},
      {"(int)", "(int)"},
      {"(int, bool)", "(int, bool)"},
      {"&mut String[]", "&mut String[]"},
      {"int[][]", "int[][]"},
      {"Range<int>", "Range<int>"},
      {"*Point", "*Point"},
      {"*&mut int", "*&mut int"},
      {"& &int", "&&int"},
      {"&dyn Shape", "&dyn Shape"},
      {"#T", "T"},
      {"Point", "Point"},
  };
  for (const auto& [written, text] : cases) EXPECT_EQ(toString(ty(arena, written)), text) << written;
  std::string appended = "type ";
  appendTypeText(appended, ty(arena, "*Point"));
  EXPECT_EQ(appended, "type *Point");
}

TEST(SemaTypes, KindTestsAndTheirLeniency) {
  TypeArena arena;
  struct Row {
    const char* type;
    bool numeric, integer, floating, boolean, pointer;
  };
  const std::vector<Row> rows = {
      {"int8", true, true, false, false, false},
      {"uint", true, true, false, false, false},
      {"float32", true, false, true, false, false},
      {"float64", true, false, true, false, false},
      // Not yet known, user-named and type parameters pass the numeric tests only.
      {"?", true, true, true, false, false},
      {"Point", true, true, true, false, false},
      {"#T", true, true, true, false, false},
      {"bool8", false, false, false, true, false},
      {"char8", false, false, false, false, false},
      {"String", false, false, false, false, false},
      {"int[]", false, false, false, false, false},
      {"*int", false, false, false, false, true},
      {"&int", false, false, false, false, true},
      {"&mut int", false, false, false, false, true},
      {"&dyn I", false, false, false, false, true},
  };
  for (const Row& r : rows) {
    const Type* t = ty(arena, r.type);
    EXPECT_EQ(isNumeric(t), r.numeric) << r.type;
    EXPECT_EQ(isInteger(t), r.integer) << r.type;
    EXPECT_EQ(isFloat(t), r.floating) << r.type;
    EXPECT_EQ(isBool(t), r.boolean) << r.type;
    EXPECT_EQ(isPointer(t), r.pointer) << r.type;
  }
}

TEST(SemaScopes, DefineRefusesADuplicateAndKeepsTheFirst) {
  std::unique_ptr<Scope> root = newScope(nullptr);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->parent, nullptr);
  Symbol first{symVariable, "x", makeInt()};
  Symbol second{symConst, "x", makeBool()};
  EXPECT_TRUE(define(*root, &first));
  EXPECT_FALSE(define(*root, &second));
  EXPECT_EQ(lookup(*root, "x"), &first);
  EXPECT_EQ(root->symbols.size(), 1u);
}

TEST(SemaScopes, LookupGoesOutwardAndHidesOuterNames) {
  std::unique_ptr<Scope> root = newScope(nullptr);
  Symbol outer{symVariable, "x", makeInt()};
  Symbol inner{symVariable, "x", makeBool()};
  Symbol deep{symVariable, "Y", makeStr()};
  ASSERT_TRUE(define(*root, &outer));
  std::vector<std::unique_ptr<Scope>> chain;
  Scope* parent = root.get();
  for (int i = 0; i < 50; ++i) {
    chain.push_back(newScope(parent));
    parent = chain.back().get();
    EXPECT_EQ(chain.back()->parent, chain.size() == 1 ? root.get() : chain[chain.size() - 2].get());
  }
  Scope& innermost = *chain.back();
  EXPECT_EQ(lookup(innermost, "x"), &outer);
  // Defining in an inner scope a name the outer scope has succeeds and hides it from there on.
  EXPECT_TRUE(define(*chain[10], &inner));
  EXPECT_EQ(lookup(innermost, "x"), &inner);
  EXPECT_EQ(lookup(*chain[9], "x"), &outer);
  EXPECT_EQ(lookup(*root, "x"), &outer);
  EXPECT_TRUE(define(innermost, &deep));
  EXPECT_EQ(lookup(innermost, "Y"), &deep);
  // Names differ by letter case, and names no scope holds give null from any depth.
  EXPECT_EQ(lookup(innermost, "y"), nullptr);
  EXPECT_EQ(lookup(innermost, "X"), nullptr);
  EXPECT_EQ(lookup(*root, "Y"), nullptr);
  EXPECT_EQ(lookup(innermost, "absent"), nullptr);
}

}  // namespace
}  // namespace jix::full::testing
