// Compile-time evaluation: integers, booleans and strings; a few operators; blocks with let, if
// and return; references to global constants and calls of constant functions.
//
// The environment has value semantics for callers, but evaluation nests strictly (a block's copy,
// a call's copy, is dropped when it returns), so one table with an undo log stands for all copies:
// a block or call remembers the log's length, binds by overwriting and logging the old entry, and
// puts everything back on the way out. Nothing is copied per block or call.
#include <charconv>
#include <climits>

#include "sema.h"
#include "sema_internal.h"

namespace jix::JIX_NS {

class Evaluator {
 public:
  Evaluator(SemaContext& ctx, const CtEnv& env) : ctx_(ctx), env_(env.values_) {}

  // One top-level evaluation: no value at all once a bound of the whole evaluation was crossed.
  CtValue runExpr(const Expr* e) { return finish(expr(e)); }
  CtValue runBlock(const Block* b) { return finish(block(b)); }

 private:
  CtValue finish(CtValue v) { return aborted_ ? CtValue() : v; }

  // ---- environment ----
  struct Undo {
    std::string_view name;
    bool had;
    CtValue old;
  };
  void bind(std::string_view name, CtValue v) {
    if (CtValue* slot = env_.find(name)) {
      undo_.push_back(Undo{name, true, std::move(*slot)});
      *slot = std::move(v);
    } else {
      undo_.push_back(Undo{name, false, {}});
      env_.insert(name, std::move(v));
    }
  }
  void undoTo(size_t mark) {
    while (undo_.size() > mark) {
      Undo& u = undo_.back();
      if (u.had) {
        *env_.find(u.name) = std::move(u.old);
      } else {
        env_.erase(u.name);
      }
      undo_.pop_back();
    }
  }

  // ---- bounds ----
  // One step per evaluated expression; nesting of the evaluator's own recursion.
  bool step() {
    if (aborted_) return false;
    if (++steps_ > kEvalStepBudget) {
      aborted_ = true;
      return false;
    }
    return true;
  }
  class Frame {
   public:
    explicit Frame(Evaluator& ev) : ev_(ev) {
      if (++ev_.depth_ > kEvalDepthBound) ev_.aborted_ = true;
    }
    ~Frame() { --ev_.depth_; }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

   private:
    Evaluator& ev_;
  };

  CtValue expr(const Expr* e);
  CtValue block(const Block* b);
  CtValue ident(const Expr* e);
  CtValue call(const Expr* e);
  CtValue binaryChain(const Expr* e);

  SemaContext& ctx_;
  NameMap<CtValue> env_;
  std::vector<Undo> undo_;
  std::vector<const Expr*> chain_;
  int64_t steps_ = 0;
  int nesting_ = 0;
  int depth_ = 0;
  bool aborted_ = false;
};

namespace {

// An optional '-' and decimal digits within the signed 64-bit range.
CtValue intLiteral(std::string_view text) {
  if (text.empty()) return {};
  bool negative = text[0] == '-';
  std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty()) return {};
  for (char c : digits) {
    if (c < '0' || c > '9') return {};
  }
  // Accumulate downwards so that the most negative value is reachable.
  int64_t v = 0;
  for (char c : digits) {
    if (__builtin_mul_overflow(v, 10, &v) || __builtin_sub_overflow(v, c - '0', &v)) return {};
  }
  if (!negative) {
    if (v == INT64_MIN) return {};
    v = -v;
  }
  return CtValue::ofInt(v);
}

CtValue binaryValue(TokenKind op, const CtValue& l, const CtValue& r) {
  if (l.kind == ctkInt && r.kind == ctkInt) {
    int64_t a = l.intVal, b = r.intVal, out = 0;
    switch (op) {
      case tkPlus:
        return __builtin_add_overflow(a, b, &out) ? CtValue() : CtValue::ofInt(out);
      case tkMinus:
        return __builtin_sub_overflow(a, b, &out) ? CtValue() : CtValue::ofInt(out);
      case tkStar:
        return __builtin_mul_overflow(a, b, &out) ? CtValue() : CtValue::ofInt(out);
      case tkSlash:
        if (b == 0 || (a == INT64_MIN && b == -1)) return {};
        return CtValue::ofInt(a / b);
      case tkPercent:
        if (b == 0 || (a == INT64_MIN && b == -1)) return {};
        return CtValue::ofInt(a % b);
      case tkEqEq:
        return CtValue::ofBool(a == b);
      case tkBangEq:
        return CtValue::ofBool(a != b);
      case tkLt:
        return CtValue::ofBool(a < b);
      case tkLtEq:
        return CtValue::ofBool(a <= b);
      case tkGt:
        return CtValue::ofBool(a > b);
      case tkGtEq:
        return CtValue::ofBool(a >= b);
      default:
        return {};
    }
  }
  if (l.kind == ctkBool && r.kind == ctkBool) {
    if (op == tkAmpAmp) return CtValue::ofBool(l.boolVal && r.boolVal);
    if (op == tkPipePipe) return CtValue::ofBool(l.boolVal || r.boolVal);
  }
  return {};
}

}  // namespace

