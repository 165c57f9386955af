#include "types.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "name_map.h"

namespace jix::JIX_NS {

namespace {

#define JIX_PRIMITIVE_INSTANCE(kind, Name) constexpr Type k##Name##Type{kind, 0, {}, {}, &k##Name##Type, 0};
JIX_PRIMITIVE_TYPES(JIX_PRIMITIVE_INSTANCE)
#undef JIX_PRIMITIVE_INSTANCE

constexpr const Type* kUnknownPart[] = {&kUnknownType};
constexpr Type kNullPointerType{tyPointer, 0, {}, TypeList(kUnknownPart, 1), &kNullPointerType, 0};

// The shared leaf of each leaf kind, null for the compound kinds.
constexpr const Type* kLeaves[kTypeKindCount] = {
#define JIX_PRIMITIVE_LEAF(kind, Name) &k##Name##Type,
    JIX_PRIMITIVE_TYPES(JIX_PRIMITIVE_LEAF)
#undef JIX_PRIMITIVE_LEAF
};

constexpr std::string_view kDisplay[] = {
#define JIX_TYPE_KIND_DISPLAY(kind, display) display,
    JIX_TYPE_KINDS(JIX_TYPE_KIND_DISPLAY)
#undef JIX_TYPE_KIND_DISPLAY
};
static_assert(std::size(kDisplay) == kTypeKindCount);

inline uint64_t mix(uint64_t h, uint64_t v) {
  h = (h ^ v) * 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 29);
}

bool hasName(TypeKind kind) { return kind == tyNamed || kind == tyTypeParam || kind == tyDynRef; }

// Tables are found from their records' owner numbers only for the assignability memo; numbers are
// never reused, so a record of a table that is gone can never reach another's memo.
std::mutex registryLock;
std::unordered_map<uint32_t, TypeArena*>& registry() {
  static std::unordered_map<uint32_t, TypeArena*> tables;
  return tables;
}
std::atomic<uint32_t> nextOwner{1};

}  // namespace

struct TypeArena::Impl {
  struct Slot {
    uint64_t hash = 0;  // 0: empty
    const Type* type = nullptr;
  };
  AstArena memory;
  uint32_t owner = 0;
  std::vector<Slot> slots = std::vector<Slot>(64);
  size_t count = 0;
  struct PairHash {
    size_t operator()(const std::pair<const Type*, const Type*>& p) const {
      return static_cast<size_t>(mix(reinterpret_cast<uintptr_t>(p.first), reinterpret_cast<uintptr_t>(p.second)));
    }
  };
  std::unordered_map<std::pair<const Type*, const Type*>, bool, PairHash> assignable;
  // Records of long names interned through views (which outlive the table), by the view's place:
  // the name is hashed and compared once per view, however often it is interned.
  struct ViewKey {
    TypeKind kind;
    const char* data;
    size_t size;
    friend bool operator==(const ViewKey&, const ViewKey&) = default;
  };
  struct ViewKeyHash {
    size_t operator()(const ViewKey& k) const {
      return static_cast<size_t>(mix(reinterpret_cast<uintptr_t>(k.data), k.size * 64 + k.kind));
    }
  };
  std::unordered_map<ViewKey, const Type*, ViewKeyHash> longViews;
  static constexpr size_t kLongView = 64;

  const Type* internLongView(TypeKind kind, std::string_view name) {
    auto [it, made] = longViews.try_emplace(ViewKey{kind, name.data(), name.size()}, nullptr);
    if (made) it->second = intern(kind, name, {}, false);
    return it->second;
  }

  static uint64_t hashOf(TypeKind kind, size_t nameHash, TypeList elems) {
    uint64_t h = mix(0x51ED270B27D3A1ull + kind, nameHash);
    for (const Type* e : elems) h = mix(h, reinterpret_cast<uintptr_t>(e));
    return h == 0 ? 1 : h;
  }

  static bool same(const Type* t, TypeKind kind, std::string_view name, TypeList elems) {
    if (t->kind != kind || t->name.size() != name.size() || t->elems.size() != elems.size()) return false;
    for (size_t i = 0; i < elems.size(); ++i) {
      if (t->elems[i] != elems[i]) return false;
    }
    return t->name.data() == name.data() || t->name == name;
  }

