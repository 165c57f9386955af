/*
 * Runs source text through lexing, parsing and analysis for the analyser suites, and turns the
 * results into short strings that test tables can compare. analyse is the base step: the other
 * runners take its Analysis, and a probe then calls checkExpr by hand on one expression, against
 * the SemaContext which that analysis left behind. Problems in a test's own source are reported
 * through non-fatal gtest failures, so a runner still returns a value and its caller has to cope
 * with null or empty results. The last part reads the opposite way, building semantic types from
 * compact text by recursive descent.
 */
#include "sema_test_support.h"

#include <exception>
#include <iterator>

namespace jix::full::testing {

namespace {

std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "\n  " + l;
  return out;
}

}  // namespace

std::string_view declName(const Decl* d) {
  switch (d->kind) {
    case dkFunc: return d->declFuncName();
    case dkStruct: return d->declStructName();
    case dkEnum: return d->declEnumName();
    case dkUnion: return d->declUnionName();
    case dkInterface: return d->declInterfaceName();
    case dkImpl: return d->declImplTypeName();
    case dkModule: return d->declModuleName();
    case dkConst: return d->declConstName();
    case dkTypeAlias: return d->declAliasName();
    case dkExternFunc: return d->declExtFuncName();
    case dkExternVar: return d->declExtVarName();
    case dkUse:
    case dkExternBlock:
    case kDeclKindCount: return "";
  }
  return "";
}

// Kinds without a name yield "" from declName, so an empty `name` finds the first such
// declaration, not null.
Decl* Analysis::item(std::string_view name) {
  for (Decl* d : module().items) {
    if (declName(d) == name) return d;
  }
  return nullptr;
}

Expr* Analysis::parsedConstValue(const Decl* decl) const {
  for (const auto& [d, e] : parsedConstValues) {
    if (d == decl) return e;
  }
  return nullptr;
}

Symbol* Analysis::global(std::string_view name) {
  // ok() has to come first: ctx() dereferences `result`, which is empty after the analyser raised.
  if (!ok() || !ctx().globalScope) return nullptr;
  return lookup(*ctx().globalScope, name);
}

Decl* Analysis::globalDecl(std::string_view name) {
  Symbol* s = global(name);
  return s == nullptr ? nullptr : s->decl;
}

std::unique_ptr<Analysis> analyse(std::string_view source) {
  auto a = std::make_unique<Analysis>();
  a->parsed = parseSource(source);
  std::vector<std::string> front = formatDiagnostics(a->parsed.lex.diagnostics);
  front.insert(front.end(), a->parsed.diagnostics.begin(), a->parsed.diagnostics.end());
  if (!front.empty()) {
    // This failure does not stop the function. The analyser still runs on whatever tree the parser
    // produced.
    ADD_FAILURE() << "the test source does not lex and parse cleanly:" << joinLines(front) << "\nsource:\n"
                  << source;
  }
  for (Decl* d : a->module().items) {
    if (d->kind == dkConst) a->parsedConstValues.emplace_back(d, d->declConstValue());
  }
  try {
    // If analyzeFull throws, emplace is never reached, so `result` stays empty and ok() is false.
    a->result.emplace(analyzeFull(a->parsed.parse.module));
    a->diagnostics = formatDiagnostics(a->result->diagnostics);
  } catch (const std::exception& e) {
    a->raised = e.what();
    ADD_FAILURE() << "the analyser raised: " << e.what();
  }
  return a;
}

void expectDiagnostics(const std::vector<DiagCase>& cases) {
  for (const DiagCase& c : cases) {
    SCOPED_TRACE("source:\n" + c.source);
    auto a = analyse(c.source);
    // After a raise `diagnostics` is empty and would equal a row that expects none, but analyse
    // has already failed the test by then.
    EXPECT_EQ(a->diagnostics, c.diagnostics);
  }
}

Expr* stmtExpr(Decl* fn, size_t index) {
  if (fn == nullptr || fn->kind != dkFunc || fn->declFuncBody() == nullptr) return nullptr;
  List<Stmt*>& stmts = fn->declFuncBody()->stmts;
  if (index >= stmts.size()) return nullptr;
  Stmt* s = stmts[index];
  switch (s->kind) {
    case skExpr: return s->stmtExpr();
    case skLet: return s->stmtLetInit();
    case skReturn: return s->stmtReturnValue();
    default: return nullptr;
  }
}

// ---- probes -----------------------------------------------------------------------------------

namespace {

// Checks `p.expr` in a new function scope holding the probe function's parameters.
const Type* checkInProbeScope(Probe& p, std::string& raised) {
  SemaContext& ctx = p.analysis->ctx();
  // Relies on the probe function being the first item, which probe() verifies before it sets
  // `p.expr`.
  Decl* fn = p.analysis->module().items.front();
  Scope fnScope(ctx.globalScope.get());
  // The scope is handed pointers to these symbols. A deque keeps its elements in place on
  // push_back, whereas a vector could reallocate and leave earlier parameters dangling.
  std::deque<Symbol> symbols;
  for (const Param& param : fn->declFuncParams()) {
    symbols.push_back(Symbol{symVariable, param.name, resolveType(ctx, param.type)});
    define(fnScope, &symbols.back());
  }
  try {
    return checkExpr(ctx, p.expr, fnScope);
  } catch (const std::exception& e) {
    raised = e.what();
    return nullptr;
  }
}

}  // namespace

