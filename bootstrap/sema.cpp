// Placeholder bodies while the analyser is being written: every routine links, analyzeFull
// reports nothing.
#include "sema.h"

namespace jix::JIX_NS {

void MethodList::append(const MethodInfo& m) {
  first_.insert(m.name, static_cast<uint32_t>(items_.size()));
  items_.push_back(m);
}
const MethodInfo* MethodList::findFirst(std::string_view name) const {
  const uint32_t* i = first_.find(name);
  return i ? &items_[*i] : nullptr;
}

void MovedVars::append(std::string_view name) {
  Occurrences& o = byName_[name];
  o.positions.push_back(static_cast<uint32_t>(entries_.size()));
  entries_.push_back(name);
  removed_.push_back(false);
  ++live_;
}
bool MovedVars::removeFirst(std::string_view name) {
  Occurrences* o = byName_.find(name);
  if (o == nullptr || o->head == o->positions.size()) return false;
  removed_[o->positions[o->head++]] = true;
  --live_;
  return true;
}
bool MovedVars::contains(std::string_view name) const { return count(name) != 0; }
size_t MovedVars::count(std::string_view name) const {
  const Occurrences* o = byName_.find(name);
  return o ? o->positions.size() - o->head : 0;
}
void MovedVars::clear() {
  entries_.clear();
  removed_.clear();
  byName_.clear();
  live_ = 0;
}
std::vector<std::string_view> MovedVars::names() const {
  std::vector<std::string_view> out;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (!removed_[i]) out.push_back(entries_[i]);
  }
  return out;
}

SemaContext::SemaContext(std::shared_ptr<Module> m)
    : module(std::move(m)), globalScope(newScope(nullptr)), arena(std::make_unique<TypeArena>()) {}
SemaContext::SemaContext(SemaContext&&) noexcept = default;
SemaContext& SemaContext::operator=(SemaContext&&) noexcept = default;
SemaContext::~SemaContext() = default;

void emitError(SemaContext& ctx, SourceLocation loc, std::string message) {
  ctx.diagnostics.push_back(Diagnostic{sevError, loc, std::move(message)});
}

void CtEnv::bind(std::string_view name, CtValue value) { values_[name] = std::move(value); }

const Type* resolveType(SemaContext&, const TypeExpr*) { return makeUnknown(); }
CtValue evalExpr(SemaContext&, const Expr*, const CtEnv&) { return {}; }
CtValue evalBlock(SemaContext&, const Block*, const CtEnv&) { return {}; }
bool constFoldConstDecl(SemaContext&, Decl*) { return false; }
std::string unescapeStringLiteral(std::string_view text) { return std::string(text); }
void collectGlobals(SemaContext&) {}
bool typeExprReferencesTypeParam(const TypeExpr*, std::string_view) { return false; }
TypeExpr* typeToTypeExpr(AstArena& arena, const Type*) { return arena.newTypeExpr(tekNamed, {}); }
std::vector<TypeExpr*> inferTypeArgs(SemaContext&, Decl*, TypeList, SourceLocation) { return {}; }
bool typeImplements(SemaContext&, const Type*, std::string_view) { return true; }
void checkTraitBounds(SemaContext&, Decl*, TypeList, SourceLocation) {}
const Type* checkExpr(SemaContext&, Expr*, Scope&) { return makeUnknown(); }
std::vector<const Type*> checkExprList(SemaContext& ctx, const List<Expr*>& exprs, Scope& scope) {
  std::vector<const Type*> out;
  for (Expr* e : exprs) out.push_back(checkExpr(ctx, e, scope));
  return out;
}
void extractPatternBindings(SemaContext&, Pattern*, Scope&) {}
const Type* checkStmt(SemaContext&, Stmt*, Scope&) { return makeVoid(); }
void checkFunc(SemaContext&, Decl*) {}
void checkBodies(SemaContext&) {}

AnalysisResult analyzeFull(std::shared_ptr<Module> module) {
  SemaContext ctx(std::move(module));
  collectGlobals(ctx);
  checkBodies(ctx);
  std::vector<Diagnostic> diagnostics = ctx.diagnostics;
  return AnalysisResult{std::move(diagnostics), std::move(ctx)};
}

bool hasErrors(const std::vector<Diagnostic>& diagnostics) {
  for (const Diagnostic& d : diagnostics) {
    if (d.severity == sevError) return true;
  }
  return false;
}

}  // namespace jix::JIX_NS
