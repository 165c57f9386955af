// Types nested deeper than recursion allows and types whose components are shared: a chain of
// lets builds either without any nesting in the source (`let a2 = &a1`, `let t2 = (t1, t1)`).
// Equality, assignability, the display text, the written form of an inferred type argument and
// its resolution must walk them without exhausting the stack, and shared components without
// walking every path through them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sema.h"

namespace jix::full {
namespace {

constexpr int kDeep = 1000000;

// `depth` reference levels (mutable ones where `mut`) around `inner`.
const Type* refChain(TypeArena& arena, const Type* inner, int depth, bool mut) {
  const Type* t = inner;
  for (int i = 0; i < depth; ++i) t = mut ? makeMutRef(arena, t) : makeRef(arena, t);
  return t;
}

TEST(DeepTypes, ChainsDeeperThanRecursionAllows) {
  TypeArena arena;
  const Type* a = refChain(arena, makeInt(), kDeep, true);
  const Type* b = refChain(arena, makeInt(), kDeep, true);
  const Type* shared = refChain(arena, makeInt(), kDeep, false);
  const Type* c = refChain(arena, makeBool(), kDeep, true);
  EXPECT_TRUE(typeEquals(a, b));
  EXPECT_FALSE(typeEquals(a, c));
  EXPECT_TRUE(isAssignableTo(a, b));
  EXPECT_FALSE(isAssignableTo(a, c));
  // &mut X to &X compares X with X; X is as deep again.
  EXPECT_TRUE(isAssignableTo(makeMutRef(arena, shared), makeRef(arena, shared)));
  EXPECT_FALSE(isAssignableTo(makeRef(arena, shared), makeMutRef(arena, shared)));

  // The display text stops at its limit.
  std::string text = toString(a);
  EXPECT_EQ(text.size(), kTypeTextLimit + 3);
  EXPECT_TRUE(text.starts_with("&mut &mut "));
  EXPECT_TRUE(text.ends_with("..."));
  std::vector<const Type*> elems{makeInt(), makeSlice(arena, a)};
  EXPECT_TRUE(toString(makeTuple(arena, elems)).starts_with("(int, &mut &mut "));
  const Type* shallow = refChain(arena, makeInt(), 3, true);
  std::vector<const Type*> few{makeInt(), makeSlice(arena, shallow)};
  EXPECT_EQ(toString(makeTuple(arena, few)), "(int, &mut &mut &mut int[])");
}

TEST(DeepTypes, InferredArgumentOfADeepTypeResolvesToIt) {
  SemaContext ctx(newModule("deep.jix", {}));
  const Type* a = refChain(*ctx.types, makeNamed(*ctx.types, "Point"), kDeep, false);
  TypeExpr* written = typeToTypeExpr(ctx.module->arena, a);
  EXPECT_EQ(written->kind, tekRef);
  const Type* back = resolveType(ctx, written);
  EXPECT_TRUE(typeEquals(back, a));
  EXPECT_EQ(toString(back), toString(a));
}

TEST(DeepTypes, SharedComponentsAreComparedOnce) {
  // Two separately built tuples of 2^64 leaves each, as `let t2 = (t1, t1)` builds them.
  TypeArena arena;
  auto doubling = [&](const Type* leaf) {
    const Type* t = leaf;
    for (int i = 0; i < 64; ++i) {
      std::vector<const Type*> pair{t, t};
      t = makeTuple(arena, pair);
    }
    return t;
  };
  const Type* x = doubling(makeInt());
  const Type* y = doubling(makeInt());
  const Type* z = doubling(makeBool());
  EXPECT_TRUE(typeEquals(x, y));
  EXPECT_FALSE(typeEquals(x, z));
  EXPECT_TRUE(isAssignableTo(x, y));
}

}  // namespace
}  // namespace jix::full
