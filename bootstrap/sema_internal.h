// What the analyser's source files share beyond sema.h: the lookup indexes and scratch space kept
// in the context, the binding of type parameters in namedTypes, small constructors for types and
// names, and the entry points of the pieces that call one another.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sema.h"

namespace jix::JIX_NS {

// Members of a declaration indexed by name, first declared first. Built on first use, and only for
// declarations with many members; small ones are scanned in place.
inline constexpr size_t kIndexThreshold = 8;

// Where each type parameter of a generic function can take its binding from: the parameters
// whose written types mention it, in order, found by one walk over the parameters.
struct InferencePlan {
  struct Mention {
    uint32_t param;
    bool inPointee;  // a reference parameter whose pointee mentions it
  };
  // Per type parameter: for a lifetime, the first parameter with that lifetime (or none); for a
  // type, the index of its list of mentions.
  std::vector<size_t> first;
  std::vector<std::vector<Mention>> mentions;
};

// The outcome of inference for a generic call with given argument types: what it reported, the
// written-back type arguments (empty when inference failed) and the call's type.
struct CallOutcome {
  std::vector<DiagnosticText> messages;
  List<TypeExpr*> inferred;
  const Type* type = nullptr;
};

struct CallKey {
  const Decl* decl;
  const Type* calleeType;
  size_t argCount;
  std::vector<const Type*> args;
  friend bool operator==(const CallKey&, const CallKey&) = default;
};

struct CallKeyHash {
  size_t operator()(const CallKey& k) const {
    uint64_t h = reinterpret_cast<uintptr_t>(k.decl) * 0x9E3779B97F4A7C15ull;
    h = (h ^ reinterpret_cast<uintptr_t>(k.calleeType)) * 0xBF58476D1CE4E5B9ull;
    h ^= k.argCount;
    for (const Type* a : k.args) h = (h ^ reinterpret_cast<uintptr_t>(a) ^ (h >> 29)) * 0x94D049BB133111EBull;
    return static_cast<size_t>(h ^ (h >> 31));
  }
};

struct PointerPairHash {
  template <class A, class B>
  size_t operator()(const std::pair<A, B>& p) const {
    uint64_t h = reinterpret_cast<uintptr_t>(p.first) * 0x9E3779B97F4A7C15ull;
    h = (h ^ reinterpret_cast<uintptr_t>(p.second)) * 0xBF58476D1CE4E5B9ull;
    return static_cast<size_t>(h ^ (h >> 31));
  }
};

// The message sites whose texts are kept (see emitKept).
enum MessageSite : uint8_t {
  msArgument,
  msArithmetic,
  msCompare,
  msAssign,
  msFieldOnType,
  msNoField,
  msEnumNoField,
  msUnknownInterface,
  msNoMethod,
  msConflict,
  msBound,
  msNonFunctionField,
  msNonFunctionType,
};

// What a kept message is made of: its site, a count, up to two types and up to two names. Names
// are taken by identity: they must be views of text that outlives the analysis (the tree, type
// names, caches->texts).
struct MessageKey {
  MessageSite site;
  uint64_t n = 0;
  const Type* a = nullptr;
  const Type* b = nullptr;
  const char* x = nullptr;
  size_t xSize = 0;
  const char* y = nullptr;
  size_t ySize = 0;
  friend bool operator==(const MessageKey&, const MessageKey&) = default;
};

struct MessageKeyHash {
  size_t operator()(const MessageKey& k) const {
    uint64_t h = 0x9E3779B97F4A7C15ull * (k.site + 1);
    for (uint64_t v : {k.n, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(k.a)),
                       static_cast<uint64_t>(reinterpret_cast<uintptr_t>(k.b)),
                       static_cast<uint64_t>(reinterpret_cast<uintptr_t>(k.x)), static_cast<uint64_t>(k.xSize),
                       static_cast<uint64_t>(reinterpret_cast<uintptr_t>(k.y)), static_cast<uint64_t>(k.ySize)}) {
      h = (h ^ v) * 0xBF58476D1CE4E5B9ull;
      h ^= h >> 31;
    }
    return static_cast<size_t>(h);
  }
};

// Values of constant references and constant-function calls kept from one top-level evaluation
// for the next (sema_eval.cpp).
struct EvalShared;

// The fields of an enum's payload union: Variant_k for the k-th positional payload of a variant,
// the field's own name for named payloads; the first variant (in order) that has a name keeps it,
// and within a variant the positional payloads come first. Positional names are not built: a
// variant's name may be long and its payloads many.
struct PayloadIndex {
  struct Alike {
    std::vector<uint32_t> variants;  // the variants of one name, in order
    std::vector<uint32_t> widest;    // the most positional payloads among variants[0..i]
  };
  NameMap<uint32_t> byName;  // a variant name to its entry in alike
  std::vector<Alike> alike;
  NameMap<std::pair<uint32_t, const TypeExpr*>> named;  // a named payload's first variant and type
};

// A name with its hash (NameMap::hashOf).
struct NameKey {
  std::string_view name;
  size_t hash;
};

// Names of at least this many bytes are hashed once per analysis (see nameKey).
inline constexpr size_t kLongNameBytes = 64;

