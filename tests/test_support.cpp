/*
 * Turns syntax trees into compact one-line text and runs the lexer and parser on short sources, so
 * that tests can compare whole trees as strings. The dump functions call one another recursively:
 * the public one for a node handles null and the location prefix, then a private body function
 * switches on the node's kind. The parse helpers tokenize a source, let the parser read it and
 * keep tokens, tree and formatted diagnostics together in the returned record. One flag, set
 * through setDumpLocations, is shared by the dump functions and decides whether positions appear,
 * so it must be set before the dump is made.
 */
#include "test_support.h"

#include <cstdio>

namespace jix::JIX_NS::testing {

namespace {
// A template because the two callers pass different container types; it needs only size() and
// iteration over Diagnostic. Entries keep their order and duplicates stay, so tests compare exact
// sequences.
template <class Diagnostics>
std::vector<std::string> formatAll(const Diagnostics& diagnostics) {
  std::vector<std::string> out;
  out.reserve(diagnostics.size());
  for (const Diagnostic& d : diagnostics) {
    out.push_back(std::to_string(d.loc.line) + ":" + std::to_string(d.loc.column) + ": " + d.message);
  }
  return out;
}
}  // namespace

std::vector<std::string> formatDiagnostics(const std::vector<Diagnostic>& diagnostics) { return formatAll(diagnostics); }
std::vector<std::string> formatDiagnostics(const DiagnosticList& diagnostics) { return formatAll(diagnostics); }

namespace {

// Holds for the whole process until changed: a test that turns it on has to turn it off again, or
// later tests in the same run get dumps with locations.
bool gDumpLocations = false;

// "@line:column:offset " when locations are on, "" otherwise.
std::string at(SourceLocation loc) {
  if (!gDumpLocations) return "";
  return "@" + std::to_string(loc.line) + ":" + std::to_string(loc.column) + ":" + std::to_string(loc.offset) + " ";
}

// Keeps a dump on one line when names or literals hold control bytes. Backslashes and all bytes
// from 0x20 up pass unchanged.
std::string esc(std::string_view s) {
  std::string out;
  // The unsigned type matters: where plain char is signed, UTF-8 bytes from 0x80 up would be
  // negative, pass the test below 0x20 and come out as escapes.
  for (unsigned char c : s) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20) {
      char buf[8];
      // Two hex digits are enough because c is below 0x20 here: byte 1 gives "\x01", four
      // characters and the terminator, which fits in buf.
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// "'+'" -> "+"
std::string spell(TokenKind k) {
  std::string_view n = tokenKindName(k);
  // Only names quoted on both sides lose their quotes; others are kept whole. The size test keeps
  // a lone quote from matching as both front and back, which would make the length n.size() - 2
  // wrap around.
  if (n.size() >= 2 && n.front() == '\'' && n.back() == '\'') n = n.substr(1, n.size() - 2);
  return std::string(n);
}

// The separator goes between names only: a, b, c with "::" give "a::b::c", and an empty list gives
// an empty string.
std::string joinNames(const List<Name>& names, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) out += sep;
    out += esc(names[i]);
  }
  return out;
}

// Puts a blank before every item rather than between items. Callers can therefore append the
// result directly to an opening such as "(call f": two arguments give "(call f a b)", and an empty
// list gives "(call f)" with no stray blank.
template <class T, class F>
std::string each(const List<T>& items, F&& f) {
  std::string out;
  for (const T& item : items) {
    out += ' ';
    out += f(item);
  }
  return out;
}

std::string opt(const Expr* e) { return e ? dumpExpr(e) : std::string("-"); }

// Brings its own leading blank and vanishes for an empty list, so callers append it without a
// test. Every bound gets its own colon: T with bounds A and B shows as "T: A: B".
std::string typeParams(const List<TypeParam>& tps) {
  if (tps.empty()) return "";
  std::string out = " <";
  for (size_t i = 0; i < tps.size(); ++i) {
    if (i) out += ", ";
    out += esc(tps[i].name);
    if (tps[i].isLifetime) out += " lifetime";
    for (Name b : tps[i].bounds) out += ": " + esc(b);
  }
  return out + ">";
}

// Unlike type parameters, an empty list still shows, as " (params)", so a function without
// parameters has a fixed shape in expectations.
std::string params(const List<Param>& ps) {
  std::string out = " (params";
  for (const Param& p : ps) {
    // The location stands inside the parenthesis and before the dots of a variadic parameter, as
    // in "(@1:8:7 ...r int)".
    out += " (" + at(p.loc);
    if (p.isVariadic) out += "...";
    out += esc(p.name) + " " + dumpType(p.type);
    if (p.defaultValue) out += " = " + dumpExpr(p.defaultValue);
    out += ")";
  }
  return out + ")";
}

// The marks that any declaration can carry, placed by the callers right after the name, or after
// the keyword where there is no name. "pub" comes before the attributes, and attributes keep their
// list order.
std::string common(const Decl* d) {
  std::string out;
  if (d->isPub) out += " pub";
  for (Name a : d->attributes) out += " @" + esc(a);
  return out;
}

// Shared by match expressions and match statements, so both show their arms alike; only the word
// that opens the construct tells them apart.
std::string arms(const List<MatchArm>& as) {
  return each(as, [](const MatchArm& a) { return "(arm " + at(a.loc) + dumpPattern(a.pattern) + " " + dumpExpr(a.body) + ")"; });
}

}  // namespace

