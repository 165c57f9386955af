#include "scope.h"

namespace jix::JIX_NS {

namespace {

using JoinedEntry = std::pair<JoinedName, Symbol*>;

// Whether a plain name spells head + '_' + tail.
bool spells(std::string_view name, const JoinedName& j) {
  return name.size() == j.size() && name.starts_with(j.head) && name[j.head.size()] == '_' &&
         name.substr(j.head.size() + 1) == j.tail;
}

// Whether `head` starts with `shorter` + '_', kept per pair of head views.
bool headStartsWith(Scope& scope, std::string_view head, std::string_view shorter) {
  auto [it, made] = scope.headStartsWith.try_emplace({head, shorter}, false);
  if (made) it->second = head.size() > shorter.size() && head.starts_with(shorter) && head[shorter.size()] == '_';
  return it->second;
}

// Whether two joined names of equal hash spell one text. Equal heads are one view; otherwise the
// longer head must continue the shorter one, and the part of one name's tail that stands under
// the other's head is compared once per pair (name, head).
bool sameText(Scope& scope, const JoinedEntry& entry, const JoinedName& j) {
  const JoinedName& e = entry.first;
  if (e.size() != j.size()) return false;
  if (e.head.data() == j.head.data() && e.head.size() == j.head.size()) return e.tail == j.tail;
  bool entryShorter = e.head.size() < j.head.size();
  const JoinedName& shortName = entryShorter ? e : j;
  const JoinedName& longName = entryShorter ? j : e;
  if (!headStartsWith(scope, longName.head, shortName.head)) return false;
  // shortName.tail = middle + '_' + longName.tail, where middle is what longName.head has past
  // shortName.head + '_'.
  std::string_view middle = longName.head.substr(shortName.head.size() + 1);
  auto continuesWithMiddle = [&] {
    return shortName.tail.size() > middle.size() && shortName.tail.starts_with(middle) &&
           shortName.tail[middle.size()] == '_';
  };
  bool continues;
  if (entryShorter) {
    // Depends on the entry and the new head only: kept, as the same name may be defined again.
    auto [it, made] = scope.joinedStartsWith.try_emplace({entry.second, j.head}, false);
    if (made) it->second = continuesWithMiddle();
    continues = it->second;
  } else {
    continues = continuesWithMiddle();  // within the new name's own tail
  }
  return continues && shortName.tail.substr(middle.size() + 1) == longName.tail;
}

// The symbol this very scope holds under the name (in either table), given the name's hash.
Symbol* findIn(const Scope& scope, std::string_view name, size_t hash) {
  if (Symbol* const* found = scope.symbols.find(name, hash)) return *found;
  if (scope.joined.empty()) return nullptr;
  auto& joined = const_cast<NameMap<JoinedEntry>&>(scope.joined);
  JoinedEntry* entry = joined.findBy(hash, [&](std::string_view, const JoinedEntry& e) { return spells(name, e.first); });
  return entry == nullptr ? nullptr : entry->second;
}

bool holdsNames(const Scope& scope) { return !scope.symbols.empty() || !scope.joined.empty(); }

}  // namespace

std::unique_ptr<Scope> newScope(Scope* parent) { return std::make_unique<Scope>(parent); }

bool define(Scope& scope, Symbol* symbol) {
  size_t hash = NameMap<Symbol*>::hashOf(symbol->name);
  if (findIn(scope, symbol->name, hash) != nullptr) return false;
  scope.symbols.insertHashed(hash, symbol->name, symbol);
  return true;
}

JoinedHead joinedHead(Scope& scope, std::string_view head) {
  std::string_view& first = scope.heads[head];
  if (first.empty()) first = head;
  JoinedHead h{first, NameHasher()};
  h.hasher.add(first).add("_");
  return h;
}

bool define(Scope& scope, const JoinedHead& head, std::string_view tail, Symbol* symbol) {
  JoinedName name{head.head, tail};
  size_t hash = NameHasher(head.hasher).add(tail).finish();
  auto sameAsPlain = [&](std::string_view key, Symbol* const&) { return spells(key, name); };
  if (scope.symbols.findBy(hash, sameAsPlain) != nullptr) return false;
  auto sameAsJoined = [&](std::string_view, const JoinedEntry& e) { return sameText(scope, e, name); };
  if (scope.joined.findBy(hash, sameAsJoined) != nullptr) return false;
  scope.joined.insertHashed(hash, tail, JoinedEntry{name, symbol});
  return true;
}

Symbol* findHere(const Scope& scope, std::string_view name) {
  return holdsNames(scope) ? findIn(scope, name, NameMap<Symbol*>::hashOf(name)) : nullptr;
}

Symbol* lookup(const Scope& scope, std::string_view name) {
  size_t hash = 0;  // computed at the first scope that has any names
  for (const Scope* s = &scope; s != nullptr; s = s->parent) {
    if (!holdsNames(*s)) continue;
    if (hash == 0) hash = NameMap<Symbol*>::hashOf(name);
    if (Symbol* found = findIn(*s, name, hash)) return found;
  }
  return nullptr;
}

}  // namespace jix::JIX_NS