std::string typeText(const Type* t) { return t == nullptr ? "<null>" : toString(t); }

Probe probe(std::string_view prelude, std::string_view params, std::string_view expr, bool checked) {
  Probe p;
  // The probe function goes before the prelude, so it is the front item whatever the prelude
  // declares, and a longer prelude does not shift the expression's location.
  std::string source = "func probe__<ProbeT__>(" + std::string(params) + ") {\n" + std::string(expr) + "\n}\n" +
                       std::string(prelude);
  p.analysis = analyse(source);
  if (!p.analysis->ok()) return p;
  Decl* fn = p.analysis->module().items.empty() ? nullptr : p.analysis->module().items.front();
  // Text that parses as several statements, or as something like a let, is rejected here. `p.expr`
  // then stays null, and recheck answers "<no probe>".
  if (fn == nullptr || fn->kind != dkFunc || fn->declFuncBody() == nullptr ||
      fn->declFuncBody()->stmts.size() != 1 || fn->declFuncBody()->stmts[0]->kind != skExpr) {
    ADD_FAILURE() << "the probe body is not one expression statement: " << expr;
    return p;
  }
  p.expr = fn->declFuncBody()->stmts[0]->stmtExpr();
  SemaContext& ctx = p.analysis->ctx();
  ctx.inChecked = checked;
  // Drops what the analysis recorded, so the probe starts without moved variables. recheck does
  // not clear this set, so entries added by the first check are still there for the second.
  ctx.movedVars.clear();
  std::string raised;
  const Type* t = checkInProbeScope(p, raised);
  // `checked` covers this one check only; a later recheck runs with the flag off.
  ctx.inChecked = false;
  if (!raised.empty()) ADD_FAILURE() << "checkExpr raised: " << raised;
  p.type = typeText(t);
  p.kind = kindOf(t);
  // Read from the context because `analysis->diagnostics` was formatted before this checkExpr call
  // and lacks its messages.
  p.diagnostics = formatDiagnostics(ctx.diagnostics);
  return p;
}

// Leaves `p.type` and `p.diagnostics` as the first check set them; only the returned text reflects
// the second one.
std::string recheck(Probe& p) {
  if (!p.analysis || !p.analysis->ok() || p.expr == nullptr) return "<no probe>";
  std::string raised;
  const Type* t = checkInProbeScope(p, raised);
  if (!raised.empty()) ADD_FAILURE() << "checkExpr raised: " << raised;
  return typeText(t);
}

void expectProbes(std::string_view prelude, std::string_view params, const std::vector<ProbeCase>& cases) {
  for (const ProbeCase& c : cases) {
    SCOPED_TRACE("expression: " + c.expr);
    // A new analysis per row, so moves and diagnostics from one expression cannot reach the next.
    Probe p = probe(prelude, params, c.expr);
    EXPECT_EQ(p.type, c.type);
    EXPECT_EQ(p.diagnostics, c.diagnostics);
  }
}

// ---- texts ------------------------------------------------------------------------------------

std::string_view typeKindName(TypeKind k) {
  // Indexed by the enum value, so the order of JIX_TYPE_KINDS must match that of TypeKind.
  static constexpr std::string_view kNames[] = {
#define JIX_TYPE_KIND_NAME(kind, display) #kind,
      JIX_TYPE_KINDS(JIX_TYPE_KIND_NAME)
#undef JIX_TYPE_KIND_NAME
  };
  return k < kTypeKindCount ? kNames[k] : "";
}

std::string kindOf(const Type* t) { return t == nullptr ? "<null>" : std::string(typeKindName(t->kind)); }

std::string_view symbolKindName(SymbolKind k) {
  switch (k) {
    case symVariable: return "symVariable";
    case symFunction: return "symFunction";
    case symType: return "symType";
    case symConst: return "symConst";
    case symModule: return "symModule";
  }
  return "";
}

std::string describeSymbol(const Symbol* s) {
  if (s == nullptr) return "absent";
  std::string out(symbolKindName(s->kind));
  out += ' ';
  out += s->type == nullptr ? "<null>" : toString(s->type);
  out += ' ';
  out += s->decl == nullptr ? std::string("-") : std::string(declKindName(s->decl->kind));
  if (s->isPub) out += " pub";
  return out;
}

std::vector<std::string> describeMethods(SemaContext& ctx, std::string_view receiver) {
  const MethodList* list = ctx.methods.find(receiver);
  // A receiver that has an entry but no methods gives an empty vector, which keeps it distinct
  // from "absent".
  if (list == nullptr) return {"absent"};
  std::vector<std::string> out;
  for (const MethodInfo& m : list->items()) {
    std::string line(m.name);
    line += '(';
    for (size_t i = 0; i < m.paramTypes.size(); ++i) {
      if (i) line += ", ";
      line += typeText(m.paramTypes[i]);
    }
    line += ") -> " + typeText(m.returnType);
    out.push_back(line);
  }
  return out;
}

