// Compile-time evaluation: integers, booleans and strings; a few operators; blocks with let, if
// and return; references to global constants and calls of constant functions.
//
// The environment has value semantics for callers, but evaluation nests strictly (a block's copy,
// a call's copy, is dropped when it returns), so one table with an undo log stands for all copies:
// a block or call remembers the log's length, binds by overwriting and logging the old entry, and
// puts everything back on the way out. Nothing is copied per block or call.
//
// Inside the evaluator a string value is a view: every string comes from a literal, whose value
// is a slice of its token's text, so values are copied in O(1) whatever their length. Only the
// final result is turned into a CtValue with its own bytes.
//
// Evaluation is pure, so the value of a constant reference or a constant-function call depends
// only on what it refers to, the environment, and how deeply it is nested (the bounds). Within one
// evaluation such a value is computed once per combination and reused; a reuse counts the steps
// the computation took, so the step budget runs out exactly where it would without reuse. A
// constant function that calls itself twice per level then costs linear work, not exponential.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <climits>
#include <unordered_map>

#include "sema.h"
#include "sema_internal.h"

namespace jix::JIX_NS {

namespace evaluation {

// A value inside the evaluator; `str` views the tree or the environment the evaluation started
// from. `quoted`: the bytes just before and after `str` are double quotes of the same text, so
// the text of a string token holding this value can be that very slice.
struct Val {
  CtValueKind kind = ctkVoid;
  int64_t intVal = 0;
  bool boolVal = false;
  bool quoted = false;
  std::string_view str;

  static Val ofInt(int64_t v) { return Val{ctkInt, v, false, false, {}}; }
  static Val ofBool(bool v) { return Val{ctkBool, 0, v, false, {}}; }
  static Val ofString(std::string_view v, bool quoted) { return Val{ctkString, 0, false, quoted, v}; }
};

// The value of a string token: its text without the delimiters, as a view of the text.
Val stringTokenValue(std::string_view text) {
  // A backtick string cut off by the end of the input has only its opening backtick.
  if (!text.empty() && text.front() == '`') {
    bool closed = text.size() >= 2 && text.back() == '`';
    return Val::ofString(text.substr(1, text.size() - (closed ? 2 : 1)), false);
  }
  size_t prefix = 0;
  if (text.starts_with("c8\"")) {
    prefix = 2;
  } else if (text.starts_with("c16\"") || text.starts_with("c32\"")) {
    prefix = 3;
  }
  std::string_view rest = text.substr(prefix);
  if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') {
    return Val::ofString(rest.substr(1, rest.size() - 2), true);
  }
  return Val::ofString(text, false);
}

// Two independent 64-bit mixes of one binding; the environment's fingerprint is their sum over
// all bindings, kept up to date as names are bound and unbound. A string value enters by the
// address and length of its view, which is as exact as its bytes and costs O(1).
struct Fingerprint {
  uint64_t a = 0;
  uint64_t b = 0;
  friend bool operator==(const Fingerprint&, const Fingerprint&) = default;
};

uint64_t mix(uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  return x;
}

// `nameHash` is the name's NameMap hash.
Fingerprint bindingPrint(size_t nameHash, const Val& v) {
  uint64_t n = nameHash;
  uint64_t payload = v.kind == ctkString ? reinterpret_cast<uintptr_t>(v.str.data()) * 31 + v.str.size()
                     : v.kind == ctkInt  ? static_cast<uint64_t>(v.intVal)
                                         : static_cast<uint64_t>(v.boolVal);
  uint64_t x = mix(n ^ mix(payload + static_cast<uint64_t>(v.kind) * 0x9E3779B97F4A7C15ull));
  return Fingerprint{x, mix(x ^ 0xD6E8FEB86659FD93ull) ^ mix(n + 0x632BE59BD9B4E019ull)};
}

// What a reused value is keyed by.
struct MemoKey {
  const void* target;  // the constant's value expression, or the function's declaration
  int nesting;
  int depth;
  Fingerprint env;
  friend bool operator==(const MemoKey&, const MemoKey&) = default;
};

struct MemoKeyHash {
  size_t operator()(const MemoKey& k) const {
    return static_cast<size_t>(mix(reinterpret_cast<uintptr_t>(k.target) ^ k.env.a ^
                                   (static_cast<uint64_t>(k.nesting) << 32) ^ static_cast<uint64_t>(k.depth)));
  }
};

// A computation's outcome: its value and the steps it took, or (aborted) the fact that it needs
// more than `steps` steps, the budget it had left when it ran out.
struct MemoEntry {
  Val value;
  int64_t steps;
  bool aborted = false;
  // The first source offset of a constant it read that was neither folded nor final yet while the
  // declaration pass folded constants (SIZE_MAX: none); the entry holds until that one is folded.
  size_t readsUnfolded = SIZE_MAX;
  uint64_t foldsOutsidePass = 0;
};

using Memo = std::unordered_map<MemoKey, MemoEntry, MemoKeyHash>;

}  // namespace evaluation

