/*
 * Walks a syntax tree in a fixed order and turns what it finds into lines of text, so that two
 * analysed trees can be compared as plain strings. dumpWriteBacks feeds the module's items to one
 * Dumper, whose walking methods call each other by node kind and append to a shared string, while
 * value and typeText only return text for their caller to place. Many nodes print nothing and are
 * visited because a call, index, spawn, emit or nested declaration may lie below them. Missing
 * children end the walk quietly, so callers pass optional parts unchecked.
 */
#include "writeback_dump.h"

#include <cstdio>

namespace jix::full::differential {
namespace {

// The offset is left out: two locations that differ only in offset print alike, for example as
// "3:7".
std::string locText(SourceLocation loc) { return std::to_string(loc.line) + ":" + std::to_string(loc.column); }

class Dumper {
 public:
  // Nothing clears this string, so one Dumper serves one dump.
  std::string out;

  // Containers such as impls and modules add no line of their own; a method is told apart from a
  // namesake by its location.
  void decl(const Decl* d) {
    if (d == nullptr) return;
    switch (d->kind) {
      case dkFunc:
        func(d);
        break;
      case dkConst:
        out += "const " + std::string(d->declConstName()) + " @" + locText(d->loc) + " = " + value(d->declConstValue()) +
               "\n";
        // value shows a non-literal only as its kind and location, so the expression is walked as
        // well to reach calls or index marks inside it.
        expr(d->declConstValue());
        break;
      case dkImpl:
        for (const Decl* m : d->declImplMethods()) decl(m);
        break;
      case dkInterface:
        for (const Decl* m : d->declInterfaceMethods()) decl(m);
        break;
      case dkModule:
        for (const Decl* m : d->declModuleItems()) decl(m);
        break;
      case dkExternBlock:
        for (const Decl* m : d->declExtBlockItems()) decl(m);
        break;
      case dkStruct:
        // Field types are walked because a slice size is an expression and can hold write-backs.
        for (const StructField& f : d->declStructFields()) type(f.type);
        break;
      case dkExternFunc:
        for (const Param& p : d->declExtFuncParams()) expr(p.defaultValue);
        break;
      // Nothing below these kinds is visited; a write-back placed there needs its own case before
      // it can show in the dump.
      case dkEnum:
      case dkUnion:
      case dkUse:
      case dkTypeAlias:
      case dkExternVar:
      case kDeclKindCount:
        break;
    }
  }

  // The header line is printed even without type parameters, so a list present on one side only
  // shows as a changed line. A parameter T with bounds A and B gives "func f @1:1 <T: A: B>".
  void func(const Decl* d) {
    out += "func " + std::string(d->declFuncName()) + " @" + locText(d->loc);
    if (!d->declFuncTypeParams().empty()) {
      out += " <";
      bool first = true;
      for (const TypeParam& tp : d->declFuncTypeParams()) {
        if (!first) out += ", ";
        first = false;
        out += std::string(tp.name);
        if (tp.isLifetime) out += " lifetime";
        for (Name b : tp.bounds) out += ": " + std::string(b);
      }
      out += ">";
    }
    out += "\n";
    for (const Param& p : d->declFuncParams()) expr(p.defaultValue);
    // A function without a body passes null here, which block accepts.
    block(d->declFuncBody());
  }

  // The expression and its literal token have separate locations. Both are printed, so a
  // difference in either one shows.
  std::string value(const Expr* e) {
    if (e == nullptr) return "none";
    if (e->kind != ekLiteral) return std::string(exprKindName(e->kind)) + " @" + locText(e->loc);
    const Token& t = e->exprLit();
    return std::string(tokenKindName(t.kind)) + " \"" + escapeText(t.text) + "\" @" + locText(e->loc) + " token @" +
           locText(t.loc);
  }

  // Each nested type adds its own location, the inner one first: a pointer at 4:9 to a T at 4:10
  // gives "*T@4:10@4:9".
  std::string typeText(const TypeExpr* t) {
    if (t == nullptr) return "null";
    std::string s;
    switch (t->kind) {
      case tekNamed:
        s = std::string(t->typeName());
        if (!t->typeArgs().empty()) {
          s += "<";
          for (size_t i = 0; i < t->typeArgs().size(); ++i) s += (i ? ", " : "") + typeText(t->typeArgs()[i]);
          s += ">";
        }
        break;
      case tekPointer:
        s = "*" + typeText(t->pointerPointee());
        break;
      case tekRef:
        s = "&" + typeText(t->pointerPointee());
        break;
      case tekMutRef:
        s = "&mut " + typeText(t->pointerPointee());
        break;
      default:
        s = std::string(typeExprKindName(t->kind));
        break;
    }
    // An all-zero location adds no suffix, so the type reads "i32"; an offset of 5 alone would
    // give "i32@0:0".
    if (t->loc.line != 0 || t->loc.column != 0 || t->loc.offset != 0) s += "@" + locText(t->loc);
    return s;
  }

