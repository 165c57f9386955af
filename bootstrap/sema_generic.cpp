// Generic calls: inferring type arguments from argument types, turning types back into written
// types, and checking the interface bounds of type parameters.
#include "sema.h"
#include "sema_internal.h"

#include <algorithm>
#include <cstdint>

namespace jix::JIX_NS {

bool typeExprReferencesTypeParam(const TypeExpr* t, std::string_view name) {
  // Walks down single-child forms without recursion; lists recurse.
  while (t != nullptr) {
    // Lifetimes count as names too, so a reference with lifetime a to T mentions both a and T.
    // collectMentions below has to find the same names, so a new kind of written type must be
    // added to both. A null type mentions nothing.
    switch (t->kind) {
      case tekNamed:
        if (t->typeName() == name) return true;
        for (const TypeExpr* arg : t->typeArgs()) {
          if (typeExprReferencesTypeParam(arg, name)) return true;
        }
        return false;
      case tekPath:
      case tekDynRef:
      case tekSelf:
        return false;
      case tekSlice:
        t = t->sliceElement();
        break;
      case tekPointer:
      case tekOwn:
        t = t->pointerPointee();
        break;
      case tekRef:
      case tekMutRef:
        if (t->refLifetime() == name) return true;
        t = t->pointerPointee();
        break;
      case tekTuple:
        for (const TypeExpr* el : t->tupleElements()) {
          if (typeExprReferencesTypeParam(el, name)) return true;
        }
        return false;
      case kTypeExprKindCount:
        return false;
    }
  }
  return false;
}

TypeExpr* typeToTypeExpr(AstArena& arena, const Type* t) {
  // A chain of pointer kinds is built from the outside in by a loop: an inferred type can nest
  // deeper than recursion allows.
  TypeExpr* root = nullptr;
  // slot is the place where the next node belongs: first root, then the pointee of the node just
  // made. Each turn fills it, so the tree is complete as soon as a type that is not a pointer kind
  // has been written.
  TypeExpr** slot = &root;
  for (;;) {
    switch (t->kind) {
      case tyPointer:
      case tyRef:
      case tyMutRef: {
        // A pointer kind without an element is written as the plain name void and ends the chain.
        // writtenTypeOf follows the same rule.
        if (t->elems.empty()) {
          TypeExpr* v = arena.newTypeExpr(tekNamed, SourceLocation{});
          v->typeName() = arena.copyText("void");
          *slot = v;
          return root;
        }
        TypeExprKind kind = t->kind == tyPointer ? tekPointer : t->kind == tyRef ? tekRef : tekMutRef;
        TypeExpr* p = arena.newTypeExpr(kind, SourceLocation{});
        *slot = p;
        slot = &p->pointerPointee();
        t = t->elems[0];
        break;
      }
      default: {
        TypeExpr* n = arena.newTypeExpr(tekNamed, SourceLocation{});
        // Every other type, slices and tuples included, becomes one named node holding the text of
        // toString, not a tree of its parts.
        n->typeName() = arena.copyText(toString(t));
        *slot = n;
        return root;
      }
    }
  }
}

namespace {

// The names a written type mentions (the names typeExprReferencesTypeParam finds), each once, in
// `out`; for a reference form, whether the name is mentioned in its pointee (its own lifetime is
// not).
void collectMentions(const TypeExpr* w, std::vector<std::pair<Name, bool>>& out) {
  NameMap<bool> seen;
  bool topRef = w->kind == tekRef || w->kind == tekMutRef;
  // For a reference the walk starts below it, so that names found there carry the flag true. The
  // list serves as a stack, which keeps a deeply nested type from using up the call stack.
  std::vector<const TypeExpr*> pending{topRef ? w->pointerPointee() : w};
  auto note = [&](Name n) {
    if (seen.insert(n, true)) out.push_back({n, topRef});
  };
  while (!pending.empty()) {
    const TypeExpr* x = pending.back();
    pending.pop_back();
    if (x == nullptr) continue;
    switch (x->kind) {
      case tekNamed:
        note(x->typeName());
        for (const TypeExpr* a : x->typeArgs()) pending.push_back(a);
        break;
      case tekSlice:
        pending.push_back(x->sliceElement());
        break;
      case tekPointer:
      case tekOwn:
        pending.push_back(x->pointerPointee());
        break;
      case tekRef:
      case tekMutRef:
        note(x->refLifetime());
        pending.push_back(x->pointerPointee());
        break;
      case tekTuple:
        for (const TypeExpr* el : x->tupleElements()) pending.push_back(el);
        break;
      case tekPath:
      case tekDynRef:
      case tekSelf:
      case kTypeExprKindCount:
        break;
    }
  }
  // The reference's own lifetime comes last, so a name already found in the pointee keeps its flag
  // true. A reference with lifetime a to T gives T with true, then a with false.
  if (topRef && seen.insert(w->refLifetime(), true)) out.push_back({w->refLifetime(), false});
}

const InferencePlan& planOf(SemaContext& ctx, const Decl* fn) {
  auto [it, made] = ctx.caches->inferencePlans.try_emplace(fn);
  InferencePlan& plan = it->second;
  if (!made) return plan;
  const List<TypeParam>& tps = fn->declFuncTypeParams();
  const List<Param>& params = fn->declFuncParams();
  // Type parameters by name: one list of mentions per distinct name.
  NameMap<size_t> listOfName;
  NameMap<size_t> lifetimeSlot;  // lifetime name to its first parameter
  // The entry has two meanings: for a type parameter it is the position of its list in
  // plan.mentions, for a lifetime the position of the first function parameter that carries it. A
  // lifetime found on no parameter stays at SIZE_MAX, which inferCallTypeArgs treats as out of
  // reach.
  plan.first.assign(tps.size(), SIZE_MAX);
  for (size_t j = 0; j < tps.size(); ++j) {
    if (tps[j].isLifetime) {
      lifetimeSlot.insert(tps[j].name, SIZE_MAX);
    } else if (size_t* l = listOfName.find(tps[j].name)) {
      // A repeated name shares the list of the first parameter so named.
      plan.first[j] = *l;
    } else {
      listOfName.insert(tps[j].name, plan.mentions.size());
      plan.first[j] = plan.mentions.size();
      plan.mentions.emplace_back();
    }
  }
  std::vector<std::pair<Name, bool>> names;
  for (size_t i = 0; i < params.size(); ++i) {
    const TypeExpr* w = params[i].type;
    if (w == nullptr) continue;
    if (w->kind == tekRef || w->kind == tekMutRef) {
      if (size_t* first = lifetimeSlot.find(w->refLifetime())) {
        if (*first == SIZE_MAX) *first = i;
      }
    }
    // Parameters written as own or pointer forms add no mentions. A type parameter that occurs
    // only there stays unbound, and inference gives up on the call.
    if (w->kind == tekOwn || w->kind == tekPointer || listOfName.empty()) continue;
    names.clear();
    collectMentions(w, names);
    for (const auto& [name, inPointee] : names) {
      if (size_t* l = listOfName.find(name)) {
        // Mentions are added with i rising, and inferCallTypeArgs relies on that order when it
        // stops at the first parameter without an argument.
        plan.mentions[*l].push_back(InferencePlan::Mention{static_cast<uint32_t>(i), inPointee});
      }
    }
  }
  for (size_t j = 0; j < tps.size(); ++j) {
    // Lifetimes are copied over only now, when all parameters have been seen. The find cannot
    // fail, since the first loop entered every lifetime name.
    if (tps[j].isLifetime) plan.first[j] = *lifetimeSlot.find(tps[j].name);
  }
  return plan;
}

}  // namespace

TypeExpr* writtenTypeOf(SemaContext& ctx, const Type* t) {
  auto& memo = ctx.caches->writtenTypes;
  AstArena& tree = ctx.module->arena;
  // Down the chain of pointer kinds to a type already written (or the end of the chain), then
  // back up, writing each level once.
  std::vector<const Type*> chain;
  TypeExpr* below = nullptr;
  for (const Type* x = t;; x = x->elems[0]) {
    auto it = memo.find(x);
    // The nodes are shared: with a pointer to int already written, a pointer to that pointer needs
    // one new node above it. Changing a returned node would therefore change every type built on
    // it.
    if (it != memo.end()) {
      below = it->second;
      break;
    }
    bool pointerKind = x->kind == tyPointer || x->kind == tyRef || x->kind == tyMutRef;
    if (!pointerKind || x->elems.empty()) {
      TypeExpr* n = tree.newTypeExpr(tekNamed, SourceLocation{});
      n->typeName() = tree.copyText(pointerKind ? std::string("void") : toString(x));
      memo.emplace(x, n);
      below = n;
      break;
    }
    chain.push_back(x);
  }
  while (!chain.empty()) {
    // The innermost level comes off first, so the node for its pointee already exists in below.
    const Type* x = chain.back();
    chain.pop_back();
    TypeExprKind kind = x->kind == tyPointer ? tekPointer : x->kind == tyRef ? tekRef : tekMutRef;
    TypeExpr* p = tree.newTypeExpr(kind, SourceLocation{});
    p->pointerPointee() = below;
    memo.emplace(x, p);
    below = p;
  }
  return below;
}

std::vector<TypeExpr*> inferCallTypeArgs(SemaContext& ctx, Decl* fn, TypeList argTypes, SourceLocation loc) {
  const InferencePlan& plan = planOf(ctx, fn);
  const List<TypeParam>& tps = fn->declFuncTypeParams();
  // A call may have too few or too many arguments; only the pairs that exist take part, and the
  // count is not reported here.
  size_t usable = std::min(fn->declFuncParams().size(), argTypes.size());
  std::vector<TypeExpr*> result;
  result.reserve(tps.size());
  for (size_t j = 0; j < tps.size(); ++j) {
    const TypeParam& tp = tps[j];
    if (tp.isLifetime) {
      // An empty result means that inference failed, so a partial list is never returned. A
      // function without type parameters gives an empty list as well.
      if (plan.first[j] >= usable) return {};
      if (ctx.caches->lifetimeArg == nullptr) {
        AstArena& tree = ctx.module->arena;
        ctx.caches->lifetimeArg = tree.newTypeExpr(tekNamed, SourceLocation{});
        ctx.caches->lifetimeArg->typeName() = tree.copyText("lifetime");
      }
      result.push_back(ctx.caches->lifetimeArg);
      continue;
    }
    const Type* binding = nullptr;
    for (const InferencePlan::Mention& m : plan.mentions[plan.first[j]]) {
      if (m.param >= usable) break;
      const Type* a = argTypes[m.param];
      const Type* candidate = a;
      // If the name stands under the parameter's reference, one level is taken off the argument
      // too: for a reference to T, a pointer to int suggests int. An argument that is not a
      // pointer suggests its own type.
      if (m.inPointee && isPointer(a) && firstElem(a) != nullptr) candidate = firstElem(a);
      // The first mention sets the binding. Later ones confirm it, fit into it, or replace it with
      // a type it can be assigned to; if neither can be assigned to the other, the call is
      // reported and inference ends.
      if (binding == nullptr) {
        binding = candidate;
      } else if (typeEquals(binding, candidate)) {
        // confirmed
      } else if (isAssignableTo(a, binding)) {
        // the binding stays
      } else if (isAssignableTo(binding, a)) {
        binding = a;
      } else {
        emitKept(ctx, loc, MessageKey{msConflict, 0, binding, candidate, tp.name.data(), tp.name.size()},
                 "conflicting types for type parameter '", tp.name, "': ", binding, " vs ", candidate);
        return {};
      }
    }
    // No message is given here, unlike for a conflict; the empty list is the only sign.
    if (binding == nullptr || binding->kind == tyUnknown) return {};
    result.push_back(writtenTypeOf(ctx, binding));
  }
  return result;
}

std::vector<TypeExpr*> inferTypeArgs(SemaContext& ctx, Decl* fn, TypeList argTypes, SourceLocation loc) {
  return inferCallTypeArgs(ctx, fn, argTypes, loc);
}

bool typeImplements(SemaContext& ctx, const Type* t, std::string_view interfaceName) {
  // An unknown type passes every bound, so an expression that has already failed does not cause a
  // second error.
  if (t->kind == tyUnknown) return true;
  std::string_view name;
  if (t->kind == tyNamed) {
    name = t->name;
  } else if (isPointer(t) && firstElem(t) != nullptr && firstElem(t)->kind == tyNamed) {
    name = firstElem(t)->name;
  }
  if (name.empty()) return false;
  // The answer depends on the type and the bound's text only, once the tables are complete.
  bool keep = ctx.globalsDone;
  auto& byName = ctx.caches->implementsByName;
  // The key holds only the address of the bound's text. Two names of different length can begin at
  // one address, so the length is stored with the answer and compared on a hit; on a mismatch the
  // answer is worked out again and replaces the old one.
  std::pair<const Type*, const char*> cacheKey{t, interfaceName.data()};
  if (keep) {
    auto it = byName.find(cacheKey);
    if (it != byName.end() && it->second.nameSize == interfaceName.size()) return it->second.answer;
  }
  bool answer = true;
  NameKey boundKey = nameKey(ctx, interfaceName);
  Decl* const* iface = ctx.interfaces.find(boundKey.name, boundKey.hash);
  // A bound that names no known interface leaves the answer true, so it is not reported as unmet.
  if (iface != nullptr) {
    const MethodList* methods = ctx.methods.find(name);
    if (methods == nullptr) {
      answer = false;
    } else {
      std::pair<const MethodList*, const Decl*> tableKey{methods, *iface};
      auto it = keep ? ctx.caches->implementsByTable.find(tableKey) : ctx.caches->implementsByTable.end();
      if (it != ctx.caches->implementsByTable.end()) {
        answer = it->second;
      } else {
        for (const Decl* m : (*iface)->declInterfaceMethods()) {
          if (m == nullptr || m->kind != dkFunc) continue;
          // Methods are matched by name, and the first one missing settles the answer.
          if (methods->findFirst(m->declFuncName()) == nullptr) {
            answer = false;
            break;
          }
        }
        if (keep) ctx.caches->implementsByTable.emplace(tableKey, answer);
      }
    }
  }
  if (keep) byName[cacheKey] = SemaCaches::NamedAnswer{interfaceName.size(), answer};
  return answer;
}

void checkTraitBounds(SemaContext& ctx, Decl* fn, TypeList typeArgs, SourceLocation loc) {
  const List<TypeParam>& tps = fn->declFuncTypeParams();
  // Arguments are paired with type parameters by position. Parameters beyond the end of a shorter
  // list, and null arguments, are passed over, and each unmet bound is reported separately.
  for (size_t i = 0; i < tps.size() && i < typeArgs.size(); ++i) {
    if (typeArgs[i] == nullptr) continue;
    for (Name bound : tps[i].bounds) {
      if (!typeImplements(ctx, typeArgs[i], bound)) {
        emitKept(ctx, loc, MessageKey{msBound, 0, typeArgs[i], nullptr, sameName(ctx, bound).data(), bound.size()}, "type '",
                 typeArgs[i], "' does not implement trait '", bound, "'");
      }
    }
  }
}

}  // namespace jix::JIX_NS
