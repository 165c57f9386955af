#include "types.h"

#include <cstring>
#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace jix::JIX_NS {

namespace {

#define JIX_PRIMITIVE_INSTANCE(kind, Name) constexpr Type k##Name##Type{kind, {}, {}};
JIX_PRIMITIVE_TYPES(JIX_PRIMITIVE_INSTANCE)
#undef JIX_PRIMITIVE_INSTANCE

constexpr std::string_view kDisplay[] = {
#define JIX_TYPE_KIND_DISPLAY(kind, display) display,
    JIX_TYPE_KINDS(JIX_TYPE_KIND_DISPLAY)
#undef JIX_TYPE_KIND_DISPLAY
};
static_assert(std::size(kDisplay) == kTypeKindCount);

const Type* makeWithName(TypeArena& arena, TypeKind kind, std::string_view name) {
  return arena.make<Type>(Type{kind, arena.copyText(name), {}});
}

const Type* makeWithElems(TypeArena& arena, TypeKind kind, TypeList elems) {
  List<const Type*> copy = arena.copyList(std::span<const Type* const>(elems));
  return arena.make<Type>(Type{kind, {}, TypeList(copy.begin(), copy.size())});
}

const Type* makeWithElem(TypeArena& arena, TypeKind kind, const Type* elem) {
  const Type* one[] = {elem};
  return makeWithElems(arena, kind, one);
}

}  // namespace

#define JIX_PRIMITIVE_MAKER(kind, Name) \
  const Type* make##Name() { return &k##Name##Type; }
JIX_PRIMITIVE_TYPES(JIX_PRIMITIVE_MAKER)
#undef JIX_PRIMITIVE_MAKER

const Type* makePointer(TypeArena& arena, const Type* pointee) { return makeWithElem(arena, tyPointer, pointee); }
const Type* makeRef(TypeArena& arena, const Type* pointee) { return makeWithElem(arena, tyRef, pointee); }
const Type* makeMutRef(TypeArena& arena, const Type* pointee) { return makeWithElem(arena, tyMutRef, pointee); }
const Type* makeSlice(TypeArena& arena, const Type* element) { return makeWithElem(arena, tySlice, element); }
const Type* makeRange(TypeArena& arena, const Type* element) { return makeWithElem(arena, tyRange, element); }
const Type* makeDynRef(TypeArena& arena, std::string_view interfaceName) {
  return makeWithName(arena, tyDynRef, interfaceName);
}
const Type* makeNamed(TypeArena& arena, std::string_view name) { return makeWithName(arena, tyNamed, name); }
const Type* makeTypeParam(TypeArena& arena, std::string_view name) {
  return makeWithName(arena, tyTypeParam, name);
}
const Type* makeTuple(TypeArena& arena, TypeList elements) { return makeWithElems(arena, tyTuple, elements); }

const Type* makeFunc(TypeArena& arena, TypeList params, const Type* returnType) {
  const Type** data =
      static_cast<const Type**>(arena.allocate(sizeof(const Type*) * (params.size() + 1), alignof(const Type*)));
  for (size_t i = 0; i < params.size(); ++i) data[i] = params[i];
  data[params.size()] = returnType;
  return arena.make<Type>(Type{tyFunc, {}, TypeList(data, params.size() + 1)});
}

// Types can nest deeper than recursion allows (each `let a2 = &a1` adds a level) and share
// components (`let t2 = (t1, t1)` doubles the tree without doubling the records), so the pairs
// still to compare wait on an explicit stack, and once a comparison has taken many steps each pair
// of records is compared only once: a pair met again is equal or the whole comparison fails anyway.
bool typeEquals(const Type* a, const Type* b) {
  using Pair = std::pair<const Type*, const Type*>;
  struct PairHash {
    size_t operator()(const Pair& p) const {
      return std::hash<const Type*>()(p.first) * 31 + std::hash<const Type*>()(p.second);
    }
  };
  constexpr size_t kStepsBeforeMemo = 64;
  // The top pair without the stack: most comparisons end there.
  if (a == b) return true;
  if (a == nullptr || b == nullptr || a->kind != b->kind) return false;
  if ((a->kind == tyNamed || a->kind == tyTypeParam) && a->name != b->name) return false;
  if (a->elems.size() != b->elems.size()) return false;
  if (a->elems.empty()) return true;
  std::vector<Pair> pending;
  for (size_t i = a->elems.size(); i-- > 0;) pending.push_back({a->elems[i], b->elems[i]});
  std::unordered_set<Pair, PairHash> seen;
  size_t steps = 0;
  while (!pending.empty()) {
    auto [x, y] = pending.back();
    pending.pop_back();
    if (x == nullptr || y == nullptr) {
      if (x != y) return false;
      continue;
    }
    if (x == y) continue;
    if (++steps > kStepsBeforeMemo && !seen.insert({x, y}).second) continue;
    if (x->kind != y->kind) return false;
    if ((x->kind == tyNamed || x->kind == tyTypeParam) && x->name != y->name) return false;
    if (x->elems.size() != y->elems.size()) return false;
    for (size_t i = x->elems.size(); i-- > 0;) pending.push_back({x->elems[i], y->elems[i]});
  }
  return true;
}

