// Compile-time evaluation: integers, booleans and strings through a small set of operators, blocks
// with let / if / return, global constants and constant-function calls with dynamically scoped
// environments. Every failure is the void value; nothing is ever reported.
#include <climits>
#include <string>

#include "ref_internal.h"

namespace jix::full::reference {
namespace {

// The highest count NestingLevel lets in: 256 levels run and the next one gives void. It counts
// constant references and constant-function calls, not nested operators or blocks, and it stops a
// constant that refers to itself.
constexpr int kMaxNesting = 256;
// Counted in entries to evalExpr. The nesting limit alone does not bound the time, since a
// function that calls itself twice doubles the work at each level.
constexpr uint64_t kStepBudget = 1000000;

CtValue voidValue() { return CtValue{}; }
CtValue intValue(int64_t v) {
  CtValue c;
  c.kind = ctkInt;
  c.intVal = v;
  return c;
}
CtValue boolValue(bool v) {
  CtValue c;
  c.kind = ctkBool;
  c.boolVal = v;
  return c;
}
CtValue stringValue(std::string v) {
  CtValue c;
  c.kind = ctkString;
  c.strVal = std::move(v);
  return c;
}

// An optional '-' and at least one decimal digit, within the signed 64-bit range.
CtValue readIntLiteral(std::string_view text) {
  bool negative = false;
  size_t i = 0;
  // The sign has to be read here because constFoldConstDecl writes a negative result as one token,
  // such as -10, which a later evaluation may read back.
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  if (i == text.size()) return voidValue();
  uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
  uint64_t v = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return voidValue();
    uint64_t d = uint64_t(c - '0');
    // Tested before multiplying, so v * 10 + d cannot pass the limit. With the positive limit and
    // v = 922337203685477580, a digit 7 is accepted, while 8 lowers the bound to
    // 922337203685477579 and gives void.
    if (v > (limit - d) / 10) return voidValue();
    v = v * 10 + d;
  }
  // The magnitude 2^63 does not fit in int64_t, so INT64_MIN is returned directly instead of by
  // negation.
  if (negative) return intValue(v == uint64_t(INT64_MAX) + 1 ? INT64_MIN : -int64_t(v));
  return intValue(int64_t(v));
}

// Counts one nesting level for its lifetime when there is room for one.
class NestingLevel {
 public:
  explicit NestingLevel(Context& ctx) : ctx_(ctx), entered_(ctx.evalNesting + 1 <= kMaxNesting) {
    if (entered_) ++ctx_.evalNesting;
  }
  ~NestingLevel() {
    // A refused level did not raise the count, so it must not lower it.
    if (entered_) --ctx_.evalNesting;
  }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;
  bool entered() const { return entered_; }

