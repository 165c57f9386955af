// The analyser's own tables: the name map under random insertions and deletions, the moved-name
// sequence, and the method lists.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "sema.h"

namespace jix::full {
namespace {

// Applies the same random edits to the map and to a std::map, comparing return values and sizes at
// every step and the contents at the end.
TEST(NameMapTest, AgreesWithAnOrderedMapUnderRandomEdits) {
  // Few distinct keys, many edits: long probe runs and backward shifts on every erase.
  std::vector<std::string> keys;
  // For i = 8 the key is "k1___8": 8 % 7 = 1, then 8 % 5 = 3 underscores, then i itself, which
  // keeps the keys distinct.
  for (int i = 0; i < 200; ++i) keys.push_back("k" + std::to_string(i % 7) + std::string(static_cast<size_t>(i % 5), '_') + std::to_string(i));
  keys.push_back("");
  NameMap<int> map;
  std::map<std::string, int> model;
  std::mt19937 rng(12345);
  for (int step = 0; step < 20000; ++step) {
    const std::string& k = keys[rng() % keys.size()];
    // Two of the four outcomes erase, so names keep leaving and coming back. insert must leave an
    // existing value alone and return false, as emplace does, while operator[] overwrites it.
    switch (rng() % 4) {
      case 0:
        EXPECT_EQ(map.insert(k, step), model.emplace(k, step).second);
        break;
      case 1:
        map[k] = step;
        model[k] = step;
        break;
      default:
        EXPECT_EQ(map.erase(k), model.erase(k) == 1);
        break;
    }
    ASSERT_EQ(map.size(), model.size());
  }
  for (const std::string& k : keys) {
    const int* v = map.find(k);
    auto it = model.find(k);
    ASSERT_EQ(v != nullptr, it != model.end()) << k;
    if (v) {
      EXPECT_EQ(*v, it->second) << k;
    }
  }
  // The walk runs over a copy, so copying is tested too. The count exposes skipped entries, which
  // the checks inside the callback cannot notice.
  NameMap<int> copy = map;
  size_t visited = 0;
  copy.forEach([&](std::string_view k, int v) {
    ++visited;
    EXPECT_EQ(model.at(std::string(k)), v);
  });
  EXPECT_EQ(visited, model.size());
}

// Removing the first "a" from a b a c a leaves b a c a, and removing "c" leaves b a a. Failed
// removals must change nothing.
TEST(MovedVarsTest, RemovesTheFirstOccurrenceAndKeepsOrder) {
  MovedVars moved;
  for (std::string_view n : {"a", "b", "a", "c", "a"}) moved.append(n);
  EXPECT_EQ(moved.count("a"), 3u);
  EXPECT_TRUE(moved.removeFirst("a"));
  EXPECT_TRUE(moved.removeFirst("c"));
  EXPECT_FALSE(moved.removeFirst("c"));
  EXPECT_FALSE(moved.removeFirst("z"));
  EXPECT_EQ(moved.names(), (std::vector<std::string_view>{"b", "a", "a"}));
  EXPECT_TRUE(moved.contains("a"));
  EXPECT_FALSE(moved.contains("c"));
  moved.clear();
  EXPECT_TRUE(moved.empty());
  EXPECT_FALSE(moved.contains("a"));
}

// A repeated name is kept, so the size is 3, but lookup must return the earlier "len", the one
// with the int result. The result types are compared as pointers, which relies on makeInt and
// makeBool giving the same object on each call.
TEST(MethodListTest, FindsTheFirstOfEachName) {
  MethodList list;
  list.append(MethodInfo{"len", nullptr, {}, makeInt()});
  list.append(MethodInfo{"get", nullptr, {}, makeBool()});
  list.append(MethodInfo{"len", nullptr, {}, makeStr()});
  ASSERT_NE(list.findFirst("len"), nullptr);
  EXPECT_EQ(list.findFirst("len")->returnType, makeInt());
  EXPECT_EQ(list.findFirst("get")->returnType, makeBool());
  EXPECT_EQ(list.findFirst("put"), nullptr);
  EXPECT_EQ(list.size(), 3u);
}

}  // namespace
}  // namespace jix::full
