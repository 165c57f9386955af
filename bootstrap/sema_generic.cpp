// Generic calls: inferring type arguments from argument types, turning types back into written
// types, and checking the interface bounds of type parameters.
#include "sema.h"
#include "sema_internal.h"

namespace jix::JIX_NS {

bool typeExprReferencesTypeParam(const TypeExpr* t, std::string_view name) {
  // Walks down single-child forms without recursion; lists recurse.
  while (t != nullptr) {
    switch (t->kind) {
      case tekNamed:
        if (t->typeName() == name) return true;
        for (const TypeExpr* arg : t->typeArgs()) {
          if (typeExprReferencesTypeParam(arg, name)) return true;
        }
        return false;
      case tekPath:
      case tekDynRef:
      case tekSelf:
        return false;
      case tekSlice:
        t = t->sliceElement();
        break;
      case tekPointer:
      case tekOwn:
        t = t->pointerPointee();
        break;
      case tekRef:
      case tekMutRef:
        if (t->refLifetime() == name) return true;
        t = t->pointerPointee();
        break;
      case tekTuple:
        for (const TypeExpr* el : t->tupleElements()) {
          if (typeExprReferencesTypeParam(el, name)) return true;
        }
        return false;
      case kTypeExprKindCount:
        return false;
    }
  }
  return false;
}

TypeExpr* typeToTypeExpr(AstArena& arena, const Type* t) {
  // A chain of pointer kinds is built from the outside in by a loop: an inferred type can nest
  // deeper than recursion allows.
  TypeExpr* root = nullptr;
  TypeExpr** slot = &root;
  for (;;) {
    switch (t->kind) {
      case tyPointer:
      case tyRef:
      case tyMutRef: {
        if (t->elems.empty()) {
          TypeExpr* v = arena.newTypeExpr(tekNamed, SourceLocation{});
          v->typeName() = arena.copyText("void");
          *slot = v;
          return root;
        }
        TypeExprKind kind = t->kind == tyPointer ? tekPointer : t->kind == tyRef ? tekRef : tekMutRef;
        TypeExpr* p = arena.newTypeExpr(kind, SourceLocation{});
        *slot = p;
        slot = &p->pointerPointee();
        t = t->elems[0];
        break;
      }
      default: {
        TypeExpr* n = arena.newTypeExpr(tekNamed, SourceLocation{});
        n->typeName() = arena.copyText(toString(t));
        *slot = n;
        return root;
      }
    }
  }
}

std::vector<TypeExpr*> inferTypeArgs(SemaContext& ctx, Decl* fn, TypeList argTypes, SourceLocation loc) {
  std::vector<TypeExpr*> result;
  const List<Param>& params = fn->declFuncParams();
  AstArena& treeArena = ctx.module->arena;
  for (const TypeParam& tp : fn->declFuncTypeParams()) {
    if (tp.isLifetime) {
      bool found = false;
      for (size_t i = 0; i < params.size() && i < argTypes.size(); ++i) {
        const TypeExpr* w = params[i].type;
        if (w != nullptr && (w->kind == tekRef || w->kind == tekMutRef) && w->refLifetime() == tp.name) {
          found = true;
          break;
        }
      }
      if (!found) return {};
      TypeExpr* lifetime = treeArena.newTypeExpr(tekNamed, SourceLocation{});
      lifetime->typeName() = treeArena.copyText("lifetime");
      result.push_back(lifetime);
      continue;
    }
    const Type* binding = nullptr;
    for (size_t i = 0; i < params.size() && i < argTypes.size(); ++i) {
      const TypeExpr* w = params[i].type;
      const Type* a = argTypes[i];
      if (w == nullptr || w->kind == tekOwn || w->kind == tekPointer) continue;
      if (!typeExprReferencesTypeParam(w, tp.name)) continue;
      const Type* candidate = a;
      if ((w->kind == tekRef || w->kind == tekMutRef) && typeExprReferencesTypeParam(w->pointerPointee(), tp.name) &&
          isPointer(a) && firstElem(a) != nullptr) {
        candidate = firstElem(a);
      }
      if (binding == nullptr) {
        binding = candidate;
      } else if (typeEquals(binding, candidate)) {
        // confirmed
      } else if (isAssignableTo(a, binding)) {
        // the binding stays
      } else if (isAssignableTo(binding, a)) {
        binding = a;
      } else {
        emitError(ctx, loc, message("conflicting types for type parameter '", tp.name, "': ", binding, " vs ", candidate));
        return {};
      }
    }
    if (binding == nullptr || binding->kind == tyUnknown) return {};
    result.push_back(typeToTypeExpr(treeArena, binding));
  }
  return result;
}

bool typeImplements(SemaContext& ctx, const Type* t, std::string_view interfaceName) {
  if (t->kind == tyUnknown) return true;
  std::string_view name;
  if (t->kind == tyNamed) {
    name = t->name;
  } else if (isPointer(t) && firstElem(t) != nullptr && firstElem(t)->kind == tyNamed) {
    name = firstElem(t)->name;
  }
  if (name.empty()) return false;
  Decl* const* iface = ctx.interfaces.find(interfaceName);
  if (iface == nullptr) return true;
  const MethodList* methods = ctx.methods.find(name);
  if (methods == nullptr) return false;
  for (const Decl* m : (*iface)->declInterfaceMethods()) {
    if (m == nullptr || m->kind != dkFunc) continue;
    if (methods->findFirst(m->declFuncName()) == nullptr) return false;
  }
  return true;
}

void checkTraitBounds(SemaContext& ctx, Decl* fn, TypeList typeArgs, SourceLocation loc) {
  const List<TypeParam>& tps = fn->declFuncTypeParams();
  for (size_t i = 0; i < tps.size() && i < typeArgs.size(); ++i) {
    if (typeArgs[i] == nullptr) continue;
    for (Name bound : tps[i].bounds) {
      if (!typeImplements(ctx, typeArgs[i], bound)) {
        emitError(ctx, loc, message("type '", typeArgs[i], "' does not implement trait '", bound, "'"));
      }
    }
  }
}

}  // namespace jix::JIX_NS