  void grow() {
    std::vector<Slot> old(slots.size() * 2);
    old.swap(slots);
    size_t mask = slots.size() - 1;
    for (const Slot& s : old) {
      if (s.hash == 0) continue;
      size_t i = s.hash & mask;
      while (slots[i].hash != 0) i = (i + 1) & mask;
      slots[i] = s;
    }
  }

  // A record made here whose canon is known: the parts are all canon records of this table or
  // leaves.
  bool local(const Type* e) const { return e == nullptr || (e->canon != nullptr && (e->owner == 0 || e->owner == owner)); }

  const Type* intern(TypeKind kind, std::string_view name, TypeList elems, bool copyName) {
    if (kind < kTypeKindCount && kLeaves[kind] != nullptr && name.empty() && elems.empty()) return kLeaves[kind];
    if (kind == tyPointer && elems.size() == 1 && elems[0] == &kUnknownType) return &kNullPointerType;
    size_t nameHash = hasName(kind) ? NameMap<int>::hashOf(name) : 0;
    uint64_t h = hashOf(kind, nameHash, elems);
    size_t mask = slots.size() - 1;
    size_t i = h & mask;
    for (; slots[i].hash != 0; i = (i + 1) & mask) {
      if (slots[i].hash == h && same(slots[i].type, kind, name, elems)) return slots[i].type;
    }
    Type* t = memory.make<Type>();
    t->kind = kind;
    t->owner = owner;
    t->nameHash = nameHash;
    t->name = copyName ? memory.copyText(name) : name;
    if (!elems.empty()) {
      List<const Type*> copy = memory.copyList(std::span<const Type* const>(elems));
      t->elems = TypeList(copy.begin(), copy.size());
    }
    slots[i] = Slot{h, t};
    if (++count * 4 > slots.size() * 3) grow();
    // The class record: the same structure with the parts' class records and no &dyn name.
    bool foreign = false;
    bool plain = !(kind == tyDynRef && !name.empty());
    for (const Type* e : t->elems) {
      if (!local(e)) foreign = true;
      else if (e != nullptr && e->canon != e) plain = false;
    }
    if (foreign) {
      t->canon = nullptr;
    } else if (plain) {
      t->canon = t;
    } else if (kind == tyDynRef) {
      t->canon = intern(tyDynRef, {}, {}, false);
    } else {
      std::vector<const Type*> parts(t->elems.begin(), t->elems.end());
      for (const Type*& e : parts) e = e ? e->canon : nullptr;
      t->canon = intern(kind, t->name, parts, false);
    }
    return t;
  }
};

TypeArena::TypeArena() : impl_(std::make_unique<Impl>()) {
  impl_->owner = nextOwner.fetch_add(1);
  std::lock_guard<std::mutex> hold(registryLock);
  registry()[impl_->owner] = this;
}

TypeArena::~TypeArena() {
  std::lock_guard<std::mutex> hold(registryLock);
  registry().erase(impl_->owner);
}

const Type* TypeArena::intern(TypeKind kind, std::string_view name, TypeList elems) {
  return impl_->intern(kind, name, elems, true);
}

const Type* TypeArena::internView(TypeKind kind, std::string_view name) {
  if (name.size() >= Impl::kLongView && hasName(kind)) return impl_->internLongView(kind, name);
  return impl_->intern(kind, name, {}, false);
}

bool* TypeArena::assignableMemo(const Type* source, const Type* target, bool create) {
  auto key = std::make_pair(source, target);
  if (!create) {
    auto it = impl_->assignable.find(key);
    return it == impl_->assignable.end() ? nullptr : &it->second;
  }
  return &impl_->assignable[key];
}

size_t TypeArena::size() const { return impl_->count; }

const Type* makeNullPointer() { return &kNullPointerType; }

#define JIX_PRIMITIVE_MAKER(kind, Name) \
  const Type* make##Name() { return &k##Name##Type; }
JIX_PRIMITIVE_TYPES(JIX_PRIMITIVE_MAKER)
#undef JIX_PRIMITIVE_MAKER

namespace {
const Type* makeWithElem(TypeArena& arena, TypeKind kind, const Type* elem) {
  const Type* one[] = {elem};
  return arena.intern(kind, {}, one);
}
}  // namespace