namespace {

// The numeric widenings and integer pairs accepted without equality, source to target.
bool isWideningPair(TypeKind s, TypeKind t) {
  switch (s) {
    case tyFloat32:
      return t == tyFloat64;
    case tyInt64:
      return t == tyInt;
    case tyUInt64:
      return t == tyUInt;
    case tyInt8:
    case tyInt16:
      return t == tyInt;
    case tyInt32:
      return t == tyInt || t == tyUInt32;
    case tyUInt8:
    case tyUInt16:
      return t == tyUInt;
    case tyUInt32:
      return t == tyInt || t == tyUInt || t == tyInt32;
    case tyInt:
      return t == tyInt64 || t == tyInt32 || t == tyUInt32 || t == tyUInt;
    case tyUInt:
      return t == tyUInt64 || t == tyUInt32 || t == tyInt;
    default:
      return false;
  }
}

}  // namespace

bool isAssignableTo(const Type* source, const Type* target) {
  // A pointer rule that compares the pointees goes on with them in this loop, not by recursion.
  for (;;) {
    // 1-3: unknown on either side, a type-parameter target, equal types.
    if (source->kind == tyUnknown || target->kind == tyUnknown) return true;
    if (target->kind == tyTypeParam) return true;
    if (typeEquals(source, target)) return true;
    // 4: numeric widening and the integer pairs.
    if (isWideningPair(source->kind, target->kind)) return true;
    // 5: a pointer to char8 stands for a String.
    if (source->kind == tyPointer && target->kind == tyStr && !source->elems.empty() &&
        source->elems[0]->kind == tyChar8) {
      return true;
    }
    // 6-7: other numeric pairs (lenient kinds included) are refused; bool widths mix freely.
    if (isNumeric(source) && isNumeric(target)) return false;
    if (isBool(source) && isBool(target)) return true;
    // 8: pointer kinds.
    if (!isPointer(source) || !isPointer(target)) return false;
    const Type* se = firstElem(source);
    const Type* te = firstElem(target);
    if (se != nullptr && se->kind == tyUnknown) return true;
    if (te != nullptr && te->kind == tyUnknown) return true;
    bool byPointees = (source->kind == tyMutRef && (target->kind == tyRef || target->kind == tyPointer)) ||
                      (source->kind == tyRef && target->kind == tyPointer);
    if (!byPointees) return target->kind == tyDynRef && (source->kind == tyRef || source->kind == tyMutRef);
    if (se == nullptr || te == nullptr) return false;
    source = se;
    target = te;
  }
}

// Types can nest deeper than recursion allows, so what is still to write waits on an explicit
// stack: a type, or (type null) a fixed text.
void appendTypeText(std::string& out, const Type* t) {
  struct Item {
    const Type* type;
    std::string_view text;
  };
  std::vector<Item> pending{{t, {}}};
  auto later = [&](const Type* type) { pending.push_back({type, {}}); };
  auto laterText = [&](std::string_view text) { pending.push_back({nullptr, text}); };
  // The elements [0, n) separated by ", ", pushed so that the first comes off first.
  auto laterList = [&](TypeList elems, size_t n) {
    for (size_t i = n; i-- > 0;) {
      later(elems[i]);
      if (i) laterText(", ");
    }
  };
  const size_t start = out.size();
  while (!pending.empty()) {
    // Types that share components can have display texts exponentially longer than the source
    // that made them; past the limit the text is cut and marked.
    if (out.size() - start > kTypeTextLimit) {
      out.resize(start + kTypeTextLimit);
      out += "...";
      return;
    }
    Item item = pending.back();
    pending.pop_back();
    if (item.type == nullptr) {
      out += item.text;
      continue;
    }
    const Type* cur = item.type;
    switch (cur->kind) {
      case tyPointer:
      case tyRef:
      case tyMutRef:
        out += kDisplay[cur->kind];
        if (!cur->elems.empty()) later(cur->elems[0]);
        break;
      case tyDynRef:
        out += kDisplay[cur->kind];
        out += cur->name;
        break;
      case tySlice:
        if (cur->elems.empty()) {
          out += "Slice<?>";
        } else {
          laterText("[]");
          later(cur->elems[0]);
        }
        break;
      case tyRange:
        if (cur->elems.empty()) {
          out += "Range<?>";
        } else {
          out += "Range<";
          laterText(">");
          later(cur->elems[0]);
        }
        break;
      case tyTuple:
        out += "(";
        laterText(")");
        laterList(cur->elems, cur->elems.size());
        break;
      case tyNamed:
      case tyTypeParam:
        out += cur->name;
        break;
      case tyFunc:
        if (cur->elems.empty()) {
          out += "func()";
          break;
        }
        out += "func(";
        later(cur->elems.back());
        laterText(") -> ");
        laterList(cur->elems, cur->elems.size() - 1);
        break;
      default:
        if (cur->kind < kTypeKindCount) out += kDisplay[cur->kind];
        break;
    }
  }
  if (out.size() - start > kTypeTextLimit) {
    out.resize(start + kTypeTextLimit);
    out += "...";
  }
}

std::string toString(const Type* t) {
  std::string out;
  appendTypeText(out, t);
  return out;
}

}  // namespace jix::JIX_NS