 private:
  Context& ctx_;
  bool entered_;
};

CtValue evalExpr(Context& ctx, Expr* e, const CtEnv& env);
CtValue evalBlock(Context& ctx, Block* b, const CtEnv& env);

CtValue evalBinary(TokenKind op, const CtValue& l, const CtValue& r) {
  // Operands of different kinds fall through to void. Strings have no operators here, and booleans
  // take just && and ||, so true == true is void.
  if (l.kind == ctkInt && r.kind == ctkInt) {
    int64_t a = l.intVal, b = r.intVal, out = 0;
    switch (op) {
      case tkPlus:
        return __builtin_add_overflow(a, b, &out) ? voidValue() : intValue(out);
      case tkMinus:
        return __builtin_sub_overflow(a, b, &out) ? voidValue() : intValue(out);
      case tkStar:
        return __builtin_mul_overflow(a, b, &out) ? voidValue() : intValue(out);
      case tkSlash:
        // Both cases are undefined in C++ and must be caught first. Other quotients truncate
        // toward zero: -7 / 2 is -3 and -7 % 2 is -1.
        if (b == 0 || (a == INT64_MIN && b == -1)) return voidValue();
        return intValue(a / b);
      case tkPercent:
        if (b == 0 || (a == INT64_MIN && b == -1)) return voidValue();
        return intValue(a % b);
      case tkEqEq: return boolValue(a == b);
      case tkBangEq: return boolValue(a != b);
      case tkLt: return boolValue(a < b);
      case tkLtEq: return boolValue(a <= b);
      case tkGt: return boolValue(a > b);
      case tkGtEq: return boolValue(a >= b);
      default: return voidValue();
    }
  }
  if (l.kind == ctkBool && r.kind == ctkBool) {
    if (op == tkAmpAmp) return boolValue(l.boolVal && r.boolVal);
    if (op == tkPipePipe) return boolValue(l.boolVal || r.boolVal);
  }
  return voidValue();
}

CtValue evalConstCall(Context& ctx, Decl* fn, Expr* call, const CtEnv& env) {
  NestingLevel level(ctx);
  if (!level.entered()) return voidValue();
  std::vector<CtValue> args;
  for (Expr* a : call->exprCallArgs()) args.push_back(evalExpr(ctx, a, env));
  // Starting from the caller's bindings makes the scoping dynamic: if h binds k to 7 and calls g,
  // then g can return k.
  CtEnv callEnv = env;
  const List<Param>& params = fn->declFuncParams();
  // Surplus arguments were evaluated but are dropped. A missing one leaves the parameter's name to
  // the caller's binding or a global constant, while a void argument is still bound and hides
  // both.
  for (size_t i = 0; i < params.size() && i < args.size(); ++i) callEnv[std::string(params[i].name)] = args[i];
  if (fn->declFuncBody() == nullptr) return voidValue();
  return evalBlock(ctx, fn->declFuncBody(), callEnv);
}

CtValue evalExpr(Context& ctx, Expr* e, const CtEnv& env) {
  if (e == nullptr) return voidValue();
  if (ctx.evalExhausted) return voidValue();
  // Once the flag is set, further calls return at once, so a deep recursion unwinds without doing
  // more work.
  if (++ctx.evalSteps > kStepBudget) {
    ctx.evalExhausted = true;
    return voidValue();
  }
  switch (e->kind) {
    case ekLiteral: {
      const Token& tok = e->exprLit();
      switch (tok.kind) {
        case tkIntLit: return readIntLiteral(tok.text);
        case tkBoolLit: return boolValue(tok.text == "true");
        case tkStringLit: return stringValue(unescapeStringLiteral(tok.text));
        default: return voidValue();
      }
    }
    case ekIdent: {
      std::string name(e->exprIdent());
      auto it = env.find(name);
      if (it != env.end()) return it->second;
      Symbol* sym = lookup(&ctx.globalScope, name);
      if (sym == nullptr || sym->decl == nullptr || sym->decl->kind != dkConst || sym->decl->declConstValue() == nullptr)
        return voidValue();
      NestingLevel level(ctx);
      if (!level.entered()) return voidValue();
      // The initialiser is evaluated in the current environment, so local bindings can supply
      // names used in it. The level stays held until this call returns.
      return evalExpr(ctx, sym->decl->declConstValue(), env);
    }
    case ekUnary: {
      CtValue v = evalExpr(ctx, e->exprUnaryOperand(), env);
      if (e->exprUnaryOp() == tkMinus && v.kind == ctkInt) {
        if (v.intVal == INT64_MIN) return voidValue();
        return intValue(-v.intVal);
      }
      if (e->exprUnaryOp() == tkBang && v.kind == ctkBool) return boolValue(!v.boolVal);
      return voidValue();
    }
    case ekBinary: {
      CtValue l = evalExpr(ctx, e->exprBinaryLeft(), env);
      // There is no short circuit: the right side is evaluated even when the left one decides, so
      // false && x is void when x has no value.
      CtValue r = evalExpr(ctx, e->exprBinaryRight(), env);
      return evalBinary(e->exprBinaryOp(), l, r);
    }
    case ekTernary: {
      CtValue c = evalExpr(ctx, e->exprTernaryCond(), env);
      if (c.kind != ctkBool) return voidValue();
      // Just the chosen arm is evaluated, so a division by zero in the other one does no harm.
      return evalExpr(ctx, c.boolVal ? e->exprTernaryThen() : e->exprTernaryElse(), env);
    }
    case ekCall: {
      Expr* callee = e->exprCallCallee();
      if (callee == nullptr || callee->kind != ekIdent) return voidValue();
      // The callee is looked up among the globals and not in env, so a local binding of the same
      // name does not hide the function.
      Symbol* sym = lookup(&ctx.globalScope, callee->exprIdent());
      if (sym == nullptr || sym->decl == nullptr || sym->decl->kind != dkFunc || !sym->decl->declFuncConst())
        return voidValue();
      return evalConstCall(ctx, sym->decl, e, env);
    }
    case ekBlock:
      if (e->exprBlock() == nullptr) return voidValue();
      return evalBlock(ctx, e->exprBlock(), env);
    default:
      return voidValue();
  }
}

CtValue evalBlock(Context& ctx, Block* b, const CtEnv& env) {
  // Bindings go into a copy, so a let inside a block or branch is gone when that block ends.
  CtEnv local = env;
  // The value of a taken branch: a value ends the enclosing block, void lets it go on.
  auto evalBranch = [&](Block* branch, CtValue& out) {
    if (branch == nullptr) return false;
    out = evalBlock(ctx, branch, local);
    return out.kind != ctkVoid;
  };
  for (Stmt* s : b->stmts) {
    if (s == nullptr) continue;
    switch (s->kind) {
      case skLet:
        if (s->stmtLetInit() != nullptr) {
          CtValue v = evalExpr(ctx, s->stmtLetInit(), local);
          // A void initialiser binds nothing, so an earlier binding or a global constant of that
          // name stays visible.
          if (v.kind != ctkVoid) local[std::string(s->stmtLetName())] = std::move(v);
        }
        break;
      case skIf: {
        CtValue c = evalExpr(ctx, s->stmtIfCond(), local);
        // An unknown condition makes the whole block void instead of skipping the if, because
        // either path might have been the right one.
        if (c.kind != ctkBool) return voidValue();
        CtValue out;
        if (c.boolVal) {
          if (evalBranch(s->stmtIfThen(), out)) return out;
          break;
        }
        // Tells an arm that ran without giving a value from no arm matching; without it the else
        // branch would run as well.
        bool taken = false;
        for (const ElseIf& arm : s->stmtIfElseIfs()) {
          CtValue ac = evalExpr(ctx, arm.cond, local);
          if (ac.kind != ctkBool) return voidValue();
          if (ac.boolVal) {
            taken = true;
            if (evalBranch(arm.body, out)) return out;
            break;
          }
        }
        if (!taken && evalBranch(s->stmtIfElse(), out)) return out;
        break;
      }
      case skReturn:
        if (s->stmtReturnValue() == nullptr) return voidValue();
        return evalExpr(ctx, s->stmtReturnValue(), local);
      case skExpr: {
        CtValue v = evalExpr(ctx, s->stmtExpr(), local);
        // The first expression statement with a value ends the block, so { 1; 2 } gives 1.
        if (v.kind != ctkVoid) return v;
        break;
      }
      case skStaticAssert: {
        // Evaluated for nothing: a failing assertion inside an evaluated block is not reported.
        CtValue c = evalExpr(ctx, s->stmtStaticAssertCond(), local);
        if (!(c.kind == ctkBool && c.boolVal)) evalExpr(ctx, s->stmtStaticAssertMsg(), local);
        break;
      }
      case skComptime:
        // The result is dropped and the bindings stay in the inner copy, but the steps spent still
        // count.
        if (s->stmtComptimeBlock() != nullptr) evalBlock(ctx, s->stmtComptimeBlock(), local);
        break;
      // These kinds are passed over without evaluating anything inside them, so a loop body does
      // not run.
      case skWhile:
      case skDoWhile:
      case skLoop:
      case skFor:
      case skMatch:
      case skBreak:
      case skContinue:
      case skEmit:
      case skDecl:
      case kStmtKindCount:
        break;
    }
  }
  return voidValue();
}

// Runs one top-level evaluation: fresh nesting count and step budget; running out of steps makes
// the whole evaluation void.
template <class Run>
CtValue evalTop(Context& ctx, Run&& run) {
  // The outer counters are put back at the end, so an evaluation started during another one leaves
  // that one's budget unchanged.
  int savedNesting = ctx.evalNesting;
  uint64_t savedSteps = ctx.evalSteps;
  bool savedExhausted = ctx.evalExhausted;
  ctx.evalNesting = 0;
  ctx.evalSteps = 0;
  ctx.evalExhausted = false;
  CtValue v = run();
  if (ctx.evalExhausted) v = voidValue();
  ctx.evalNesting = savedNesting;
  ctx.evalSteps = savedSteps;
  ctx.evalExhausted = savedExhausted;
  return v;
}

}  // namespace

