// Call checking: calls with explicit type arguments, method calls (the methods table, interface
// references, then the field fallback), and every other call, where arity and argument types are
// compared with a function type and a generic callee's type arguments are inferred, bound-checked
// and written back into the tree.
#include "sema.h"
#include "sema_internal.h"

#include <algorithm>

namespace jix::JIX_NS {

namespace {

// Arguments of unknown, named or type-parameter type are never reported.
void testArgument(SemaContext& ctx, const Expr* call, size_t position, const Type* arg, const Type* param) {
  if (isAssignableTo(arg, param) || isLenientKind(arg)) return;
  emitKept(ctx, call->loc, MessageKey{msArgument, position, param, arg}, "argument ", position, ": expected ", param, ", got ", arg);
}

// Arity and argument types against a method's parameters, the receiver being the first.
void testMethodArguments(SemaContext& ctx, const Expr* call, std::string_view method,
                         const std::vector<const Type*>& args, TypeList params) {
  size_t n = args.size();
  if (n + 1 < params.size()) {
    emitError(ctx, call->loc, message("too few arguments for method '", method, "'"));
  } else if (n + 1 > params.size()) {
    emitError(ctx, call->loc, message("too many arguments for method '", method, "'"));
  } else {
    for (size_t i = 1; i <= n; ++i) testArgument(ctx, call, i, args[i - 1], params[i]);
  }
}

// The name under which a receiver's methods are registered, or "" when it has none.
std::string receiverName(const Type* o) {
  if (o->kind == tyNamed) return std::string(o->name);
  if (o->kind == tyBool || o->kind == tyChar8 || o->kind == tyStr || (o->kind >= tyInt8 && o->kind <= tyFloat64)) {
    return toString(o);
  }
  if (isPointer(o) && firstElem(o) != nullptr && firstElem(o)->kind == tyNamed) return std::string(firstElem(o)->name);
  return {};
}

// The methods registered for a receiver type, or null; found once per type when the tables are
// complete (a receiver's name may be as long as the input, its calls as many).
const MethodList* receiverMethods(SemaContext& ctx, const Type* obj) {
  auto find = [&]() -> const MethodList* {
    std::string receiver = receiverName(obj);
    return receiver.empty() ? nullptr : ctx.methods.find(receiver);
  };
  if (!ctx.globalsDone) return find();
  auto [it, made] = ctx.caches->receiverMethods.try_emplace(obj);
  if (made) it->second = find();
  return it->second;
}

const Type* finishMethodCall(SemaContext& ctx, Expr* call, const Type* obj, Scope& scope) {
  Expr* callee = call->exprCallCallee();
  Name m = callee->exprFieldName();
  std::vector<const Type*> args = checkExprList(ctx, call->exprCallArgs(), scope);
  // The methods table.
  if (const MethodList* list = receiverMethods(ctx, obj)) {
    {
      if (const MethodInfo* info = list->findFirst(m)) {
        testMethodArguments(ctx, call, m, args, info->paramTypes);
        return info->returnType;
      }
    }
  }
  // Interface references.
  if (obj->kind == tyDynRef) {
    NameKey ifaceKey = nameKey(ctx, obj->name);
    if (Decl* const* iface = ctx.interfaces.find(ifaceKey.name, ifaceKey.hash)) {
      if (Decl* sig = interfaceMethod(ctx, *iface, m)) {
        std::vector<const Type*> params;
        const Type* fn = functionTypeOf(ctx, sig->declFuncParams(), sig->declFuncReturnType(), &params);
        testMethodArguments(ctx, call, m, args, params);
        return returnTypeOf(fn);
      }
    }
  }
  // The field fallback, on the object's type found above.
  const Type* f = checkFieldAccess(ctx, callee, obj);
  if (f->kind == tyFunc) {
    size_t k = paramCountOf(f);
    if (args.size() != k) {
      emitError(ctx, call->loc, message("expected ", k, " arguments, got ", args.size()));
    }
    return returnTypeOf(f);
  }
  emitKept(ctx, call->loc, MessageKey{msNonFunctionField, 0, obj, nullptr, sameName(ctx, m).data(), m.size()},
           "cannot call non-function field '", m, "' on type ", obj);
  return makeUnknown();
}

// The declaration behind a named callee: an identifier, or a path looked up joined with "::".
Decl* calleeDecl(const Expr* callee, Scope& scope) {
  Symbol* sym = lookupNamedCallee(callee, scope);
  return sym ? sym->decl : nullptr;
}

// Inference of a generic callee's type arguments for one call, their bounds, and the call's type.
const Type* inferCall(SemaContext& ctx, Expr* call, Decl* decl, const Type* calleeType, TypeList args,
                      List<TypeExpr*>& written) {
  const List<TypeParam>& tps = decl->declFuncTypeParams();
  std::vector<TypeExpr*> inferred = inferCallTypeArgs(ctx, decl, args, call->loc);
  if (inferred.size() != tps.size()) return returnTypeOf(calleeType);
  written = ctx.module->arena.copyList(inferred);
  call->exprCallInferredTypeArgs() = written;
  std::vector<const Type*> resolved;
  resolved.reserve(inferred.size());
  for (TypeExpr* t : inferred) resolved.push_back(resolveType(ctx, t));
  checkTraitBounds(ctx, decl, resolved, call->loc);
  if (decl->declFuncReturnType() == nullptr) return returnTypeOf(calleeType);
  // The declared return type with the type parameters bound to the inferred arguments.
  NamedTypeBindings bindings(ctx);
  for (size_t i = 0; i < tps.size(); ++i) bindings.bind(tps[i].name, resolveType(ctx, inferred[i]));
  return resolveType(ctx, decl->declFuncReturnType());
}

const Type* finishPlainCall(SemaContext& ctx, Expr* call, const Type* calleeType, Scope& scope) {
  Expr* callee = call->exprCallCallee();
  std::vector<const Type*> args = checkExprList(ctx, call->exprCallArgs(), scope);
  Decl* decl = calleeDecl(callee, scope);
  if (calleeType->kind != tyFunc) {
    if (calleeType->kind != tyUnknown) {
      emitKept(ctx, call->loc, MessageKey{msNonFunctionType, 0, calleeType}, "cannot call non-function type ", calleeType);
    }
    return makeUnknown();
  }
  size_t k = paramCountOf(calleeType);
  if (args.size() == k) {
    for (size_t i = 0; i < k; ++i) testArgument(ctx, call, i + 1, args[i], calleeType->elems[i]);
    applyCallRules(ctx, call, calleeType, scope);
  } else {
    emitError(ctx, call->loc, message("expected ", k, " arguments, got ", args.size()));
  }
  // Inference of a generic callee's type arguments, once per call node.
  if (decl == nullptr || decl->kind != dkFunc || decl->declFuncTypeParams().empty() ||
      !call->exprCallInferredTypeArgs().empty()) {
    return returnTypeOf(calleeType);
  }
  // The outcome depends on the callee and the argument types alone while namedTypes holds still:
  // calls alike share it, their written-back type arguments included.
  bool keep = ctx.globalsDone && ctx.bindingDepth == 0;
  CallKey key{decl, calleeType, args.size(), {}};
  if (keep) {
    key.args.assign(args.begin(), args.begin() + std::min(args.size(), decl->declFuncParams().size()));
    auto it = ctx.caches->callOutcomes.find(key);
    if (it != ctx.caches->callOutcomes.end()) {
      const CallOutcome& known = it->second;
      for (const DiagnosticText& m : known.messages) ctx.diagnostics.push_back(Diagnostic{sevError, call->loc, m});
      if (!known.inferred.empty()) call->exprCallInferredTypeArgs() = known.inferred;
      return known.type;
    }
  }
  size_t before = ctx.diagnostics.size();
  CallOutcome outcome;
  outcome.type = inferCall(ctx, call, decl, calleeType, args, outcome.inferred);
  const Type* type = outcome.type;
  if (keep) {
    for (size_t i = before; i < ctx.diagnostics.size(); ++i) outcome.messages.push_back(ctx.diagnostics[i].message);
    ctx.caches->callOutcomes.emplace(std::move(key), std::move(outcome));
  }
  return type;
}

}  // namespace

const Type* finishCall(SemaContext& ctx, Expr* call, const Type* firstType, Scope& scope) {
  Expr* callee = call->exprCallCallee();
  if (callee->kind == ekField) return finishMethodCall(ctx, call, firstType, scope);
  return finishPlainCall(ctx, call, firstType, scope);
}

const Type* checkGenericRef(SemaContext& ctx, Expr* e, Scope& scope) {
  bool isCall = e->kind == ekCall;
  Expr* ref = isCall ? e->exprCallCallee() : e;
  Name name = ref->exprGenericCallee();
  Symbol* sym = lookup(scope, name);
  if (sym == nullptr) {
    emitError(ctx, e->loc, message("undeclared identifier '", name, "'"));
    return makeUnknown();
  }
  if (sym->type == nullptr || sym->type->kind != tyFunc) return makeUnknown();
  const Type* r = returnTypeOf(sym->type);
  if (!isCall) return r;
  // A return type named by a type parameter takes the explicit argument at that position, when
  // that argument is a plain name.
  if (r->kind == tyNamed || r->kind == tyTypeParam) {
    Symbol* global = lookup(*ctx.globalScope, name);
    if (global != nullptr && global->decl != nullptr && global->decl->kind == dkFunc) {
      const List<TypeParam>& tps = global->decl->declFuncTypeParams();
      const List<TypeExpr*>& args = ref->exprGenericTypeArgs();
      // The positions of the type parameters named like the return type, found once per
      // function and type.
      auto [it, made] = ctx.caches->returnParamPositions.try_emplace({global->decl, r});
      if (made) {
        for (size_t i = 0; i < tps.size(); ++i) {
          if (tps[i].name == r->name) it->second.push_back(i);
        }
      }
      for (size_t i : it->second) {
        if (i >= args.size()) break;
        if (args[i] != nullptr && args[i]->kind == tekNamed) return resolveType(ctx, args[i]);
      }
    }
  }
  return r;
}

}  // namespace jix::JIX_NS
