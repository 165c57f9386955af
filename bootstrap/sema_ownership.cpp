// The ownership and borrow rules of checked functions: uses of moved values, reinitialisation,
// writes through shared references, moves by assignment, let, return and into own parameters, and
// conflicting mutable borrows within one call. They follow the order in which the checker visits
// the code; branches and loops are not considered.
#include "sema.h"
#include "sema_internal.h"

namespace jix::JIX_NS {

namespace {

bool isPlainIdent(const Expr* e) { return e != nullptr && e->kind == ekIdent; }

}  // namespace

bool reportUseOfMovedValue(SemaContext& ctx, Expr* ident) {
  if (!ctx.inChecked || !ctx.movedVars.contains(ident->exprIdent())) return false;
  emitError(ctx, ident->loc, message("use of moved value '", ident->exprIdent(), "'"));
  return true;
}

void reinitializeTarget(SemaContext& ctx, Expr* assign) {
  if (!ctx.inChecked) return;
  Expr* target = assign->exprAssignTarget();
  if (isPlainIdent(target)) ctx.movedVars.removeFirst(target->exprIdent());
}

void applyAssignmentRules(SemaContext& ctx, Expr* assign, Scope& scope) {
  if (!ctx.inChecked) return;
  Expr* target = assign->exprAssignTarget();
  // Only the outermost such assignment checks its operand again: rechecking at every level of
  // *(*(... = p) = p) = p would double the work with each level.
  if (!ctx.inDerefRecheck && target != nullptr && target->kind == ekUnary && target->exprUnaryOp() == tkStar) {
    ctx.inDerefRecheck = true;
    const Type* operand = checkExpr(ctx, target->exprUnaryOperand(), scope);
    ctx.inDerefRecheck = false;
    if (isRef(operand)) {
      emitError(ctx, assign->loc,
                "cannot assign through shared reference '&T' in checked function \u2014 use '&mut T' instead");
    }
  }
  moveIfOwned(ctx, assign->exprAssignValue(), scope);
}

void applyCallRules(SemaContext& ctx, Expr* call, const Type* calleeType, Scope& scope) {
  if (!ctx.inChecked) return;
  const List<Expr*>& args = call->exprCallArgs();
  // Mutable-borrow conflicts: every two arguments that pass &x of one name to &mut parameters.
  struct Note {
    size_t position;
    std::string_view name;
  };
  std::vector<Note> notes;
  for (size_t i = 0; i < args.size(); ++i) {
    const Expr* a = args[i];
    if (!isMutRef(calleeType->elems[i])) continue;
    if (a == nullptr || a->kind != ekUnary || a->exprUnaryOp() != tkAmp) continue;
    const Expr* operand = a->exprUnaryOperand();
    if (isPlainIdent(operand)) notes.push_back(Note{i, operand->exprIdent()});
  }
  if (notes.size() > 1) {
    // The notes of each name in order, so pairs are found without comparing every two notes. A
    // call reports at most as many conflicts as it has arguments (the first ones, by a then b):
    // every two of n borrows of one name would otherwise be n * n / 2 messages.
    NameMap<std::vector<size_t>> byName;
    std::vector<size_t> rank(notes.size());
    for (size_t j = 0; j < notes.size(); ++j) {
      std::vector<size_t>& same = byName[notes[j].name];
      rank[j] = same.size();
      same.push_back(j);
    }
    size_t reported = 0;
    for (size_t j = 0; j < notes.size() && reported < args.size(); ++j) {
      const std::vector<size_t>& same = *byName.find(notes[j].name);
      for (size_t k = rank[j] + 1; k < same.size() && reported < args.size(); ++k, ++reported) {
        emitError(ctx, call->loc,
                  message("mutable borrow conflict: arguments ", notes[j].position + 1, " and ",
                          notes[same[k]].position + 1, " both borrow '&mut ", notes[j].name, "'"));
      }
    }
  }
  // Moves into own parameters of a named function.
  Symbol* sym = lookupNamedCallee(call->exprCallCallee(), scope);
  if (sym == nullptr || sym->decl == nullptr || sym->decl->kind != dkFunc) return;
  const List<Param>& params = sym->decl->declFuncParams();
  for (size_t i = 0; i < args.size() && i < params.size(); ++i) {
    const TypeExpr* w = params[i].type;
    if (w != nullptr && w->kind == tekOwn && isPlainIdent(args[i])) ctx.movedVars.append(args[i]->exprIdent());
  }
}

void moveIfOwned(SemaContext& ctx, Expr* value, Scope& scope) {
  if (!ctx.inChecked || !isPlainIdent(value)) return;
  Symbol* sym = lookup(scope, value->exprIdent());
  if (sym != nullptr && sym->owned) ctx.movedVars.append(value->exprIdent());
}

}  // namespace jix::JIX_NS
