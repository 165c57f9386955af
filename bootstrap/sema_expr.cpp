// Expression checking: names, literals, operators, assignments, indexing, literals of structs,
// slices and tuples, block and match expressions, the remaining forms, and field access. Calls are
// in sema_call.cpp.
//
// Left-deep chains (a + b + c ..., a.f().g()[i] ...) can be as long as the input, since the parser
// builds them in a loop; checkExpr walks such a chain with an explicit stack: down the
// first-checked child of each link, then back up, finishing each link with its first child's type.
// Every other form recurses, to a depth the parser has already bounded.
#include "sema.h"
#include "sema_internal.h"

#include <algorithm>

namespace jix::JIX_NS {

namespace {

// The child a link of a chain checks before anything else, for the forms that can chain without
// bound; null for every other form.
Expr* chainChild(Expr* e) {
  // The child returned here has to be the one whose type finishLink expects as its first argument;
  // finishLink checks whatever else the form holds, such as a right operand or an index. A null
  // operand also ends the walk, so the form itself becomes the leaf and ends up in checkLeaf.
  switch (e->kind) {
    case ekBinary:
      return e->exprBinaryLeft();
    case ekCall: {
      Expr* callee = e->exprCallCallee();
      // A null result sends these calls to checkLeaf, which treats a missing callee and explicit
      // type arguments separately.
      if (callee == nullptr || callee->kind == ekGenericCall) return nullptr;
      // For a method call a.f() the walk steps over the field node straight to a, so finishCall
      // receives the type of the object and not that of a member. A plain call f() gives the
      // callee itself.
      return callee->kind == ekField ? callee->exprFieldObj() : callee;
    }
    case ekIndex:
      return e->exprIndexObj();
    case ekField:
      return e->exprFieldObj();
    case ekPostfix:
      return e->exprPostfixOperand();
    case ekUnary:
      return e->exprUnaryOperand();
    case ekTry:
      return e->exprTryOperand();
    case ekUnwrap:
      return e->exprUnwrapOperand();
    case ekAwait:
      return e->exprAwaitOperand();
    case ekCast:
      return e->exprCastOperand();
    case ekIs:
      return e->exprIsOperand();
    case ekSpread:
      return e->exprSpreadOperand();
    case ekBorrow:
      return e->exprBorrowOperand();
    default:
      return nullptr;
  }
}

// The element type of a pointer or slice; an interface reference has none.
const Type* elementOrUnknown(const Type* t) {
  const Type* el = firstElem(t);
  return el ? el : makeUnknown();
}

const Type* checkUnary(SemaContext& ctx, Expr* e, const Type* t) {
  // The operand has already been checked and t is its type. After an error the result is still the
  // most likely type (bool for '!', the operand's own type for a sign), so the enclosing
  // expression can go on being checked; only a failed dereference falls back to unknown.
  switch (e->exprUnaryOp()) {
    case tkBang:
      if (!isBool(t)) emitError(ctx, e->loc, "'!' requires bool operand");
      return makeBool();
    case tkMinus:
    case tkTilde:
      if (!isNumeric(t)) emitError(ctx, e->loc, "unary '-' requires numeric operand");
      return t;
    case tkStar:
      if (!isPointer(t)) {
        emitError(ctx, e->loc, "dereference requires pointer operand");
        return makeUnknown();
      }
      return elementOrUnknown(t);
    case tkAmp:
      return makeMutRef(*ctx.types, t);
    case tkPlusPlus:
    case tkMinusMinus:
      return t;
    default:
      return makeUnknown();
  }
}

const Type* binaryResult(SemaContext& ctx, Expr* e, const Type* l, const Type* r) {
  // Both operands are already checked. Logical operators and comparisons yield bool even after an
  // error, and bitwise ones keep the left type, while failed arithmetic yields unknown.
  switch (e->exprBinaryOp()) {
    case tkPlus:
    case tkMinus:
    case tkStar:
    case tkSlash:
    case tkPercent:
    case tkStarStar:
      if (!isNumeric(l) || !isNumeric(r)) {
        emitKept(ctx, e->loc, MessageKey{msArithmetic, 0, l, r}, "arithmetic operator requires numeric operands (", l,
                 ", ", r, ")");
        return makeUnknown();
      }
      // The order of these tests sets the precedence: float64 on either side wins, then float32,
      // and two integers take the left operand's type. So int + float32 gives float32, and float32
      // + float64 gives float64.
      if (l->kind == tyFloat64 || r->kind == tyFloat64) return makeFloat64();
      if (isFloat(l) || isFloat(r)) return makeFloat32();
      return l;
    case tkAmp:
    case tkPipe:
    case tkCaret:
    case tkShl:
    case tkShr:
      if (!isInteger(l) || !isInteger(r)) emitError(ctx, e->loc, "bitwise operator requires integer operands");
      return l;
    case tkAmpAmp:
    case tkPipePipe:
      if (!isBool(l) || !isBool(r)) emitError(ctx, e->loc, "logical operator requires bool operands");
      return makeBool();
    case tkEqEq:
    case tkBangEq:
    case tkLt:
    case tkLtEq:
    case tkGt:
    case tkGtEq:
      // One direction is enough, so swapping the operands of a comparison never changes whether it
      // is accepted.
      if (!isAssignableTo(l, r) && !isAssignableTo(r, l)) {
        emitKept(ctx, e->loc, MessageKey{msCompare, 0, l, r}, "cannot compare types ", l, " and ", r);
      }
      return makeBool();
    default:
      return makeUnknown();
  }
}

const Type* checkIndex(SemaContext& ctx, Expr* e, const Type* obj, Scope& scope) {
  // The walk in checkExpr has checked the object before this point, so the index expression comes
  // second, in source order. A bad index type is reported, but the element type is still worked
  // out below.
  const Type* idx = checkExpr(ctx, e->exprIndexIdx(), scope);
  if (!isInteger(idx)) emitError(ctx, e->loc, "index must be integer");
  if (isSlice(obj)) {
    // The flag is left on the tree only for slices, and only while ctx.inChecked is set. Pointers
    // and strings take the later returns and leave the node untouched.
    if (ctx.inChecked) e->exprIndexBoundsCheck() = true;
    return elementOrUnknown(obj);
  }
  if (isPointer(obj)) return elementOrUnknown(obj);
  if (obj->kind == tyStr) return makeChar8();
  emitError(ctx, e->loc, "cannot index non-slice/non-pointer type");
  return makeUnknown();
}

// The second half of a chain link, given the type of its first-checked child.
const Type* finishLink(SemaContext& ctx, Expr* e, const Type* first, Scope& scope) {
  switch (e->kind) {
    case ekBinary:
      // The right operand goes through a fresh checkExpr and so costs a nesting level, unlike the
      // left one. a + b + c stays on one level per operand, while a + (b + (c + d)) goes one
      // deeper with each parenthesis.
      return binaryResult(ctx, e, first, checkExpr(ctx, e->exprBinaryRight(), scope));
    case ekCall:
      return finishCall(ctx, e, first, scope);
    case ekIndex:
      return checkIndex(ctx, e, first, scope);
    case ekField:
      return checkFieldAccess(ctx, e, first);
    case ekPostfix:
      if (!isNumeric(first)) emitError(ctx, e->loc, "increment/decrement requires numeric operand");
      return first;
    case ekUnary:
      return checkUnary(ctx, e, first);
    case ekTry:
    case ekUnwrap:
      return makeInt();
    case ekAwait:
      return makePointer(*ctx.types, makeVoid());
    case ekCast:
      return resolveType(ctx, e->exprCastType());
    case ekIs:
      return makeBool();
    case ekSpread:
    case ekBorrow:
      return first;
    default:
      return makeUnknown();
  }
}

const Type* checkIdent(SemaContext& ctx, Expr* e, Scope& scope) {
  // The test for a moved value comes before the lookup, so a moved name gives one report and an
  // unknown type, whatever its symbol says.
  if (reportUseOfMovedValue(ctx, e)) return makeUnknown();
  Symbol* sym = lookup(scope, e->exprIdent());
  if (sym == nullptr) {
    emitError(ctx, e->loc, message("undeclared identifier '", e->exprIdent(), "'"));
    return makeUnknown();
  }
  // A symbol may exist without a type; it then counts as unknown, with no message.
  return sym->type ? sym->type : makeUnknown();
}

const Type* checkPath(SemaContext& ctx, Expr* e, Scope& scope) {
  const List<Name>& segs = e->exprPath();
  // The whole path is tried first, as one name such as a::b. If that is not defined, the first
  // segment alone decides, and the expression takes the type of that symbol. The later segments
  // play no part in the fallback.
  Symbol* sym = lookup(scope, joinPath(segs, "::"));
  if (sym == nullptr && !segs.empty()) sym = lookup(scope, segs[0]);
  if (sym == nullptr) {
    emitError(ctx, e->loc, message("undeclared identifier '", segs.empty() ? std::string_view() : segs[0], "'"));
    return makeUnknown();
  }
  return sym->type ? sym->type : makeUnknown();
}

const Type* checkLiteral(const Expr* e) {
  // A literal gets its type with no regard to its surroundings. With x a float32, x * 2.0 is
  // therefore float64, because binaryResult lets the float64 of the literal win.
  switch (e->exprLit().kind) {
    case tkIntLit:
      return makeInt();
    case tkFloatLit:
      return makeFloat64();
    case tkStringLit:
      return makeStr();
    case tkCharLit:
      return makeChar32();
    case tkBoolLit:
      return makeBool();
    case tkNull:
      return makeNullPointer();
    default:
      return makeUnknown();
  }
}

const Type* checkAssign(SemaContext& ctx, Expr* e, Scope& scope) {
  // This has to come before the target is checked: the target passes through checkExpr like any
  // other expression, and checkIdent reports a name that still counts as moved.
  reinitializeTarget(ctx, e);
  const Type* target = checkExpr(ctx, e->exprAssignTarget(), scope);
  const Type* value = checkExpr(ctx, e->exprAssignValue(), scope);
  if (!isAssignableTo(value, target)) {
    emitKept(ctx, e->loc, MessageKey{msAssign, 0, value, target}, "cannot assign ", value, " to ", target);
  }
  // The rules are applied after both sides have been checked, and also when their types did not
  // match. The assignment as an expression has the target's type.
  applyAssignmentRules(ctx, e, scope);
  return target;
}

const Type* checkStructInit(SemaContext& ctx, Expr* e) {
  Name name = e->exprStructInitName();
  // The lookup starts at the global scope, so a local variable with the same name as the struct
  // does not hide it. A global of another kind, such as a function, is refused by the symType
  // test.
  Symbol* sym = lookup(*ctx.globalScope, name);
  if (sym == nullptr || sym->kind != symType) {
    emitError(ctx, e->loc, message("unknown struct type '", name, "'"));
    return makeUnknown();
  }
  return namedTypeOf(ctx, name);
}

const Type* checkSliceLiteral(SemaContext& ctx, Expr* e, Scope& scope) {
  const List<Expr*>& elems = e->exprSliceElements();
  // With no element to take a type from, the slice is one of unknown.
  if (elems.empty()) return makeSlice(*ctx.types, makeUnknown());
  const Type* first = checkExpr(ctx, elems[0], scope);
  for (size_t i = 1; i < elems.size(); ++i) {
    const Type* t = checkExpr(ctx, elems[i], scope);
    // Each element is compared with the first and not with its neighbour, and must be equal, not
    // merely assignable. [1, 2.0, 3.0] is thus reported for its second and for its third element,
    // and remains a slice of int.
    if (!typeEquals(t, first)) emitError(ctx, e->loc, "slice elements must have same type");
  }
  return makeSlice(*ctx.types, first);
}

const Type* checkSpawn(SemaContext& ctx, Expr* e, Scope& scope) {
  Expr* callee = e->exprSpawnCallee();
  // The callee and every argument are checked for their own errors; their types are dropped, since
  // a spawn gives a pointer to void in all cases.
  checkExpr(ctx, callee, scope);
  for (Expr* a : e->exprSpawnArgs()) checkExpr(ctx, a, scope);
  std::string name;
  bool hasName = false;
  if (callee != nullptr && callee->kind == ekIdent) {
    name = callee->exprIdent();
    hasName = true;
  } else if (callee != nullptr && callee->kind == ekPath) {
    // Segments are joined with an underscore here, not with the "::" that checkPath uses, so the
    // callee m::run is looked up as m_run.
    name = joinPath(callee->exprPath(), "_");
    hasName = true;
  }
  if (hasName) {
    Symbol* sym = lookup(*ctx.globalScope, name);
    // Only a global function declared async sets the mark. A callee in any other form, such as a
    // call result or a field, has no name to look up and leaves the mark as it was.
    if (sym != nullptr && sym->decl != nullptr && sym->decl->kind == dkFunc && sym->decl->declFuncIsAsync()) {
      e->exprSpawnAsync() = true;
    }
  }
  return makePointer(*ctx.types, makeVoid());
}

const Type* checkMatch(SemaContext& ctx, Expr* e, Scope& scope) {
  checkExpr(ctx, e->exprMatchSubject(), scope);
  const Type* result = makeUnknown();
  for (MatchArm& arm : e->exprMatchArms()) {
    // Each arm gets its own scope, so names bound by one pattern are not visible in the next arm.
    Scope armScope(&scope);
    extractPatternBindings(ctx, arm.pattern, armScope);
    const Type* a = checkExpr(ctx, arm.body, armScope);
    // The first arm with a known type sets the result, and unknown arms are passed over both
    // before and after it. For arms of type unknown, int, unknown and bool the match is int, and
    // only the bool arm is reported.
    if (result->kind == tyUnknown) {
      result = a;
    } else if (!typeEquals(a, result) && a->kind != tyUnknown) {
      emitError(ctx, arm.body ? arm.body->loc : arm.loc, "match arm type mismatch");
    }
  }
  return result;
}

// Every form that is not a chain link.
const Type* checkLeaf(SemaContext& ctx, Expr* e, Scope& scope) {
  // This is where the walk of checkExpr ends. Forms with several parts call checkExpr again for
  // each of them, which opens a nested walk on the same stack.
  switch (e->kind) {
    case ekLiteral:
      return checkLiteral(e);
    case ekIdent:
      return checkIdent(ctx, e, scope);
    case ekSelf: {
      // self is looked up like any other name. Only when no symbol with a type is in scope does it
      // fall back to a type named self.
      Symbol* sym = lookup(scope, "self");
      if (sym != nullptr && sym->type != nullptr) return sym->type;
      return namedTypeOf(ctx, "self");
    }
    case ekPath:
      return checkPath(ctx, e, scope);
    case ekSizeOf:
      return makeInt();
    case ekIntrinsic:
      return e->exprIntrinsic() == ikLine || e->exprIntrinsic() == ikColumn ? makeInt() : makeStr();
    case ekAssign:
      return checkAssign(ctx, e, scope);
    case ekTernary: {
      const Type* cond = checkExpr(ctx, e->exprTernaryCond(), scope);
      if (!isBool(cond)) emitError(ctx, e->loc, "ternary condition must be bool");
      const Type* a = checkExpr(ctx, e->exprTernaryThen(), scope);
      const Type* b = checkExpr(ctx, e->exprTernaryElse(), scope);
      // The branches must be equal, not just assignable to one another. After a mismatch the
      // expression goes on with the type of the first branch.
      if (!typeEquals(a, b)) emitError(ctx, e->loc, "ternary branches must have same type");
      return a;
    }
    case ekRange: {
      const Type* lo = checkExpr(ctx, e->exprRangeLo(), scope);
      const Type* hi = checkExpr(ctx, e->exprRangeHi(), scope);
      if (!typeEquals(lo, hi)) emitError(ctx, e->loc, "range bounds must have same type");
      return makeRange(*ctx.types, lo);
    }
    case ekCall: {
      // Calls arrive here without a first-checked child: no callee, explicit type arguments, or
      // a method call on a missing object.
      Expr* callee = e->exprCallCallee();
      if (callee == nullptr) {
        emitError(ctx, e->loc, "internal error: nil callee in call expression");
        return makeUnknown();
      }
      // The call node itself is passed on, not its callee. checkGenericRef can therefore be handed
      // an ekCall from here or an ekGenericCall from the case below.
      if (callee->kind == ekGenericCall) return checkGenericRef(ctx, e, scope);
      return finishCall(ctx, e, makeUnknown(), scope);
    }
    case ekGenericCall:
      return checkGenericRef(ctx, e, scope);
    case ekStructInit:
      return checkStructInit(ctx, e);
    case ekSlice:
      return checkSliceLiteral(ctx, e, scope);
    case ekTuple: {
      std::vector<const Type*> types = checkExprList(ctx, e->exprTupleElements(), scope);
      return makeTuple(*ctx.types, types);
    }
    case ekSpawn:
      return checkSpawn(ctx, e, scope);
    case ekBlock:
      return checkBlockExpr(ctx, e->exprBlock(), scope);
    case ekMatch:
      return checkMatch(ctx, e, scope);
    default:
      // The chain forms, reached here only without their child (a null operand).
      return finishLink(ctx, e, makeUnknown(), scope);
  }
}

}  // namespace

const Type* checkExpr(SemaContext& ctx, Expr* e, Scope& scope) {
  // Callers may pass a missing child without testing it; it is simply unknown, with no message.
  if (e == nullptr) return makeUnknown();
  // One level is taken per call of checkExpr, not per link. A sum of a hundred thousand terms uses
  // one level for its spine, and each right operand one more only while it is being checked.
  NestingLevel<kCheckDepthBound> level(ctx.checkDepth);
  if (level.exceeded()) {
    emitError(ctx, e->loc, "nesting too deep");
    return makeUnknown();
  }
  std::vector<Expr*>& chain = ctx.caches->spine;
  // The stack is shared by all active calls, so base marks where this one begins. Nested calls
  // push above it and pop all they pushed before they return. Emptying the stack to zero instead
  // would finish links that belong to an outer call.
  size_t base = chain.size();
  Expr* cur = e;
  // For a + b + c, parsed as (a + b) + c, the outer sum is pushed, then the inner one, and cur
  // ends at a. The loop below finishes the inner sum with the type of a, then the outer with the
  // type of the inner.
  for (Expr* child = chainChild(cur); child != nullptr; child = chainChild(cur)) {
    chain.push_back(cur);
    cur = child;
  }
  const Type* t = checkLeaf(ctx, cur, scope);
  while (chain.size() > base) {
    // The link is copied out and popped before it is finished, because finishLink may re-enter
    // checkExpr. That grows the same vector, which could move its elements, and the nested call
    // must find this link already gone.
    Expr* link = chain.back();
    chain.pop_back();
    t = finishLink(ctx, link, t, scope);
  }
  return t;
}

std::vector<const Type*> checkExprList(SemaContext& ctx, const List<Expr*>& exprs, Scope& scope) {
  std::vector<const Type*> out;
  out.reserve(exprs.size());
  // The result has one entry per expression, with unknown for a null one, so positions still match
  // those of the list.
  for (Expr* e : exprs) out.push_back(checkExpr(ctx, e, scope));
  return out;
}

void extractPatternBindings(SemaContext& ctx, Pattern* p, Scope& scope) {
  if (p == nullptr) return;
  // Only pkIdent defines a name; the other kinds pass the scope down to their parts or bind
  // nothing. A null pattern, as a field without one of its own gives, also binds nothing.
  switch (p->kind) {
    case pkWildcard:
    case pkLiteral:
    case pkRange:
    case kPatternKindCount:
      return;
    case pkIdent:
      // The symbol is made in the arena, not on the stack, so it outlives this call. Its type is
      // unknown, so checkIdent gives unknown for each use of the bound name.
      define(scope, ctx.arena->make<Symbol>(Symbol{symVariable, p->patIdent(), makeUnknown()}));
      return;
    case pkEnum:
      for (Pattern* a : p->patEnumArgs()) extractPatternBindings(ctx, a, scope);
      for (FieldPattern& f : p->patEnumNamed()) extractPatternBindings(ctx, f.pattern, scope);
      return;
    case pkStruct:
      for (FieldPattern& f : p->patStructFields()) extractPatternBindings(ctx, f.pattern, scope);
      return;
    case pkTuple:
      for (Pattern* el : p->patTupleElements()) extractPatternBindings(ctx, el, scope);
      return;
    case pkGuarded:
      extractPatternBindings(ctx, p->patGuardedInner(), scope);
      return;
  }
}

const Type* checkBlockExpr(SemaContext& ctx, Block* block, Scope& scope) {
  Scope blockScope(&scope);
  const Type* running = makeVoid();
  if (block == nullptr) return running;
  // Each statement overwrites the running type, so the block has the type of its last one, and
  // void if it is empty or missing. Names declared inside go into blockScope and end with it.
  for (Stmt* s : block->stmts) running = checkStmt(ctx, s, blockScope);
  return running;
}

// ---- field access -----------------------------------------------------------------------------

namespace {

// The type written for member `f` of a declaration with many members, through its index.
const TypeExpr* const* indexedMember(SemaContext& ctx, const Decl* d, std::string_view f) {
  // The index is filled on the first request for a declaration and only read afterwards, so
  // members added to the declaration later would not be found.
  auto [it, inserted] = ctx.caches->memberTypes.try_emplace(d);
  NameMap<const TypeExpr*>& index = it->second;
  if (inserted) {
    switch (d->kind) {
      case dkStruct:
        for (const StructField& sf : d->declStructFields()) index.insert(sf.name, sf.type);
        break;
      case dkUnion:
        for (const UnionField& uf : d->declUnionFields()) index.insert(uf.name, uf.type);
        break;
      default:
        break;
    }
  }
  // There are two levels of pointer here: a null result means no such member, while a pointer to a
  // null pointer means a member without a written type.
  return index.find(f);
}

// The payload field f of an enum with many payloads, through its index.
const TypeExpr* payloadField(SemaContext& ctx, const Decl* d, std::string_view f, bool& found) {
  // A payload can be reached by position, as Variant_k, or by the name of a named field. The
  // answer must agree with the plain scan in memberType: the earliest variant wins, and within one
  // variant the positional form comes first.
  const List<EnumVariant>& variants = d->declEnumVariants();
  auto [it, inserted] = ctx.caches->payloadFields.try_emplace(d);
  PayloadIndex& index = it->second;
  if (inserted) {
    for (uint32_t i = 0; i < variants.size(); ++i) {
      const EnumVariant& v = variants[i];
      uint32_t* slot = index.byName.find(v.name);
      if (slot == nullptr) {
        // The slot is the position the new group is about to take, so it is read before
        // emplace_back. Variants that share a name share one group.
        index.byName.insert(v.name, static_cast<uint32_t>(index.alike.size()));
        index.alike.emplace_back();
        slot = index.byName.find(v.name);
      }
      PayloadIndex::Alike& alike = index.alike[*slot];
      uint32_t count = static_cast<uint32_t>(v.payloadTypes.size());
      // This keeps the largest payload count so far, not the variant's own. Counts 1, 3, 2 are
      // stored as 1, 3, 3; the list never falls, which the binary search below depends on.
      alike.widest.push_back(alike.widest.empty() ? count : std::max(alike.widest.back(), count));
      alike.variants.push_back(i);
      for (const NameTypePair& nf : v.namedFields) {
        // A name already present is kept, so the earliest variant with such a field answers for
        // it.
        if (index.named.find(nf.name) == nullptr) index.named.insert(nf.name, {i, nf.type});
      }
    }
  }
  // Variant_k: k in decimal as written by the payload union (no sign, no leading zero), after
  // the last underscore, which the digits never contain.
  uint32_t positionalVariant = UINT32_MAX;
  const TypeExpr* positionalType = nullptr;
  size_t cut = f.rfind('_');
  std::string_view digits = cut == std::string_view::npos ? std::string_view() : f.substr(cut + 1);
  // This accepts just the spelling std::to_string gives, as the plain scan does: V_0 and V_12
  // pass, V_ and V_01 do not. Ten digits hold every 32-bit count and keep k far from overflowing
  // 64 bits.
  bool canonical = !digits.empty() && digits.size() <= 10 && (digits.size() == 1 || digits[0] != '0') &&
                   std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (canonical) {
    uint64_t k = 0;
    for (char c : digits) k = k * 10 + static_cast<uint64_t>(c - '0');
    if (const uint32_t* slot = index.byName.find(f.substr(0, cut))) {
      const PayloadIndex::Alike& alike = index.alike[*slot];
      // The key stays 64 bits wide in the comparison, since ten digits can exceed 32 bits and a
      // cut-down k could match a wrong variant.
      auto first = std::upper_bound(alike.widest.begin(), alike.widest.end(), k,
                                    [](uint64_t key, uint32_t w) { return key < w; });
      if (first != alike.widest.end()) {
        positionalVariant = alike.variants[static_cast<size_t>(first - alike.widest.begin())];
        // The first entry above k is where the maximum rose past k, so that very variant has more
        // than k payloads and the index is in range. With counts 1, 3, 2 and k = 2, the entry
        // found is the second, whose own count is 3.
        positionalType = variants[positionalVariant].payloadTypes[k];
      }
    }
  }
  const std::pair<uint32_t, const TypeExpr*>* named = index.named.find(f);
  // The comparison is strict, so when both forms match in the same variant the positional one is
  // returned.
  if (named != nullptr && named->first < positionalVariant) return found = true, named->second;
  if (positionalVariant != UINT32_MAX) return found = true, positionalType;
  return nullptr;
}

// The written type of the first member named f, or null; `found` tells a null type from none.
const TypeExpr* memberType(SemaContext& ctx, const Decl* d, std::string_view f, bool& found) {
  found = false;
  size_t count = 0;
  switch (d->kind) {
    case dkStruct:
      count = d->declStructFields().size();
      // Small declarations are scanned and get no index. Both ways must give the same answer, so a
      // change to how members are matched has to be made in both.
      if (count <= kIndexThreshold) {
        for (const StructField& sf : d->declStructFields()) {
          if (sf.name == f) return found = true, sf.type;
        }
        return nullptr;
      }
      break;
    case dkUnion:
      count = d->declUnionFields().size();
      if (count <= kIndexThreshold) {
        for (const UnionField& uf : d->declUnionFields()) {
          if (uf.name == f) return found = true, uf.type;
        }
        return nullptr;
      }
      break;
    case dkEnum:
      // Counting the members walks every variant: once the index exists it is the answer.
      if (ctx.caches->payloadFields.count(d) != 0) return payloadField(ctx, d, f, found);
      for (const EnumVariant& v : d->declEnumVariants()) count += v.payloadTypes.size() + v.namedFields.size();
      if (count <= kIndexThreshold) {
        for (const EnumVariant& v : d->declEnumVariants()) {
          for (size_t k = 0; k < v.payloadTypes.size(); ++k) {
            std::string_view rest = f;
            // The length test comes first, since it keeps rest[v.name.size()] in range and demands
            // at least one character after the underscore. For f = Ok_1 and variant Ok, the
            // character at 2 is the underscore and the rest, 1, equals to_string(1).
            if (rest.size() > v.name.size() + 1 && rest.starts_with(v.name) && rest[v.name.size()] == '_' &&
                rest.substr(v.name.size() + 1) == std::to_string(k)) {
              return found = true, v.payloadTypes[k];
            }
          }
          for (const NameTypePair& nf : v.namedFields) {
            if (nf.name == f) return found = true, nf.type;
          }
        }
        return nullptr;
      }
      return payloadField(ctx, d, f, found);
    default:
      return nullptr;
  }
  // Only structs and unions above the threshold get this far; every enum path has returned.
  const TypeExpr* const* t = indexedMember(ctx, d, f);
  if (t == nullptr) return nullptr;
  found = true;
  return *t;
}

}  // namespace

Decl* interfaceMethod(SemaContext& ctx, const Decl* iface, std::string_view name) {
  const List<Decl*>& methods = iface->declInterfaceMethods();
  if (methods.size() <= kIndexThreshold) {
    for (Decl* m : methods) {
      // Null entries and members that are not functions are skipped here and in the index below,
      // though they do count towards the threshold.
      if (m != nullptr && m->kind == dkFunc && m->declFuncName() == name) return m;
    }
    return nullptr;
  }
  auto [it, inserted] = ctx.caches->interfaceMethods.try_emplace(iface);
  if (inserted) {
    for (Decl* m : methods) {
      if (m != nullptr && m->kind == dkFunc) it->second.insert(m->declFuncName(), m);
    }
  }
  Decl* const* m = it->second.find(name);
  return m ? *m : nullptr;
}

const Type* checkFieldAccess(SemaContext& ctx, Expr* field, const Type* objType) {
  Name f = field->exprFieldName();
  const Type* t = objType;
  // Only one level is looked through. A pointer to a struct gives access to its fields, but a
  // pointer to a pointer leaves a pointer in t, which matches none of the cases below and is
  // refused.
  if ((t->kind == tyPointer || t->kind == tyRef || t->kind == tyMutRef) && firstElem(t) != nullptr) {
    t = firstElem(t);
  }
  auto cannotAccess = [&] {
    // The message names the type as it was passed in, before the pointer was taken off.
    emitKept(ctx, field->loc, MessageKey{msFieldOnType, 0, objType}, "cannot access field on type ", objType);
    return makeUnknown();
  };
  if (t->kind == tyNamed) {
    std::string_view name = t->name;
    // The global symbol a named type's accesses look up (its name, or the enum of a _Data type),
    // found once per type: the name may be as long as the input, the accesses as many.
    auto globalSymbol = [&](std::string_view key) {
      // Until the globals are complete a lookup may miss a name that is declared later, and a
      // stored null would then stay for good. The cache is keyed by the type alone, which works
      // because a given type always asks with the same key.
      if (!ctx.globalsDone) return lookup(*ctx.globalScope, key);
      auto [it, made] = ctx.caches->typeSymbols.try_emplace(t);
      if (made) it->second = lookup(*ctx.globalScope, key);
      return it->second;
    };
    if (name.ends_with("_Data")) {
      // The suffix is five characters long, so Shape_Data leads to the enum Shape, whose payloads
      // are the fields of this union. Every path in this block returns, so such a name is not
      // looked up in full.
      Symbol* sym = globalSymbol(name.substr(0, name.size() - 5));
      if (sym == nullptr || sym->decl == nullptr || sym->decl->kind != dkEnum) return cannotAccess();
      bool found = false;
      const TypeExpr* ft = memberType(ctx, sym->decl, f, found);
      if (found) return resolveType(ctx, ft);
      emitKept(ctx, field->loc, MessageKey{msNoField, dkUnion, t, nullptr, sameName(ctx, f).data(), f.size()}, "union '", name,
               "' has no field '", f, "'");
      return makeUnknown();
    }
    Symbol* sym = globalSymbol(name);
    if (sym == nullptr || sym->decl == nullptr) return cannotAccess();
    const Decl* d = sym->decl;
    switch (d->kind) {
      case dkStruct:
      case dkUnion: {
        bool found = false;
        const TypeExpr* ft = memberType(ctx, d, f, found);
        if (found) return resolveType(ctx, ft);
        emitKept(ctx, field->loc, MessageKey{msNoField, d->kind, t, nullptr, sameName(ctx, f).data(), f.size()},
                 d->kind == dkStruct ? "struct '" : "union '", name, "' has no field '", f, "'");
        return makeUnknown();
      }
      case dkEnum:
        // An enum value has just these two fields, and payloads are reached through data. With an
        // enum Shape, s.data has type Shape_Data, and s.data.Circle_0 then goes through the branch
        // above to the first payload of Circle.
        if (f == "tag" || f == "data") {
          // Made once per enum: the name can be as long as the input, the accesses as many.
          auto [it, made] = ctx.caches->enumPartTypes.try_emplace(d);
          // Both types are made together, whichever was asked for, so a later access to either
          // finds its entry filled.
          if (made) {
            it->second.first = namedTypeOf(ctx, concatText(ctx.caches->texts, name, "_Tag"));
            it->second.second = namedTypeOf(ctx, concatText(ctx.caches->texts, name, "_Data"));
          }
          return f == "tag" ? it->second.first : it->second.second;
        }
        emitKept(ctx, field->loc, MessageKey{msEnumNoField, 0, t, nullptr, sameName(ctx, f).data(), f.size()}, "enum '", name,
                 "' has no field '", f, "'");
        return makeUnknown();
      default:
        return cannotAccess();
    }
  }
  if (t->kind == tyDynRef) {
    NameKey ifaceKey = nameKey(ctx, t->name);
    Decl* const* iface = ctx.interfaces.find(ifaceKey.name, ifaceKey.hash);
    if (iface == nullptr) {
      emitKept(ctx, field->loc, MessageKey{msUnknownInterface, 0, t}, "unknown interface '", t->name, "'");
      return makeUnknown();
    }
    // The only members of an interface reference are its methods. The result is the method's
    // function type, and calling it is left to the caller.
    Decl* m = interfaceMethod(ctx, *iface, f);
    if (m == nullptr) {
      emitKept(ctx, field->loc, MessageKey{msNoMethod, 0, t, nullptr, sameName(ctx, f).data(), f.size()}, "interface '", t->name,
               "' has no method '", f, "'");
      return makeUnknown();
    }
    return functionTypeOf(ctx, m->declFuncParams(), m->declFuncReturnType());
  }
  return cannotAccess();
}

}  // namespace jix::JIX_NS