const Type* makePointer(TypeArena& arena, const Type* pointee) { return makeWithElem(arena, tyPointer, pointee); }
const Type* makeRef(TypeArena& arena, const Type* pointee) { return makeWithElem(arena, tyRef, pointee); }
const Type* makeMutRef(TypeArena& arena, const Type* pointee) { return makeWithElem(arena, tyMutRef, pointee); }
const Type* makeSlice(TypeArena& arena, const Type* element) { return makeWithElem(arena, tySlice, element); }
const Type* makeRange(TypeArena& arena, const Type* element) { return makeWithElem(arena, tyRange, element); }
const Type* makeDynRef(TypeArena& arena, std::string_view interfaceName) {
  return arena.intern(tyDynRef, interfaceName, {});
}
const Type* makeNamed(TypeArena& arena, std::string_view name) { return arena.intern(tyNamed, name, {}); }
const Type* makeTypeParam(TypeArena& arena, std::string_view name) { return arena.intern(tyTypeParam, name, {}); }
const Type* makeTuple(TypeArena& arena, TypeList elements) { return arena.intern(tyTuple, {}, elements); }

const Type* makeFunc(TypeArena& arena, TypeList params, const Type* returnType) {
  constexpr size_t kInline = 16;
  const Type* local[kInline];
  std::vector<const Type*> heap;
  const Type** data = local;
  if (params.size() + 1 > kInline) {
    heap.resize(params.size() + 1);
    data = heap.data();
  }
  for (size_t i = 0; i < params.size(); ++i) data[i] = params[i];
  data[params.size()] = returnType;
  return arena.intern(tyFunc, {}, TypeList(data, params.size() + 1));
}

// Two records of one table (or leaves) compare by their class records; records of different
// tables, or made by hand, are compared by structure.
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
  if (a->canon != nullptr && b->canon != nullptr && (a->owner == b->owner || a->owner == 0 || b->owner == 0)) {
    return a->canon == b->canon;
  }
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

namespace {

TypeArena* tableOf(const Type* t) {
  if (t->owner == 0 || t->canon == nullptr) return nullptr;
  std::lock_guard<std::mutex> hold(registryLock);
  auto it = registry().find(t->owner);
  return it == registry().end() ? nullptr : it->second;
}

bool assignableWalk(const Type* source, const Type* target);

}  // namespace

// A pair whose walk goes deeper than a few pointee levels is answered once per table: chains of
// references as deep as the input can be compared at every line of it.
bool isAssignableTo(const Type* source, const Type* target) {
  constexpr int kLevelsBeforeMemo = 16;
  const Type* s = source;
  const Type* t = target;
  for (int level = 0; level < kLevelsBeforeMemo; ++level) {
    bool byPointees = (s->kind == tyMutRef && (t->kind == tyRef || t->kind == tyPointer)) ||
                      (s->kind == tyRef && t->kind == tyPointer);
    if (!byPointees || s->elems.empty() || t->elems.empty() || typeEquals(s, t)) return assignableWalk(source, target);
    s = s->elems[0];
    t = t->elems[0];
  }
  TypeArena* table = tableOf(source);
  if (table == nullptr || source->owner != target->owner || target->canon == nullptr) {
    return assignableWalk(source, target);
  }
  if (bool* known = table->assignableMemo(source->canon, target->canon, false)) return *known;
  bool answer = assignableWalk(source, target);
  *table->assignableMemo(source->canon, target->canon, true) = answer;
  return answer;
}

namespace {

bool assignableWalk(const Type* source, const Type* target) {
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

}  // namespace

// Types can nest deeper than recursion allows, so what is still to write waits on an explicit
// stack: a type, a fixed text (type null), or the rest of a list of components separated by ", "
// (count non-zero), which is opened one element at a time so that a text cut short never touches
// the components it does not show.
void appendTypeText(std::string& out, const Type* t) {
  struct Item {
    const Type* type;
    std::string_view text;
    const Type* const* list = nullptr;
    size_t count = 0;
    bool separated = false;  // the list's next element is preceded by ", "
  };
  std::vector<Item> pending{{t, {}}};
  auto later = [&](const Type* type) { pending.push_back({type, {}}); };
  auto laterText = [&](std::string_view text) { pending.push_back({nullptr, text}); };
  // The elements [0, n) separated by ", ".
  auto laterList = [&](TypeList elems, size_t n) {
    if (n > 0) pending.push_back({nullptr, {}, elems.data(), n, false});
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
    if (item.count > 0) {
      if (item.separated) out += ", ";
      if (item.count > 1) pending.push_back({nullptr, {}, item.list + 1, item.count - 1, true});
      later(item.list[0]);
      continue;
    }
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
