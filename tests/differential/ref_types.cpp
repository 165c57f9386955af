// The reference analyser's types, scopes, diagnostics, type-parameter bindings and type resolution.
#include <utility>

#include "ref_internal.h"

namespace jix::full::reference {

// ---- constructors -----------------------------------------------------------------------------

TypeRef makeSimple(TypeKind kind) {
  auto t = std::make_shared<Type>();
  t->kind = kind;
  return t;
}

namespace {
// Sets only the kind and the name and leaves elems empty, so an interface reference carries its
// interface in name and has no element type to compare or unwrap.
TypeRef makeNameCarrier(TypeKind kind, std::string_view name) {
  auto t = std::make_shared<Type>();
  t->kind = kind;
  t->name = std::string(name);
  return t;
}
}  // namespace

TypeRef makeNamed(std::string_view name) { return makeNameCarrier(tyNamed, name); }
TypeRef makeTypeParam(std::string_view name) { return makeNameCarrier(tyTypeParam, name); }
TypeRef makeDynRef(std::string_view interfaceName) { return makeNameCarrier(tyDynRef, interfaceName); }

// Pointers, references and slices keep their one component at index 0, which is where fullText
// looks for it.
TypeRef makeWrapper(TypeKind kind, TypeRef elem) {
  auto t = std::make_shared<Type>();
  t->kind = kind;
  t->elems.push_back(std::move(elem));
  return t;
}

TypeRef makeTuple(std::vector<TypeRef> elems) {
  auto t = std::make_shared<Type>();
  t->kind = tyTuple;
  t->elems = std::move(elems);
  return t;
}

// The return type goes last in elems, after the parameters: (int, bool) -> String is stored as
// {int, bool, String}. A function without parameters therefore still has one element.
TypeRef makeFunc(std::vector<TypeRef> params, TypeRef ret) {
  auto t = std::make_shared<Type>();
  t->kind = tyFunc;
  t->elems = std::move(params);
  t->elems.push_back(std::move(ret));
  return t;
}

// ---- equality and kind tests ------------------------------------------------------------------

bool typeEquals(const TypeRef& a, const TypeRef& b) {
  // Two null references count as equal; a null one and a real type do not.
  if (!a || !b) return !a && !b;
  return sameType(*a, *b);
}

bool sameType(const Type& a, const Type& b) {
  if (a.kind != b.kind) return false;
  if ((a.kind == tyNamed || a.kind == tyTypeParam) && a.name != b.name) return false;
  if (a.elems.size() != b.elems.size()) return false;
  for (size_t i = 0; i < a.elems.size(); ++i)
    if (!typeEquals(a.elems[i], b.elems[i])) return false;
  return true;
}

namespace {
// These kinds pass the integer, float and numeric tests alike, so a caller that checks an operand
// does not reject a type whose nature it cannot tell.
bool isLenient(TypeKind k) { return k == tyUnknown || k == tyNamed || k == tyTypeParam; }
}  // namespace

// This and the range tests below rely on the declaration order of TypeKind. A kind inserted
// between the two ends of a range joins that group.
bool isBool(const Type& t) { return t.kind >= tyBool && t.kind <= tyBool32; }
bool isNumeric(const Type& t) { return (t.kind >= tyInt8 && t.kind <= tyFloat64) || isLenient(t.kind); }
bool isInteger(const Type& t) { return (t.kind >= tyInt8 && t.kind <= tyUInt) || isLenient(t.kind); }
bool isFloat(const Type& t) { return t.kind == tyFloat32 || t.kind == tyFloat64 || isLenient(t.kind); }
bool isPointer(const Type& t) { return t.kind >= tyPointer && t.kind <= tyDynRef; }

namespace {
// The numeric pairs accepted besides equality, source to target.
bool isWideningPair(TypeKind s, TypeKind t) {
  struct Pair {
    TypeKind source, target;
  };
  // The table is directional and is not followed transitively. int8 goes to int but int does not
  // go to int8, and int32 to int64 is refused although int32 to int and int to int64 are both
  // listed.
  static constexpr Pair kPairs[] = {
      {tyFloat32, tyFloat64}, {tyInt64, tyInt},   {tyInt, tyInt64},     {tyUInt64, tyUInt},
      {tyUInt, tyUInt64},     {tyInt32, tyInt},   {tyInt, tyInt32},     {tyUInt32, tyInt},
      {tyInt, tyUInt32},      {tyUInt32, tyUInt}, {tyUInt, tyUInt32},   {tyInt32, tyUInt32},
      {tyUInt32, tyInt32},    {tyInt8, tyInt},    {tyInt16, tyInt},     {tyUInt8, tyUInt},
      {tyUInt16, tyUInt},     {tyInt, tyUInt},    {tyUInt, tyInt},
  };
  for (const Pair& p : kPairs)
    if (p.source == s && p.target == t) return true;
  return false;
}
}  // namespace

// The tests run from most to least permissive, and the first match decides. An unknown type on
// either side is accepted, which keeps one unresolved expression from causing further mismatches.
// A type parameter accepts everything as a target, but gets no such treatment as a source.
bool isAssignableTo(const Type& source, const Type& target) {
  if (source.kind == tyUnknown || target.kind == tyUnknown) return true;
  if (target.kind == tyTypeParam) return true;
  if (sameType(source, target)) return true;
  if (isWideningPair(source.kind, target.kind)) return true;
  if (source.kind == tyPointer && firstElem(source) && firstElem(source)->kind == tyChar8 && target.kind == tyStr)
    return true;
  // Equal and widening pairs have already returned, so int to int8 ends here. So do two
  // differently named types, since both count as numeric through isLenient.
  if (isNumeric(source) && isNumeric(target)) return false;
  if (isBool(source) && isBool(target)) return true;
  if (isPointer(source) && isPointer(target)) {
    const TypeRef& se = firstElem(source);
    const TypeRef& te = firstElem(target);
    // An unknown element on either side is enough, whatever the two pointer kinds are.
    if (se && se->kind == tyUnknown) return true;
    if (te && te->kind == tyUnknown) return true;
    // Elements follow the full assignability rules, widening included: &mut int32 goes to &int
    // because int32 goes to int. &int32 to &int still fails, as no rule below covers two pointers
    // of the same kind with different elements.
    bool elemsAssignable = se && te && isAssignableTo(*se, *te);
    if (source.kind == tyMutRef && target.kind == tyRef && elemsAssignable) return true;
    if (source.kind == tyMutRef && target.kind == tyPointer && elemsAssignable) return true;
    if (source.kind == tyRef && target.kind == tyPointer && elemsAssignable) return true;
    // The elements are not consulted here, so whether the referenced type has the interface's
    // methods is not decided by this function. A raw pointer is refused.
    if (target.kind == tyDynRef && (source.kind == tyRef || source.kind == tyMutRef)) return true;
    return false;
  }
  return false;
}

// ---- display ------------------------------------------------------------------------------------

namespace {
std::string fullText(const Type& t);
}  // namespace

// The display text, cut after 1024 bytes with "..." appended (types that share components can have
// texts exponentially longer than their source).
std::string toString(const Type& t) {
  // The whole text is built before it is cut. 1024 bytes stay as they are, while 1025 become 1027
  // with the dots. Different types can share a cut text, so compare types with sameType and not by
  // their display.
  std::string s = fullText(t);
  if (s.size() > 1024) s = s.substr(0, 1024) + "...";
  return s;
}

namespace {

std::string fullText(const Type& t) {
  // A missing or null element shows as "?", so the cases below may ask for an index without
  // checking it first.
  auto elemText = [&](size_t i) { return i < t.elems.size() && t.elems[i] ? fullText(*t.elems[i]) : "?"; };
  switch (t.kind) {
    case tyUnknown: return "?";
    case tyVoid: return "void";
    case tyBool: return "bool";
    case tyBool8: return "bool8";
    case tyBool16: return "bool16";
    case tyBool32: return "bool32";
    case tyChar8: return "char8";
    case tyChar16: return "char16";
    case tyChar32: return "char32";
    case tyStr: return "String";
    case tyInt8: return "int8";
    case tyInt16: return "int16";
    case tyInt32: return "int32";
    case tyInt64: return "int64";
    case tyInt: return "int";
    case tyUInt8: return "uint8";
    case tyUInt16: return "uint16";
    case tyUInt32: return "uint32";
    case tyUInt64: return "uint64";
    case tyUInt: return "uint";
    case tyFloat32: return "float32";
    case tyFloat64: return "float64";
    case tyPointer: return "*" + elemText(0);
    case tyRef: return "&" + elemText(0);
    case tyMutRef: return "&mut " + elemText(0);
    case tyDynRef: return "&dyn " + t.name;
    case tySlice: return t.elems.empty() ? "Slice<?>" : elemText(0) + "[]";
    case tyRange: return t.elems.empty() ? "Range<?>" : "Range<" + elemText(0) + ">";
    case tyTuple: {
      std::string s = "(";
      for (size_t i = 0; i < t.elems.size(); ++i) {
        if (i) s += ", ";
        s += elemText(i);
      }
      return s + ")";
    }
    case tyNamed:
    case tyTypeParam:
      return t.name;
    case tyFunc: {
      if (t.elems.empty()) return "func()";
      std::string s = "func(";
      // Stops before the last element, which is the return type: {int, bool, String} gives
      // "func(int, bool) -> String".
      for (size_t i = 0; i + 1 < t.elems.size(); ++i) {
        if (i) s += ", ";
        s += elemText(i);
      }
      return s + ") -> " + elemText(t.elems.size() - 1);
    }
  }
  return "?";
}

}  // namespace

// ---- scopes ---------------------------------------------------------------------------------------

bool define(Scope& scope, SymbolRef symbol) {
  // The key is copied out first because the next line gives symbol away. The symbol must not be
  // null. If the name is already defined in this scope, the first definition stays and the result
  // is false; parent scopes are not checked, so shadowing is allowed.
  std::string key = symbol->name;
  return scope.symbols.emplace(std::move(key), std::move(symbol)).second;
}

// Searches from the innermost scope outwards, so the nearest definition wins. The pointer returned
// does not own the symbol; null means that no scope on the chain has the name.
Symbol* lookup(const Scope* scope, std::string_view name) {
  std::string key(name);
  for (const Scope* s = scope; s != nullptr; s = s->parent) {
    auto it = s->symbols.find(key);
    if (it != s->symbols.end()) return it->second.get();
  }
  return nullptr;
}

// ---- context ----------------------------------------------------------------------------------------

// A message longer than 4096 bytes is cut after its 4096th byte and ends in "..." (repeated names
// and string constants could otherwise make the messages grow faster than the program).
void emitError(Context& ctx, SourceLocation loc, std::string message) {
  constexpr size_t kMessageLimit = 4096;
  if (message.size() > kMessageLimit) {
    message.resize(kMessageLimit);
    message += "...";
  }
  ctx.diagnostics.push_back(Diagnostic{sevError, loc, std::move(message)});
}

// Overrides the name in the context's namedTypes, so resolveType yields the bound type until the
// destructor undoes it. Only the first bind of a name saves the earlier entry: if T meant String,
// binding it to int and then to bool saves String once.
void TypeParamBindings::bind(std::string_view name, TypeRef type) {
  std::string key(name);
  bool seen = false;
  for (const auto& entry : saved_)
    if (entry.first == key) seen = true;
  if (!seen) {
    auto it = ctx_.namedTypes.find(key);
    // An empty optional records that the name had no entry, which tells the destructor to erase it
    // instead of restoring a type.
    saved_.emplace_back(key, it == ctx_.namedTypes.end() ? std::nullopt : std::optional<TypeRef>(it->second));
  }
  ctx_.namedTypes[key] = std::move(type);
}

// Puts namedTypes back as it was before the first bind. Objects that bind the same name in one
// context must end in reverse order of creation, or an older binding is written back over the
// restored entry.
TypeParamBindings::~TypeParamBindings() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second)
      ctx_.namedTypes[it->first] = *it->second;
    else
      ctx_.namedTypes.erase(it->first);
  }
}

