// The analyser context, its tables, diagnostics, type resolution and the driver.
#include "sema.h"

#include <charconv>
#include <cstring>

#include "sema_internal.h"

namespace jix::JIX_NS {

// ---- tables ---------------------------------------------------------------------------------

void MethodList::append(const MethodInfo& m) {
  // The index is read before the push, so it is the position the method is about to take: the
  // third method appended gets 2. Swapping the two statements would index one past it.
  first_.insert(m.name, static_cast<uint32_t>(items_.size()));
  items_.push_back(m);
}

const MethodInfo* MethodList::findFirst(std::string_view name) const {
  const uint32_t* i = first_.find(name);
  // The result points into items_, so a later append can reallocate the vector and leave it
  // dangling.
  return i ? &items_[*i] : nullptr;
}

void MovedVars::append(std::string_view name) {
  Occurrences& o = byName_[name];
  // A name's positions grow in ascending order because entries_ only grows between clears;
  // removeFirst relies on that to find the oldest occurrence at head.
  o.positions.push_back(static_cast<uint32_t>(entries_.size()));
  entries_.push_back(name);
  removed_.push_back(false);
  ++live_;
}

bool MovedVars::removeFirst(std::string_view name) {
  Occurrences* o = byName_.find(name);
  // A name whose occurrences are all used up keeps its map entry with head at the end, so both
  // tests are needed.
  if (o == nullptr || o->head == o->positions.size()) return false;
  // Removal only marks the slot, since erasing from entries_ would shift the positions stored for
  // other names. After appending x, y, x, the positions of x are 0 and 2: the first removal marks
  // 0 and names() gives y, x; the second marks 2; a third answers false.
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
  out.reserve(live_);
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (!removed_[i]) out.push_back(entries_[i]);
  }
  return out;
}

void CtEnv::bind(std::string_view name, CtValue value) { values_[name] = std::move(value); }

// ---- context --------------------------------------------------------------------------------

SemaContext::SemaContext(std::shared_ptr<Module> m)
    : module(std::move(m)),
      globalScope(newScope(nullptr)),
      arena(std::make_unique<AstArena>()),
      types(std::make_unique<TypeArena>()),
      caches(std::make_unique<SemaCaches>()) {}
// The move operations and the destructor are defaulted here, not in the header, because unique_ptr
// needs the complete SemaCaches to destroy it, and the header only declares that type.
SemaContext::SemaContext(SemaContext&&) noexcept = default;
SemaContext& SemaContext::operator=(SemaContext&&) noexcept = default;
SemaContext::~SemaContext() = default;

void emitError(SemaContext& ctx, SourceLocation loc, std::string_view message) {
  // A message of exactly kMessageLimit bytes stays whole; a longer one ends up as 4096 bytes plus
  // the three dots, 4099 in all.
  if (message.size() <= kMessageLimit) {
    ctx.diagnostics.push_back(Diagnostic{sevError, loc, message});
    return;
  }
  std::string cut(message.substr(0, kMessageLimit));
  cut += "...";
  ctx.diagnostics.push_back(Diagnostic{sevError, loc, cut});
}

void MessageBuilder::add(std::string_view piece) {
  if (text_.size() > kMessageLimit) return;
  // The text may grow to one byte over the limit, and that extra byte is how take() knows
  // something was dropped. With 4090 bytes held, a piece of 100 contributes 7, giving 4097, and
  // later pieces are ignored.
  text_.append(piece.substr(0, kMessageLimit + 1 - text_.size()));
}

void MessageBuilder::add(const Type* t) {
  if (text_.size() > kMessageLimit) return;
  // No length limit is passed on here, so the text can overshoot by more than one byte; take()
  // trims whatever is over.
  appendTypeText(text_, t);
}

void MessageBuilder::add(uint64_t n) {
  // The largest uint64_t has 20 digits, so the conversion cannot run out of room. to_chars writes
  // no terminator, hence the length taken from res.ptr.
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, n);
  add(std::string_view(buf, static_cast<size_t>(res.ptr - buf)));
}