  // Unlike typeText, this prints no type. It goes through the parts only to reach the expressions
  // in slice sizes.
  void type(const TypeExpr* t) {
    if (t == nullptr) return;
    switch (t->kind) {
      case tekNamed:
        for (const TypeExpr* a : t->typeArgs()) type(a);
        break;
      case tekSlice:
        type(t->sliceElement());
        expr(t->sliceSize());
        break;
      case tekPointer:
      case tekOwn:
      case tekRef:
      case tekMutRef:
        type(t->pointerPointee());
        break;
      case tekTuple:
        for (const TypeExpr* e : t->tupleElements()) type(e);
        break;
      default:
        break;
    }
  }

  void block(const Block* b) {
    if (b == nullptr) return;
    for (const Stmt* s : b->stmts) stmt(s);
  }

  void stmt(const Stmt* s) {
    if (s == nullptr) return;
    switch (s->kind) {
      case skExpr: expr(s->stmtExpr()); break;
      case skLet: expr(s->stmtLetInit()); break;
      case skIf:
        expr(s->stmtIfCond());
        block(s->stmtIfThen());
        for (const ElseIf& e : s->stmtIfElseIfs()) {
          expr(e.cond);
          block(e.body);
        }
        block(s->stmtIfElse());
        break;
      case skWhile:
        expr(s->stmtWhileCond());
        block(s->stmtWhileBody());
        break;
      case skDoWhile:
        // The body comes before the condition, as in the source, so the lines keep source order.
        block(s->stmtDoWhileBody());
        expr(s->stmtDoWhileCond());
        break;
      case skLoop: block(s->stmtLoopBody()); break;
      case skFor:
        expr(s->stmtForIter());
        block(s->stmtForBody());
        break;
      case skMatch:
        expr(s->stmtMatchSubject());
        for (const MatchArm& a : s->stmtMatchArms()) arm(a);
        break;
      case skReturn: expr(s->stmtReturnValue()); break;
      case skStaticAssert:
        expr(s->stmtStaticAssertCond());
        expr(s->stmtStaticAssertMsg());
        break;
      case skComptime: block(s->stmtComptimeBlock()); break;
      case skEmit:
        // An empty evaluated text gives no line, the same as an emit that was never evaluated.
        if (!s->stmtEmitEvaluated().empty())
          out += "emit @" + locText(s->loc) + " \"" + escapeText(s->stmtEmitEvaluated()) + "\"\n";
        expr(s->stmtEmitExpr());
        break;
      // Local declarations go back through decl, so nested functions and constants get the same
      // lines as top-level ones.
      case skDecl: decl(s->stmtDecl()); break;
      case skBreak:
      case skContinue:
      case kStmtKindCount:
        break;
    }
  }

  void arm(const MatchArm& a) {
    pattern(a.pattern);
    expr(a.body);
  }

  // Only a guard holds an expression to visit; the other cases descend to find guards in nested
  // patterns.
  void pattern(const Pattern* p) {
    if (p == nullptr) return;
    switch (p->kind) {
      case pkRange:
        pattern(p->patRangeLo());
        pattern(p->patRangeHi());
        break;
      case pkEnum:
        for (const Pattern* q : p->patEnumArgs()) pattern(q);
        for (const FieldPattern& f : p->patEnumNamed()) pattern(f.pattern);
        break;
      case pkStruct:
        for (const FieldPattern& f : p->patStructFields()) pattern(f.pattern);
        break;
      case pkTuple:
        for (const Pattern* q : p->patTupleElements()) pattern(q);
        break;
      case pkGuarded:
        pattern(p->patGuardedInner());
        expr(p->patGuard());
        break;
      default:
        break;
    }
  }

  void exprs(const List<Expr*>& list) {
    for (const Expr* e : list) expr(e);
  }

