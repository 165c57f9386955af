// The semantic analyser: the analyser context, type resolution, compile-time evaluation, the
// declaration pass, generic inference and interface bounds, expression, statement and body
// checking with the ownership and borrow rules of checked functions, and the driver analyzeFull.
//
// The analyser exists at the full language level only. Every routine works on one SemaContext,
// reports problems only by appending diagnostics to it (emitError), and never stops because of
// one. Types live in the context's type table, symbols and the names the analysis builds in its
// arena; names taken
// from the syntax tree stay views into the module's arena, which the context keeps alive. Nodes
// the analysis adds to the tree (folded constants, inferred type arguments, rewritten
// type-parameter lists) go into the module's own arena.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ast.h"
#include "name_map.h"
#include "scope.h"
#include "token.h"
#include "types.h"

#if !JIX_FULL_LEVEL
#error "the analyser exists at the full language level only"
#endif

namespace jix::JIX_NS {

// ---- context ------------------------------------------------------------------------------

// One method registered for a receiver type.
struct MethodInfo {
  std::string_view name;          // the name call sites use after the dot
  Decl* decl = nullptr;           // the method's function declaration
  TypeList paramTypes;            // all declared parameters, the receiver first when declared
  const Type* returnType = nullptr;  // tyVoid when none is declared
};

// The methods of one receiver type, in registration order, with the first of each name indexed.
class MethodList {
 public:
  const std::vector<MethodInfo>& items() const { return items_; }
  size_t size() const { return items_.size(); }
  void append(const MethodInfo& m);
  // The first registered method of that name, or null.
  const MethodInfo* findFirst(std::string_view name) const;

 private:
  std::vector<MethodInfo> items_;
  NameMap<uint32_t> first_;
};

// The names of moved values in the checked function at hand: a sequence in which a name may occur
// several times. Appending, the membership test and removing the first occurrence of a name are
// O(1), so long checked functions stay linear.
class MovedVars {
 public:
  void append(std::string_view name);
  // Removes the first occurrence; answers whether there was one.
  bool removeFirst(std::string_view name);
  bool contains(std::string_view name) const;
  size_t count(std::string_view name) const;
  size_t size() const { return live_; }
  bool empty() const { return live_ == 0; }
  void clear();
  // The names still present, in the order they were appended.
  std::vector<std::string_view> names() const;

 private:
  struct Occurrences {
    std::vector<uint32_t> positions;  // indices into entries_, in order
    uint32_t head = 0;                // positions before head were removed
  };
  std::vector<std::string_view> entries_;
  std::vector<bool> removed_;
  NameMap<Occurrences> byName_;
  size_t live_ = 0;
};

// Lookup indexes and scratch space of the checker; defined in sema_internal.h.
struct SemaCaches;

struct SemaContext {
  explicit SemaContext(std::shared_ptr<Module> m);
  SemaContext(SemaContext&&) noexcept;
  SemaContext& operator=(SemaContext&&) noexcept;
  ~SemaContext();

  std::shared_ptr<Module> module;
  std::unique_ptr<Scope> globalScope;  // a root scope, filled by the declaration pass
  std::vector<Diagnostic> diagnostics;
  // Struct, enum, union, interface and alias names, associated types, and the type parameters of
  // the item being processed.
  NameMap<const Type*> namedTypes;
  NameMap<MethodList> methods;     // receiver type name to its methods
  NameMap<Decl*> interfaces;       // interface name to its declaration
  bool inChecked = false;          // the ownership rules are on
  MovedVars movedVars;

  // Symbols and built names of this analysis. What a function body makes in it is dropped when
  // the body's check ends.
  std::unique_ptr<AstArena> arena;
  // The types of this analysis, each structure made once; they live as long as the context.
  std::unique_ptr<TypeArena> types;
  // Lookup indexes built on demand and scratch space of the checker (sema_internal.h).
  std::unique_ptr<SemaCaches> caches;
  // Nesting of checkExpr and checkStmt.
  int checkDepth = 0;
  // The declaration pass is over: the global scope, the methods and interfaces tables no longer
  // change, and namedTypes changes only under NamedTypeBindings, whose nesting is bindingDepth.
  // Answers computed from them are kept while bindingDepth is 0.
  bool globalsDone = false;
  int bindingDepth = 0;
  // A function body of the module is being checked: the written types met belong to the tree.
  bool inBody = false;
  // The operand of a dereferenced assignment target is being checked a second time, for the
  // shared-reference rule; assignments met inside get no second check of their own.
  bool inDerefRecheck = false;
};

// A message longer than this is cut after its kMessageLimit-th byte and ends in "...": names and
// constant strings can be as long as the input, and one of them may appear in a message at every
// use of something that does not spell it.
inline constexpr size_t kMessageLimit = 4096;

// Appends an error diagnostic (cut at kMessageLimit); the analysis always goes on.
void emitError(SemaContext& ctx, SourceLocation loc, std::string_view message);

// ---- type resolution ----------------------------------------------------------------------

// A written type (or null, an omitted type: tyUnknown) as a semantic type. Reads namedTypes only;
// reports nothing.
const Type* resolveType(SemaContext& ctx, const TypeExpr* t);

// ---- compile-time evaluation --------------------------------------------------------------

enum CtValueKind : uint8_t { ctkVoid = 0, ctkInt = 1, ctkBool = 2, ctkString = 3 };

struct CtValue {
  CtValueKind kind = ctkVoid;
  int64_t intVal = 0;
  bool boolVal = false;
  std::string strVal;