// What top-level evaluations of one analysis share: the outcomes of the references and calls made
// directly by the evaluated expression or block (nesting 1), for an evaluation that starts from an
// empty environment. A file of `const Ck = f()` lines then computes f() once, and charges its
// steps at every line as if it had been computed there.
struct EvalShared {
  evaluation::Memo memo;
  // The environment tables of finished evaluations, empty but with their memory: a file of many
  // evaluations that each bind many names allocates (and touches) that memory once.
  std::vector<NameMap<evaluation::Val>> spareEnvs;
};

using evaluation::Fingerprint;
using evaluation::MemoEntry;
using evaluation::MemoKey;
using evaluation::stringTokenValue;
using evaluation::Val;

class Evaluator {
 public:
  Evaluator(SemaContext& ctx, const CtEnv& env) : ctx_(ctx) {
    // The given environment's names may not outlive it: hashed as they are.
    env.values_.forEach([&](std::string_view name, const CtValue& v) {
      bind(NameKey{name, NameMap<Val>::hashOf(name)}, Val{v.kind, v.intVal, v.boolVal, false, v.strVal});
    });
    undo_.clear();
    // Strings of a given environment view its CtValues, which do not outlive this evaluation; the
    // tables are complete once the declaration pass has entered every declaration.
    SemaCaches& caches = *ctx.caches;
    if (env.size() == 0) {
      if (!caches.evalShared) {
        caches.evalShared = {new EvalShared(), [](EvalShared* p) { delete p; }};
      }
      spares_ = &caches.evalShared->spareEnvs;
      if (!spares_->empty()) {
        env_ = std::move(spares_->back());
        spares_->pop_back();
      }
      if (ctx.globalsDone || caches.foldOrdered) shared_ = &caches.evalShared->memo;
    }
  }
  ~Evaluator() {
    if (spares_ == nullptr) return;
    undoTo(0);
    if (env_.empty()) spares_->push_back(std::move(env_));
  }
  Evaluator(const Evaluator&) = delete;
  Evaluator& operator=(const Evaluator&) = delete;

  // One top-level evaluation: no value at all once a bound of the whole evaluation was crossed.
  CtValue runExpr(const Expr* e) { return finish(runRaw(e)); }
  CtValue runBlock(const Block* b) { return finish(block(b)); }
  Val runRaw(const Expr* e) {
    Val v = expr(e);
    return aborted_ ? Val() : v;
  }

 private:
  CtValue finish(const Val& v) {
    if (aborted_) return {};
    return CtValue{v.kind, v.intVal, v.boolVal, v.kind == ctkString ? std::string(v.str) : std::string()};
  }

