// The declaration pass: every top-level declaration enters the global scope and the tables of
// named types, methods and interfaces, in source order; names declared twice are reported; then
// every constant is folded.
#include "sema.h"
#include "sema_internal.h"

#include <cstdint>

namespace jix::JIX_NS {

namespace {

// Polynomial hash over a prefix, extended one byte at a time, so all prefixes of a name are
// hashed in one pass.
constexpr uint64_t kPrefixHashBase = 1099511628211ull;
uint64_t extendHash(uint64_t h, char c) { return h * kPrefixHashBase + static_cast<unsigned char>(c) + 1; }
uint64_t textHash(std::string_view s) {
  uint64_t h = 0;
  for (char c : s) h = extendHash(h, c);
  return h;
}

class DeclarationPass {
 public:
  explicit DeclarationPass(SemaContext& ctx) : ctx_(ctx), arena_(*ctx.arena) {}

  void run() {
    for (Decl* d : ctx_.module->items) enter(d);
    // Constants fold in order; the evaluator keeps values across the evaluations only while the
    // constants they read cannot change any more (folded or not, those before the cursor are final).
    // A constant's position is its offset in the source, when the constants stand in increasing
    // offsets (otherwise nothing is kept while they fold).
    SemaCaches& caches = *ctx_.caches;
    const std::vector<Decl*>& items = ctx_.module->items;
    bool ordered = true;
    size_t last = 0;
    for (Decl* d : items) {
      if (d == nullptr || d->kind != dkConst) continue;
      if (last != 0 && d->loc.offset <= last - 1) ordered = false;
      last = size_t{d->loc.offset} + 1;
    }
    for (Decl* d : items) {
      if (d == nullptr || d->kind != dkConst) continue;
      caches.foldCursor = ordered ? d->loc.offset : SIZE_MAX;
      caches.foldOrdered = ordered;
      constFoldConstDecl(ctx_, d);
    }
    caches.foldCursor = SIZE_MAX;
    caches.foldOrdered = false;
  }

 private:
  void enter(Decl* d) {
    if (d == nullptr) return;
    switch (d->kind) {
      case dkFunc:
        enterFunc(d);
        break;
      case dkExternFunc:
        enterExternFunc(d);
        break;
      case dkStruct:
        enterNamedType(d, d->declStructName());
        break;
      case dkUnion:
        enterNamedType(d, d->declUnionName());
        break;
      case dkEnum:
        enterEnum(d);
        break;
      case dkInterface:
        enterInterface(d);
        break;
      case dkTypeAlias:
        enterAlias(d);
        break;
      case dkConst:
        enterConst(d);
        break;
      case dkImpl:
        enterExtend(d);
        break;
      case dkUse:
        enterImport(d);
        break;
      case dkModule:
      case dkExternVar:
      case dkExternBlock:
      case kDeclKindCount:
        break;
    }
  }

  Symbol* newSymbol(SymbolKind kind, std::string_view name, const Type* type, Decl* decl, bool isPub) {
    return arena_.make<Symbol>(Symbol{kind, name, type, decl, false, isPub, false});
  }

  void duplicate(const Decl* d, std::string_view name) {
    emitError(ctx_, d->loc, message("duplicate symbol '", name, "'"));
  }

  // Defines the symbol; a name already taken is reported.
  void defineOrReport(Decl* d, Symbol* sym) {
    if (!define(*ctx_.globalScope, sym)) duplicate(d, sym->name);
  }

  void bindTypeParams(NamedTypeBindings& bindings, const List<TypeParam>& params) {
    for (const TypeParam& tp : params) bindings.bind(tp.name, typeParamOf(ctx_, tp.name));
  }