std::string MessageBuilder::take() {
  if (text_.size() > kMessageLimit) {
    // If the 4099-byte result goes through emitError, it is cut at the same byte and given the
    // same dots, so the text does not change.
    text_.resize(kMessageLimit);
    text_ += "...";
  }
  return std::move(text_);
}

NameKey nameKey(SemaContext& ctx, std::string_view name) {
  if (name.size() < kLongNameBytes) return NameKey{name, NameMap<int>::hashOf(name)};
  SemaCaches& caches = *ctx.caches;
  auto [it, made] = caches.longNames.try_emplace(name.data(), NameKey{});
  // The cache is keyed by address alone, and a name and its prefix can start at the same address,
  // so the length must match too. On a mismatch the entry is recomputed and overwritten. The bytes
  // are not compared, so they must stay unchanged while the cache is in use.
  if (!made && it->second.name.size() == name.size()) return it->second;
  size_t h = NameMap<int>::hashOf(name);
  std::string_view* first = caches.longNameViews.find(name, h);
  // Equal long names at different addresses are mapped to the first view seen, so their keys share
  // one data pointer.
  if (first == nullptr) first = &caches.longNameViews.insertHashed(h, name, name);
  it->second = NameKey{*first, h};
  return it->second;
}

NamedTypeBindings::~NamedTypeBindings() {
  --ctx_.bindingDepth;
  // Undoing runs backwards because one name may be bound twice. If T was absent and is bound to
  // int32, then to str, the saved values are null and int32: the first step restores int32 and the
  // second erases T. Forward order would leave int32 behind.
  for (size_t i = saved_.size(); i-- > 0;) {
    const Saved& s = saved_[i];
    if (s.previous != nullptr) {
      if (const Type** slot = ctx_.namedTypes.find(s.key.name, s.key.hash)) {
        *slot = s.previous;
      } else {
        ctx_.namedTypes.insertHashed(s.key.hash, s.key.name, s.previous);
      }
    } else {
      ctx_.namedTypes.erase(s.key.name, s.key.hash);
    }
  }
}

void NamedTypeBindings::bind(std::string_view name, const Type* type) {
  NameKey key = nameKey(ctx_, name);
  const Type** slot = ctx_.namedTypes.find(key.name, key.hash);
  // The old value must be saved before the slot is overwritten; null records that the name was
  // absent, which makes the destructor erase it.
  saved_.push_back(Saved{key, slot ? *slot : nullptr});
  if (slot != nullptr) {
    *slot = type;
  } else {
    ctx_.namedTypes.insertHashed(key.hash, key.name, type);
  }
}

std::string_view concatText(AstArena& arena, std::string_view a, std::string_view b, std::string_view c) {
  size_t n = a.size() + b.size() + c.size();
  if (n == 0) return {};
  char* p = static_cast<char*>(arena.allocate(n, 1));
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes. The
  // result has no terminator and lives as long as the arena.
  if (!a.empty()) std::memcpy(p, a.data(), a.size());
  if (!b.empty()) std::memcpy(p + a.size(), b.data(), b.size());
  if (!c.empty()) std::memcpy(p + a.size() + b.size(), c.data(), c.size());
  return std::string_view(p, n);
}

std::string joinPath(const List<Name>& segments, std::string_view separator) {
  std::string joined;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i) joined += separator;
    joined += segments[i];
  }
  return joined;
}

Symbol* lookupNamedCallee(const Expr* callee, Scope& scope) {
  if (callee->kind == ekIdent) return lookup(scope, callee->exprIdent());
  if (callee->kind == ekPath) return lookup(scope, joinPath(callee->exprPath(), "::"));
  return nullptr;
}

