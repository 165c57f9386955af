/*
 * Links name tables into a chain and searches it outward, reusing the name's hash from table to
 * table.
 */
#include "scope.h"

namespace jix::JIX_NS {

std::unique_ptr<Scope> newScope(Scope* parent) { return std::make_unique<Scope>(parent); }

bool define(Scope& scope, Symbol* symbol) { return scope.symbols.insert(symbol->name, symbol); }

Symbol* lookup(const Scope& scope, std::string_view name) {
  size_t hash = 0;  // computed at the first scope that has any names
  for (const Scope* s = &scope; s != nullptr; s = s->parent) {
    if (s->symbols.empty()) continue;
    // Zero means not yet computed, so a name that really hashes to 0 is just rehashed at each
    // non-empty scope.
    if (hash == 0) hash = NameMap<Symbol*>::hashOf(name);
    if (Symbol* const* found = s->symbols.find(name, hash)) return *found;
  }
  return nullptr;
}

}  // namespace jix::JIX_NS
