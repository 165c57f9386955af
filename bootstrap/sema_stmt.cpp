// Statement and body checking: every statement kind, the compile-time statements, function bodies
// and the body pass.
#include "sema.h"
#include "sema_internal.h"

namespace jix::JIX_NS {

namespace {

// The condition's own errors are reported by checkExpr before its type is tested. The bool error
// goes to loc, chosen by the caller, so it need not point at the condition itself.
void checkCondition(SemaContext& ctx, Expr* cond, Scope& scope, SourceLocation loc, const char* message) {
  if (!isBool(checkExpr(ctx, cond, scope))) emitError(ctx, loc, message);
}

// The statement forms with many locals are kept out of line, so that checkStmt, on the path of
// every nested body, keeps a small frame.
[[gnu::noinline]] void checkLet(SemaContext& ctx, Stmt* s, Scope& scope) {
  Expr* init = s->stmtLetInit();
  TypeExpr* written = s->stmtLetType();
  // The initializer is checked before the new name is defined, so in let x = x + 1 the x on the
  // right is looked up without the new variable in scope.
  const Type* initType = init ? checkExpr(ctx, init, scope) : makeVoid();
  const Type* declared = written ? resolveType(ctx, written) : initType;
  if (written && init && !isAssignableTo(initType, declared) && !isLenientKind(initType)) {
    emitKept(ctx, s->loc, MessageKey{msAssign, 0, initType, declared}, "cannot assign ", initType, " to ", declared);
  }
  if (!written && !init) emitError(ctx, s->loc, "variable must have either type annotation or initializer");
  // The symbol is made even after a type error and takes the written type when there is one, so
  // later uses are checked against what was declared. It counts as owned only when the outermost
  // written form is own; after let b = a, with no written type, b is not tracked for moves.
  Symbol* sym = ctx.arena->make<Symbol>(Symbol{symVariable, s->stmtLetName(), declared, nullptr, s->stmtLetMut(),
                                               false, written != nullptr && written->kind == tekOwn});
  if (!define(scope, sym)) emitError(ctx, s->loc, message("duplicate variable '", s->stmtLetName(), "'"));
  // Marking the move must follow the checkExpr above, or the initializer's own mention of the name
  // would be reported as a use of a moved value.
  moveIfOwned(ctx, init, scope);
}

[[gnu::noinline]] void checkStaticAssert(SemaContext& ctx, Stmt* s, Scope& scope) {
  Expr* cond = s->stmtStaticAssertCond();
  checkCondition(ctx, cond, scope, s->loc, "static_assert condition must be bool");
  // Only a condition that evaluates to the bool false goes on to the failure message; true, or a
  // value of any other kind, ends here.
  CtValue v = evalExpr(ctx, cond, CtEnv());
  if (v.kind != ctkBool || v.boolVal) return;
  // The message's value is a view of the tree, cut by emitError without a copy of the whole.
  std::string_view text = "static assertion failed";
  if (Expr* msg = s->stmtStaticAssertMsg()) {
    std::string_view value;
    if (evalStringView(ctx, msg, value)) text = value;
  }
  emitError(ctx, s->loc, text);
}

[[gnu::noinline]] void checkEmit(SemaContext& ctx, Stmt* s, Scope& scope) {
  const Type* t = checkExpr(ctx, s->stmtEmitExpr(), scope);
  std::string_view value;
  if (evalStringView(ctx, s->stmtEmitExpr(), value)) {
    // The stored value is a view of the tree's bytes, so it survives the arena rewind at the end
    // of checkFunc.
    s->stmtEmitEvaluated() = value;
  } else if (t->kind != tyUnknown && t->kind != tyStr) {
    emitError(ctx, s->loc, "#emit requires a string expression");
  }
}

// The iterated expression is checked in the outer scope, where the loop variable does not exist
// yet. The variable lives in a scope of its own between the outer one and the body's, with an
// unknown type.
[[gnu::noinline]] void checkFor(SemaContext& ctx, Stmt* s, Scope& scope) {
  checkExpr(ctx, s->stmtForIter(), scope);
  Scope loopScope(&scope);
  define(loopScope, ctx.arena->make<Symbol>(Symbol{symVariable, s->stmtForVar(), makeUnknown(), nullptr, true}));
  checkBlockExpr(ctx, s->stmtForBody(), loopScope);
}

}  // namespace

// Only an expression statement gives its own type; the other kinds give void. checkBlockExpr takes
// a block's type from its last statement.
const Type* checkStmt(SemaContext& ctx, Stmt* s, Scope& scope) {
  if (s == nullptr) return makeVoid();
  // The counter lives in ctx and is shared by nested calls; the destructor lowers it on every
  // return path. A statement past the bound gets one error and nothing beneath it is visited.
  NestingLevel<kCheckDepthBound> level(ctx.checkDepth);
  if (level.exceeded()) {
    emitError(ctx, s->loc, "nesting too deep");
    return makeVoid();
  }
  switch (s->kind) {
    case skExpr:
      return checkExpr(ctx, s->stmtExpr(), scope);
    case skLet:
      checkLet(ctx, s, scope);
      break;
    case skIf:
      checkCondition(ctx, s->stmtIfCond(), scope, s->loc, "if condition must be bool");
      // The branches share ctx.movedVars and are checked in source order: a name moved in the then
      // block still counts as moved in the else-if and else parts.
      checkBlockExpr(ctx, s->stmtIfThen(), scope);
      for (ElseIf& arm : s->stmtIfElseIfs()) {
        checkCondition(ctx, arm.cond, scope, arm.cond ? arm.cond->loc : arm.loc, "else-if condition must be bool");
        checkBlockExpr(ctx, arm.body, scope);
      }
      if (s->stmtIfElse() != nullptr) checkBlockExpr(ctx, s->stmtIfElse(), scope);
      break;
    case skWhile:
      checkCondition(ctx, s->stmtWhileCond(), scope, s->loc, "while condition must be bool");
      checkBlockExpr(ctx, s->stmtWhileBody(), scope);
      break;
    case skDoWhile:
      // The body goes first, as it runs first, so a move in it is seen by the condition. The
      // condition is checked in the outer scope, not the body's.
      checkBlockExpr(ctx, s->stmtDoWhileBody(), scope);
      checkCondition(ctx, s->stmtDoWhileCond(), scope, s->loc, "do-while condition must be bool");
      break;
    case skLoop:
      checkBlockExpr(ctx, s->stmtLoopBody(), scope);
      break;
    case skFor:
      checkFor(ctx, s, scope);
      break;
    case skReturn:
      if (s->stmtReturnValue() != nullptr) {
        checkExpr(ctx, s->stmtReturnValue(), scope);
        moveIfOwned(ctx, s->stmtReturnValue(), scope);
      }
      break;
    case skStaticAssert:
      checkStaticAssert(ctx, s, scope);
      break;
    case skComptime:
      evalBlock(ctx, s->stmtComptimeBlock(), CtEnv());
      break;
    case skEmit:
      checkEmit(ctx, s, scope);
      break;
    case skDecl:
      if (s->stmtDecl() != nullptr && s->stmtDecl()->kind == dkFunc) {
        emitError(ctx, s->loc, "nested functions not yet supported");
      }
      break;
    case skBreak:
    case skContinue:
    case skMatch:
    case kStmtKindCount:
      break;
  }
  return makeVoid();
}

// Functions without a body and generic functions are skipped. The context's inChecked and inBody
// are saved and put back.
void checkFunc(SemaContext& ctx, Decl* d) {
  if (d == nullptr || d->kind != dkFunc) return;
  Block* body = d->declFuncBody();
  if (body == nullptr || !d->declFuncTypeParams().empty()) return;
  bool saved = ctx.inChecked;
  bool checked = false;
  for (Name a : d->attributes) checked = checked || a == "Checked";
  ctx.inChecked = checked;
  // Moves are recorded by name, so a leftover from an earlier function would taint a variable of
  // the same name here. Unchecked functions need no clearing because the ownership rules return
  // early for them.
  if (checked) ctx.movedVars.clear();
  // Everything the body makes in the arena (types, symbols) is dropped when its check ends.
  AstArena::Mark mark = ctx.arena->mark();
  bool wasInBody = ctx.inBody;
  ctx.inBody = true;
  {
    // The inner block ends the scope before the rewind below, since its symbols are allocated in
    // the arena being rewound.
    Scope fnScope(ctx.globalScope.get());
    for (const Param& p : d->declFuncParams()) {
      define(fnScope, ctx.arena->make<Symbol>(Symbol{symVariable, p.name, resolveType(ctx, p.type)}));
    }
    for (Stmt* s : body->stmts) checkStmt(ctx, s, fnScope);
  }
  ctx.arena->rewind(mark);
  ctx.inBody = wasInBody;
  ctx.inChecked = saved;
}

void checkBodies(SemaContext& ctx) {
  for (Decl* d : ctx.module->items) {
    if (d != nullptr && d->kind == dkFunc) checkFunc(ctx, d);
  }
}

}  // namespace jix::JIX_NS