CtValue Evaluator::expr(const Expr* e) {
  if (e == nullptr) return {};
  if (!step()) return {};
  Frame frame(*this);
  if (aborted_) return {};
  switch (e->kind) {
    case ekLiteral: {
      const Token& lit = e->exprLit();
      switch (lit.kind) {
        case tkIntLit:
          return intLiteral(lit.text);
        case tkBoolLit:
          return CtValue::ofBool(lit.text == "true");
        case tkStringLit:
          return CtValue::ofString(unescapeStringLiteral(lit.text));
        default:
          return {};
      }
    }
    case ekIdent:
      return ident(e);
    case ekUnary: {
      CtValue v = expr(e->exprUnaryOperand());
      if (e->exprUnaryOp() == tkMinus && v.kind == ctkInt) {
        if (v.intVal == INT64_MIN) return {};
        return CtValue::ofInt(-v.intVal);
      }
      if (e->exprUnaryOp() == tkBang && v.kind == ctkBool) return CtValue::ofBool(!v.boolVal);
      return {};
    }
    case ekBinary:
      return binaryChain(e);
    case ekTernary: {
      CtValue c = expr(e->exprTernaryCond());
      if (c.kind != ctkBool) return {};
      return expr(c.boolVal ? e->exprTernaryThen() : e->exprTernaryElse());
    }
    case ekCall:
      return call(e);
    case ekBlock:
      return block(e->exprBlock());
    default:
      return {};
  }
}

// A left-deep chain of binary operators is walked with an explicit stack, so its length costs no
// recursion: the leftmost operand first, then each right operand from the bottom up.
CtValue Evaluator::binaryChain(const Expr* e) {
  size_t base = chain_.size();
  const Expr* cur = e;
  chain_.push_back(cur);
  while (cur->exprBinaryLeft() != nullptr && cur->exprBinaryLeft()->kind == ekBinary) {
    cur = cur->exprBinaryLeft();
    if (!step()) break;
    chain_.push_back(cur);
  }
  CtValue v = aborted_ ? CtValue() : expr(cur->exprBinaryLeft());
  while (chain_.size() > base) {
    const Expr* node = chain_.back();
    chain_.pop_back();
    if (aborted_) continue;
    CtValue r = expr(node->exprBinaryRight());
    v = binaryValue(node->exprBinaryOp(), v, r);
  }
  return aborted_ ? CtValue() : v;
}

CtValue Evaluator::ident(const Expr* e) {
  Name name = e->exprIdent();
  if (const CtValue* bound = env_.find(name)) return *bound;
  Symbol* sym = lookup(*ctx_.globalScope, name);
  if (sym == nullptr || sym->decl == nullptr || sym->decl->kind != dkConst) return {};
  const Expr* value = sym->decl->declConstValue();
  if (value == nullptr) return {};
  if (nesting_ >= kEvalNestingBound) return {};
  ++nesting_;
  CtValue v = expr(value);
  --nesting_;
  return v;
}

CtValue Evaluator::call(const Expr* e) {
  const Expr* callee = e->exprCallCallee();
  if (callee == nullptr || callee->kind != ekIdent) return {};
  Symbol* sym = lookup(*ctx_.globalScope, callee->exprIdent());
  if (sym == nullptr || sym->decl == nullptr || sym->decl->kind != dkFunc || !sym->decl->declFuncConst()) return {};
  const Decl* fn = sym->decl;
  if (nesting_ >= kEvalNestingBound) return {};
  ++nesting_;
  std::vector<CtValue> args;
  args.reserve(e->exprCallArgs().size());
  for (const Expr* a : e->exprCallArgs()) args.push_back(expr(a));
  // The body sees every name bound where it is called, plus the parameters.
  size_t mark = undo_.size();
  const List<Param>& params = fn->declFuncParams();
  for (size_t i = 0; i < params.size() && i < args.size(); ++i) bind(params[i].name, std::move(args[i]));
  CtValue v = fn->declFuncBody() != nullptr ? block(fn->declFuncBody()) : CtValue();
  undoTo(mark);
  --nesting_;
  return v;
}