  // A node's own line is added before its operands are walked, so in f(g(x)) the outer call's line
  // precedes the inner one's.
  void expr(const Expr* e) {
    if (e == nullptr) return;
    switch (e->kind) {
      // These are leaves. A literal's text reaches the dump only through value, as the value of a
      // constant.
      case ekLiteral:
      case ekIdent:
      case ekSelf:
      case ekPath:
      case ekIntrinsic:
        break;
      case ekSizeOf: type(e->exprSizeOfType()); break;
      case ekUnary: expr(e->exprUnaryOperand()); break;
      case ekPostfix: expr(e->exprPostfixOperand()); break;
      case ekBinary:
        expr(e->exprBinaryLeft());
        expr(e->exprBinaryRight());
        break;
      case ekAssign:
        expr(e->exprAssignTarget());
        expr(e->exprAssignValue());
        break;
      case ekTernary:
        expr(e->exprTernaryCond());
        expr(e->exprTernaryThen());
        expr(e->exprTernaryElse());
        break;
      case ekRange:
        expr(e->exprRangeLo());
        expr(e->exprRangeHi());
        break;
      case ekCall:
        // A call without inferred arguments adds no line, so a list filled in by one analyser
        // alone appears as an extra line.
        if (!e->exprCallInferredTypeArgs().empty()) {
          out += "call @" + locText(e->loc) + " inferred [";
          const auto& args = e->exprCallInferredTypeArgs();
          for (size_t i = 0; i < args.size(); ++i) out += (i ? ", " : "") + typeText(args[i]);
          out += "]\n";
        }
        expr(e->exprCallCallee());
        exprs(e->exprCallArgs());
        break;
      case ekGenericCall:
        for (const TypeExpr* t : e->exprGenericTypeArgs()) type(t);
        break;
      case ekIndex:
        // Only a set mark is printed; a cleared one shows as a missing line.
        if (e->exprIndexBoundsCheck()) out += "index @" + locText(e->loc) + " bounds-checked\n";
        expr(e->exprIndexObj());
        expr(e->exprIndexIdx());
        break;
      case ekField: expr(e->exprFieldObj()); break;
      case ekStructInit:
        for (const FieldInit& f : e->exprStructInitFields()) expr(f.value);
        break;
      case ekSlice: exprs(e->exprSliceElements()); break;
      case ekSpread: expr(e->exprSpreadOperand()); break;
      case ekTuple: exprs(e->exprTupleElements()); break;
      case ekCast: expr(e->exprCastOperand()); break;
      case ekIs: expr(e->exprIsOperand()); break;
      case ekTry: expr(e->exprTryOperand()); break;
      case ekUnwrap: expr(e->exprUnwrapOperand()); break;
      case ekSpawn:
        if (e->exprSpawnAsync()) out += "spawn @" + locText(e->loc) + " async\n";
        expr(e->exprSpawnCallee());
        exprs(e->exprSpawnArgs());
        break;
      case ekAwait: expr(e->exprAwaitOperand()); break;
      case ekBorrow: expr(e->exprBorrowOperand()); break;
      // This leads from expressions back to statements, so declarations and emits inside a block
      // expression are dumped too.
      case ekBlock: block(e->exprBlock()); break;
      case ekMatch:
        expr(e->exprMatchSubject());
        for (const MatchArm& a : e->exprMatchArms()) arm(a);
        break;
      case kExprKindCount:
        break;
    }
  }
};

}  // namespace

std::string escapeText(std::string_view text) {
  std::string s;
  // The unsigned type matters: where char is signed, byte 0xC3 would be negative and print as
  // FFFFFFC3 under %02X.
  for (unsigned char c : text) {
    // Escaping the backslash keeps texts distinct: a newline becomes \n, while a backslash
    // followed by n becomes \\n. Escaped newlines also keep each entry on one line, which
    // sema_diff relies on when it compares dumps line by line.
    if (c == '\\' || c == '"') {
      s += '\\';
      s += char(c);
    } else if (c == '\n') {
      s += "\\n";
    } else if (c == '\t') {
      s += "\\t";
    } else if (c < 0x20 || c >= 0x7f) {
      // The result is four characters, such as \xC3, plus the terminating NUL, so it fits in eight
      // bytes.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      s += buf;
    } else {
      s += char(c);
    }
  }
  return s;
}

// Call this after the analyser has run, since it reads the tree as it stands.
std::string dumpWriteBacks(const Module& module) {
  Dumper d;
  for (const Decl* item : module.items) d.decl(item);
  return d.out;
}

}  // namespace jix::full::differential
