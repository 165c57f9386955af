// Scopes and symbols: the analyser's name tables.
//
// A Scope maps names to Symbol records and points to its enclosing scope; a name is defined at
// most once per scope and looked up from the innermost scope outward. Scopes and symbols are plain
// records: the global scope is owned by the analyser context, the scopes of function bodies and
// blocks live on the checker's stack while their construct is checked, and symbols are placed in
// the context's arena. Names are views whose storage (the syntax tree or the arena) outlives the
// scope.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "ast.h"
#include "name_map.h"
#include "types.h"

namespace jix::JIX_NS {

enum SymbolKind : uint8_t {
  symVariable = 0,  // local variables, parameters, pattern bindings, for variables
  symFunction = 1,  // functions, extern functions, extend methods, single and multi imports
  symType = 2,      // structs, enums, unions, interfaces, type aliases
  symConst = 3,     // constants, enum variants
  symModule = 4,    // names brought in by a glob import
};

struct Symbol {
  SymbolKind kind = symVariable;
  std::string_view name;      // the key under which the symbol is defined
  const Type* type = nullptr; // the resolved type
  Decl* decl = nullptr;       // the declaring node; null for local names
  bool isMutable = false;     // declared with var
  bool isPub = false;
  bool owned = false;         // holds an own T value (declared with a written own T)
};

struct Scope {
  explicit Scope(Scope* parentScope = nullptr) : parent(parentScope) {}
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

  Scope* parent = nullptr;        // null for the global scope
  NameMap<Symbol*> symbols;       // this scope's own names
};

std::unique_ptr<Scope> newScope(Scope* parent);

// Stores the symbol under its name and answers true, or answers false and changes nothing when
// this very scope already holds the name (enclosing scopes are not consulted).
bool define(Scope& scope, Symbol* symbol);

// The symbol of the innermost scope, from `scope` outward, that holds the name; null when none.
Symbol* lookup(const Scope& scope, std::string_view name);

}  // namespace jix::JIX_NS
