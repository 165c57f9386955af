// What the analyser's source files share beyond sema.h: the lookup indexes and scratch space kept
// in the context, the binding of type parameters in namedTypes, small constructors for types and
// names, and the entry points of the pieces that call one another.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sema.h"

namespace jix::JIX_NS {

// Members of a declaration indexed by name, first declared first. Built on first use, and only for
// declarations with many members; small ones are scanned in place.
inline constexpr size_t kIndexThreshold = 8;

struct SemaCaches {
  // Texts built for the indexes below; unlike ctx.arena it is never rewound.
  AstArena texts;
  // Struct fields, union fields, fields of an enum's payload union, interface methods.
  std::unordered_map<const Decl*, NameMap<const TypeExpr*>> memberTypes;
  std::unordered_map<const Decl*, NameMap<Decl*>> interfaceMethods;
  // Struct symbols of the global scope by the rolling hash of their names (methods by name).
  std::unordered_multimap<uint64_t, std::string_view> structNames;
  // The types of an enum's `.tag` and `.data`.
  std::unordered_map<const Decl*, std::pair<const Type*, const Type*>> enumPartTypes;
  // Scratch stack of the iterative walks over left-deep chains.
  std::vector<Expr*> spine;
  // Scratch stack of resolveType's walk down chains of pointer, reference, own and slice forms.
  std::vector<const TypeExpr*> typeChain;
};

// Builds a diagnostic text piece by piece, never longer than kMessageLimit + 1 bytes before the
// cut: pieces beyond the limit are not copied, so a message naming something huge costs no more
// than one that does not.
class MessageBuilder {
 public:
  void add(std::string_view piece);
  void add(const char* piece) { add(std::string_view(piece)); }
  void add(const Type* t);  // its display text
  void add(uint64_t n);     // in decimal
  // The text, cut after kMessageLimit bytes and then ending in "..." when longer.
  std::string take();

 private:
  std::string text_;
};

// The concatenation of the pieces (texts, types by their display text, counts in decimal), cut as
// emitError would cut it.
template <class... Pieces>
std::string message(const Pieces&... pieces) {
  MessageBuilder b;
  (b.add(pieces), ...);
  return b.take();
}

// One level of nesting, counted in `depth` for the lifetime of this object; past `Bound` levels
// the walk stops there.
template <int Bound>
class NestingLevel {
 public:
  explicit NestingLevel(int& depth) : depth_(depth) { ++depth_; }
  ~NestingLevel() { --depth_; }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;
  bool exceeded() const { return depth_ > Bound; }

 private:
  int& depth_;
};

// Binds type parameters in namedTypes for the lifetime of this object, saving the entry each name
// had; the saved entries come back (and names that had none are removed) in reverse order.
class NamedTypeBindings {
 public:
  explicit NamedTypeBindings(SemaContext& ctx) : ctx_(ctx) {}
  NamedTypeBindings(const NamedTypeBindings&) = delete;
  NamedTypeBindings& operator=(const NamedTypeBindings&) = delete;
  ~NamedTypeBindings();
  void bind(std::string_view name, const Type* type);

 private:
  struct Saved {
    std::string_view name;
    const Type* previous;  // null: the name had no entry
  };
  SemaContext& ctx_;
  std::vector<Saved> saved_;
};

// Types whose names are views of text that outlives the analysis (the tree, or texts made before
// the first body is checked or in caches->texts).
inline const Type* namedTypeOf(SemaContext& ctx, std::string_view name) { return ctx.types->internView(tyNamed, name); }
inline const Type* typeParamOf(SemaContext& ctx, std::string_view name) {
  return ctx.types->internView(tyTypeParam, name);
}

// One top-level evaluation of `e` (a fresh environment); when its value is a string, `value` views
// its bytes in the tree, which outlives the analysis, and the answer is true.
bool evalStringView(SemaContext& ctx, const Expr* e, std::string_view& value);

// a + b (+ c) copied into `arena`.
std::string_view concatText(AstArena& arena, std::string_view a, std::string_view b, std::string_view c = {});

// The segments of a path joined by `separator` ("::" for lookups of a path, "_" for spawn).
std::string joinPath(const List<Name>& segments, std::string_view separator);

// The symbol a named callee (an identifier, or a path looked up joined with "::") finds from
// `scope`; null for any other callee or a name nothing declares.
Symbol* lookupNamedCallee(const Expr* callee, Scope& scope);

// The return type of a function type: its last component.
inline const Type* returnTypeOf(const Type* fn) { return fn->elems.empty() ? makeUnknown() : fn->elems.back(); }
inline size_t paramCountOf(const Type* fn) { return fn->elems.empty() ? 0 : fn->elems.size() - 1; }

// The function type of a parameter list and a written return type (void when none).
const Type* functionTypeOf(SemaContext& ctx, const List<Param>& params, const TypeExpr* returnType,
                           std::vector<const Type*>* paramTypesOut = nullptr);

// The type of `obj.f` given the object's type.
const Type* checkFieldAccess(SemaContext& ctx, Expr* field, const Type* objType);
// The rest of a call once its first-checked part (the callee, or a method call's object) has the
// given type.
const Type* finishCall(SemaContext& ctx, Expr* call, const Type* firstType, Scope& scope);
// A standalone f<T> reference, and a call with explicit type arguments.
const Type* checkGenericRef(SemaContext& ctx, Expr* e, Scope& scope);
// A block checked as a block expression: a new scope under `scope`, the type of its last
// statement.
const Type* checkBlockExpr(SemaContext& ctx, Block* block, Scope& scope);

// ---- ownership and borrow rules (checked functions only; each tests ctx.inChecked) ---------

// The use rule: reports a use of a moved name; answers whether it did.
bool reportUseOfMovedValue(SemaContext& ctx, Expr* ident);
// Before an assignment's target is checked.
void reinitializeTarget(SemaContext& ctx, Expr* assign);
// After an assignment's types were compared.
void applyAssignmentRules(SemaContext& ctx, Expr* assign, Scope& scope);
// A plain call whose arity matched its function type.
void applyCallRules(SemaContext& ctx, Expr* call, const Type* calleeType, Scope& scope);
// The let and return moves: a plain identifier naming an owned variable is moved.
void moveIfOwned(SemaContext& ctx, Expr* value, Scope& scope);

}  // namespace jix::JIX_NS
