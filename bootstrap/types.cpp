#include "types.h"

#include <cstring>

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

bool typeEquals(const Type* a, const Type* b) {
  if (a == nullptr || b == nullptr) return a == nullptr && b == nullptr;
  if (a == b) return true;
  if (a->kind != b->kind) return false;
  if ((a->kind == tyNamed || a->kind == tyTypeParam) && a->name != b->name) return false;
  if (a->elems.size() != b->elems.size()) return false;
  for (size_t i = 0; i < a->elems.size(); ++i) {
    if (!typeEquals(a->elems[i], b->elems[i])) return false;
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
  if (isPointer(source) && isPointer(target)) {
    const Type* se = firstElem(source);
    const Type* te = firstElem(target);
    if (se != nullptr && se->kind == tyUnknown) return true;
    if (te != nullptr && te->kind == tyUnknown) return true;
    bool elemsAssignable = se != nullptr && te != nullptr && isAssignableTo(se, te);
    if (source->kind == tyMutRef && target->kind == tyRef && elemsAssignable) return true;
    if (source->kind == tyMutRef && target->kind == tyPointer && elemsAssignable) return true;
    if (source->kind == tyRef && target->kind == tyPointer && elemsAssignable) return true;
    if (target->kind == tyDynRef && (source->kind == tyRef || source->kind == tyMutRef)) return true;
    return false;
  }
  return false;
}

void appendTypeText(std::string& out, const Type* t) {
  switch (t->kind) {
    case tyPointer:
    case tyRef:
    case tyMutRef:
      out += kDisplay[t->kind];
      if (!t->elems.empty()) appendTypeText(out, t->elems[0]);
      return;
    case tyDynRef:
      out += kDisplay[t->kind];
      out += t->name;
      return;
    case tySlice:
      if (t->elems.empty()) {
        out += "Slice<?>";
      } else {
        appendTypeText(out, t->elems[0]);
        out += "[]";
      }
      return;
    case tyRange:
      if (t->elems.empty()) {
        out += "Range<?>";
      } else {
        out += "Range<";
        appendTypeText(out, t->elems[0]);
        out += ">";
      }
      return;
    case tyTuple:
      out += "(";
      for (size_t i = 0; i < t->elems.size(); ++i) {
        if (i) out += ", ";
        appendTypeText(out, t->elems[i]);
      }
      out += ")";
      return;
    case tyNamed:
    case tyTypeParam:
      out += t->name;
      return;
    case tyFunc:
      if (t->elems.empty()) {
        out += "func()";
        return;
      }
      out += "func(";
      for (size_t i = 0; i + 1 < t->elems.size(); ++i) {
        if (i) out += ", ";
        appendTypeText(out, t->elems[i]);
      }
      out += ") -> ";
      appendTypeText(out, t->elems.back());
      return;
    default:
      if (t->kind < kTypeKindCount) out += kDisplay[t->kind];
      return;
  }
}

std::string toString(const Type* t) {
  std::string out;
  appendTypeText(out, t);
  return out;
}

}  // namespace jix::JIX_NS