  // ---- environment ----
  struct Undo {
    NameKey key;
    bool had;
    Val old;
  };
  void print(const NameKey& key, const Val& v, bool add) {
    Fingerprint f = evaluation::bindingPrint(key.hash, v);
    if (add) {
      envPrint_.a += f.a;
      envPrint_.b += f.b;
    } else {
      envPrint_.a -= f.a;
      envPrint_.b -= f.b;
    }
  }
  // Kept out of line, like the memo below, so that the recursive evaluators keep small frames.
  // Names of the tree are bound by their nameKey (a long name is hashed once per analysis).
  [[gnu::noinline]] void bind(std::string_view name, Val v) { bind(nameKey(ctx_, name), v); }
  void bind(const NameKey& key, Val v) {
    print(key, v, true);
    if (Val* slot = env_.find(key.name, key.hash)) {
      print(key, *slot, false);
      undo_.push_back(Undo{key, true, *slot});
      *slot = v;
    } else {
      undo_.push_back(Undo{key, false, {}});
      env_.insertHashed(key.hash, key.name, v);
    }
  }
  [[gnu::noinline]] void undoTo(size_t mark) {
    while (undo_.size() > mark) {
      Undo& u = undo_.back();
      Val* slot = env_.find(u.key.name, u.key.hash);
      print(u.key, *slot, false);
      if (u.had) {
        print(u.key, u.old, true);
        *slot = u.old;
      } else {
        env_.erase(u.key.name, u.key.hash);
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
  // An expression or block nested beyond kEvalDepthBound has no value and is not evaluated, as
  // a reference or call beyond the nesting bound.
  using Frame = NestingLevel<kEvalDepthBound>;

  // The value of `compute()` for this target in the present state, computed once.
  template <class Compute>
  Val memoized(const void* target, Compute&& compute) {
    Val v;
    if (reuse(target, v)) return v;
    int64_t before = steps_;
    bool abortedBefore = aborted_;
    size_t outerReads = readsUnfolded_;
    readsUnfolded_ = SIZE_MAX;
    v = compute();
    size_t reads = readsUnfolded_;
    readsUnfolded_ = std::min(outerReads, reads);
    if (!abortedBefore) remember(target, v, aborted_ ? kEvalStepBudget - before : steps_ - before, reads);
    return v;
  }
  // The table an entry for the present nesting goes to.
  evaluation::Memo& memoHere() { return shared_ != nullptr && nesting_ == 1 ? *shared_ : memo_; }
  bool holds(const MemoEntry& m) const {
    const SemaCaches& caches = *ctx_.caches;
    if (m.foldsOutsidePass != caches.foldsOutsidePass) return false;
    return m.readsUnfolded == SIZE_MAX || (caches.foldCursor != SIZE_MAX && m.readsUnfolded >= caches.foldCursor);
  }
  [[gnu::noinline]] bool reuse(const void* target, Val& v) {
    evaluation::Memo& memo = memoHere();
    auto found = memo.find(MemoKey{target, nesting_, depth_, envPrint_});
    if (found == memo.end() || !holds(found->second)) return false;
    const MemoEntry& m = found->second;
    if (m.aborted) {
      // It needs more steps than it had then; with no more left now, it runs out again.
      if (kEvalStepBudget - steps_ > m.steps) return false;
      steps_ = kEvalStepBudget + 1;
      aborted_ = true;
    } else {
      steps_ += m.steps;
      if (steps_ > kEvalStepBudget) aborted_ = true;
    }
    readsUnfolded_ = std::min(readsUnfolded_, m.readsUnfolded);
    v = aborted_ ? Val() : m.value;
    return true;
  }
  [[gnu::noinline]] void remember(const void* target, const Val& v, int64_t steps, size_t reads) {
    MemoEntry entry{v, steps, aborted_, reads, ctx_.caches->foldsOutsidePass};
    auto [it, made] = memoHere().try_emplace(MemoKey{target, nesting_, depth_, envPrint_}, entry);
    if (!made) it->second = entry;
  }

  // A constant whose value is not a literal yet may still be folded into one, which changes the
  // steps its readers take: what reads it holds only until then.
  void noteConstantRead(const Decl* d, const Expr* value) {
    // Constants that the declaration pass does not fold are final already; taking them for
    // unfolded only keeps less.
    const SemaCaches& caches = *ctx_.caches;
    if (caches.foldCursor == SIZE_MAX || value->kind == ekLiteral) return;
    size_t at = d->loc.offset;
    if (at >= caches.foldCursor) readsUnfolded_ = std::min(readsUnfolded_, at);
  }

  [[gnu::noinline]] Val expr(const Expr* e);
  [[gnu::noinline]] Val block(const Block* b);
  [[gnu::noinline]] Val ident(const Expr* e);
  [[gnu::noinline]] Val call(const Expr* e);
  [[gnu::noinline]] Val binaryChain(const Expr* e);
  [[gnu::noinline]] bool ifStatement(const Stmt* s, Val& result);

  SemaContext& ctx_;
  NameMap<Val> env_;
  Fingerprint envPrint_;
  std::vector<Undo> undo_;
  std::vector<const Expr*> chain_;
  evaluation::Memo memo_;
  evaluation::Memo* shared_ = nullptr;
  std::vector<NameMap<Val>>* spares_ = nullptr;  // where env_ goes back to (empty) at the end
  size_t readsUnfolded_ = SIZE_MAX;
  int64_t steps_ = 0;
  int nesting_ = 0;
  int depth_ = 0;
  bool aborted_ = false;
};

namespace {

// An optional '-' and decimal digits within the signed 64-bit range.
Val intLiteral(std::string_view text) {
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
  return Val::ofInt(v);
}

Val binaryValue(TokenKind op, const Val& l, const Val& r) {
  if (l.kind == ctkInt && r.kind == ctkInt) {
    int64_t a = l.intVal, b = r.intVal, out = 0;
    switch (op) {
      case tkPlus:
        return __builtin_add_overflow(a, b, &out) ? Val() : Val::ofInt(out);
      case tkMinus:
        return __builtin_sub_overflow(a, b, &out) ? Val() : Val::ofInt(out);
      case tkStar:
        return __builtin_mul_overflow(a, b, &out) ? Val() : Val::ofInt(out);
      case tkSlash:
        if (b == 0 || (a == INT64_MIN && b == -1)) return {};
        return Val::ofInt(a / b);
      case tkPercent:
        if (b == 0 || (a == INT64_MIN && b == -1)) return {};
        return Val::ofInt(a % b);
      case tkEqEq:
        return Val::ofBool(a == b);
      case tkBangEq:
        return Val::ofBool(a != b);
      case tkLt:
        return Val::ofBool(a < b);
      case tkLtEq:
        return Val::ofBool(a <= b);
      case tkGt:
        return Val::ofBool(a > b);
      case tkGtEq:
        return Val::ofBool(a >= b);
      default:
        return {};
    }
  }
  if (l.kind == ctkBool && r.kind == ctkBool) {
    if (op == tkAmpAmp) return Val::ofBool(l.boolVal && r.boolVal);
    if (op == tkPipePipe) return Val::ofBool(l.boolVal || r.boolVal);
  }
  return {};
}

}  // namespace

Val Evaluator::expr(const Expr* e) {
  if (e == nullptr) return {};
  if (!step()) return {};
  Frame frame(depth_);
  if (frame.exceeded()) return {};
  switch (e->kind) {
    case ekLiteral: {
      const Token& lit = e->exprLit();
      switch (lit.kind) {
        case tkIntLit:
          return intLiteral(lit.text);
        case tkBoolLit:
          return Val::ofBool(lit.text == "true");
        case tkStringLit:
          return stringTokenValue(lit.text);
        default:
          return {};
      }
    }
    case ekIdent:
      return ident(e);
    case ekUnary: {
      Val v = expr(e->exprUnaryOperand());
      if (e->exprUnaryOp() == tkMinus && v.kind == ctkInt) {
        if (v.intVal == INT64_MIN) return {};
        return Val::ofInt(-v.intVal);
      }
      if (e->exprUnaryOp() == tkBang && v.kind == ctkBool) return Val::ofBool(!v.boolVal);
      return {};
    }
    case ekBinary:
      return binaryChain(e);
    case ekTernary: {
      Val c = expr(e->exprTernaryCond());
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
Val Evaluator::binaryChain(const Expr* e) {
  size_t base = chain_.size();
  const Expr* cur = e;
  chain_.push_back(cur);
  while (cur->exprBinaryLeft() != nullptr && cur->exprBinaryLeft()->kind == ekBinary) {
    cur = cur->exprBinaryLeft();
    if (!step()) break;
    chain_.push_back(cur);
  }
  Val v = aborted_ ? Val() : expr(cur->exprBinaryLeft());
  while (chain_.size() > base) {
    const Expr* node = chain_.back();
    chain_.pop_back();
    if (aborted_) continue;
    Val r = expr(node->exprBinaryRight());
    v = binaryValue(node->exprBinaryOp(), v, r);
  }
  return aborted_ ? Val() : v;
}

Val Evaluator::ident(const Expr* e) {
  Name name = e->exprIdent();
  if (!env_.empty()) {
    NameKey key = nameKey(ctx_, name);
    if (const Val* bound = env_.find(key.name, key.hash)) return *bound;
  }
  Symbol* sym = lookup(*ctx_.globalScope, name);
  if (sym == nullptr || sym->decl == nullptr || sym->decl->kind != dkConst) return {};
  const Expr* value = sym->decl->declConstValue();
  if (value == nullptr) return {};
  if (nesting_ >= kEvalNestingBound) return {};
  noteConstantRead(sym->decl, value);
  ++nesting_;
  Val v = memoized(value, [&] { return expr(value); });
  --nesting_;
  return v;
}

Val Evaluator::call(const Expr* e) {
  const Expr* callee = e->exprCallCallee();
  if (callee == nullptr || callee->kind != ekIdent) return {};
  Symbol* sym = lookup(*ctx_.globalScope, callee->exprIdent());
  if (sym == nullptr || sym->decl == nullptr || sym->decl->kind != dkFunc || !sym->decl->declFuncConst()) return {};
  const Decl* fn = sym->decl;
  if (nesting_ >= kEvalNestingBound) return {};
  ++nesting_;
  std::vector<Val> args;
  args.reserve(e->exprCallArgs().size());
  for (const Expr* a : e->exprCallArgs()) args.push_back(expr(a));
  // The body sees every name bound where it is called, plus the parameters.
  size_t mark = undo_.size();
  const List<Param>& params = fn->declFuncParams();
  for (size_t i = 0; i < params.size() && i < args.size(); ++i) bind(params[i].name, args[i]);
  const Block* body = fn->declFuncBody();
  Val v = body != nullptr ? memoized(fn, [&] { return block(body); }) : Val();
  undoTo(mark);
  --nesting_;
  return v;
}

// An if statement of an evaluated block: answers whether the block ends here, with `result` its
// value (none when a condition has none).
bool Evaluator::ifStatement(const Stmt* s, Val& result) {
  auto branch = [&](const Block* body) {
    Val v = block(body);
    if (v.kind == ctkVoid) return false;
    result = v;
    return true;
  };
  Val c = expr(s->stmtIfCond());
  if (c.kind != ctkBool) return true;
  if (c.boolVal) return branch(s->stmtIfThen());
  for (const ElseIf& arm : s->stmtIfElseIfs()) {
    Val ac = expr(arm.cond);
    if (ac.kind != ctkBool) return true;
    if (ac.boolVal) return branch(arm.body);
  }
  return s->stmtIfElse() != nullptr && branch(s->stmtIfElse());
}

Val Evaluator::block(const Block* b) {
  if (b == nullptr || aborted_) return {};
  Frame frame(depth_);
  if (frame.exceeded()) return {};
  size_t mark = undo_.size();
  Val result;
  for (const Stmt* s : b->stmts) {
    if (aborted_) break;
    if (s == nullptr) continue;
    bool done = false;
    switch (s->kind) {
      case skLet:
        if (s->stmtLetInit() != nullptr) {
          Val v = expr(s->stmtLetInit());
          if (v.kind != ctkVoid) bind(s->stmtLetName(), v);
        }
        break;
      case skIf:
        done = ifStatement(s, result);
        break;
      case skReturn:
        if (s->stmtReturnValue() != nullptr) result = expr(s->stmtReturnValue());
        done = true;
        break;
      case skExpr:
        result = expr(s->stmtExpr());
        done = result.kind != ctkVoid;
        break;
      case skStaticAssert:
        // Evaluated and dropped: an assertion inside an evaluated block reports nothing.
        if (Val c = expr(s->stmtStaticAssertCond()); !(c.kind == ctkBool && c.boolVal)) expr(s->stmtStaticAssertMsg());
        break;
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
  return aborted_ ? Val() : result;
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
  Val v = Evaluator(ctx, CtEnv()).runRaw(d->declConstValue());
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
      // The lexer's form of a string token: the value between double quotes. A value that
      // already stands between double quotes in the text it views (a literal, another folded
      // constant) shares that text, so a chain of constants passing one string along keeps it once.
      tok.kind = tkStringLit;
      tok.text = v.quoted ? std::string_view(v.str.data() - 1, v.str.size() + 2)
                          : concatText(arena, "\"", v.str, "\"");
      break;
    case ctkVoid:
      return false;
  }
  Expr* lit = arena.newExpr(ekLiteral, d->loc);
  lit->exprLit() = tok;
  d->declConstValue() = lit;
  // Outside the declaration pass's folding order nothing tells which kept values read it.
  if (ctx.caches->foldCursor == SIZE_MAX) ++ctx.caches->foldsOutsidePass;
  return true;
}

bool evalStringView(SemaContext& ctx, const Expr* e, std::string_view& value) {
  if (e == nullptr) return false;
  Val v = Evaluator(ctx, CtEnv()).runRaw(e);
  if (v.kind != ctkString) return false;
  value = v.str;
  return true;
}

std::string unescapeStringLiteral(std::string_view text) { return std::string(stringTokenValue(text).str); }

}  // namespace jix::JIX_NS
