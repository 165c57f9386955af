// The declaration pass (global names, the name tables, duplicates, extend blocks, constant folding)
// and the generic machinery used at call sites (inference, written type arguments, bounds).
#include <algorithm>
#include <string>

#include "ref_internal.h"

namespace jix::full::reference {
namespace {

SymbolRef newSymbol(SymbolKind kind, std::string_view name, TypeRef type, Decl* decl, bool isPub) {
  auto s = std::make_shared<Symbol>();
  s->kind = kind;
  s->name = std::string(name);
  s->type = std::move(type);
  s->decl = decl;
  s->isPub = isPub;
  return s;
}

void reportDuplicate(Context& ctx, Decl* d, std::string_view name) {
  emitError(ctx, d->loc, "duplicate symbol '" + std::string(name) + "'");
}

// Each parameter name is bound to a type-parameter type, so a T in a signature resolves as a
// parameter. Callers must do this before they resolve parameter or return types.
void bindTypeParams(TypeParamBindings& bindings, const List<TypeParam>& params) {
  for (const TypeParam& p : params) bindings.bind(p.name, makeTypeParam(p.name));
}

std::vector<TypeRef> resolveParams(const Context& ctx, const List<Param>& params) {
  std::vector<TypeRef> types;
  for (const Param& p : params) types.push_back(resolveType(ctx, p.type));
  return types;
}

// A missing return type in the source arrives here as null and means void.
TypeRef resolveReturn(const Context& ctx, const TypeExpr* ret) {
  return ret == nullptr ? makeVoid() : resolveType(ctx, ret);
}

// Defines a symbol that any earlier one of the same name refuses with a duplicate report.
void defineOrReport(Context& ctx, Decl* d, SymbolRef sym) {
  // The name is copied first because sym is moved into define, and the duplicate report still
  // needs it afterwards.
  std::string name = sym->name;
  if (!define(ctx.globalScope, std::move(sym))) reportDuplicate(ctx, d, name);
}

// Enters a function under its global name and, when its first parameter is self, also in the
// method table of its receiver. Type parameters are bound before the signature is resolved, and
// the same resolved params and return type serve both entries.
void enterFunc(Context& ctx, Decl* d) {
  std::string_view name = d->declFuncName();
  TypeParamBindings bindings(ctx);
  bindTypeParams(bindings, d->declFuncTypeParams());
  std::vector<TypeRef> params = resolveParams(ctx, d->declFuncParams());
  TypeRef ret = resolveReturn(ctx, d->declFuncReturnType());
  TypeRef fnType = makeFunc(params, ret);
  SymbolRef sym = newSymbol(symFunction, name, fnType, d, d->isPub);
  // A refused define means the name is taken. A bodyless declaration followed by one with a body
  // is a prototype and its definition, which is accepted. A second body, or a body for a name held
  // by an import or an extern function, is a duplicate. A repeated declaration without a body
  // passes silently when the holder is a function.
  if (!define(ctx.globalScope, sym)) {
    Symbol* found = lookup(&ctx.globalScope, name);
    bool hasBody = d->declFuncBody() != nullptr;
    if (found->kind == symFunction) {
      if (found->decl != nullptr && found->decl->kind == dkFunc && found->decl->declFuncBody() == nullptr) {
        if (hasBody) {
          // The existing symbol is updated in place, so later lookups of the name reach the
          // declaration that has the body and its signature.
          found->decl = d;
          found->type = fnType;
        }
      } else if (hasBody) {
        reportDuplicate(ctx, d, name);
      }
    } else {
      reportDuplicate(ctx, d, name);
    }
  }
  // A method by its name: Receiver_method with a first parameter named self, where Receiver is
  // the longest prefix that names a struct already declared.
  const List<Param>& ps = d->declFuncParams();
  if (!ps.empty() && ps[0].name == "self") {
    // The index runs from the last character down to 1, so the receiver part is never empty and
    // longer prefixes are tried first. For Foo_bar_baz, a struct Foo_bar gives method baz; if only
    // Foo is a struct, the method is bar_baz.
    for (size_t i = name.size(); i-- > 1;) {
      if (name[i] != '_') continue;
      Symbol* recv = lookup(&ctx.globalScope, name.substr(0, i));
      // Aliases, enums, unions and interfaces are also symType, so the declaration kind is checked
      // to let structs alone through. A prefix that fails does not end the search; the next
      // shorter one is tried.
      if (recv == nullptr || recv->kind != symType || recv->decl == nullptr || recv->decl->kind != dkStruct) continue;
      ctx.methods[std::string(name.substr(0, i))].push_back(
          MethodInfo{std::string(name.substr(i + 1)), d, params, ret});
      break;
    }
  }
}

void enterExternFunc(Context& ctx, Decl* d) {
  std::vector<TypeRef> params = resolveParams(ctx, d->declExtFuncParams());
  TypeRef ret = resolveReturn(ctx, d->declExtFuncReturnType());
  SymbolRef sym = newSymbol(symFunction, d->declExtFuncName(), makeFunc(params, ret), d, d->isPub);
  // An extern function may repeat the name of any function already entered: the first symbol stays
  // and nothing is reported. A clash with a type, constant or module is an error.
  if (!define(ctx.globalScope, sym)) {
    Symbol* found = lookup(&ctx.globalScope, d->declExtFuncName());
    if (found->kind != symFunction) reportDuplicate(ctx, d, d->declExtFuncName());
  }
}

void enterNamedType(Context& ctx, Decl* d, std::string_view name) {
  // The type is made from the name alone, without looking at fields or variants, so a type that
  // mentions itself needs no special handling here.
  TypeRef t = makeNamed(name);
  defineOrReport(ctx, d, newSymbol(symType, name, t, d, d->isPub));
  ctx.namedTypes[std::string(name)] = t;
}

void enterEnum(Context& ctx, Decl* d) {
  std::string_view name = d->declEnumName();
  enterNamedType(ctx, d, name);
  for (const EnumVariant& v : d->declEnumVariants()) {
    // Variant Red of enum Color becomes the constant Color_Red with type Color_Tag. The result of
    // define is not checked, so a clash on such a name is not reported.
    std::string constName = std::string(name) + "_" + std::string(v.name);
    define(ctx.globalScope, newSymbol(symConst, constName, makeNamed(std::string(name) + "_Tag"), d, d->isPub));
  }
}

void enterInterface(Context& ctx, Decl* d) {
  std::string_view name = d->declInterfaceName();
  // typeImplements reads this table to find the methods a bound requires.
  ctx.interfaces[std::string(name)] = d;
  enterNamedType(ctx, d, name);
  // Associated type names go into the module-wide name table as type parameters, so signatures
  // resolved later can mention them.
  for (Name assoc : d->declInterfaceAssocTypes()) ctx.namedTypes[std::string(assoc)] = makeTypeParam(assoc);
}

void enterAlias(Context& ctx, Decl* d) {
  // The target is resolved at this point in item order, and the alias name then stands for that
  // resolved type rather than a new named one.
  TypeRef t = resolveType(ctx, d->declAliasType());
  defineOrReport(ctx, d, newSymbol(symType, d->declAliasName(), t, d, d->isPub));
  ctx.namedTypes[std::string(d->declAliasName())] = t;
}

void enterConst(Context& ctx, Decl* d) {
  TypeRef t = resolveType(ctx, d->declConstType());
  defineOrReport(ctx, d, newSymbol(symConst, d->declConstName(), t, d, d->isPub));
}

void enterExtend(Context& ctx, Decl* d) {
  std::string receiver(d->declImplTypeName());
  // The receiver gets a method list even if the block is empty. typeImplements fails a type with
  // no list at all, so an empty extend block is enough to satisfy an interface that has no
  // methods.
  ctx.methods.try_emplace(receiver);
  TypeParamBindings bindings(ctx);
  const List<TypeParam>& blockParams = d->declImplTypeParams();
  bindTypeParams(bindings, blockParams);
  for (Decl* m : d->declImplMethods()) {
    if (m == nullptr || m->kind != dkFunc) continue;
    // Parameters of the extend block are copied onto each method in place of its own list, because
    // inferTypeArgs and checkTraitBounds read type parameters from the function declaration alone.
    if (!blockParams.empty()) {
      std::vector<TypeParam> copy(blockParams.begin(), blockParams.end());
      m->declFuncTypeParams() = ctx.arena->copyList(copy);
    }
    std::vector<TypeRef> params = resolveParams(ctx, m->declFuncParams());
    TypeRef ret = resolveReturn(ctx, m->declFuncReturnType());
    ctx.methods[receiver].push_back(MethodInfo{std::string(m->declFuncName()), m, params, ret});
    // Method bar of receiver Foo is also reachable as the global function Foo_bar, always public.
    // A name already taken keeps its earlier symbol, with no report.
    define(ctx.globalScope,
           newSymbol(symFunction, receiver + "_" + std::string(m->declFuncName()), makeFunc(params, ret), m, true));
  }
}

// An import yields to any name already present. Its symbol has unknown type and no declaration,
// and enterFunc relies on that null check when a later function has the same name.
void enterImportName(Context& ctx, SymbolKind kind, std::string_view name) {
  if (lookup(&ctx.globalScope, name) != nullptr) return;
  define(ctx.globalScope, newSymbol(kind, name, makeUnknown(), nullptr, true));
}

void enterImport(Context& ctx, Decl* d) {
  const List<Name>& path = d->declUsePath();
  if (path.empty()) return;
  switch (d->declUseKind()) {
    case ukSingle:
      enterImportName(ctx, symFunction, path.back());
      break;
    case ukGlob:
      enterImportName(ctx, symModule, path.back());
      break;
    case ukMulti:
      for (Name n : d->declUseNames()) enterImportName(ctx, symFunction, n);
      break;
  }
}

}  // namespace

void collectGlobals(Context& ctx) {
  // Items are entered in source order, which matters: a Receiver_method function is attached only
  // to a struct that precedes it.
  for (Decl* d : ctx.module->items) {
    if (d == nullptr) continue;
    switch (d->kind) {
      case dkFunc: enterFunc(ctx, d); break;
      case dkExternFunc: enterExternFunc(ctx, d); break;
      case dkStruct: enterNamedType(ctx, d, d->declStructName()); break;
      case dkUnion: enterNamedType(ctx, d, d->declUnionName()); break;
      case dkEnum: enterEnum(ctx, d); break;
      case dkInterface: enterInterface(ctx, d); break;
      case dkTypeAlias: enterAlias(ctx, d); break;
      case dkConst: enterConst(ctx, d); break;
      case dkImpl: enterExtend(ctx, d); break;
      case dkUse: enterImport(ctx, d); break;
      case dkModule:
      case dkExternVar:
      case dkExternBlock:
      case kDeclKindCount:
        break;
    }
  }
  // Folding waits for a second pass, when the names of all items have been entered, so a constant
  // can refer to one declared further down.
  for (Decl* d : ctx.module->items)
    if (d != nullptr && d->kind == dkConst) constFoldConstDecl(ctx, d);
}

// ---- generics -------------------------------------------------------------------------------------

bool typeExprReferencesTypeParam(const TypeExpr* t, std::string_view name) {
  if (t == nullptr) return false;
  switch (t->kind) {
    // A named type matches by its own name or through its arguments at any depth, so both T and
    // List<T> mention T.
    case tekNamed:
      if (t->typeName() == name) return true;
      for (const TypeExpr* a : t->typeArgs())
        if (typeExprReferencesTypeParam(a, name)) return true;
      return false;
    case tekPath:
    case tekDynRef:
    case tekSelf:
      return false;
    case tekSlice:
      return typeExprReferencesTypeParam(t->sliceElement(), name);
    case tekPointer:
    case tekOwn:
      return typeExprReferencesTypeParam(t->pointerPointee(), name);
    case tekRef:
    case tekMutRef:
      // The lifetime of a reference counts as a mention too, besides whatever its pointee
      // contains.
      if (t->refLifetime() == name) return true;
      return typeExprReferencesTypeParam(t->pointerPointee(), name);
    case tekTuple:
      for (const TypeExpr* e : t->tupleElements())
        if (typeExprReferencesTypeParam(e, name)) return true;
      return false;
    case kTypeExprKindCount:
      break;
  }
  return false;
}

// Turns a resolved type back into syntax so that an inferred argument has the same form as a
// written one. Pointers and references are rebuilt level by level; any other type becomes a single
// named node holding its printed form.
TypeExpr* typeToTypeExpr(Context& ctx, const Type& t) {
  AstArena& arena = *ctx.arena;
  if (t.kind == tyPointer || t.kind == tyRef || t.kind == tyMutRef) {
    if (firstElem(t)) {
      TypeExprKind k = t.kind == tyPointer ? tekPointer : t.kind == tyRef ? tekRef : tekMutRef;
      TypeExpr* node = arena.newTypeExpr(k, SourceLocation{});
      node->pointerPointee() = typeToTypeExpr(ctx, *firstElem(t));
      return node;
    }
    // A pointer or reference without an element type becomes the plain name void.
    TypeExpr* node = arena.newTypeExpr(tekNamed, SourceLocation{});
    node->typeName() = arena.copyText("void");
    return node;
  }
  TypeExpr* node = arena.newTypeExpr(tekNamed, SourceLocation{});
  node->typeName() = arena.copyText(toString(t));
  return node;
}

std::vector<TypeExpr*> inferTypeArgs(Context& ctx, Decl* decl, const std::vector<TypeRef>& argTypes,
                                     SourceLocation loc) {
  // The result has one entry per type parameter, in declaration order. An empty result means
  // inference failed, or that the function has no type parameters.
  std::vector<TypeExpr*> result;
  const List<Param>& params = decl->declFuncParams();
  // Extra arguments or unfilled parameters are ignored here; only pairs that exist on both sides
  // take part.
  size_t walk = std::min(params.size(), argTypes.size());
  for (const TypeParam& p : decl->declFuncTypeParams()) {
    // A lifetime is accepted if some paired parameter is itself a reference carrying it. The
    // placeholder node keeps later entries lined up with their parameters.
    if (p.isLifetime) {
      bool found = false;
      for (size_t i = 0; i < walk && !found; ++i) {
        const TypeExpr* w = params[i].type;
        if (w != nullptr && (w->kind == tekRef || w->kind == tekMutRef) && w->refLifetime() == p.name) found = true;
      }
      if (!found) return {};
      TypeExpr* node = ctx.arena->newTypeExpr(tekNamed, SourceLocation{});
      node->typeName() = ctx.arena->copyText("lifetime");
      result.push_back(node);
      continue;
    }
    TypeRef binding;
    for (size_t i = 0; i < walk; ++i) {
      const TypeExpr* w = params[i].type;
      const TypeRef& a = argTypes[i];
      // Owned and raw pointer parameters give no evidence, so a T that occurs only behind them
      // stays unbound and inference fails.
      if (w != nullptr && (w->kind == tekOwn || w->kind == tekPointer)) continue;
      if (!typeExprReferencesTypeParam(w, p.name)) continue;
      TypeRef candidate = a;
      // For a parameter &T, a pointer argument contributes its pointee: a pointer to i32 gives T =
      // i32. A plain i32 argument gives i32 as well, since the candidate is then the argument type
      // itself.
      if ((w->kind == tekRef || w->kind == tekMutRef) && typeExprReferencesTypeParam(w->pointerPointee(), p.name) &&
          isPointer(*a) && firstElem(*a))
        candidate = firstElem(*a);
      // The first candidate binds the parameter. Later ones may agree, fit into the binding, or
      // widen it: if i32 came first and an i64 follows that can accept i32, the binding becomes
      // i64. Only when neither direction works is a conflict reported.
      if (!binding) {
        binding = candidate;
      } else if (typeEquals(binding, candidate)) {
        // confirmed
      } else if (isAssignableTo(*a, *binding)) {
        // kept
      } else if (isAssignableTo(*binding, *a)) {
        binding = a;
      } else {
        emitError(ctx, loc,
                  "conflicting types for type parameter '" + std::string(p.name) + "': " + toString(*binding) + " vs " +
                      toString(*candidate));
        return {};
      }
    }
    // A parameter without usable evidence fails the whole inference, but without an error message,
    // unlike a conflict.
    if (!binding || binding->kind == tyUnknown) return {};
    result.push_back(typeToTypeExpr(ctx, *binding));
  }
  return result;
}

bool typeImplements(const Context& ctx, const Type& t, std::string_view interfaceName) {
  // An unknown type passes every bound, so it causes no further error here.
  if (t.kind == tyUnknown) return true;
  std::string name;
  // Besides a named type, one level of pointer to a named type is looked through, and the methods
  // of the pointee count.
  if (t.kind == tyNamed)
    name = t.name;
  else if (isPointer(t) && firstElem(t) && firstElem(t)->kind == tyNamed)
    name = firstElem(t)->name;
  if (name.empty()) return false;
  auto iface = ctx.interfaces.find(std::string(interfaceName));
  // A bound that names no interface in this module's table is treated as met.
  if (iface == ctx.interfaces.end()) return true;
  auto methods = ctx.methods.find(name);
  if (methods == ctx.methods.end()) return false;
  for (const Decl* m : iface->second->declInterfaceMethods()) {
    if (m == nullptr || m->kind != dkFunc) continue;
    bool has = false;
    // Methods are matched by name only; parameter and return types are not compared.
    for (const MethodInfo& info : methods->second)
      if (info.name == m->declFuncName()) has = true;
    if (!has) return false;
  }
  return true;
}

void checkTraitBounds(Context& ctx, Decl* decl, const std::vector<TypeRef>& typeArgs, SourceLocation loc) {
  const List<TypeParam>& params = decl->declFuncTypeParams();
  for (size_t i = 0; i < params.size(); ++i) {
    // Arguments are matched to parameters by position. Missing or null ones are skipped, while
    // each failed bound on the rest gets its own error.
    if (i >= typeArgs.size() || !typeArgs[i]) continue;
    for (Name bound : params[i].bounds) {
      if (!typeImplements(ctx, *typeArgs[i], bound))
        emitError(ctx, loc,
                  "type '" + toString(*typeArgs[i]) + "' does not implement trait '" + std::string(bound) + "'");
    }
  }
}

}  // namespace jix::full::reference