namespace {
// Declared ahead because dumpType calls it and it calls dumpType for nested types. Unnamed
// namespaces in one source file are the same namespace, so this matches the definition below. The
// other node families use the same pattern.
std::string dumpTypeBody(const TypeExpr* t);
}

// Nested types have to go through this function, not the body function, or they would lose both
// the null check and their location prefix.
std::string dumpType(const TypeExpr* t) {
  if (!t) return "-";
  return at(t->loc) + dumpTypeBody(t);
}

namespace {
std::string dumpTypeBody(const TypeExpr* t) {
  switch (t->kind) {
    case tekNamed: {
      // A named type with neither name nor arguments stands for a type that could not be read. An
      // empty name with arguments still prints, as "<int>" for one argument int.
      if (t->typeName().empty() && t->typeArgs().empty()) return "<error>";
      std::string out = esc(t->typeName());
      if (!t->typeArgs().empty()) {
        out += "<";
        for (size_t i = 0; i < t->typeArgs().size(); ++i) {
          if (i) out += ", ";
          out += dumpType(t->typeArgs()[i]);
        }
        out += ">";
      }
      return out;
    }
    case tekPath:
      return joinNames(t->pathSegments(), "::");
    case tekSlice:
      // The size is an expression and may be absent: element int gives "int[]" without one and
      // "int[4]" with the literal 4.
      return dumpType(t->sliceElement()) + "[" + (t->sliceSize() ? dumpExpr(t->sliceSize()) : "") + "]";
    case tekPointer:
      return "(*" + dumpType(t->pointerPointee()) + ")";
    case tekOwn:
      return "(own " + dumpType(t->pointerPointee()) + ")";
    case tekRef:
    case tekMutRef: {
      std::string out = "(&";
      // The lifetime comes before "mut", so a mutable reference with lifetime 'a to T reads "(&'a
      // mut T)".
      if (!t->refLifetime().empty()) out += esc(t->refLifetime()) + " ";
      if (t->kind == tekMutRef) out += "mut ";
      return out + dumpType(t->pointerPointee()) + ")";
    }
    case tekDynRef:
      return "(&dyn " + esc(t->dynInterface()) + ")";
    case tekTuple: {
      std::string out = "(";
      for (size_t i = 0; i < t->tupleElements().size(); ++i) {
        if (i) out += ", ";
        out += dumpType(t->tupleElements()[i]);
      }
      return out + ")";
    }
    case tekSelf:
      return "Self";
    // The count is not a real kind. It is listed, in place of a default case, so that a compiler's
    // switch warning can point at a newly added kind that has no case here. Values without a case
    // end at the "?" below.
    case kTypeExprKindCount:
      break;
  }
  return "?";
}
}  // namespace

namespace {
std::string dumpPatternBody(const Pattern* p);
}

std::string dumpPattern(const Pattern* p) {
  if (!p) return "-";
  return at(p->loc) + dumpPatternBody(p);
}