const Type* functionTypeOf(SemaContext& ctx, const List<Param>& params, const TypeExpr* returnType,
                           std::vector<const Type*>* paramTypesOut) {
  std::vector<const Type*> local;
  std::vector<const Type*>& types = paramTypesOut ? *paramTypesOut : local;
  // A caller's vector may hold earlier contents, which would otherwise become extra leading
  // parameters.
  types.clear();
  types.reserve(params.size());
  for (const Param& p : params) types.push_back(resolveType(ctx, p.type));
  // An omitted return type means void here, whereas resolveType would turn the null into the
  // unknown type.
  const Type* ret = returnType ? resolveType(ctx, returnType) : makeVoid();
  return makeFunc(*ctx.types, types, ret);
}

// ---- type resolution ------------------------------------------------------------------------

namespace {

// The primitive type names; no declaration shadows them. None is longer than 16 bytes, so a long
// name is not hashed here.
const Type* primitiveNamed(std::string_view name) {
  if (name.size() > 16) return nullptr;
  struct Entry {
    std::string_view name;
    const Type* (*make)();
  };
  // The table is built on the first call and maps names to maker functions, so aliases such as
  // "float" and "float64" simply share one maker.
  static const NameMap<const Type* (*)()> table = [] {
    NameMap<const Type* (*)()> m;
    const Entry entries[] = {
        {"void", makeVoid},       {"bool", makeBool},     {"bool8", makeBool8},     {"bool16", makeBool16},
        {"bool32", makeBool32},   {"char8", makeChar8},   {"char16", makeChar16},   {"char32", makeChar32},
        {"String", makeStr},      {"str", makeStr},       {"int8", makeInt8},       {"int16", makeInt16},
        {"int32", makeInt32},     {"int64", makeInt64},   {"int", makeInt},         {"uint8", makeUInt8},
        {"uint16", makeUInt16},   {"uint32", makeUInt32}, {"uint64", makeUInt64},   {"uint", makeUInt},
        {"float32", makeFloat32}, {"float64", makeFloat64}, {"float", makeFloat64},
    };
    for (const Entry& e : entries) m.insert(e.name, e.make);
    return m;
  }();
  auto* make = table.find(name);
  return make ? (*make)() : nullptr;
}

}  // namespace

namespace {

// A written type that is not a pointer, reference, own or slice form.
const Type* resolveInnermost(SemaContext& ctx, const TypeExpr* t) {
  if (t == nullptr) return makeUnknown();
  switch (t->kind) {
    case tekNamed: {
      Name name = t->typeName();
      // Primitives are tried before namedTypes, so even a type parameter bound to the name "int"
      // does not replace the primitive. A name found in neither place goes to namedTypeOf with no
      // diagnostic.
      if (const Type* p = primitiveNamed(name)) return p;
      NameKey key = nameKey(ctx, name);
      if (const Type* const* found = ctx.namedTypes.find(key.name, key.hash)) return *found;
      return namedTypeOf(ctx, name);
    }
    case tekPath:
      return makeNamed(*ctx.types, joinPath(t->pathSegments(), "::"));
    case tekDynRef:
      return ctx.types->internView(tyDynRef, t->dynInterface());
    case tekTuple: {
      std::vector<const Type*> elems;
      elems.reserve(t->tupleElements().size());
      // Tuple elements re-enter resolveType while the outer call may still have forms waiting on
      // the shared typeChain.
      for (const TypeExpr* el : t->tupleElements()) elems.push_back(resolveType(ctx, el));
      return makeTuple(*ctx.types, elems);
    }
    case tekSelf:
      return namedTypeOf(ctx, "self");
    // resolveType peels these forms off before calling, so they do not arrive here from it.
    case tekPointer:
    case tekOwn:
    case tekRef:
    case tekMutRef:
    case tekSlice:
    case kTypeExprKindCount:
      break;
  }
  return makeUnknown();
}

bool isChainForm(const TypeExpr* t) {
  return t != nullptr && (t->kind == tekPointer || t->kind == tekOwn || t->kind == tekRef || t->kind == tekMutRef ||
                          t->kind == tekSlice);
}

}  // namespace