CtValue Evaluator::block(const Block* b) {
  if (b == nullptr || aborted_) return {};
  Frame frame(*this);
  if (aborted_) return {};
  size_t mark = undo_.size();
  CtValue result;
  // A branch taken by an if: its value ends this block unless it has none.
  auto branch = [&](const Block* body, bool& done) {
    CtValue v = block(body);
    if (v.kind != ctkVoid) {
      result = std::move(v);
      done = true;
    }
  };
  for (const Stmt* s : b->stmts) {
    if (aborted_) break;
    if (s == nullptr) continue;
    bool done = false;
    switch (s->kind) {
      case skLet:
        if (s->stmtLetInit() != nullptr) {
          CtValue v = expr(s->stmtLetInit());
          if (v.kind != ctkVoid) bind(s->stmtLetName(), std::move(v));
        }
        break;
      case skIf: {
        CtValue c = expr(s->stmtIfCond());
        if (c.kind != ctkBool) {
          done = true;
          break;
        }
        if (c.boolVal) {
          branch(s->stmtIfThen(), done);
          break;
        }
        bool taken = false;
        for (const ElseIf& arm : s->stmtIfElseIfs()) {
          CtValue ac = expr(arm.cond);
          if (ac.kind != ctkBool) {
            done = true;
            break;
          }
          if (ac.boolVal) {
            taken = true;
            branch(arm.body, done);
            break;
          }
        }
        if (!done && !taken && s->stmtIfElse() != nullptr) branch(s->stmtIfElse(), done);
        break;
      }
      case skReturn:
        if (s->stmtReturnValue() != nullptr) result = expr(s->stmtReturnValue());
        done = true;
        break;
      case skExpr: {
        CtValue v = expr(s->stmtExpr());
        if (v.kind != ctkVoid) {
          result = std::move(v);
          done = true;
        }
        break;
      }
      case skStaticAssert: {
        // Evaluated and dropped: an assertion inside an evaluated block reports nothing.
        CtValue c = expr(s->stmtStaticAssertCond());
        if (!(c.kind == ctkBool && c.boolVal)) expr(s->stmtStaticAssertMsg());
        break;
      }
      case skComptime:
        block(s->stmtComptimeBlock());
        break;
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
    if (done) break;
  }
  undoTo(mark);
  return aborted_ ? CtValue() : result;
}

CtValue evalExpr(SemaContext& ctx, const Expr* e, const CtEnv& env) {
  if (e == nullptr) return {};
  Evaluator ev(ctx, env);
  return ev.runExpr(e);
}

CtValue evalBlock(SemaContext& ctx, const Block* b, const CtEnv& env) {
  Evaluator ev(ctx, env);
  return ev.runBlock(b);
}

bool constFoldConstDecl(SemaContext& ctx, Decl* d) {
  if (d == nullptr || d->kind != dkConst) return false;
  CtValue v = evalExpr(ctx, d->declConstValue(), CtEnv());
  AstArena& arena = ctx.module->arena;
  Token tok;
  tok.loc = d->loc;
  switch (v.kind) {
    case ctkInt: {
      char buf[24];
      auto res = std::to_chars(buf, buf + sizeof buf, v.intVal);
      tok.kind = tkIntLit;
      tok.text = arena.copyText(std::string_view(buf, static_cast<size_t>(res.ptr - buf)));
      break;
    }
    case ctkBool:
      tok.kind = tkBoolLit;
      tok.text = arena.copyText(v.boolVal ? "true" : "false");
      break;
    case ctkString:
      // The lexer's form of a string token: the value between double quotes.
      tok.kind = tkStringLit;
      tok.text = keptStringText(ctx, v.strVal);
      break;
    case ctkVoid:
      return false;
  }
  Expr* lit = arena.newExpr(ekLiteral, d->loc);
  lit->exprLit() = tok;
  d->declConstValue() = lit;
  return true;
}

std::string_view keptStringText(SemaContext& ctx, std::string_view value) {
  NameMap<std::string_view>& kept = ctx.caches->keptStrings;
  if (const std::string_view* shared = kept.find(value)) return *shared;
  std::string_view text = concatText(ctx.module->arena, "\"", value, "\"");
  kept.insert(text.substr(1, value.size()), text);
  return text;
}

std::string unescapeStringLiteral(std::string_view text) {
  if (text.size() >= 2 && text.front() == '`' && text.back() == '`') {
    return std::string(text.substr(1, text.size() - 2));
  }
  size_t prefix = 0;
  if (text.starts_with("c8\"")) {
    prefix = 2;
  } else if (text.starts_with("c16\"") || text.starts_with("c32\"")) {
    prefix = 3;
  }
  std::string_view rest = text.substr(prefix);
  if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') {
    return std::string(rest.substr(1, rest.size() - 2));
  }
  return std::string(text);
}

}  // namespace jix::JIX_NS
