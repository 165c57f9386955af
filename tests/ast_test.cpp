// The syntax tree: kind names, constructors, checked field access.
#include "test_support.h"

namespace jix::JIX_NS::testing {
namespace {

// Pins the spelling of a sample of names from each of the five kind enumerations. The names also
// appear in the field access error messages checked further down, so renaming an enumerator shows
// in both places.
LEVEL_TEST(Ast, KindNamesFollowTheTables) {
  EXPECT_EQ(exprKindName(ekLiteral), "ekLiteral");
  EXPECT_EQ(exprKindName(ekMatch), "ekMatch");
  EXPECT_EQ(stmtKindName(skDecl), "skDecl");
  EXPECT_EQ(typeExprKindName(tekMutRef), "tekMutRef");
  EXPECT_EQ(typeExprKindName(tekSelf), "tekSelf");
  EXPECT_EQ(patternKindName(pkGuarded), "pkGuarded");
  EXPECT_EQ(declKindName(dkFunc), "dkFunc");
  EXPECT_EQ(declKindName(dkExternBlock), "dkExternBlock");
  // Out of range: the empty name.
  EXPECT_EQ(declKindName(static_cast<DeclKind>(200)), "");
  EXPECT_EQ(exprKindName(static_cast<ExprKind>(200)), "");
  EXPECT_EQ(stmtKindName(static_cast<StmtKind>(15)), "");
  EXPECT_EQ(typeExprKindName(static_cast<TypeExprKind>(10)), "");
  // pkGuarded is 7, as the next test pins, so this is the value directly after it.
  EXPECT_EQ(patternKindName(static_cast<PatternKind>(8)), "");
}

// The full level has ekBorrow at 26, which moves ekBlock from 26 to 27 and ekMatch from 27 to 28.
// At the base level 28 therefore has no name. Code that stores or compares expression kinds as
// plain numbers must not mix the two levels.
LEVEL_TEST(Ast, ExprNumberingDependsOnLevel) {
  if constexpr (kFullLevel) {
    EXPECT_EQ(static_cast<int>(ekBlock), 27);
    EXPECT_EQ(static_cast<int>(ekMatch), 28);
    EXPECT_EQ(exprKindName(static_cast<ExprKind>(26)), "ekBorrow");
  } else {
    EXPECT_EQ(static_cast<int>(ekBlock), 26);
    EXPECT_EQ(static_cast<int>(ekMatch), 27);
    EXPECT_EQ(exprKindName(static_cast<ExprKind>(26)), "ekBlock");
    EXPECT_EQ(exprKindName(static_cast<ExprKind>(28)), "");
  }
  // These stand outside the branch because the values must be the same at both levels.
  EXPECT_EQ(static_cast<int>(dkExternBlock), 12);
  EXPECT_EQ(static_cast<int>(tekOwn), 4);
  EXPECT_EQ(static_cast<int>(pkGuarded), 7);
  EXPECT_EQ(static_cast<int>(skEmit), 13);
}

// Nodes are allocated from the arena inside the module, so m has to stay alive for as long as the
// test reads them.
LEVEL_TEST(Ast, Constructors) {
  std::shared_ptr<Module> m = newModule("main.jix", {});
  EXPECT_EQ(m->name, "main.jix");
  EXPECT_TRUE(m->path.empty());
  EXPECT_TRUE(m->items.empty());

  SourceLocation at{3, 7, 20};
  Block* b = newBlock(m->arena, at);
  EXPECT_EQ(b->loc, at);
  EXPECT_TRUE(b->stmts.empty());

  // The literal keeps kind, text and location of its token; its text outlives the token's storage.
  std::string source = "42";
  Expr* lit = newLiteralExpr(m->arena, Token{tkIntLit, source, at});
  // The new text has the same length, so the string overwrites its characters in place; a literal
  // that merely viewed them would now read "xx".
  source = "xx";
  EXPECT_EQ(lit->kind, ekLiteral);
  EXPECT_EQ(lit->loc, at);
  EXPECT_EQ(lit->exprLit().kind, tkIntLit);
  EXPECT_EQ(lit->exprLit().text, "42");
  EXPECT_EQ(lit->exprLit().loc, at);

  Expr* id = newIdentExpr(m->arena, "x", SourceLocation{1, 1, 0});
  EXPECT_EQ(id->exprIdent(), "x");
  Expr* bin = newBinaryExpr(m->arena, tkPlus, id, lit, SourceLocation{1, 1, 0});
  EXPECT_EQ(bin->exprBinaryOp(), tkPlus);
  // Compares pointers: the binary node must refer to the very operand nodes it was given, not to
  // copies.
  EXPECT_EQ(bin->exprBinaryLeft(), id);
  EXPECT_EQ(bin->exprBinaryRight(), lit);
}

// Creating a node directly through the arena supplies only a kind and a location. Every other
// field read here must then come back as false, empty, null or the enumeration's default, never as
// leftover memory.
LEVEL_TEST(Ast, UnsetFieldsAreEmpty) {
  std::shared_ptr<Module> m = newModule("m", {});
  Decl* f = m->arena.newDecl(dkFunc, SourceLocation{1, 1, 0});
  EXPECT_FALSE(f->isPub);
  EXPECT_TRUE(f->attributes.empty());
  EXPECT_FALSE(f->declFuncConst());
  EXPECT_FALSE(f->declFuncIsAsync());
  EXPECT_EQ(f->declFuncName(), "");
  EXPECT_TRUE(f->declFuncParams().empty());
  EXPECT_EQ(f->declFuncReturnType(), nullptr);
  EXPECT_EQ(f->declFuncBody(), nullptr);
  Decl* u = m->arena.newDecl(dkUse, SourceLocation{1, 1, 0});
  // ukSingle is what an unset use kind reads as, so putting another enumerator in its place as the
  // default fails here.
  EXPECT_EQ(u->declUseKind(), ukSingle);
  Expr* call = m->arena.newExpr(ekCall, SourceLocation{1, 1, 0});
  EXPECT_TRUE(call->exprCallInferredTypeArgs().empty());
  Expr* idx = m->arena.newExpr(ekIndex, SourceLocation{1, 1, 0});
  EXPECT_FALSE(idx->exprIndexBoundsCheck());
}

// Reading a field that the node's kind does not have must raise an error instead of returning
// another field's storage. The message is pinned whole for Decl, Stmt and Pattern: it names the
// accessor, the node type and the actual kind.
LEVEL_TEST(Ast, WrongKindFieldReadRaises) {
  std::shared_ptr<Module> m = newModule("m", {});
  Decl* s = m->arena.newDecl(dkStruct, SourceLocation{1, 1, 0});
  try {
    (void)s->declFuncName();
    // Reached only when the read above raised nothing.
    FAIL() << "no error raised";
  } catch (const FieldAccessError& e) {
    EXPECT_STREQ(e.what(), "field 'declFuncName' is not accessible for type 'Decl' using 'kind = dkStruct'");
  }
  // The pointer to const makes this go through read-only access, which must be checked too.
  const Expr* e = m->arena.newExpr(ekIdent, SourceLocation{1, 1, 0});
  EXPECT_THROW((void)e->exprCallArgs(), std::logic_error);
  try {
    (void)m->arena.newStmt(skLet, SourceLocation{})->stmtExpr();
    FAIL() << "no error raised";
  } catch (const std::logic_error& err) {
    EXPECT_STREQ(err.what(), "field 'stmtExpr' is not accessible for type 'Stmt' using 'kind = skLet'");
  }
  try {
    (void)m->arena.newPattern(pkWildcard, SourceLocation{})->patIdent();
    FAIL() << "no error raised";
  } catch (const std::logic_error& err) {
    EXPECT_STREQ(err.what(), "field 'patIdent' is not accessible for type 'Pattern' using 'kind = pkWildcard'");
  }
}

// The check must also hold for a kind outside the enumeration. Its name is empty, as
// declKindName(200) is, so the message ends with nothing after "kind = ".
LEVEL_TEST(Ast, FieldReadOnAnOutOfRangeKindRaises) {
  std::shared_ptr<Module> m = newModule("m", {});
  Decl* d = m->arena.newDecl(static_cast<DeclKind>(200), SourceLocation{});
  try {
    (void)d->declFuncName();
    FAIL() << "no error raised";
  } catch (const FieldAccessError& err) {
    EXPECT_STREQ(err.what(), "field 'declFuncName' is not accessible for type 'Decl' using 'kind = '");
  }
  // Creating the node stands outside EXPECT_THROW, so it must succeed; the error is due only when
  // a field is read.
  Expr* e = m->arena.newExpr(kExprKindCount, SourceLocation{});
  EXPECT_THROW((void)e->exprLit(), FieldAccessError);
}

// All four kinds answer to the same two accessors, so even a plain tekPointer has a readable
// lifetime, empty while unset. tekDynRef is outside the group, and its read must raise.
LEVEL_TEST(Ast, PointerKindsShareTheirFields) {
  std::shared_ptr<Module> m = newModule("m", {});
  for (TypeExprKind k : {tekPointer, tekOwn, tekRef, tekMutRef}) {
    TypeExpr* t = m->arena.newTypeExpr(k, SourceLocation{});
    EXPECT_EQ(t->pointerPointee(), nullptr);
    EXPECT_EQ(t->refLifetime(), "");
  }
  TypeExpr* dyn = m->arena.newTypeExpr(tekDynRef, SourceLocation{});
  try {
    (void)dyn->pointerPointee();
    FAIL() << "no error raised";
  } catch (const FieldAccessError& err) {
    EXPECT_STREQ(err.what(),
                 "field 'pointerPointee' is not accessible for type 'TypeExpr' using 'kind = tekDynRef'");
  }
}

LEVEL_TEST(Ast, ListIndexIsChecked) {
  std::shared_ptr<Module> m = newModule("m", {});
  std::vector<Name> names = {"a", "b"};
  List<Name> list = m->arena.copyList(names);
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1], "b");
  // Index 2 equals the size, the first position past the end.
  EXPECT_THROW((void)list[2], std::out_of_range);
  // A default-made list has no elements, so front() must raise too.
  EXPECT_THROW((void)List<Name>().front(), std::out_of_range);
}

// Mixes one text of 200000 characters with 20000 small nodes, each with its own name, so that
// allocations of very different sizes share one arena.
LEVEL_TEST(Ast, ArenaKeepsLargeAndManyAllocationsApart) {
  std::shared_ptr<Module> m = newModule("m", {});
  std::string big(200000, 'x');
  Name copy = m->arena.copyText(big);
  std::vector<Expr*> nodes;
  // The name is a temporary string that dies at the end of this statement, so the node must hold
  // its own copy of the text.
  for (int i = 0; i < 20000; ++i) nodes.push_back(newIdentExpr(m->arena, "n" + std::to_string(i), SourceLocation{}));
  // Comparing starts only after the last allocation, so a later one that overwrote an earlier one
  // would show.
  EXPECT_EQ(copy, big);
  // The names all differ, so a node holding a neighbour's text is noticed. ASSERT_EQ stops at the
  // first mismatch instead of reporting up to 20000 of them.
  for (int i = 0; i < 20000; ++i) ASSERT_EQ(nodes[i]->exprIdent(), "n" + std::to_string(i));
}

}  // namespace
}  // namespace jix::JIX_NS::testing
