// Expression, call, field-access, ownership, statement and body checking of the reference
// analyser, and its entry point.
#include <algorithm>
#include <string>

#include "ref_internal.h"
#include "ref_sema.h"

namespace jix::full::reference {
namespace {

// Source types for which a failed assignability test stays silent. testArgument and checkLet
// consult it for the argument or initialiser only, so a named type passed where an int is wanted
// gives no message, while the type on the receiving side gets no such relief.
bool isLenientArg(const Type& t) { return t.kind == tyUnknown || t.kind == tyNamed || t.kind == tyTypeParam; }

// The element of a pointer kind; an interface reference has none and gives the unknown type.
TypeRef pointee(const Type& t) {
  if (firstElem(t)) return firstElem(t);
  return makeUnknown();
}

// Moves are kept as a list of names rather than symbols, so the test is a plain search of
// ctx.movedVars. Names enter the list on an owning let, assignment, return or call argument, and
// leave it when the variable is assigned again.
bool isMoved(const Context& ctx, std::string_view name) {
  return std::find(ctx.movedVars.begin(), ctx.movedVars.end(), name) != ctx.movedVars.end();
}

// Accepts null, so callers can pass an optional initialiser or return value directly. Only a bare
// name counts: a field or a call result is neither moved nor tracked as borrowed.
bool isPlainIdent(const Expr* e) { return e != nullptr && e->kind == ekIdent; }

// The result has one entry for each expression, in order. A null expression gives the unknown type
// instead of being dropped, and callers rely on this when they compare the size with a parameter
// count or index both lists together.
std::vector<TypeRef> checkExprList(Context& ctx, const List<Expr*>& exprs, Scope& scope) {
  std::vector<TypeRef> types;
  for (Expr* e : exprs) types.push_back(checkExpr(ctx, e, scope));
  return types;
}

// A braced block checked as a block expression: its own scope, the type of its last statement.
TypeRef checkBlockExpr(Context& ctx, Block* b, Scope& scope) {
  if (b == nullptr) return makeVoid();
  Scope inner;
  inner.parent = &scope;
  TypeRef running = makeVoid();
  // Each statement overwrites the running type, so only the last one counts. As checkStmt gives
  // void for everything but an expression statement, a block that ends in a let has type void even
  // if an expression came before it.
  for (Stmt* s : b->stmts) running = checkStmt(ctx, s, inner);
  return running;
}

// Walks a pattern recursively and defines each name it binds in the given scope, so that the arm
// body can use it. A tuple pattern holding a name and an enum pattern with one inner name defines
// two variables. Literals, ranges and wildcards bind nothing.
void extractPatternBindings(Context& ctx, Pattern* p, Scope& scope) {
  if (p == nullptr) return;
  switch (p->kind) {
    case pkWildcard:
    case pkLiteral:
    case pkRange:
      return;
    case pkIdent: {
      auto sym = std::make_shared<Symbol>();
      sym->kind = symVariable;
      sym->name = std::string(p->patIdent());
      // The type of the matched value is not passed down here, so a bound name has the unknown
      // type.
      sym->type = makeUnknown();
      define(scope, sym);
      return;
    }
    case pkEnum:
      for (Pattern* sub : p->patEnumArgs()) extractPatternBindings(ctx, sub, scope);
      for (const FieldPattern& f : p->patEnumNamed()) extractPatternBindings(ctx, f.pattern, scope);
      return;
    case pkStruct:
      for (const FieldPattern& f : p->patStructFields()) extractPatternBindings(ctx, f.pattern, scope);
      return;
    case pkTuple:
      for (Pattern* sub : p->patTupleElements()) extractPatternBindings(ctx, sub, scope);
      return;
    case pkGuarded:
      extractPatternBindings(ctx, p->patGuardedInner(), scope);
      return;
    case kPatternKindCount:
      return;
  }
}

// ---- field access -----------------------------------------------------------------------------

TypeRef cannotAccess(Context& ctx, const Type& objType, SourceLocation loc) {
  // Reports and returns the unknown type in one step, so that fieldAccessOnType can leave with a
  // single return. It is given the object's full type, so the message shows the pointer or
  // reference as well.
  emitError(ctx, loc, "cannot access field on type " + toString(objType));
  return makeUnknown();
}

// The field f of a value of type objType, reported at loc.
TypeRef fieldAccessOnType(Context& ctx, const TypeRef& objType, std::string_view f, SourceLocation loc) {
  const Type& o = *objType;
  const Type* t = &o;
  // Looks through exactly one pointer or reference, so a field of a pointer to a struct is found
  // like one of the struct itself, while a pointer to a pointer falls to the error at the end. t
  // points into objType and o is kept for the messages.
  if ((o.kind == tyPointer || o.kind == tyRef || o.kind == tyMutRef) && firstElem(o)) t = firstElem(o).get();
  std::string field(f);
  if (t->kind == tyNamed) {
    const std::string& name = t->name;
    constexpr std::string_view kData = "_Data";
    // A type named Shape_Data is the payload of the enum Shape: the suffix is cut off and the enum
    // declaration looked up instead. The name comes from the "data" field of an enum, handled
    // below, so an access such as s.data.Circle_0 passes through this function twice.
    if (name.size() >= kData.size() && std::string_view(name).substr(name.size() - kData.size()) == kData) {
      Symbol* sym = lookup(&ctx.globalScope, std::string_view(name).substr(0, name.size() - kData.size()));
      if (sym == nullptr || sym->decl == nullptr || sym->decl->kind != dkEnum) return cannotAccess(ctx, o, loc);
      for (const EnumVariant& v : sym->decl->declEnumVariants()) {
        // Positional payloads are addressed as variant name, underscore and zero-based index. A
        // variant Rect with two payload types offers Rect_0 and Rect_1, whereas named payload
        // fields are found under their own name, without the variant's.
        for (size_t k = 0; k < v.payloadTypes.size(); ++k)
          if (field == std::string(v.name) + "_" + std::to_string(k)) return resolveType(ctx, v.payloadTypes[k]);
        for (const NameTypePair& nf : v.namedFields)
          if (field == nf.name) return resolveType(ctx, nf.type);
      }
      emitError(ctx, loc, "union '" + name + "' has no field '" + field + "'");
      return makeUnknown();
    }
    Symbol* sym = lookup(&ctx.globalScope, name);
    if (sym == nullptr || sym->decl == nullptr) return cannotAccess(ctx, o, loc);
    Decl* d = sym->decl;
    switch (d->kind) {
      case dkStruct:
        for (const StructField& sf : d->declStructFields())
          if (sf.name == field) return resolveType(ctx, sf.type);
        emitError(ctx, loc, "struct '" + name + "' has no field '" + field + "'");
        return makeUnknown();
      case dkEnum:
        // An enum value has just these two fields. Their types are made from the enum's name
        // alone, with no lookup, and the _Data form is taken apart again by the suffix test above.
        if (field == "tag") return makeNamed(name + "_Tag");
        if (field == "data") return makeNamed(name + "_Data");
        emitError(ctx, loc, "enum '" + name + "' has no field '" + field + "'");
        return makeUnknown();
      case dkUnion:
        for (const UnionField& uf : d->declUnionFields())
          if (uf.name == field) return resolveType(ctx, uf.type);
        emitError(ctx, loc, "union '" + name + "' has no field '" + field + "'");
        return makeUnknown();
      default:
        return cannotAccess(ctx, o, loc);
    }
  }
  if (t->kind == tyDynRef) {
    auto it = ctx.interfaces.find(t->name);
    if (it == ctx.interfaces.end()) {
      emitError(ctx, loc, "unknown interface '" + t->name + "'");
      return makeUnknown();
    }
    for (Decl* m : it->second->declInterfaceMethods()) {
      if (m == nullptr || m->kind != dkFunc || m->declFuncName() != field) continue;
      // An interface method read as a field becomes a function type with the parameters as
      // declared, including the receiver if it is listed. A method without a written return type
      // returns void.
      std::vector<TypeRef> params;
      for (const Param& p : m->declFuncParams()) params.push_back(resolveType(ctx, p.type));
      TypeRef ret = m->declFuncReturnType() ? resolveType(ctx, m->declFuncReturnType()) : makeVoid();
      return makeFunc(std::move(params), std::move(ret));
    }
    emitError(ctx, loc, "interface '" + t->name + "' has no method '" + field + "'");
    return makeUnknown();
  }
  return cannotAccess(ctx, o, loc);
}

// ---- calls ----------------------------------------------------------------------------------------

void testArgument(Context& ctx, size_t position, const Type& arg, const Type& param, SourceLocation loc) {
  // position is the number shown to the user, counted from 1, and does not have to be the index
  // into the parameter list.
  if (!isAssignableTo(arg, param) && !isLenientArg(arg))
    emitError(ctx, loc,
              "argument " + std::to_string(position) + ": expected " + toString(param) + ", got " + toString(arg));
}

// The arity and argument tests of a method whose parameter list starts with the receiver.
void testMethodArguments(Context& ctx, std::string_view method, const std::vector<TypeRef>& params,
                         const std::vector<TypeRef>& args, SourceLocation loc) {
  // params counts the receiver and args does not, hence n + 1. With a receiver and two parameters
  // the size is 3: one argument gives 2 and is too few, two match, three give 4 and are too many.
  // Adding to n, rather than subtracting from the size, avoids unsigned wrap-around for an empty
  // parameter list.
  size_t n = args.size();
  if (n + 1 < params.size()) {
    emitError(ctx, loc, "too few arguments for method '" + std::string(method) + "'");
  } else if (n + 1 > params.size()) {
    emitError(ctx, loc, "too many arguments for method '" + std::string(method) + "'");
  } else {
    // i serves as the parameter index, skipping the receiver at 0, and as the position in the
    // message, which therefore counts from 1 without the receiver.
    for (size_t i = 1; i <= n; ++i) testArgument(ctx, i, *args[i - 1], *params[i], loc);
  }
}

// The name under which a receiver's methods are registered, or "".
std::string receiverTypeName(const Type& o) {
  switch (o.kind) {
    case tyNamed:
      return o.name;
    case tyBool:
    case tyChar8:
    case tyStr:
    case tyInt8:
    case tyInt16:
    case tyInt32:
    case tyInt64:
    case tyInt:
    case tyUInt8:
    case tyUInt16:
    case tyUInt32:
    case tyUInt64:
    case tyUInt:
    case tyFloat32:
    case tyFloat64:
      return toString(o);
    default:
      // Methods are also found through a pointer to a named type, under the name of that type. An
      // empty result tells checkMethodCall to skip the search of registered methods.
      if (isPointer(o) && firstElem(o) && firstElem(o)->kind == tyNamed) return firstElem(o)->name;
      return "";
  }
}

// Resolves a call written as object.name(args) in a fixed order: registered methods of the
// receiver type, then methods of an interface reference, then a field holding a function. The
// object and the arguments are checked first and once, so their own errors appear whichever way
// the name is resolved.
TypeRef checkMethodCall(Context& ctx, Expr* call, Expr* callee, Scope& scope) {
  TypeRef objType = checkExpr(ctx, callee->exprFieldObj(), scope);
  std::string method(callee->exprFieldName());
  std::vector<TypeRef> args = checkExprList(ctx, call->exprCallArgs(), scope);
  SourceLocation loc = call->loc;

  std::string receiver = receiverTypeName(*objType);
  if (!receiver.empty()) {
    auto it = ctx.methods.find(receiver);
    if (it != ctx.methods.end()) {
      for (const MethodInfo& info : it->second) {
        if (info.name != method) continue;
        testMethodArguments(ctx, method, info.paramTypes, args, loc);
        // The first method with the name decides, and its return type is given even when the
        // arguments were wrong, so that the surrounding expression can still be checked.
        return info.returnType;
      }
    }
  }
  if (objType->kind == tyDynRef) {
    auto it = ctx.interfaces.find(objType->name);
    if (it != ctx.interfaces.end()) {
      for (Decl* m : it->second->declInterfaceMethods()) {
        if (m == nullptr || m->kind != dkFunc || m->declFuncName() != method) continue;
        std::vector<TypeRef> params;
        // Interface declarations hold written types, so the parameters are resolved at each call,
        // unlike those of registered methods, which are stored resolved in MethodInfo.
        for (const Param& p : m->declFuncParams()) params.push_back(resolveType(ctx, p.type));
        testMethodArguments(ctx, method, params, args, loc);
        return m->declFuncReturnType() ? resolveType(ctx, m->declFuncReturnType()) : makeVoid();
      }
    }
  }
  // No method: the member as a field of the object's type, called when it is a function.
  TypeRef field = fieldAccessOnType(ctx, objType, method, callee->loc);
  if (field->kind == tyFunc) {
    // A function type lists its parameters and then its return type, so the parameter count is one
    // less than the number of elements: two parameters and a result make three elements and k is
    // 2. For a field only the count is tested, not the argument types.
    size_t k = field->elems.size() - 1;
    if (args.size() != k)
      emitError(ctx, loc, "expected " + std::to_string(k) + " arguments, got " + std::to_string(args.size()));
    return field->elems.back();
  }
  // When the member does not exist at all, fieldAccessOnType has already reported that, and this
  // second message follows it. Anything comparing diagnostics has to expect both.
  emitError(ctx, loc, "cannot call non-function field '" + method + "' on type " + toString(*objType));
  return makeUnknown();
}

// Handles a call with written type arguments. The result is the declared return type, unless that
// is one of the function's own type parameters, in which case the matching written argument takes
// its place.
TypeRef checkExplicitGenericCall(Context& ctx, Expr* call, Expr* callee, Scope& scope) {
  std::string name(callee->exprGenericCallee());
  Symbol* sym = lookup(&scope, name);
  if (sym == nullptr) {
    emitError(ctx, call->loc, "undeclared identifier '" + name + "'");
    return makeUnknown();
  }
  if (!sym->type || sym->type->kind != tyFunc) return makeUnknown();
  TypeRef ret = sym->type->elems.back();
  // A type parameter in the signature may appear as a named type or as a type parameter, so both
  // kinds are compared by name. For a function returning T and called with the type argument
  // Point, T matches parameter 0 and the result is Point.
  if (ret->kind == tyNamed || ret->kind == tyTypeParam) {
    Symbol* global = lookup(&ctx.globalScope, name);
    if (global != nullptr && global->decl != nullptr && global->decl->kind == dkFunc) {
      const List<TypeParam>& tps = global->decl->declFuncTypeParams();
      const List<TypeExpr*>& targs = callee->exprGenericTypeArgs();
      for (size_t i = 0; i < tps.size(); ++i) {
        // Fewer type arguments than parameters may be written, so the index is tested before targs
        // is read.
        if (tps[i].name != ret->name || i >= targs.size()) continue;
        if (targs[i] != nullptr && targs[i]->kind == tekNamed) return resolveType(ctx, targs[i]);
      }
    }
  }
  return ret;
}

// Borrow conflicts and moves into own parameters of a call whose arity matched.
void applyCallRules(Context& ctx, Expr* call, const Type& calleeType, Scope& scope) {
  const List<Expr*>& args = call->exprCallArgs();
  std::vector<std::pair<size_t, std::string>> borrows;
  for (size_t i = 0; i < args.size(); ++i) {
    const Expr* a = args[i];
    if (calleeType.elems[i]->kind != tyMutRef) continue;
    if (a == nullptr || a->kind != ekUnary || a->exprUnaryOp() != tkAmp) continue;
    if (!isPlainIdent(a->exprUnaryOperand())) continue;
    borrows.emplace_back(i, std::string(a->exprUnaryOperand()->exprIdent()));
  }
  // At most as many conflicts as the call has arguments: the first ones, in order of a, then b.
  size_t reported = 0;
  for (size_t a = 0; a < borrows.size() && reported < args.size(); ++a)
    for (size_t b = a + 1; b < borrows.size() && reported < args.size(); ++b)
      if (borrows[a].second == borrows[b].second) {
        emitError(ctx, call->loc,
                  "mutable borrow conflict: arguments " + std::to_string(borrows[a].first + 1) + " and " +
                      std::to_string(borrows[b].first + 1) + " both borrow '&mut " + borrows[a].second + "'");
        ++reported;
      }

  Expr* callee = call->exprCallCallee();
  std::string name;
  if (callee->kind == ekIdent)
    name = std::string(callee->exprIdent());
  else if (callee->kind == ekPath)
    name = joinNames(callee->exprPath(), "::");
  else
    return;
  Symbol* sym = lookup(&scope, name);
  if (sym == nullptr || sym->decl == nullptr || sym->decl->kind != dkFunc) return;
  const List<Param>& params = sym->decl->declFuncParams();
  for (size_t i = 0; i < args.size() && i < params.size(); ++i) {
    const TypeExpr* w = params[i].type;
    if (w != nullptr && w->kind == tekOwn && isPlainIdent(args[i]))
      ctx.movedVars.push_back(std::string(args[i]->exprIdent()));
  }
}

// Checks callee and arguments, tests arity and types, and for a generic function infers the type
// arguments and resolves the return type with them. checkCall has already ruled out a null callee
// and sent field and explicit generic callees elsewhere.
TypeRef checkPlainCall(Context& ctx, Expr* call, Expr* callee, Scope& scope) {
  TypeRef calleeType = checkExpr(ctx, callee, scope);
  std::vector<TypeRef> args = checkExprList(ctx, call->exprCallArgs(), scope);
  Decl* decl = nullptr;
  if (callee->kind == ekIdent || callee->kind == ekPath) {
    std::string name =
        callee->kind == ekIdent ? std::string(callee->exprIdent()) : joinNames(callee->exprPath(), "::");
    if (Symbol* sym = lookup(&scope, name)) decl = sym->decl;
  }
  if (calleeType->kind != tyFunc) {
    // An unknown callee type stays silent here, because an undeclared name, for instance, has
    // already been reported by checkExpr.
    if (calleeType->kind != tyUnknown) emitError(ctx, call->loc, "cannot call non-function type " + toString(*calleeType));
    return makeUnknown();
  }
  size_t k = calleeType->elems.size() - 1;
  size_t n = args.size();
  if (n == k) {
    for (size_t i = 0; i < n; ++i) testArgument(ctx, i + 1, *args[i], *calleeType->elems[i], call->loc);
    if (ctx.inChecked) applyCallRules(ctx, call, *calleeType, scope);
  } else {
    emitError(ctx, call->loc, "expected " + std::to_string(k) + " arguments, got " + std::to_string(n));
  }
  // The list stored on the call also marks it as done: inference runs only while the list is
  // empty, so checking the same expression again does not infer or test the bounds a second time.
  if (decl != nullptr && decl->kind == dkFunc && !decl->declFuncTypeParams().empty() &&
      call->exprCallInferredTypeArgs().empty()) {
    const List<TypeParam>& tps = decl->declFuncTypeParams();
    std::vector<TypeExpr*> inferred = inferTypeArgs(ctx, decl, args, call->loc);
    // Only a complete result, one type for each parameter, is stored. Otherwise the declared
    // return type at the end is used.
    if (inferred.size() == tps.size()) {
      // The syntax tree outlives this local vector, so the list is copied into the module's arena
      // before the call node refers to it.
      call->exprCallInferredTypeArgs() = ctx.arena->copyList(inferred);
      std::vector<TypeRef> resolved;
      for (TypeExpr* t : inferred) resolved.push_back(resolveType(ctx, t));
      checkTraitBounds(ctx, decl, resolved, call->loc);
      if (decl->declFuncReturnType() != nullptr) {
        // The return type is resolved while each type parameter name is bound to its inferred
        // type. For a function taking and returning T, with T inferred as int, the call has type
        // int instead of T.
        TypeParamBindings bindings(ctx);
        for (size_t i = 0; i < tps.size(); ++i) bindings.bind(tps[i].name, resolveType(ctx, inferred[i]));
        return resolveType(ctx, decl->declFuncReturnType());
      }
    }
  }
  return calleeType->elems.back();
}

TypeRef checkCall(Context& ctx, Expr* e, Scope& scope) {
  Expr* callee = e->exprCallCallee();
  if (callee == nullptr) {
    emitError(ctx, e->loc, "internal error: nil callee in call expression");
    return makeUnknown();
  }
  // These two forms must be picked out before checkPlainCall, which checks the callee as an
  // ordinary expression: a method name would then be treated as a field read and reported as
  // missing.
  if (callee->kind == ekGenericCall) return checkExplicitGenericCall(ctx, e, callee, scope);
  if (callee->kind == ekField) return checkMethodCall(ctx, e, callee, scope);
  return checkPlainCall(ctx, e, callee, scope);
}

// ---- operators and forms ------------------------------------------------------------------------

TypeRef checkUnary(Context& ctx, Expr* e, Scope& scope) {
  TypeRef t = checkExpr(ctx, e->exprUnaryOperand(), scope);
  switch (e->exprUnaryOp()) {
    case tkBang:
      if (!isBool(*t)) emitError(ctx, e->loc, "'!' requires bool operand");
      // The result is bool even after an error, so one wrong operand does not also spoil the
      // condition around it.
      return makeBool();
    case tkMinus:
    case tkTilde:
      if (!isNumeric(*t)) emitError(ctx, e->loc, "unary '-' requires numeric operand");
      return t;
    case tkStar:
      if (!isPointer(*t)) {
        emitError(ctx, e->loc, "dereference requires pointer operand");
        return makeUnknown();
      }
      return pointee(*t);
    case tkAmp:
      // Address-of gives the mutable reference kind for every operand, without looking at whether
      // the variable is mutable.
      return makeWrapper(tyMutRef, t);
    case tkPlusPlus:
    case tkMinusMinus:
      return t;
    default:
      return makeUnknown();
  }
}

TypeRef checkBinary(Context& ctx, Expr* e, Scope& scope) {
  TypeRef l = checkExpr(ctx, e->exprBinaryLeft(), scope);
  TypeRef r = checkExpr(ctx, e->exprBinaryRight(), scope);
  switch (e->exprBinaryOp()) {
    case tkPlus:
    case tkMinus:
    case tkStar:
    case tkSlash:
    case tkPercent:
    case tkStarStar:
      if (!isNumeric(*l) || !isNumeric(*r)) {
        emitError(ctx, e->loc,
                  "arithmetic operator requires numeric operands (" + toString(*l) + ", " + toString(*r) + ")");
        return makeUnknown();
      }
      // The widest float decides: float64 on either side gives float64, otherwise any float gives
      // float32. Two integers take the type of the left operand, so int8 plus int64 is int8.
      if (l->kind == tyFloat64 || r->kind == tyFloat64) return makeSimple(tyFloat64);
      if (isFloat(*l) || isFloat(*r)) return makeSimple(tyFloat32);
      return l;
    case tkAmp:
    case tkPipe:
    case tkCaret:
    case tkShl:
    case tkShr:
      if (!isInteger(*l) || !isInteger(*r)) emitError(ctx, e->loc, "bitwise operator requires integer operands");
      return l;
    case tkAmpAmp:
    case tkPipePipe:
      if (!isBool(*l) || !isBool(*r)) emitError(ctx, e->loc, "logical operator requires bool operands");
      return makeBool();
    case tkEqEq:
    case tkBangEq:
    case tkLt:
    case tkLtEq:
    case tkGt:
    case tkGtEq:
      // Assignability in one direction is enough, so the order of the operands does not matter.
      if (!isAssignableTo(*l, *r) && !isAssignableTo(*r, *l))
        emitError(ctx, e->loc, "cannot compare types " + toString(*l) + " and " + toString(*r));
      return makeBool();
    default:
      return makeUnknown();
  }
}

TypeRef checkAssign(Context& ctx, Expr* e, Scope& scope) {
  Expr* target = e->exprAssignTarget();
  Expr* value = e->exprAssignValue();
  if (ctx.inChecked && isPlainIdent(target)) {
    auto it = std::find(ctx.movedVars.begin(), ctx.movedVars.end(), target->exprIdent());
    if (it != ctx.movedVars.end()) ctx.movedVars.erase(it);
  }
  TypeRef t = checkExpr(ctx, target, scope);
  TypeRef v = checkExpr(ctx, value, scope);
  if (!isAssignableTo(*v, *t)) emitError(ctx, e->loc, "cannot assign " + toString(*v) + " to " + toString(*t));
  // A dereferenced target's operand is checked again for a write through a shared reference;
  // assignments inside that second check are not checked a third time (nested targets would
  // otherwise double the work and the messages at every level).
  if (ctx.inChecked && !ctx.recheckingDerefTarget && target != nullptr && target->kind == ekUnary &&
      target->exprUnaryOp() == tkStar) {
    ctx.recheckingDerefTarget = true;
    TypeRef through = checkExpr(ctx, target->exprUnaryOperand(), scope);
    ctx.recheckingDerefTarget = false;
    if (through->kind == tyRef)
      emitError(ctx, e->loc,
                "cannot assign through shared reference '&T' in checked function \u2014 use '&mut T' instead");
  }
  if (ctx.inChecked && isPlainIdent(value)) {
    Symbol* sym = lookup(&scope, value->exprIdent());
    if (sym != nullptr && sym->owned) ctx.movedVars.push_back(std::string(value->exprIdent()));
  }
  return t;
}

TypeRef checkIndex(Context& ctx, Expr* e, Scope& scope) {
  TypeRef o = checkExpr(ctx, e->exprIndexObj(), scope);
  TypeRef i = checkExpr(ctx, e->exprIndexIdx(), scope);
  if (!isInteger(*i)) emitError(ctx, e->loc, "index must be integer");
  if (o->kind == tySlice) {
    // Besides giving a type, the check leaves a mark on the tree: slice indexing inside a checked
    // function is flagged as needing a bounds check. Raw pointers and strings get no such flag.
    if (ctx.inChecked) e->exprIndexBoundsCheck() = true;
    return pointee(*o);
  }
  if (isPointer(*o)) return pointee(*o);
  if (o->kind == tyStr) return makeSimple(tyChar8);
  emitError(ctx, e->loc, "cannot index non-slice/non-pointer type");
  return makeUnknown();
}

TypeRef checkSpawn(Context& ctx, Expr* e, Scope& scope) {
  Expr* callee = e->exprSpawnCallee();
  checkExpr(ctx, callee, scope);
  checkExprList(ctx, e->exprSpawnArgs(), scope);
  std::string name;
  bool hasName = false;
  if (callee != nullptr && callee->kind == ekIdent) {
    name = std::string(callee->exprIdent());
    hasName = true;
  } else if (callee != nullptr && callee->kind == ekPath) {
    // The path is joined with an underscore here, not with the "::" used for calls, so worker::run
    // is looked up globally as worker_run.
    name = joinNames(callee->exprPath(), "_");
    hasName = true;
  }
  if (hasName) {
    Symbol* sym = lookup(&ctx.globalScope, name);
    if (sym != nullptr && sym->decl != nullptr && sym->decl->kind == dkFunc && sym->decl->declFuncIsAsync())
      e->exprSpawnAsync() = true;
  }
  // A spawn has the type pointer to void whatever the callee returns; the async flag above is the
  // only thing that depends on the callee.
  return makeWrapper(tyPointer, makeVoid());
}

TypeRef checkMatch(Context& ctx, Expr* e, Scope& scope) {
  checkExpr(ctx, e->exprMatchSubject(), scope);
  TypeRef result = makeUnknown();
  for (const MatchArm& arm : e->exprMatchArms()) {
    Scope armScope;
    armScope.parent = &scope;
    extractPatternBindings(ctx, arm.pattern, armScope);
    TypeRef a = checkExpr(ctx, arm.body, armScope);
    // The first arm with a known type sets the result, and later arms are compared with it. For
    // arms of unknown, int and str type the result becomes int and the third arm is reported. A
    // match without arms stays unknown.
    if (result->kind == tyUnknown) {
      result = a;
    } else if (!typeEquals(a, result) && a->kind != tyUnknown) {
      emitError(ctx, arm.body->loc, "match arm type mismatch");
    }
  }
  return result;
}

TypeRef checkIdent(Context& ctx, Expr* e, Scope& scope) {
  std::string_view name = e->exprIdent();
  // Tested before the lookup, so a moved variable is reported as moved even though its symbol is
  // still in scope. The unknown result then passes as a lenient argument and causes no further
  // mismatch there.
  if (ctx.inChecked && isMoved(ctx, name)) {
    emitError(ctx, e->loc, "use of moved value '" + std::string(name) + "'");
    return makeUnknown();
  }
  Symbol* sym = lookup(&scope, name);
  if (sym == nullptr) {
    emitError(ctx, e->loc, "undeclared identifier '" + std::string(name) + "'");
    return makeUnknown();
  }
  return sym->type ? sym->type : makeUnknown();
}

TypeRef checkPath(Context& ctx, Expr* e, Scope& scope) {
  const List<Name>& segs = e->exprPath();
  // The full joined path is tried first, then the first segment alone. If Color::Red is not
  // registered as a whole, the expression takes the type of Color, and if that fails too the error
  // names only Color.
  Symbol* sym = lookup(&scope, joinNames(segs, "::"));
  std::string first = segs.empty() ? std::string() : std::string(segs[0]);
  if (sym == nullptr) sym = lookup(&scope, first);
  if (sym == nullptr) {
    emitError(ctx, e->loc, "undeclared identifier '" + first + "'");
    return makeUnknown();
  }
  return sym->type ? sym->type : makeUnknown();
}

// A literal's type does not depend on its surroundings. A character literal is a 32-bit character,
// while indexing a string gives an 8-bit one, and null is a pointer to the unknown type.
TypeRef checkLiteral(const Expr* e) {
  switch (e->exprLit().kind) {
    case tkIntLit: return makeInt();
    case tkFloatLit: return makeSimple(tyFloat64);
    case tkStringLit: return makeStr();
    case tkCharLit: return makeSimple(tyChar32);
    case tkBoolLit: return makeBool();
    case tkNull: return makeWrapper(tyPointer, makeUnknown());
    default: return makeUnknown();
  }
}

}  // namespace

// The central dispatcher, which the helpers above call back for their operands. Callers
// dereference the result untested, so a new case must return a type, using the unknown one after
// an error and never a null reference. Checking may also write to the tree, as for bounds checks,
// inferred type arguments and async spawns.
TypeRef checkExpr(Context& ctx, Expr* e, Scope& scope) {
  if (e == nullptr) return makeUnknown();
  switch (e->kind) {
    case ekLiteral:
      return checkLiteral(e);
    case ekIdent:
      return checkIdent(ctx, e, scope);
    case ekSelf: {
      Symbol* sym = lookup(&scope, "self");
      if (sym != nullptr && sym->type) return sym->type;
      return makeNamed("self");
    }
    case ekPath:
      return checkPath(ctx, e, scope);
    case ekSizeOf:
      return makeInt();
    case ekIntrinsic:
      return e->exprIntrinsic() == ikLine || e->exprIntrinsic() == ikColumn ? makeInt() : makeStr();
    case ekUnary:
      return checkUnary(ctx, e, scope);
    case ekPostfix: {
      TypeRef t = checkExpr(ctx, e->exprPostfixOperand(), scope);
      if (!isNumeric(*t)) emitError(ctx, e->loc, "increment/decrement requires numeric operand");
      return t;
    }
    case ekBinary:
      return checkBinary(ctx, e, scope);
    case ekAssign:
      return checkAssign(ctx, e, scope);
    case ekTernary: {
      TypeRef c = checkExpr(ctx, e->exprTernaryCond(), scope);
      if (!isBool(*c)) emitError(ctx, e->loc, "ternary condition must be bool");
      TypeRef a = checkExpr(ctx, e->exprTernaryThen(), scope);
      TypeRef b = checkExpr(ctx, e->exprTernaryElse(), scope);
      if (!typeEquals(a, b)) emitError(ctx, e->loc, "ternary branches must have same type");
      return a;
    }
    case ekRange: {
      TypeRef a = checkExpr(ctx, e->exprRangeLo(), scope);
      TypeRef b = checkExpr(ctx, e->exprRangeHi(), scope);
      if (!typeEquals(a, b)) emitError(ctx, e->loc, "range bounds must have same type");
      return makeWrapper(tyRange, a);
    }
    case ekCall:
      return checkCall(ctx, e, scope);
    // Reached when the generic name is not the callee of an ordinary call, since checkCall handles
    // that form itself. It gives the function's declared return type, with no type arguments put
    // in.
    case ekGenericCall: {
      std::string name(e->exprGenericCallee());
      Symbol* sym = lookup(&scope, name);
      if (sym == nullptr) {
        emitError(ctx, e->loc, "undeclared identifier '" + name + "'");
        return makeUnknown();
      }
      if (sym->type && sym->type->kind == tyFunc) return sym->type->elems.back();
      return makeUnknown();
    }
    case ekIndex:
      return checkIndex(ctx, e, scope);
    case ekField: {
      TypeRef o = checkExpr(ctx, e->exprFieldObj(), scope);
      return fieldAccessOnType(ctx, o, e->exprFieldName(), e->loc);
    }
    case ekStructInit: {
      Symbol* sym = lookup(&ctx.globalScope, e->exprStructInitName());
      if (sym == nullptr || sym->kind != symType) {
        emitError(ctx, e->loc, "unknown struct type '" + std::string(e->exprStructInitName()) + "'");
        return makeUnknown();
      }
      return makeNamed(e->exprStructInitName());
    }
    case ekSlice: {
      const List<Expr*>& elems = e->exprSliceElements();
      if (elems.empty()) return makeWrapper(tySlice, makeUnknown());
      TypeRef first = checkExpr(ctx, elems[0], scope);
      for (size_t i = 1; i < elems.size(); ++i) {
        TypeRef t = checkExpr(ctx, elems[i], scope);
        // Each element is compared with the first, not with its neighbour, so an int followed by a
        // string and a float gives two messages.
        if (!typeEquals(t, first)) emitError(ctx, e->loc, "slice elements must have same type");
      }
      return makeWrapper(tySlice, first);
    }
    case ekSpread:
      return checkExpr(ctx, e->exprSpreadOperand(), scope);
    case ekTuple:
      return makeTuple(checkExprList(ctx, e->exprTupleElements(), scope));
    case ekCast:
      checkExpr(ctx, e->exprCastOperand(), scope);
      return resolveType(ctx, e->exprCastType());
    case ekIs:
      checkExpr(ctx, e->exprIsOperand(), scope);
      return makeBool();
    case ekTry:
      checkExpr(ctx, e->exprTryOperand(), scope);
      return makeInt();
    case ekUnwrap:
      checkExpr(ctx, e->exprUnwrapOperand(), scope);
      return makeInt();
    case ekSpawn:
      return checkSpawn(ctx, e, scope);
    case ekAwait:
      checkExpr(ctx, e->exprAwaitOperand(), scope);
      return makeWrapper(tyPointer, makeVoid());
    case ekBorrow:
      return checkExpr(ctx, e->exprBorrowOperand(), scope);
    case ekBlock:
      return checkBlockExpr(ctx, e->exprBlock(), scope);
    case ekMatch:
      return checkMatch(ctx, e, scope);
    case kExprKindCount:
      break;
  }
  return makeUnknown();
}

// ---- statements -------------------------------------------------------------------------------------

namespace {

void checkLet(Context& ctx, Stmt* s, Scope& scope) {
  Expr* init = s->stmtLetInit();
  TypeExpr* written = s->stmtLetType();
  // The initialiser is checked before the variable is defined, so a name in it refers to what was
  // visible before this let.
  TypeRef initType = init != nullptr ? checkExpr(ctx, init, scope) : makeVoid();
  TypeRef declared = written != nullptr ? resolveType(ctx, written) : initType;
  if (written != nullptr && init != nullptr && !isAssignableTo(*initType, *declared) && !isLenientArg(*initType))
    emitError(ctx, s->loc, "cannot assign " + toString(*initType) + " to " + toString(*declared));
  if (written == nullptr && init == nullptr)
    emitError(ctx, s->loc, "variable must have either type annotation or initializer");
  auto sym = std::make_shared<Symbol>();
  sym->kind = symVariable;
  sym->name = std::string(s->stmtLetName());
  sym->type = declared;
  sym->isMutable = s->stmtLetMut();
  // Ownership comes only from a written own type. A variable whose type is taken from its
  // initialiser is not owned, even if the initialiser is.
  sym->owned = written != nullptr && written->kind == tekOwn;
  if (!define(scope, sym)) emitError(ctx, s->loc, "duplicate variable '" + std::string(s->stmtLetName()) + "'");
  if (ctx.inChecked && isPlainIdent(init)) {
    Symbol* src = lookup(&scope, init->exprIdent());
    if (src != nullptr && src->owned) ctx.movedVars.push_back(std::string(init->exprIdent()));
  }
}

void checkCondition(Context& ctx, Expr* cond, Scope& scope, SourceLocation loc, const char* message) {
  TypeRef t = checkExpr(ctx, cond, scope);
  if (!isBool(*t)) emitError(ctx, loc, message);
}

void checkStaticAssert(Context& ctx, Stmt* s, Scope& scope) {
  checkCondition(ctx, s->stmtStaticAssertCond(), scope, s->loc, "static_assert condition must be bool");
  CtValue v = evalTopExpr(ctx, s->stmtStaticAssertCond());
  // Only a condition that evaluates to false is reported here. One that gives no compile-time bool
  // passes this step, having had just the type test above.
  if (v.kind != ctkBool || v.boolVal) return;
  std::string message = "static assertion failed";
  if (s->stmtStaticAssertMsg() != nullptr) {
    CtValue m = evalTopExpr(ctx, s->stmtStaticAssertMsg());
    // A message that does not evaluate to a string leaves the default text in place.
    if (m.kind == ctkString) message = m.strVal;
  }
  emitError(ctx, s->loc, message);
}

void checkEmit(Context& ctx, Stmt* s, Scope& scope) {
  TypeRef t = checkExpr(ctx, s->stmtEmitExpr(), scope);
  CtValue v = evalTopExpr(ctx, s->stmtEmitExpr());
  if (v.kind == ctkString) {
    // The evaluated text is copied to the arena because v ends with this function, while the
    // statement keeps the text. Success returns before the type test, which serves only
    // expressions without a compile-time string.
    s->stmtEmitEvaluated() = ctx.arena->copyText(v.strVal);
    return;
  }
  if (t->kind != tyUnknown && t->kind != tyStr) emitError(ctx, s->loc, "#emit requires a string expression");
}

}  // namespace

// Only an expression statement has a type of its own; the others break out to the void at the end,
// which is what gives a block its type in checkBlockExpr.
TypeRef checkStmt(Context& ctx, Stmt* s, Scope& scope) {
  if (s == nullptr) return makeVoid();
  switch (s->kind) {
    case skExpr:
      return checkExpr(ctx, s->stmtExpr(), scope);
    case skLet:
      checkLet(ctx, s, scope);
      break;
    case skIf:
      checkCondition(ctx, s->stmtIfCond(), scope, s->loc, "if condition must be bool");
      // The list of moved names is not saved or restored around a branch, so a variable moved in
      // one arm counts as moved in the arms checked after it and behind the whole statement.
      checkBlockExpr(ctx, s->stmtIfThen(), scope);
      for (const ElseIf& arm : s->stmtIfElseIfs()) {
        checkCondition(ctx, arm.cond, scope, arm.cond != nullptr ? arm.cond->loc : arm.loc,
                       "else-if condition must be bool");
        checkBlockExpr(ctx, arm.body, scope);
      }
      if (s->stmtIfElse() != nullptr) checkBlockExpr(ctx, s->stmtIfElse(), scope);
      break;
    case skWhile:
      checkCondition(ctx, s->stmtWhileCond(), scope, s->loc, "while condition must be bool");
      checkBlockExpr(ctx, s->stmtWhileBody(), scope);
      break;
    case skDoWhile:
      checkBlockExpr(ctx, s->stmtDoWhileBody(), scope);
      // The condition is checked in the outer scope after the body's scope has ended, so variables
      // declared in the body are not visible in it.
      checkCondition(ctx, s->stmtDoWhileCond(), scope, s->loc, "do-while condition must be bool");
      break;
    case skLoop:
      checkBlockExpr(ctx, s->stmtLoopBody(), scope);
      break;
    case skFor: {
      checkExpr(ctx, s->stmtForIter(), scope);
      // The loop variable lives in a scope between the surrounding one and the body's own. The
      // iterator is checked before it exists, so it cannot refer to the variable.
      Scope loopScope;
      loopScope.parent = &scope;
      auto sym = std::make_shared<Symbol>();
      sym->kind = symVariable;
      sym->name = std::string(s->stmtForVar());
      sym->type = makeUnknown();
      sym->isMutable = true;
      define(loopScope, sym);
      checkBlockExpr(ctx, s->stmtForBody(), loopScope);
      break;
    }
    case skReturn: {
      Expr* v = s->stmtReturnValue();
      if (v == nullptr) break;
      checkExpr(ctx, v, scope);
      if (ctx.inChecked && isPlainIdent(v)) {
        Symbol* sym = lookup(&scope, v->exprIdent());
        if (sym != nullptr && sym->owned) ctx.movedVars.push_back(std::string(v->exprIdent()));
      }
      break;
    }
    case skStaticAssert:
      checkStaticAssert(ctx, s, scope);
      break;
    case skComptime:
      evalTopBlock(ctx, s->stmtComptimeBlock());
      break;
    case skEmit:
      checkEmit(ctx, s, scope);
      break;
    case skDecl:
      if (s->stmtDecl() != nullptr && s->stmtDecl()->kind == dkFunc)
        emitError(ctx, s->loc, "nested functions not yet supported");
      break;
    case skMatch:
    case skBreak:
    case skContinue:
    case kStmtKindCount:
      break;
  }
  return makeVoid();
}

void checkFunc(Context& ctx, Decl* d) {
  if (d->declFuncBody() == nullptr) return;
  // The body of a generic function is skipped, as its type parameters have no concrete types here;
  // its calls are still checked against its signature. Both early returns come before any change
  // to ctx.
  if (!d->declFuncTypeParams().empty()) return;
  bool savedChecked = ctx.inChecked;
  ctx.inChecked = std::find(d->attributes.begin(), d->attributes.end(), Name("Checked")) != d->attributes.end();
  // Moved names belong to one function, so the list starts empty for each checked one. Unchecked
  // functions neither read nor extend it, so leftovers do no harm there.
  if (ctx.inChecked) ctx.movedVars.clear();
  Scope fnScope;
  fnScope.parent = &ctx.globalScope;
  for (const Param& p : d->declFuncParams()) {
    auto sym = std::make_shared<Symbol>();
    sym->kind = symVariable;
    sym->name = std::string(p.name);
    sym->type = resolveType(ctx, p.type);
    define(fnScope, sym);
  }
  // The statements are checked directly in the scope that holds the parameters, not through
  // checkBlockExpr, so a top-level let and a parameter share one scope.
  for (Stmt* s : d->declFuncBody()->stmts) checkStmt(ctx, s, fnScope);
  ctx.inChecked = savedChecked;
}

std::vector<Diagnostic> analyze(const std::shared_ptr<Module>& module) {
  Context ctx;
  ctx.module = module.get();
  ctx.arena = &module->arena;
  // All globals must be collected before any body is checked, so that a function can use
  // declarations that come later in the module.
  collectGlobals(ctx);
  for (Decl* d : module->items)
    if (d != nullptr && d->kind == dkFunc) checkFunc(ctx, d);
  // A member of a local object is not moved implicitly on return, so the explicit move saves
  // copying the diagnostics.
  return std::move(ctx.diagnostics);
}

}  // namespace jix::full::reference