namespace {
std::string dumpPatternBody(const Pattern* p) {
  switch (p->kind) {
    case pkWildcard:
      return "_";
    case pkLiteral:
      if (gDumpLocations) {
        // The kind is printed as its enum number, so expectations made with locations on change
        // when token kinds are reordered or one is inserted before it.
        return "(lit " + std::to_string(p->patLiteral().kind) + " " + at(p->patLiteral().loc) + esc(p->patLiteral().text) +
               ")";
      }
      return esc(p->patLiteral().text);
    case pkIdent:
      return esc(p->patIdent());
    case pkRange:
      // The bounds go through dumpPattern, so an absent bound shows as "-" and both positions stay
      // filled: "(.. - 9)" has no lower bound.
      return std::string(p->patRangeInclusive() ? "(..= " : "(.. ") + dumpPattern(p->patRangeLo()) + " " +
             dumpPattern(p->patRangeHi()) + ")";
    case pkEnum:
      // Positional arguments come first and named ones after them, because they are kept in two
      // lists; the dump does not show how they were mixed in the source.
      return "(enum " + joinNames(p->patEnumPath(), "::") +
             each(p->patEnumArgs(), [](const Pattern* q) { return dumpPattern(q); }) +
             each(p->patEnumNamed(),
                  [](const FieldPattern& f) { return "(" + esc(f.name) + ": " + dumpPattern(f.pattern) + ")"; }) +
             ")";
    case pkStruct:
      return "(struct " + esc(p->patStructName()) +
             each(p->patStructFields(),
                  [](const FieldPattern& f) { return "(" + esc(f.name) + ": " + dumpPattern(f.pattern) + ")"; }) +
             ")";
    case pkTuple:
      return "(tuple" + each(p->patTupleElements(), [](const Pattern* q) { return dumpPattern(q); }) + ")";
    case pkGuarded:
      return "(if " + dumpPattern(p->patGuardedInner()) + " " + dumpExpr(p->patGuard()) + ")";
    case kPatternKindCount:
      break;
  }
  return "?";
}
}  // namespace

namespace {
std::string dumpExprBody(const Expr* e);
}

std::string dumpExpr(const Expr* e) {
  if (!e) return "-";
  return at(e->loc) + dumpExprBody(e);
}

