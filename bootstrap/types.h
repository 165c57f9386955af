// The analyser's model of a type: the record, its kinds, one constructor per kind, structural
// equality, the kind tests, assignability and the display text used in diagnostics.
//
// Types are immutable once made and are handed around as `const Type*`. The leaf kinds (tyUnknown
// to tyFloat64) have one shared instance each, so their constructors take nothing; every other
// constructor places a new record in the arena it is given, and the record lives as long as that
// arena. Components are shared, not copied: a pointer type holds the very Type it was made from.
// Nothing here reads the syntax tree or the analyser context, and nothing reports anything.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "ast.h"
#include "type_kinds.def"

namespace jix::JIX_NS {

enum TypeKind : uint8_t {
#define JIX_TYPE_KIND_ENUM(kind, display) kind,
  JIX_TYPE_KINDS(JIX_TYPE_KIND_ENUM)
#undef JIX_TYPE_KIND_ENUM
      kTypeKindCount
};
static_assert(sizeof(TypeKind) == 1 && kTypeKindCount == 32);

struct Type;
using TypeList = std::span<const Type* const>;

struct Type {
  TypeKind kind = tyUnknown;
  // The table that made this record (0: a shared leaf, or a record made by hand).
  uint32_t owner = 0;
  // The name of a tyNamed or tyTypeParam type, the interface name of a tyDynRef; "" otherwise.
  std::string_view name;
  // The pointee of tyPointer, tyRef and tyMutRef; the element of tySlice and tyRange; the elements
  // of tyTuple; the parameter types followed by the return type of tyFunc. Empty otherwise.
  TypeList elems;
  // The record of this type's class under typeEquals in the same table: the type itself, or the
  // one with the names of its &dyn parts left out. Null for a record made by hand.
  const Type* canon = nullptr;
  // NameMap::hashOf(name), kept so that lookups by a type's name never rehash it.
  size_t nameHash = 0;
};

// Where the compound types live. Every structure is made once: a constructor given the parts of
// a type already made returns that record, so equal types are one record (up to the names of &dyn
// parts, which typeEquals ignores: records that differ only there share `canon`), and comparing
// two types of one table is one pointer compare however deep they are. Records live as long as
// the table; names are copied into it.
class TypeArena {
 public:
  TypeArena();
  ~TypeArena();
  TypeArena(const TypeArena&) = delete;
  TypeArena& operator=(const TypeArena&) = delete;

  // The record of this structure; `name` and `elems` are copied when the record is new.
  const Type* intern(TypeKind kind, std::string_view name, TypeList elems);
  // As intern for a named kind, when the caller guarantees that `name` outlives the table (a view
  // into the syntax tree): the record views it instead of copying it.
  const Type* internView(TypeKind kind, std::string_view name);

  // isAssignableTo's answers for pairs whose pointee walk went deep (source, target canon).
  bool* assignableMemo(const Type* source, const Type* target, bool create);

  size_t size() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// ---- constructors ---------------------------------------------------------------------------

#define JIX_PRIMITIVE_MAKER(kind, Name) const Type* make##Name();
JIX_PRIMITIVE_TYPES(JIX_PRIMITIVE_MAKER)
#undef JIX_PRIMITIVE_MAKER

// *? (the type of null), shared like the leaves: makePointer(arena, makeUnknown()) returns it too.
const Type* makeNullPointer();
const Type* makePointer(TypeArena& arena, const Type* pointee);
const Type* makeRef(TypeArena& arena, const Type* pointee);
const Type* makeMutRef(TypeArena& arena, const Type* pointee);
const Type* makeSlice(TypeArena& arena, const Type* element);
const Type* makeRange(TypeArena& arena, const Type* element);
// The name is copied into the arena.
const Type* makeDynRef(TypeArena& arena, std::string_view interfaceName);
const Type* makeNamed(TypeArena& arena, std::string_view name);
const Type* makeTypeParam(TypeArena& arena, std::string_view name);
// The list of references is copied into the arena (the types themselves are shared).
const Type* makeTuple(TypeArena& arena, TypeList elements);
const Type* makeFunc(TypeArena& arena, TypeList params, const Type* returnType);

// ---- equality and kind tests ----------------------------------------------------------------

// Structural equality; two null references are equal, one null reference equals nothing. Names
// take part for tyNamed and tyTypeParam only (two &dyn types are equal whatever their interfaces).
bool typeEquals(const Type* a, const Type* b);
inline bool operator==(const Type& a, const Type& b) { return typeEquals(&a, &b); }

inline bool isUnknown(const Type* t) { return t->kind == tyUnknown; }
// Strict: the four bool widths and nothing else.
inline bool isBool(const Type* t) { return t->kind >= tyBool && t->kind <= tyBool32; }
// Lenient: a type not yet known, a user-named type and a type parameter pass the numeric, integer
// and float tests, so a check built on them lets such types through.
inline bool isLenientKind(const Type* t) {
  return t->kind == tyUnknown || t->kind == tyNamed || t->kind == tyTypeParam;
}
inline bool isNumeric(const Type* t) { return (t->kind >= tyInt8 && t->kind <= tyFloat64) || isLenientKind(t); }
inline bool isInteger(const Type* t) { return (t->kind >= tyInt8 && t->kind <= tyUInt) || isLenientKind(t); }
inline bool isFloat(const Type* t) { return t->kind == tyFloat32 || t->kind == tyFloat64 || isLenientKind(t); }
// Strict pointer tests: *T, &T, &mut T and &dyn I.
inline bool isPointer(const Type* t) { return t->kind >= tyPointer && t->kind <= tyDynRef; }
inline bool isRawPointer(const Type* t) { return t->kind == tyPointer; }
inline bool isRef(const Type* t) { return t->kind == tyRef; }
inline bool isMutRef(const Type* t) { return t->kind == tyMutRef; }
inline bool isDynRef(const Type* t) { return t->kind == tyDynRef; }
inline bool isSlice(const Type* t) { return t->kind == tySlice; }
inline bool isFuncType(const Type* t) { return t->kind == tyFunc; }

// The first component, or null when there is none (a &dyn type, an empty tuple).
inline const Type* firstElem(const Type* t) { return t->elems.empty() ? nullptr : t->elems[0]; }

// May a value of type `source` stand where `target` is expected. Neither may be null.
bool isAssignableTo(const Type* source, const Type* target);

// The display text: "int", "*Point", "&mut String[]", "func(int, bool) -> void", "(int, bool)".
// A text longer than kTypeTextLimit bytes is cut there and ends in "...": types that share their
// components ((t, t) of (t, t) of ...) can otherwise need exponentially more text than the source
// that made them.
inline constexpr size_t kTypeTextLimit = 1024;
std::string toString(const Type* t);
// As toString, appended to `out`.
void appendTypeText(std::string& out, const Type* t);

}  // namespace jix::JIX_NS