  // The function's type is resolved (with its type parameters bound) only when something keeps
  // it: a new symbol, a completed declaration, a method. Resolution has no other effect, so a
  // declaration that is dropped (say the millionth unreadable one, all named "") costs nothing.
  void enterFunc(Decl* d) {
    Name name = d->declFuncName();
    const Type* type = nullptr;
    auto functionType = [&] {
      if (type == nullptr) {
        NamedTypeBindings bindings(ctx_);
        bindTypeParams(bindings, d->declFuncTypeParams());
        type = functionTypeOf(ctx_, d->declFuncParams(), d->declFuncReturnType(), &paramTypes_);
      }
      return type;
    };
    Symbol* found = findHere(*ctx_.globalScope, name);
    if (found == nullptr) {
      define(*ctx_.globalScope, newSymbol(symFunction, name, functionType(), d, d->isPub));
    } else {
      bool hasBody = d->declFuncBody() != nullptr;
      if (found->kind == symFunction) {
        bool foundIsBodyless =
            found->decl != nullptr && found->decl->kind == dkFunc && found->decl->declFuncBody() == nullptr;
        if (foundIsBodyless && hasBody) {
          // A definition completes an earlier body-less declaration.
          found->decl = d;
          found->type = functionType();
        } else if (hasBody) {
          duplicate(d, name);
        }
      } else {
        duplicate(d, name);
      }
    }
    if (isMethodCandidate(d)) {
      functionType();
      registerMethodByName(d, paramTypes_, returnTypeOf(type));
    }
  }

  bool isMethodCandidate(const Decl* d) const {
    const List<Param>& params = d->declFuncParams();
    return !params.empty() && params[0].name == "self" && d->declFuncName().size() >= 2 &&
           !ctx_.caches->structNames.empty();
  }

  // A function Type_method whose first parameter is self is a method of the struct Type declared
  // earlier; the longest such prefix wins.
  void registerMethodByName(Decl* d, const std::vector<const Type*>& paramTypes, const Type* returnType) {
    Name name = d->declFuncName();
    prefixHashes_.resize(name.size() + 1);
    prefixHashes_[0] = 0;
    for (size_t i = 0; i < name.size(); ++i) prefixHashes_[i + 1] = extendHash(prefixHashes_[i], name[i]);
    for (size_t i = name.size() - 1; i >= 1; --i) {
      if (name[i] != '_') continue;
      std::string_view receiver = name.substr(0, i);
      auto [first, last] = ctx_.caches->structNames.equal_range(prefixHashes_[i]);
      bool isStruct = false;
      for (auto it = first; it != last && !isStruct; ++it) isStruct = it->second == receiver;
      if (!isStruct) continue;
      MethodInfo m{name.substr(i + 1), d, copyTypes(paramTypes), returnType};
      ctx_.methods[receiver].append(m);
      return;
    }
  }

  TypeList copyTypes(const std::vector<const Type*>& types) {
    List<const Type*> l = arena_.copyList(types);
    return TypeList(l.begin(), l.size());
  }

  void enterExternFunc(Decl* d) {
    Name name = d->declExtFuncName();
    const Type* type = functionTypeOf(ctx_, d->declExtFuncParams(), d->declExtFuncReturnType());
    Symbol* sym = newSymbol(symFunction, name, type, d, d->isPub);
    if (!define(*ctx_.globalScope, sym)) {
      if (lookup(*ctx_.globalScope, name)->kind != symFunction) duplicate(d, name);
    }
  }

  // Structs, unions and the type part of enums.
  void enterNamedType(Decl* d, Name name) {
    const Type* named = namedTypeOf(ctx_, name);
    Symbol* sym = newSymbol(symType, name, named, d, d->isPub);
    if (define(*ctx_.globalScope, sym)) {
      if (d->kind == dkStruct) ctx_.caches->structNames.emplace(textHash(name), name);
    } else {
      duplicate(d, name);
    }
    ctx_.namedTypes[name] = named;
  }