namespace {
std::string dumpExprBody(const Expr* e) {
  // Both helpers rely on each() for the leading blank, so the cases below add their results with
  // no separator of their own.
  auto exprs = [](const List<Expr*>& es) { return each(es, [](const Expr* x) { return dumpExpr(x); }); };
  auto types = [](const List<TypeExpr*>& ts) { return each(ts, [](const TypeExpr* x) { return dumpType(x); }); };
  switch (e->kind) {
    case ekLiteral:
      if (gDumpLocations) {
        return "(lit " + std::to_string(e->exprLit().kind) + " " + at(e->exprLit().loc) + esc(e->exprLit().text) + ")";
      }
      return esc(e->exprLit().text);
    case ekIdent:
      return esc(e->exprIdent());
    case ekSelf:
      return "self";
    case ekPath:
      return joinNames(e->exprPath(), "::");
    case ekSizeOf:
      return "(sizeof " + dumpType(e->exprSizeOfType()) + ")";
    case ekIntrinsic: {
      static const char* const names[] = {"#line", "#column", "#file", "#function", "#date", "#time", "#module"};
      // The table is indexed by the enum value, so its order must follow the enumerators up to
      // ikModule. The test keeps later values from reading past the table.
      return e->exprIntrinsic() <= ikModule ? names[e->exprIntrinsic()] : "#?";
    }
    case ekUnary:
      // The "u" here and the "p" of the postfix case keep operators with the same spelling apart:
      // ++x gives "(u++ x)", x++ gives "(p++ x)", and a unary minus cannot be taken for the binary
      // one.
      return "(u" + spell(e->exprUnaryOp()) + " " + dumpExpr(e->exprUnaryOperand()) + ")";
    case ekPostfix:
      return "(p" + spell(e->exprPostfixOp()) + " " + dumpExpr(e->exprPostfixOperand()) + ")";
    case ekBinary:
      return "(" + spell(e->exprBinaryOp()) + " " + dumpExpr(e->exprBinaryLeft()) + " " +
             dumpExpr(e->exprBinaryRight()) + ")";
    case ekAssign:
      return "(" + spell(e->exprAssignOp()) + " " + dumpExpr(e->exprAssignTarget()) + " " +
             dumpExpr(e->exprAssignValue()) + ")";
    case ekTernary:
      return "(? " + dumpExpr(e->exprTernaryCond()) + " " + dumpExpr(e->exprTernaryThen()) + " " +
             dumpExpr(e->exprTernaryElse()) + ")";
    case ekRange:
      return std::string(e->exprRangeInclusive() ? "(..= " : "(.. ") + dumpExpr(e->exprRangeLo()) + " " +
             dumpExpr(e->exprRangeHi()) + ")";
    case ekCall:
      return "(call " + dumpExpr(e->exprCallCallee()) + exprs(e->exprCallArgs()) + ")";
    case ekGenericCall:
      return "(generic " + esc(e->exprGenericCallee()) + types(e->exprGenericTypeArgs()) + ")";
    case ekIndex:
      return "(index " + dumpExpr(e->exprIndexObj()) + " " + dumpExpr(e->exprIndexIdx()) + ")";
    case ekField:
      return "(. " + dumpExpr(e->exprFieldObj()) + " " + esc(e->exprFieldName()) + ")";
    case ekStructInit: {
      std::string out = "(init " + esc(e->exprStructInitName());
      // Type arguments show only when there are some: "(init P (x 1))" without them, "(init P
      // <int> (x 1))" with int.
      if (!e->exprStructInitTypeArgs().empty()) {
        out += " <";
        for (size_t i = 0; i < e->exprStructInitTypeArgs().size(); ++i) {
          if (i) out += ", ";
          out += dumpType(e->exprStructInitTypeArgs()[i]);
        }
        out += ">";
      }
      out += each(e->exprStructInitFields(),
                  [](const FieldInit& f) { return "(" + esc(f.name) + " " + dumpExpr(f.value) + ")"; });
      return out + ")";
    }
    case ekSlice:
      return "(slice" + exprs(e->exprSliceElements()) + ")";
    case ekSpread:
      return "(... " + dumpExpr(e->exprSpreadOperand()) + ")";
    case ekTuple:
      return "(tuple" + exprs(e->exprTupleElements()) + ")";
    case ekCast:
      return "(as " + dumpExpr(e->exprCastOperand()) + " " + dumpType(e->exprCastType()) + ")";
    case ekIs:
      return "(is " + dumpExpr(e->exprIsOperand()) + " " + dumpType(e->exprIsType()) + ")";
    case ekTry:
      return "(try " + dumpExpr(e->exprTryOperand()) + ")";
    case ekUnwrap:
      return "(unwrap " + dumpExpr(e->exprUnwrapOperand()) + ")";
    case ekSpawn:
      return "(spawn " + dumpExpr(e->exprSpawnCallee()) + exprs(e->exprSpawnArgs()) + ")";
    case ekAwait:
      return "(await " + dumpExpr(e->exprAwaitOperand()) + ")";
#if JIX_FULL_LEVEL
    // Compiled only at the full language level, so at the base level the switch has no case for
    // this kind.
    case ekBorrow:
      return std::string(e->exprBorrowMutable() ? "(borrow-mut " : "(borrow ") + dumpExpr(e->exprBorrowOperand()) +
             ")";
#endif
    case ekBlock:
      return dumpBlock(e->exprBlock());
    case ekMatch:
      return "(match " + dumpExpr(e->exprMatchSubject()) + arms(e->exprMatchArms()) + ")";
    case kExprKindCount:
      break;
  }
  return "?";
}
}  // namespace

std::string dumpBlock(const Block* b) {
  if (!b) return "-";
  // A block puts its location inside the parenthesis, unlike nodes that get it as a prefix. That
  // text ends in a blank and each() adds another, so with locations on two blanks stand before the
  // first statement; expectations must hold both.
  return "(block" + (gDumpLocations ? " " + at(b->loc) : std::string()) + each(b->stmts, [](const Stmt* s) { return dumpStmt(s); }) + ")";
}

namespace {
std::string dumpStmtBody(const Stmt* s);
}

std::string dumpStmt(const Stmt* s) {
  if (!s) return "-";
  return at(s->loc) + dumpStmtBody(s);
}

