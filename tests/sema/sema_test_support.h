// Helpers shared by the analyser suites: a source run through the whole front end, table runners
// for diagnostics, expression types and constant values, and compact texts for types, symbols,
// method tables and compile-time values.
//
// Every source is lexed and parsed with the file name "test.jix"; a source that does not lex and
// parse cleanly is reported as a failure of the test itself, so a broken table row never passes
// for an analyser result. Diagnostics are compared whole, each as "line:column: message", in order.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sema.h"
#include "test_support.h"

namespace jix::full::testing {

// One source text after analyzeFull.
struct Analysis {
  ParsedSource parsed;
  std::optional<AnalysisResult> result;  // empty when the analyser raised
  std::string raised;                    // what it raised
  std::vector<std::string> diagnostics;  // the analysis diagnostics, formatted
  // Each top-level constant with the value expression the parser gave it, taken before the
  // analysis (folding replaces the value in the tree; the old node stays alive in the arena).
  std::vector<std::pair<Decl*, Expr*>> parsedConstValues;

  bool ok() const { return result.has_value(); }
  SemaContext& ctx() { return result->ctx; }
  Module& module() { return *parsed.parse.module; }
  // The first top-level declaration with that name, or null.
  Decl* item(std::string_view name);
  // The value expression the parser gave the constant `decl`, or null.
  Expr* parsedConstValue(const Decl* decl) const;
  // lookup in the global scope.
  Symbol* global(std::string_view name);
  // The declaration of that global symbol, or null.
  Decl* globalDecl(std::string_view name);
};

std::unique_ptr<Analysis> analyse(std::string_view source);

// A table row: a whole source and every diagnostic the analysis must report, in order.
struct DiagCase {
  std::string source;
  std::vector<std::string> diagnostics;
};
void expectDiagnostics(const std::vector<DiagCase>& cases);

// The name of the declaration (function, struct, constant ...), "" for kinds without one.
std::string_view declName(const Decl* d);

// The expression of statement `index` of a function body: the expression of an expression
// statement, the initialiser of a let, the value of a return; null otherwise.
Expr* stmtExpr(Decl* fn, size_t index);

// ---- expression probes ------------------------------------------------------------------------
//
// A probe checks one expression with checkExpr in a function scope that holds the given
// parameters. The source is
//     func probe__<ProbeT__>(PARAMS) {
//     EXPR
//     }
//     PRELUDE
// so the expression starts at line 2, column 1. The probe function is generic, so the body pass
// leaves it alone and every diagnostic about the expression comes from the one checkExpr call.
struct Probe {
  std::unique_ptr<Analysis> analysis;
  Expr* expr = nullptr;
  std::string type;  // toString of the result
  std::string kind;  // the result's TypeKind member name
  std::vector<std::string> diagnostics;  // all of them: the analysis' and the probe's
};
Probe probe(std::string_view prelude, std::string_view params, std::string_view expr, bool checked = false);
// Checks the probe's expression once more in a fresh function scope; returns the type's text.
std::string recheck(Probe& p);

struct ProbeCase {
  std::string expr;
  std::string type;  // toString of the expression's type
  std::vector<std::string> diagnostics = {};
};
void expectProbes(std::string_view prelude, std::string_view params, const std::vector<ProbeCase>& cases);

// ---- texts ------------------------------------------------------------------------------------

std::string_view typeKindName(TypeKind k);
// toString of a type, "<null>" for none.
std::string typeText(const Type* t);
// The kind member name of a type, "<null>" for none.
std::string kindOf(const Type* t);
std::string_view symbolKindName(SymbolKind k);
// "symFunction func() -> void dkFunc pub": kind, type, declaration kind or "-", and "pub".
std::string describeSymbol(const Symbol* s);
// "absent" without an entry; else one "name(param, ...) -> ret" per method, in order.
std::vector<std::string> describeMethods(SemaContext& ctx, std::string_view receiver);
// "void", "int -5", "bool true", "string <bytes>".
std::string describeValue(const CtValue& v);
// A written type built by the analyser: named("int"), *(named("int")), &mut(...), &(...).
std::string describeTypeExpr(const TypeExpr* t);

// A semantic type from a compact text, for the type-model tables:
//   ? void bool ... float64 String    the leaf kinds by their display text
//   Name                              a named type;   #Name  a type parameter
//   *X  &X  &mut X  &dyn Name         pointers and references (the prefix takes the rest)
//   X[]  Range<X>  (X, Y)  func(X, Y) -> Z
const Type* ty(TypeArena& arena, std::string_view text);

// The location of the declaration, as "line:column".
std::string at(SourceLocation loc);

}  // namespace jix::full::testing