// ---- type resolution --------------------------------------------------------------------------------

std::string joinNames(const List<Name>& names, std::string_view sep) {
  std::string s;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) s += sep;
    s += names[i];
  }
  return s;
}

namespace {
// The primitive type a written name stands for, if any.
bool primitiveKind(std::string_view name, TypeKind& kind) {
  struct Entry {
    std::string_view name;
    TypeKind kind;
  };
  static constexpr Entry kPrimitives[] = {
      {"void", tyVoid},       {"bool", tyBool},       {"bool8", tyBool8},     {"bool16", tyBool16},
      {"bool32", tyBool32},   {"char8", tyChar8},     {"char16", tyChar16},   {"char32", tyChar32},
      {"String", tyStr},      {"str", tyStr},         {"int8", tyInt8},       {"int16", tyInt16},
      {"int32", tyInt32},     {"int64", tyInt64},     {"int", tyInt},         {"uint8", tyUInt8},
      {"uint16", tyUInt16},   {"uint32", tyUInt32},   {"uint64", tyUInt64},   {"uint", tyUInt},
      {"float32", tyFloat32}, {"float64", tyFloat64}, {"float", tyFloat64},
  };
  for (const Entry& e : kPrimitives) {
    if (e.name == name) {
      kind = e.kind;
      return true;
    }
  }
  return false;
}
}  // namespace