namespace {
std::string dumpStmtBody(const Stmt* s) {
  switch (s->kind) {
    case skExpr:
      // With locations on, an expression statement shows two prefixes, the statement's and then
      // the expression's. A nested declaration does the same through dumpDecl.
      return dumpExpr(s->stmtExpr());
    case skLet: {
      std::string out = std::string(s->stmtLetMut() ? "(var " : "(let ") + esc(s->stmtLetName());
      if (s->stmtLetType()) out += " : " + dumpType(s->stmtLetType());
      if (s->stmtLetInit()) out += " = " + dumpExpr(s->stmtLetInit());
      return out + ")";
    }
    case skIf: {
      std::string out = "(if " + dumpExpr(s->stmtIfCond()) + " " + dumpBlock(s->stmtIfThen());
      // Else-if branches are a flat list, so they show side by side in source order instead of
      // nesting: "(if a B (elif b B) (else B))", where B is a block.
      for (const ElseIf& ei : s->stmtIfElseIfs()) out += " (elif " + at(ei.loc) + dumpExpr(ei.cond) + " " + dumpBlock(ei.body) + ")";
      if (s->stmtIfElse()) out += " (else " + dumpBlock(s->stmtIfElse()) + ")";
      return out + ")";
    }
    case skWhile:
      return "(while " + dumpExpr(s->stmtWhileCond()) + " " + dumpBlock(s->stmtWhileBody()) + ")";
    case skDoWhile:
      return "(do " + dumpBlock(s->stmtDoWhileBody()) + " " + dumpExpr(s->stmtDoWhileCond()) + ")";
    case skLoop:
      return "(loop " + dumpBlock(s->stmtLoopBody()) + ")";
    case skFor:
      return "(for " + esc(s->stmtForVar()) + " " + dumpExpr(s->stmtForIter()) + " " + dumpBlock(s->stmtForBody()) +
             ")";
    case skMatch:
      return "(match-stmt " + dumpExpr(s->stmtMatchSubject()) + arms(s->stmtMatchArms()) + ")";
    case skReturn:
      return s->stmtReturnValue() ? "(return " + dumpExpr(s->stmtReturnValue()) + ")" : "(return)";
    case skBreak:
      return s->stmtBreakLabel().empty() ? "(break)" : "(break " + esc(s->stmtBreakLabel()) + ")";
    case skContinue:
      return s->stmtContinueLabel().empty() ? "(continue)" : "(continue " + esc(s->stmtContinueLabel()) + ")";
    case skStaticAssert:
      return "(static_assert " + dumpExpr(s->stmtStaticAssertCond()) +
             (s->stmtStaticAssertMsg() ? " " + dumpExpr(s->stmtStaticAssertMsg()) : "") + ")";
    case skComptime:
      return "(comptime " + dumpBlock(s->stmtComptimeBlock()) + ")";
    case skEmit:
      return "(emit " + dumpExpr(s->stmtEmitExpr()) + ")";
    case skDecl:
      return dumpDecl(s->stmtDecl());
    case kStmtKindCount:
      break;
  }
  return "?";
}
}  // namespace

namespace {
std::string dumpDeclBody(const Decl* d);
}

std::string dumpDecl(const Decl* d) {
  if (!d) return "-";
  return at(d->loc) + dumpDeclBody(d);
}

