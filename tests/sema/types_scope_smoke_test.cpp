// Smoke checks of the type and scope records that the analyser builds on.
#include <gtest/gtest.h>

#include "scope.h"
#include "types.h"

namespace jix::full {
namespace {

TEST(TypesSmoke, CompoundTypesShowTheirComponents) {
  TypeArena arena;
  const Type* params[] = {makeInt(), makeBool()};
  EXPECT_EQ(toString(makeFunc(arena, params, makeVoid())), "func(int, bool) -> void");
  EXPECT_EQ(toString(makeMutRef(arena, makeSlice(arena, makeStr()))), "&mut String[]");
}

TEST(ScopeSmoke, InnerDefinitionHidesOuter) {
  Scope outer;
  Scope inner(&outer);
  Symbol a{symVariable, "x", makeInt()};
  Symbol b{symVariable, "x", makeBool()};
  EXPECT_TRUE(define(outer, &a));
  EXPECT_TRUE(define(inner, &b));
  EXPECT_FALSE(define(inner, &a));
  EXPECT_EQ(lookup(inner, "x"), &b);
  EXPECT_EQ(lookup(outer, "x"), &a);
  EXPECT_EQ(lookup(inner, "y"), nullptr);
}

}  // namespace
}  // namespace jix::full