const Type* resolveType(SemaContext& ctx, const TypeExpr* t) {
  // Once namedTypes holds still, a written type resolves to the same type wherever it is met (a
  // field's type at every access, a signature at every call): each is resolved once.
  auto* memo = ctx.inBody && ctx.globalsDone && ctx.bindingDepth == 0 && t != nullptr ? &ctx.caches->resolved : nullptr;
  // Under NamedTypeBindings the same written T can mean int32 for one call and str for the next,
  // so answers are neither read nor stored while a binding is active.
  if (memo != nullptr) {
    auto it = memo->find(t);
    if (it != memo->end()) return it->second;
  }
  // A chain of pointer, reference, own and slice forms is walked down by a loop and its types made
  // from the inside out: an inferred type argument can nest deeper than recursion allows. The walk
  // stops at a form already resolved.
  std::vector<const TypeExpr*>& chain = ctx.caches->typeChain;
  // The chain vector is shared with nested calls, so this call pops only what lies above base.
  // Popping to empty would consume the forms of an enclosing call that is resolving a tuple.
  size_t base = chain.size();
  const Type* result = nullptr;
  for (; isChainForm(t); t = t->kind == tekSlice ? t->sliceElement() : t->pointerPointee()) {
    // The outermost form was already looked up above, so lookups start once something has been
    // pushed.
    if (memo != nullptr && chain.size() > base) {
      auto it = memo->find(t);
      if (it != memo->end()) {
        result = it->second;
        break;
      }
    }
    chain.push_back(t);
  }
  // The loop ends on a non-chain form without looking it up, so the innermost type gets its lookup
  // here. A null pointee skips it and becomes the unknown type below.
  if (result == nullptr && memo != nullptr && chain.size() > base && t != nullptr) {
    auto it = memo->find(t);
    if (it != memo->end()) result = it->second;
  }
  if (result == nullptr) {
    result = resolveInnermost(ctx, t);
    if (memo != nullptr && t != nullptr) memo->emplace(t, result);
  }
  // Forms come off innermost first. For a pointer to a slice of int32 the chain holds pointer,
  // slice: int32 becomes a slice, then that slice becomes the pointee.
  while (chain.size() > base) {
    const TypeExpr* form = chain.back();
    chain.pop_back();
    switch (form->kind) {
      case tekPointer:
        result = makePointer(*ctx.types, result);
        break;
      case tekRef:
        result = makeRef(*ctx.types, result);
        break;
      case tekMutRef:
        result = makeMutRef(*ctx.types, result);
        break;
      case tekSlice:
        result = makeSlice(*ctx.types, result);
        break;
      case tekOwn:  // the type itself
      case tekNamed:
      case tekPath:
      case tekDynRef:
      case tekTuple:
      case tekSelf:
      case kTypeExprKindCount:
        break;
    }
    // Intermediate forms are stored as well, so a later walk that reaches one of them can stop
    // there.
    if (memo != nullptr) memo->emplace(form, result);
  }
  return result;
}

// ---- driver ---------------------------------------------------------------------------------

AnalysisResult analyzeFull(std::shared_ptr<Module> module) {
  SemaContext ctx(std::move(module));
  // Bodies are checked against the tables this pass fills, so it has to run first.
  collectGlobals(ctx);
  checkBodies(ctx);
  // The list is copied before the context is moved, leaving both the result and its ctx with the
  // full diagnostics. Type and symbol pointers survive the move because the arenas sit behind
  // unique_ptr.
  std::vector<Diagnostic> diagnostics = ctx.diagnostics;
  return AnalysisResult{std::move(diagnostics), std::move(ctx)};
}

bool hasErrors(const std::vector<Diagnostic>& diagnostics) {
  // An empty list, or one holding only other severities, answers false.
  for (const Diagnostic& d : diagnostics) {
    if (d.severity == sevError) return true;
  }
  return false;
}

}  // namespace jix::JIX_NS