namespace {
std::string dumpDeclBody(const Decl* d) {
  auto decls = [](const List<Decl*>& ds) { return each(ds, [](const Decl* x) { return dumpDecl(x); }); };
  switch (d->kind) {
    case dkFunc: {
      std::string out = "(func " + esc(d->declFuncName()) + common(d);
      if (d->declFuncConst()) out += " const";
      if (d->declFuncIsAsync()) out += " async";
      out += typeParams(d->declFuncTypeParams()) + params(d->declFuncParams());
      if (d->declFuncReturnType()) out += " -> " + dumpType(d->declFuncReturnType());
      // The word "nobody" marks a missing body, which keeps a bare declaration distinct from a
      // function with an empty block, shown as "(block)".
      out += d->declFuncBody() ? " " + dumpBlock(d->declFuncBody()) : std::string(" nobody");
      return out + ")";
    }
    case dkStruct:
      return "(struct " + esc(d->declStructName()) + common(d) + typeParams(d->declStructTypeParams()) +
             each(d->declStructFields(),
                  [](const StructField& f) {
                    return std::string(f.isPub ? "(pub " : "(") + at(f.loc) + esc(f.name) + " " + dumpType(f.type) + ")";
                  }) +
             ")";
    case dkEnum: {
      std::string out = "(enum " + esc(d->declEnumName()) + common(d);
      if (d->declEnumBaseType()) out += " : " + dumpType(d->declEnumBaseType());
      // Payload types come first, then named fields as name:type, then the discriminant. A variant
      // B with payload int and field w of type float64 gives "(B int w:float64)".
      out += each(d->declEnumVariants(), [](const EnumVariant& v) {
        std::string o = "(" + at(v.loc) + esc(v.name);
        o += each(v.payloadTypes, [](const TypeExpr* t) { return dumpType(t); });
        o += each(v.namedFields, [](const NameTypePair& f) { return esc(f.name) + ":" + dumpType(f.type); });
        if (!v.discriminant.empty()) o += " = " + esc(v.discriminant);
        return o + ")";
      });
      return out + ")";
    }
    case dkUnion:
      return "(union " + esc(d->declUnionName()) + common(d) +
             each(d->declUnionFields(),
                  [](const UnionField& f) {
                    return std::string(f.isPub ? "(pub " : "(") + at(f.loc) + esc(f.name) + " " + dumpType(f.type) + ")";
                  }) +
             ")";
    case dkInterface:
      return "(interface " + esc(d->declInterfaceName()) + common(d) +
             each(d->declInterfaceAssocTypes(), [](Name n) { return "(type " + esc(n) + ")"; }) +
             decls(d->declInterfaceMethods()) + ")";
    case dkImpl: {
      std::string out = "(extend " + esc(d->declImplTypeName()) + common(d) + typeParams(d->declImplTypeParams());
      if (!d->declImplInterface().empty()) out += " for " + esc(d->declImplInterface());
      // Associated types precede methods whatever their order in the source, since the tree holds
      // them in separate lists. Interfaces are shown in the same order.
      out += each(d->declImplAssocTypes(),
                  [](const NameTypePair& p) { return "(type " + esc(p.name) + " = " + dumpType(p.type) + ")"; });
      return out + decls(d->declImplMethods()) + ")";
    }
    case dkModule:
      return "(module " + esc(d->declModuleName()) + common(d) + " (path " + joinNames(d->declModulePath(), " ") +
             ")" + decls(d->declModuleItems()) + ")";
    case dkUse: {
      static const char* const kinds[] = {"single", "glob", "multi"};
      // Like the intrinsic table, this one is indexed by the enum value, so its order must match
      // the enumerators up to ukMulti; a larger value gives "?".
      std::string out = std::string("(import ") + (d->declUseKind() <= ukMulti ? kinds[d->declUseKind()] : "?") +
                        common(d) + " " + joinNames(d->declUsePath(), " ");
      if (d->declUseKind() == ukMulti) out += " {" + joinNames(d->declUseNames(), " ") + "}";
      return out + ")";
    }
    case dkConst: {
      std::string out = "(const " + esc(d->declConstName()) + common(d);
      if (d->declConstType()) out += " : " + dumpType(d->declConstType());
      // The equals sign is always printed, so a constant without a value ends in "= -".
      return out + " = " + opt(d->declConstValue()) + ")";
    }
    case dkTypeAlias:
      return "(type " + esc(d->declAliasName()) + common(d) + " = " + dumpType(d->declAliasType()) + ")";
    case dkExternFunc: {
      std::string out = "(extern-func " + esc(d->declExtFuncName()) + common(d);
      if (!d->declExtFuncLib().empty()) out += " lib " + esc(d->declExtFuncLib());
      out += params(d->declExtFuncParams());
      if (d->declExtFuncReturnType()) out += " -> " + dumpType(d->declExtFuncReturnType());
      return out + ")";
    }
    case dkExternVar:
      return "(extern-var " + esc(d->declExtVarName()) + common(d) + " " + dumpType(d->declExtVarType()) + ")";
    case dkExternBlock: {
      std::string out = "(extern-block" + common(d);
      if (!d->declExtBlockLib().empty()) out += " lib " + esc(d->declExtBlockLib());
      return out + decls(d->declExtBlockItems()) + ")";
    }
    case kDeclKindCount:
      break;
  }
  return "?";
}
}  // namespace