struct SemaCaches {
  // Texts built for the indexes below; unlike ctx.arena it is never rewound.
  AstArena texts;
  // Long names met again and again (a parameter bound at every call of a constant function, a
  // type parameter at every inference): each view's key, and the first view of each text, so that
  // tables keyed by it compare by address.
  std::unordered_map<const char*, NameKey> longNames;
  NameMap<std::string_view> longNameViews;
  // Struct fields, union fields, interface methods; an enum's payload fields.
  std::unordered_map<const Decl*, NameMap<const TypeExpr*>> memberTypes;
  std::unordered_map<const Decl*, PayloadIndex> payloadFields;
  std::unordered_map<const Decl*, NameMap<Decl*>> interfaceMethods;
  // Struct symbols of the global scope by the rolling hash of their names (methods by name).
  std::unordered_multimap<uint64_t, std::string_view> structNames;
  // Evaluation: the values kept across top-level evaluations; while the declaration pass folds
  // constants (in increasing source offsets), the offset of the one being folded (constants
  // before it are final); a count of folds made outside that pass.
  std::unique_ptr<EvalShared, void (*)(EvalShared*)> evalShared{nullptr, nullptr};
  size_t foldCursor = SIZE_MAX;  // the source offset of the constant being folded
  bool foldOrdered = false;
  uint64_t foldsOutsidePass = 0;
  // Generic calls: each function's inference plan, and the outcome per callee and argument types.
  std::unordered_map<const Decl*, InferencePlan> inferencePlans;
  std::unordered_map<CallKey, CallOutcome, CallKeyHash> callOutcomes;
  // Each type's written form for the tree, chains sharing their tails; the lifetime argument.
  std::unordered_map<const Type*, TypeExpr*> writtenTypes;
  TypeExpr* lifetimeArg = nullptr;
  // Interface bounds: per type and bound name (its bytes in the tree), and per methods table and
  // interface.
  struct NamedAnswer {
    size_t nameSize;
    bool answer;
  };
  std::unordered_map<std::pair<const Type*, const char*>, NamedAnswer, PointerPairHash> implementsByName;
  std::unordered_map<std::pair<const MethodList*, const Decl*>, bool, PointerPairHash> implementsByTable;
  // The first view met of each name text that takes part in a message key.
  NameMap<std::string_view> names;
  // Message texts by what they are made of.
  std::unordered_map<MessageKey, DiagnosticText, MessageKeyHash> messages;
  // checkGenericRef: per function and return type, the type parameters named like it.
  std::unordered_map<std::pair<const Decl*, const Type*>, std::vector<size_t>, PointerPairHash> returnParamPositions;
  // Per receiver type, its methods table (null: none).
  std::unordered_map<const Type*, const MethodList*> receiverMethods;
  // Written types resolved while namedTypes holds still.
  std::unordered_map<const TypeExpr*, const Type*> resolved;
  // The global symbol behind a named type's field accesses.
  std::unordered_map<const Type*, Symbol*> typeSymbols;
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

// NameMap::hashOf of a type's name, without rehashing it when the type table kept it.
inline size_t nameHashOf(const Type* t) { return t->nameHash != 0 ? t->nameHash : NameMap<int>::hashOf(t->name); }

// The first view of this text met by the analysis: equal texts give one view, so a key can hold
// names by identity.
inline std::string_view sameName(SemaContext& ctx, std::string_view name) {
  std::string_view* v = ctx.caches->names.find(name);
  if (v != nullptr) return *v;
  ctx.caches->names.insert(name, name);
  return name;
}

// emitError(ctx, loc, message(pieces...)), the text made once per key: a mismatch between two
// types can be reported at every line of a file, and each text can be a kilobyte long.
template <class... Pieces>
void emitKept(SemaContext& ctx, SourceLocation loc, const MessageKey& key, const Pieces&... pieces) {
  auto [it, made] = ctx.caches->messages.try_emplace(key);
  if (made) it->second = DiagnosticText(message(pieces...));
  ctx.diagnostics.push_back(Diagnostic{sevError, loc, it->second});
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
// The key of a name: its hash, and for a long name the first view of its text met in this analysis
// (the hash is kept per view). The name must view bytes that stay put for the whole analysis: the
// tree's names, caches->texts.
NameKey nameKey(SemaContext& ctx, std::string_view name);

class NamedTypeBindings {
 public:
  explicit NamedTypeBindings(SemaContext& ctx) : ctx_(ctx) { ++ctx_.bindingDepth; }
  NamedTypeBindings(const NamedTypeBindings&) = delete;
  NamedTypeBindings& operator=(const NamedTypeBindings&) = delete;
  ~NamedTypeBindings();
  void bind(std::string_view name, const Type* type);

 private:
  struct Saved {
    NameKey key;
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

// The first method signature of an interface with that name, or null.
Decl* interfaceMethod(SemaContext& ctx, const Decl* iface, std::string_view name);
// The type of `obj.f` given the object's type.
const Type* checkFieldAccess(SemaContext& ctx, Expr* field, const Type* objType);
// The rest of a call once its first-checked part (the callee, or a method call's object) has the
// given type.
const Type* finishCall(SemaContext& ctx, Expr* call, const Type* firstType, Scope& scope);
// inferTypeArgs for the analysis: the plan of `fn` made once, type arguments written once per type
// (writtenTypeOf), and the conflict, if any, reported at `loc`.
std::vector<TypeExpr*> inferCallTypeArgs(SemaContext& ctx, Decl* fn, TypeList argTypes, SourceLocation loc);
// typeToTypeExpr in the module's arena, made once per type; a chain shares the written form of
// its pointee.
TypeExpr* writtenTypeOf(SemaContext& ctx, const Type* t);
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