  void enterEnum(Decl* d) {
    Name name = d->declEnumName();
    enterNamedType(d, name);
    if (d->declEnumVariants().empty()) return;
    // Each variant is the constant Name_Variant of the tag type; the enum's name may be long, so
    // it is stored and hashed once for all of them.
    const Type* tagType = namedTypeOf(ctx_, concatText(arena_, name, "_Tag"));
    JoinedHead head = joinedHead(*ctx_.globalScope, name);
    for (const EnumVariant& v : d->declEnumVariants()) {
      define(*ctx_.globalScope, head, v.name, newSymbol(symConst, v.name, tagType, d, d->isPub));
    }
  }

  void enterInterface(Decl* d) {
    Name name = d->declInterfaceName();
    // Keyed by the name's first view, so that lookups through another view of a long name
    // compare by address.
    NameKey key = nameKey(ctx_, name);
    if (Decl** slot = ctx_.interfaces.find(key.name, key.hash)) {
      *slot = d;
    } else {
      ctx_.interfaces.insertHashed(key.hash, key.name, d);
    }
    const Type* named = namedTypeOf(ctx_, name);
    defineOrReport(d, newSymbol(symType, name, named, d, d->isPub));
    ctx_.namedTypes[name] = named;
    for (Name assoc : d->declInterfaceAssocTypes()) ctx_.namedTypes[assoc] = typeParamOf(ctx_, assoc);
  }

  void enterAlias(Decl* d) {
    Name name = d->declAliasName();
    const Type* target = resolveType(ctx_, d->declAliasType());
    defineOrReport(d, newSymbol(symType, name, target, d, d->isPub));
    ctx_.namedTypes[name] = target;
  }

  void enterConst(Decl* d) {
    const Type* type = resolveType(ctx_, d->declConstType());
    defineOrReport(d, newSymbol(symConst, d->declConstName(), type, d, d->isPub));
  }

  void enterExtend(Decl* d) {
    Name receiver = d->declImplTypeName();
    MethodList& methods = ctx_.methods[receiver];
    JoinedHead head = joinedHead(*ctx_.globalScope, receiver);
    const List<TypeParam>& blockParams = d->declImplTypeParams();
    NamedTypeBindings bindings(ctx_);
    bindTypeParams(bindings, blockParams);
    std::vector<const Type*> paramTypes;
    for (Decl* m : d->declImplMethods()) {
      if (m == nullptr || m->kind != dkFunc) continue;
      // The block's own list stands for each member's (lists are never written in place, so
      // sharing it is the same as a copy).
      if (!blockParams.empty()) m->declFuncTypeParams() = blockParams;
      const Type* type = functionTypeOf(ctx_, m->declFuncParams(), m->declFuncReturnType(), &paramTypes);
      MethodInfo info{m->declFuncName(), m, copyTypes(paramTypes), returnTypeOf(type)};
      methods.append(info);
      define(*ctx_.globalScope, head, m->declFuncName(), newSymbol(symFunction, m->declFuncName(), type, m, true));
    }
  }

  void enterImport(Decl* d) {
    const List<Name>& path = d->declUsePath();
    if (path.empty()) return;
    switch (d->declUseKind()) {
      case ukSingle:
        enterImportedName(path.back(), symFunction);
        break;
      case ukGlob:
        enterImportedName(path.back(), symModule);
        break;
      case ukMulti:
        for (Name n : d->declUseNames()) enterImportedName(n, symFunction);
        break;
    }
  }

  void enterImportedName(Name name, SymbolKind kind) {
    if (lookup(*ctx_.globalScope, name) != nullptr) return;
    define(*ctx_.globalScope, newSymbol(kind, name, makeUnknown(), nullptr, true));
  }

  SemaContext& ctx_;
  AstArena& arena_;
  std::vector<uint64_t> prefixHashes_;
  std::vector<const Type*> paramTypes_;
};

}  // namespace

void collectGlobals(SemaContext& ctx) {
  DeclarationPass(ctx).run();
  ctx.globalsDone = true;
}

}  // namespace jix::JIX_NS