CtValue evalTopExpr(Context& ctx, Expr* e) {
  return evalTop(ctx, [&] { return evalExpr(ctx, e, CtEnv{}); });
}

CtValue evalTopBlock(Context& ctx, Block* b) {
  return evalTop(ctx, [&] { return b == nullptr ? voidValue() : evalBlock(ctx, b, CtEnv{}); });
}

// The value of a string token: its own delimiters removed, nothing decoded (the lexer has decoded
// double-quoted strings already; backtick strings are raw).
std::string unescapeStringLiteral(std::string_view text) {
  // The size check leaves room for the prefix and two separate quotes. For c8"xy", six characters
  // long, the result is the two characters from index 3.
  for (std::string_view prefix : {"c8", "c16", "c32"}) {
    if (text.size() >= prefix.size() + 2 && text.substr(0, prefix.size()) == prefix && text[prefix.size()] == '"' &&
        text.back() == '"')
      return std::string(text.substr(prefix.size() + 1, text.size() - prefix.size() - 2));
  }
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return std::string(text.substr(1, text.size() - 2));
  if (!text.empty() && text.front() == '`') {
    std::string_view body = text.substr(1);
    // The closing backtick is optional, so a lone backtick gives an empty string.
    if (!body.empty() && body.back() == '`') body.remove_suffix(1);
    return std::string(body);
  }
  return std::string(text);
}

// Replaces the initialiser with a literal holding its value. When the value is void, which
// includes a null initialiser, the tree is left as it was and the result is false.
bool constFoldConstDecl(Context& ctx, Decl* d) {
  if (d == nullptr || d->kind != dkConst) return false;
  CtValue v = evalTopExpr(ctx, d->declConstValue());
  Token tok;
  tok.loc = d->loc;
  std::string text;
  switch (v.kind) {
    case ctkInt:
      tok.kind = tkIntLit;
      text = std::to_string(v.intVal);
      break;
    case ctkBool:
      tok.kind = tkBoolLit;
      text = v.boolVal ? "true" : "false";
      break;
    case ctkString:
      tok.kind = tkStringLit;
      // Inner quotes are not escaped. That still reads back correctly, because
      // unescapeStringLiteral removes just the outer pair.
      text = "\"" + v.strVal + "\"";
      break;
    case ctkVoid:
      return false;
  }
  // The local string ends with this function, so the text is copied into the arena that also holds
  // the new node.
  tok.text = ctx.arena->copyText(text);
  Expr* lit = ctx.arena->newExpr(ekLiteral, d->loc);
  lit->exprLit() = tok;
  d->declConstValue() = lit;
  return true;
}

}  // namespace jix::full::reference