  static CtValue ofInt(int64_t v) { return CtValue{ctkInt, v, false, {}}; }
  static CtValue ofBool(bool v) { return CtValue{ctkBool, 0, v, {}}; }
  static CtValue ofString(std::string v) { return CtValue{ctkString, 0, false, std::move(v)}; }
  friend bool operator==(const CtValue&, const CtValue&) = default;
};

// The evaluation environment: names bound to values. Copies are independent; the evaluator never
// changes an environment it is given. Keys are views: the caller keeps their bytes alive.
class CtEnv {
 public:
  void bind(std::string_view name, CtValue value);
  const CtValue* find(std::string_view name) const { return values_.find(name); }
  size_t size() const { return values_.size(); }

 private:
  friend class Evaluator;
  NameMap<CtValue> values_;
};

// Constant-reference and constant-function-call levels one evaluation may nest.
inline constexpr int kEvalNestingBound = 256;
// Expression nodes one top-level evaluation (a constant, a static_assert condition or message, a
// comptime block, an #emit expression) may evaluate; beyond it the whole evaluation has no value.
inline constexpr int64_t kEvalStepBudget = 1000000;

// Recursion depth of one evaluation (its expressions and blocks nested within one another, across
// constant references and calls): an expression or block nested deeper has no value and is not
// evaluated, so that no input can exhaust the stack.
inline constexpr int kEvalDepthBound = 4000;

// Each call is one top-level evaluation with a budget of its own. A null expression gives ctkVoid.
CtValue evalExpr(SemaContext& ctx, const Expr* e, const CtEnv& env);
CtValue evalBlock(SemaContext& ctx, const Block* b, const CtEnv& env);
// Folds a constant whose value evaluates to an integer, a boolean or a string into a literal of
// that value (in the module's arena); answers whether it did.
bool constFoldConstDecl(SemaContext& ctx, Decl* d);
// The value of a string literal token's text: the token already holds the decoded value, so only
// its delimiters go (an optional c8/c16/c32 prefix with the double quotes, or the backticks).
std::string unescapeStringLiteral(std::string_view text);

// ---- declaration pass ---------------------------------------------------------------------

void collectGlobals(SemaContext& ctx);

// ---- generics and interface bounds --------------------------------------------------------

bool typeExprReferencesTypeParam(const TypeExpr* t, std::string_view name);
// A semantic type as a written type, built in `arena` with zero locations.
TypeExpr* typeToTypeExpr(AstArena& arena, const Type* t);
// One written type argument per type parameter of `fn`, or none when inference fails (a conflict
// is reported at `loc`).
std::vector<TypeExpr*> inferTypeArgs(SemaContext& ctx, Decl* fn, TypeList argTypes, SourceLocation loc);
bool typeImplements(SemaContext& ctx, const Type* t, std::string_view interfaceName);
void checkTraitBounds(SemaContext& ctx, Decl* fn, TypeList typeArgs, SourceLocation loc);

// ---- expressions, statements, bodies ------------------------------------------------------

// Expressions nested deeper than this (in checker recursion) are reported once as "nesting too
// deep" and typed tyUnknown.
inline constexpr int kCheckDepthBound = 2000;

// The type of an expression (tyUnknown for null), reporting every problem met.
const Type* checkExpr(SemaContext& ctx, Expr* e, Scope& scope);
std::vector<const Type*> checkExprList(SemaContext& ctx, const List<Expr*>& exprs, Scope& scope);
// Defines a variable of unknown type in `scope` for every name the pattern binds.
void extractPatternBindings(SemaContext& ctx, Pattern* p, Scope& scope);
// The expression's type for an expression statement; tyVoid for every other statement.
const Type* checkStmt(SemaContext& ctx, Stmt* s, Scope& scope);
void checkFunc(SemaContext& ctx, Decl* d);
void checkBodies(SemaContext& ctx);

// ---- driver -------------------------------------------------------------------------------

struct AnalysisResult {
  std::vector<Diagnostic> diagnostics;  // a copy of ctx.diagnostics
  SemaContext ctx;
};

// Builds the context, runs the declaration pass and checks every top-level function body.
AnalysisResult analyzeFull(std::shared_ptr<Module> module);

// True when some diagnostic has severity sevError.
bool hasErrors(const std::vector<Diagnostic>& diagnostics);

}  // namespace jix::JIX_NS