std::string describeValue(const CtValue& v) {
  switch (v.kind) {
    case ctkVoid: return "void";
    case ctkInt: return "int " + std::to_string(v.intVal);
    case ctkBool: return v.boolVal ? "bool true" : "bool false";
    case ctkString: return "string " + v.strVal;
  }
  return "<bad kind>";
}

std::string describeTypeExpr(const TypeExpr* t) {
  if (t == nullptr) return "<null>";
  switch (t->kind) {
    case tekNamed: return "named(\"" + std::string(t->typeName()) + "\")";
    case tekPointer: return "*(" + describeTypeExpr(t->pointerPointee()) + ")";
    case tekRef: return "&(" + describeTypeExpr(t->pointerPointee()) + ")";
    case tekMutRef: return "&mut(" + describeTypeExpr(t->pointerPointee()) + ")";
    default: return std::string(typeExprKindName(t->kind));
  }
}

std::string at(SourceLocation loc) { return std::to_string(loc.line) + ":" + std::to_string(loc.column); }

// ---- compact type texts -------------------------------------------------------------------------------

namespace {

// Recursive descent over `s`, with `pos` as the only state. Each reader advances `pos` past what
// it took, and eat leaves it alone on a mismatch, so alternatives can be tried in turn.
struct TypeTextReader {
  TypeArena& arena;
  std::string_view s;
  size_t pos = 0;

  bool eat(std::string_view w) {
    if (s.substr(pos, w.size()) != w) return false;
    pos += w.size();
    return true;
  }
  std::string_view word() {
    size_t start = pos;
    while (pos < s.size() && isIdentChar(s[pos])) ++pos;
    return s.substr(start, pos - start);
  }
  // Reads up to `close` and consumes it. "()" gives an empty list, and "(int, bool)" gives two
  // types, with eat dropping the ", " after the first.
  std::vector<const Type*> list(char close) {
    std::vector<const Type*> out;
    while (pos < s.size() && s[pos] != close) {
      out.push_back(type());
      eat(", ");
    }
    eat(std::string_view(&close, 1));
    return out;
  }
  // A leaf kind by its display text; null for any other name.
  static const Type* leaf(std::string_view name) {
    static constexpr std::string_view kDisplay[] = {
#define JIX_TYPE_TEXT(kind, display) display,
        JIX_TYPE_KINDS(JIX_TYPE_TEXT)
#undef JIX_TYPE_TEXT
    };
    static const Type* (*const kMakers[])() = {
#define JIX_TYPE_MAKER(kind, Name) &make##Name,
        JIX_PRIMITIVE_TYPES(JIX_TYPE_MAKER)
#undef JIX_TYPE_MAKER
    };
    // One index serves both tables, so the primitive list must follow the same order as the start
    // of the full kind list. The bound comes from kMakers, which has no entries for compound
    // kinds.
    for (size_t k = 0; k < std::size(kMakers); ++k) {
      if (kDisplay[k] == name) return kMakers[k]();
    }
    return nullptr;
  }
  const Type* type() {
    // Lets "& &int" be written for a reference to a reference.
    while (eat(" ")) {
    }
    if (eat("*")) return makePointer(arena, type());
    // The longer prefixes must be tried before plain "&". Otherwise "&mut int" would become a
    // reference to a type named "mut", with " int" left unread. Prefix branches return at once, so
    // a suffix belongs to the inner type: "&mut String[]" is a mutable reference to a slice, not a
    // slice of references.
    if (eat("&mut ")) return makeMutRef(arena, type());
    if (eat("&dyn ")) return makeDynRef(arena, word());
    if (eat("&")) return makeRef(arena, type());
    const Type* t = nullptr;
    if (eat("?")) {
      t = makeUnknown();
    } else if (eat("(")) {
      std::vector<const Type*> elems = list(')');
      t = makeTuple(arena, elems);
    } else if (eat("func(")) {
      std::vector<const Type*> params = list(')');
      eat(" -> ");
      // The recursive call also takes trailing brackets, so "func() -> int[]" returns a slice.
      t = makeFunc(arena, params, type());
    } else if (eat("Range<")) {
      t = makeRange(arena, type());
      eat(">");
    } else if (eat("#")) {
      t = makeTypeParam(arena, word());
    } else {
      std::string_view name = word();
      t = leaf(name);
      // Any word that is not a leaf's exact display text becomes a named type, so "Int" is a user
      // type while "int" is the primitive.
      if (t == nullptr) t = makeNamed(arena, name);
    }
    while (eat("[]")) t = makeSlice(arena, t);
    return t;
  }
};

}  // namespace

const Type* ty(TypeArena& arena, std::string_view text) {
  TypeTextReader r{arena, text};
  const Type* t = r.type();
  // A type can end before the text does: "int]" reads as int and leaves "]". That fails the test,
  // though the part already read is still returned.
  if (r.pos != text.size()) ADD_FAILURE() << "unread rest of type text: " << text.substr(r.pos);
  return t;
}

}  // namespace jix::full::testing
