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
#include <map>
#include <memory>
#include <string_view>
#include <tuple>
#include <utility>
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
  std::string_view name;      // the key under which the symbol is defined (a joined name's tail)
  const Type* type = nullptr; // the resolved type
  Decl* decl = nullptr;       // the declaring node; null for local names
  bool isMutable = false;     // declared with var
  bool isPub = false;
  bool owned = false;         // holds an own T value (declared with a written own T)
};

// A name made of a head, '_' and a tail: the constants of an enum's variants and the methods of
// an extend block. Such names are kept as their two parts, so a long type name is neither copied
// nor hashed once per member.
struct JoinedName {
  std::string_view head;  // the scope's one view of this head text (see Scope::heads)
  std::string_view tail;
  size_t size() const { return head.size() + 1 + tail.size(); }
};

// Orders pairs of views by where they stand (their first byte and length), not by their text.
struct ViewsLess {
  template <class A>
  bool operator()(const std::pair<A, std::string_view>& x, const std::pair<A, std::string_view>& y) const {
    return key(x) < key(y);
  }
  template <class A>
  static auto key(const std::pair<A, std::string_view>& p) {
    return std::tuple(as(p.first), p.second.data(), p.second.size());
  }
  static const void* as(const void* p) { return p; }
  static std::pair<const char*, size_t> as(std::string_view v) { return {v.data(), v.size()}; }
};

struct Scope {
  explicit Scope(Scope* parentScope = nullptr) : parent(parentScope) {}
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

  Scope* parent = nullptr;        // null for the global scope
  NameMap<Symbol*> symbols;       // this scope's own names
  // This scope's joined names, under the hash of their whole text; no name is in both tables.
  NameMap<std::pair<JoinedName, Symbol*>> joined;
  NameMap<std::string_view> heads;  // the first view of each head text
  // Comparisons of joined names with different heads, kept per pair of their parts: a name is
  // compared with one other as often as it is defined again, and heads may be long.
  std::map<std::pair<std::string_view, std::string_view>, bool, ViewsLess> headStartsWith;  // (head, shorter head + '_')
  std::map<std::pair<const Symbol*, std::string_view>, bool, ViewsLess> joinedStartsWith;  // (entry, head + '_')
};

// The head shared by the joined names that define(scope, head, tail, symbol) enters: its text
// stored once per scope, and the hash of head + '_'.
struct JoinedHead {
  std::string_view head;
  NameHasher hasher;
};
JoinedHead joinedHead(Scope& scope, std::string_view head);

std::unique_ptr<Scope> newScope(Scope* parent);

// Stores the symbol under its name and answers true, or answers false and changes nothing when
// this very scope already holds the name (enclosing scopes are not consulted).
bool define(Scope& scope, Symbol* symbol);
// As define, for the name head.head + '_' + tail.
bool define(Scope& scope, const JoinedHead& head, std::string_view tail, Symbol* symbol);

// The symbol that this very scope holds under the name; null when none.
Symbol* findHere(const Scope& scope, std::string_view name);

// The symbol of the innermost scope, from `scope` outward, that holds the name; null when none.
Symbol* lookup(const Scope& scope, std::string_view name);

}  // namespace jix::JIX_NS