// Builds a type from its written form, recursing into components. It reports nothing: an absent
// type expression becomes unknown, which isAssignableTo accepts in both directions.
TypeRef resolveType(const Context& ctx, const TypeExpr* t) {
  if (t == nullptr) return makeUnknown();
  switch (t->kind) {
    case tekNamed: {
      TypeKind kind;
      // Primitives are tried before namedTypes, so an alias or a binding called "int" has no
      // effect here.
      if (primitiveKind(t->typeName(), kind)) return makeSimple(kind);
      auto it = ctx.namedTypes.find(std::string(t->typeName()));
      if (it != ctx.namedTypes.end()) return it->second;
      // An undeclared name becomes a named type and is not diagnosed at this point.
      return makeNamed(t->typeName());
    }
    case tekPath:
      // A path is joined, as in "a::I", without a lookup, so bindings and aliases do not apply to
      // it.
      return makeNamed(joinNames(t->pathSegments(), "::"));
    case tekPointer:
      return makeWrapper(tyPointer, resolveType(ctx, t->pointerPointee()));
    case tekOwn:
      // Ownership leaves no trace in the result: own S1 resolves to the same type as S1.
      return resolveType(ctx, t->pointerPointee());
    case tekRef:
      return makeWrapper(tyRef, resolveType(ctx, t->pointerPointee()));
    case tekMutRef:
      return makeWrapper(tyMutRef, resolveType(ctx, t->pointerPointee()));
    case tekDynRef:
      return makeDynRef(t->dynInterface());
    case tekSlice:
      return makeWrapper(tySlice, resolveType(ctx, t->sliceElement()));
    case tekTuple: {
      std::vector<TypeRef> elems;
      for (const TypeExpr* e : t->tupleElements()) elems.push_back(resolveType(ctx, e));
      return makeTuple(std::move(elems));
    }
    case tekSelf:
      return makeNamed("self");
    // Listing the count enumerator avoids a default case, so compilers that check enum switches
    // can point out a kind not handled here.
    case kTypeExprKindCount:
      break;
  }
  return makeUnknown();
}

}  // namespace jix::full::reference