void setDumpLocations(bool on) { gDumpLocations = on; }

// Uses a separator between items instead of each(), so the result has no leading blank and an
// empty module gives an empty string.
std::string dumpModule(const Module& m) {
  std::string out;
  for (size_t i = 0; i < m.items.size(); ++i) {
    if (i) out += ' ';
    out += dumpDecl(m.items[i]);
  }
  return out;
}

ParsedSource parseSource(std::string_view source) {
  ParsedSource r;
  r.lex = tokenize(source, "test.jix");
  r.parse = parse(r.lex.tokens, "test.jix");
  // Only what the parser reported is formatted here; the lexer's own result stays available in
  // lex.
  r.diagnostics = formatDiagnostics(r.parse.diagnostics);
  return r;
}

namespace {

// Common frame for reading one construct instead of a whole module. The callback gets the parser
// and the record to fill; everything else, from tokens to unread rest, is handled here.
template <class F>
ParsedPiece parsePiece(std::string_view source, F&& read) {
  ParsedPiece r;
  r.lex = tokenize(source, "test.jix");
  r.module = newModule("test.jix", {});
  // Needs the tokens and the module to exist already, and both sit in the returned record, so they
  // outlive this local parser and the nodes can still be inspected afterwards.
  Parser p(r.lex.tokens, "test.jix", *r.module);
  read(p, r);
  // Must follow the read call, since the parser gathers its diagnostics while reading.
  r.diagnostics = formatDiagnostics(p.diagnostics);
  // Starts where the parser stopped, so the rest shows exactly what the construct did not consume.
  // If it read "a" from "a ) b", the rest is ")" and "b".
  for (int64_t i = p.pos; i < static_cast<int64_t>(r.lex.tokens.size()); ++i) {
    const Token& t = r.lex.tokens[static_cast<size_t>(i)];
    // Stops before the end-of-file token is stored, so a fully consumed source leaves the rest
    // empty.
    if (t.kind == tkEof) break;
    r.rest.push_back(esc(t.text));
  }
  return r;
}

}  // namespace

// Uses EXPECT rather than ASSERT, so one bad row reports all of its mismatches and the remaining
// rows still run. The source is added to each message to identify the row.
void expectPieces(ParsedPiece (*read)(std::string_view), const std::vector<PieceCase>& cases) {
  for (const PieceCase& c : cases) {
    ParsedPiece p = read(c.source);
    EXPECT_EQ(p.dump, c.dump) << c.source;
    EXPECT_EQ(p.diagnostics, c.diagnostics) << c.source;
    EXPECT_EQ(p.rest, c.rest) << c.source;
  }
}

namespace {

// One construct read by `read` and shown by `dump`.
template <class Node>
ParsedPiece parseConstruct(std::string_view source, Node* (Parser::*read)(), std::string (*dump)(const Node*)) {
  // Node is deduced from both the parser function and the dump function, so a pair that disagrees
  // on the node type does not compile. The lambda may capture by reference because parsePiece
  // calls it before returning.
  return parsePiece(source, [&](Parser& p, ParsedPiece& r) {
    Node* node = (p.*read)();
    // Stored as an untyped pointer: a test that inspects it must cast back to the node type of the
    // function it called, such as Expr for parseExprText.
    r.node = node;
    r.dump = dump(node);
  });
}

}  // namespace

ParsedPiece parseExprText(std::string_view source) { return parseConstruct(source, &Parser::parseExpr, dumpExpr); }
ParsedPiece parseTypeText(std::string_view source) { return parseConstruct(source, &Parser::parseType, dumpType); }
ParsedPiece parsePatternText(std::string_view source) {
  return parseConstruct(source, &Parser::parsePattern, dumpPattern);
}
ParsedPiece parseStmtText(std::string_view source) { return parseConstruct(source, &Parser::parseStmt, dumpStmt); }
ParsedPiece parseBlockText(std::string_view source) {
  return parseConstruct(source, &Parser::parseBlock, dumpBlock);
}
ParsedPiece parseDeclText(std::string_view source) { return parseConstruct(source, &Parser::parseDecl, dumpDecl); }

}  // namespace jix::JIX_NS::testing
