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

JoinedEntry* findJoined(const Scope& scope, std::string_view name, size_t hash) {
  auto& joined = const_cast<NameMap<JoinedEntry>&>(scope.joined);
  return joined.findBy(hash, [&](std::string_view, const JoinedEntry& e) { return spells(name, e.first); });
}

}  // namespace

std::unique_ptr<Scope> newScope(Scope* parent) { return std::make_unique<Scope>(parent); }

bool define(Scope& scope, Symbol* symbol) {
  if (!scope.joined.empty() && findJoined(scope, symbol->name, NameMap<Symbol*>::hashOf(symbol->name)) != nullptr) {
    return false;
  }
  return scope.symbols.insert(symbol->name, symbol);
}

JoinedHead joinedHead(Scope& scope, std::string_view head) {
  std::string_view* view = scope.heads.find(head);
  if (view == nullptr) {
    scope.heads.insert(head, head);
    view = scope.heads.find(head);
  }
  JoinedHead h{*view, NameHasher()};
  h.hasher.add(*view).add("_");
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
  if (scope.symbols.empty() && scope.joined.empty()) return nullptr;
  size_t hash = NameMap<Symbol*>::hashOf(name);
  if (Symbol* const* found = scope.symbols.find(name, hash)) return *found;
  JoinedEntry* joined = scope.joined.empty() ? nullptr : findJoined(scope, name, hash);
  return joined == nullptr ? nullptr : joined->second;
}

Symbol* lookup(const Scope& scope, std::string_view name) {
  size_t hash = 0;  // computed at the first scope that has any names
  for (const Scope* s = &scope; s != nullptr; s = s->parent) {
    if (s->symbols.empty() && s->joined.empty()) continue;
    if (hash == 0) hash = NameMap<Symbol*>::hashOf(name);
    if (Symbol* const* found = s->symbols.find(name, hash)) return *found;
    if (!s->joined.empty()) {
      if (JoinedEntry* joined = findJoined(*s, name, hash)) return joined->second;
    }
  }
  return nullptr;
}

}  // namespace jix::JIX_NS
