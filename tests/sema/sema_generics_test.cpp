// Generic functions at their call sites: which written types mention a type parameter, inferred
// semantic types as written types, inference from the arguments with its conflicts, interface
// bounds, and the inferred arguments written back into the call.
#include <cstddef>
#include <string>
#include <vector>

#include "sema_test_support.h"

namespace jix::full::testing {
namespace {

using Lines = std::vector<std::string>;

// An empty list gives an empty text, which the cases below use to say that nothing was inferred.
std::string describeTypeArgs(const List<TypeExpr*>& args) {
  std::string out;
  for (const TypeExpr* t : args) {
    if (!out.empty()) out += ", ";
    out += describeTypeExpr(t);
  }
  return out;
}

// The search enters type arguments, slice elements, pointees and tuple parts. The path a::T, the
// interface name in &dyn T and the size in int[T] do not count as mentions. A lifetime is passed
// with its quote.
TEST(SemaGenerics, WrittenTypesMentioningATypeParameter) {
  struct Case {
    const char* type;
    const char* name;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"T", "T", true},
      {"U", "T", false},
      {"int", "T", false},
      {"Vec<T>", "T", true},
      {"Vec<int, T>", "T", true},
      {"Vec<Box<T> >", "T", true},
      {"Vec<int>", "T", false},
      {"a::T", "T", false},
      {"&dyn T", "T", false},
      {"T[]", "T", true},
      {"int[T]", "T", false},
      {"*T", "T", true},
      {"own T", "T", true},
      {"&T", "T", true},
      {"&mut T", "T", true},
      {"(int, T)", "T", true},
      {"()", "T", false},
      // Lifetimes are mentioned by references only.
      {"&'a int", "'a", true},
      {"&'a mut int", "'a", true},
      {"&'b int", "'a", false},
      {"*int", "'a", false},
  };
  for (const Case& c : cases) {
    ParsedPiece p = parseTypeText(c.type);
    ASSERT_TRUE(p.diagnostics.empty()) << c.type;
    EXPECT_EQ(typeExprReferencesTypeParam(static_cast<const TypeExpr*>(p.node), c.name), c.expected)
        << c.type << " mentions " << c.name;
  }
  EXPECT_FALSE(typeExprReferencesTypeParam(nullptr, "T"));
}

// Inferred types must become syntax to be stored in a call, and this conversion loses structure. A
// slice int[] turns into a name spelt int[], which resolves to a tyNamed with the same text, so
// the kind is compared besides the text. In *int[] the pointer survives and only its pointee is
// flattened. The type parameter #T comes back as tyNamed because no T is bound in this context.
TEST(SemaGenerics, SemanticTypesAsWrittenTypes) {
  auto a = analyse("");
  ASSERT_TRUE(a->ok());
  AstArena& arena = a->module().arena;
  TypeArena types;
  struct Case {
    const char* type;
    const char* written;
    const char* resolvedAgain;  // toString and kind of resolveType of the written type
  };
  const std::vector<Case> cases = {
      {"int", "named(\"int\")", "int tyInt"},
      {"uint8", "named(\"uint8\")", "uint8 tyUInt8"},
      {"float64", "named(\"float64\")", "float64 tyFloat64"},
      {"bool", "named(\"bool\")", "bool tyBool"},
      {"char8", "named(\"char8\")", "char8 tyChar8"},
      {"String", "named(\"String\")", "String tyStr"},
      {"void", "named(\"void\")", "void tyVoid"},
      {"Point", "named(\"Point\")", "Point tyNamed"},
      {"#T", "named(\"T\")", "T tyNamed"},
      {"*int", "*(named(\"int\"))", "*int tyPointer"},
      {"&Point", "&(named(\"Point\"))", "&Point tyRef"},
      {"&mut *int", "&mut(*(named(\"int\")))", "&mut *int tyMutRef"},
      // Everything else comes back as a named type called by its display text.
      {"?", "named(\"?\")", "? tyNamed"},
      {"int[]", "named(\"int[]\")", "int[] tyNamed"},
      {"&dyn I", "named(\"&dyn I\")", "&dyn I tyNamed"},
      {"Range<int>", "named(\"Range<int>\")", "Range<int> tyNamed"},
      {"(int, bool)", "named(\"(int, bool)\")", "(int, bool) tyNamed"},
      {"func(int) -> void", "named(\"func(int) -> void\")", "func(int) -> void tyNamed"},
      {"*int[]", "*(named(\"int[]\"))", "*int[] tyPointer"},
  };
  for (const Case& c : cases) {
    TypeExpr* t = typeToTypeExpr(arena, ty(types, c.type));
    ASSERT_NE(t, nullptr) << c.type;
    EXPECT_EQ(describeTypeExpr(t), c.written) << c.type;
    // Walks down the pointer and reference layers and ends at the named node, which has no pointee
    // to follow. For &mut *int that is three nodes, and each must have an empty location.
    for (const TypeExpr* n = t; n != nullptr; n = n->kind == tekNamed ? nullptr : n->pointerPointee()) {
      EXPECT_EQ(n->loc, SourceLocation{}) << c.type;
      if (n->kind == tekNamed) {
        EXPECT_TRUE(n->typeArgs().empty()) << c.type;
      } else {
        EXPECT_EQ(n->refLifetime(), "") << c.type;
      }
    }
    const Type* back = resolveType(a->ctx(), t);
    ASSERT_NE(back, nullptr) << c.type;
    EXPECT_EQ(toString(back) + " " + std::string(typeKindName(back->kind)), c.resolvedAgain) << c.type;
  }
}

// The structs differ in how far they meet Shape: Sq has both methods, Half lacks name, Listed has
// an empty extend block and Bare has none. int gets both methods as well, so its failure cannot
// come from a missing one.
constexpr const char* kInterfaces =
    "interface Shape {\n"
    "func area(self: &Self) -> int\n"
    "func name(self: &Self) -> String\n"
    "}\n"
    "interface Empty { }\n"
    "struct Sq {}\n"
    "extend Sq {\n"
    "func area(self: &Sq) -> int { return 1 }\n"
    "func name(self: &Sq) -> String { return \"sq\" }\n"
    "}\n"
    "struct Half {}\n"
    "extend Half { func area(self: &Half) -> int { return 1 } }\n"
    "struct Bare {}\n"
    "struct Listed {}\n"
    "extend Listed {}\n"
    "extend int {\n"
    "func area(self: int) -> int { return 1 }\n"
    "func name(self: int) -> String { return \"int\" }\n"
    "}\n";

// One pointer or reference layer is looked through, so &Sq counts as Sq, while **Sq fails even for
// the undeclared Nope. Empty asks for no method, yet it separates Bare from Listed, because the
// empty extend block is enough to give Listed its table entry.
TEST(SemaGenerics, TypesImplementingInterfaces) {
  auto a = analyse(kInterfaces);
  ASSERT_TRUE(a->ok());
  EXPECT_EQ(a->diagnostics, Lines{});
  TypeArena types;
  struct Case {
    const char* type;
    const char* interface;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"?", "Shape", true},
      {"Sq", "Shape", true},
      {"*Sq", "Shape", true},
      {"&Sq", "Shape", true},
      {"&mut Sq", "Empty", true},
      {"Half", "Shape", false},
      {"&mut Half", "Shape", false},
      // A type without any entry in the method table implements no declared interface.
      {"Bare", "Shape", false},
      {"Bare", "Empty", false},
      {"Listed", "Empty", true},
      {"Listed", "Shape", false},
      {"Shape", "Shape", false},
      // Types without a name here: primitives (whatever their extend blocks), type parameters,
      // slices, references to interfaces, pointers to pointers.
      {"int", "Shape", false},
      {"int", "Nope", false},
      {"#T", "Shape", false},
      {"#T", "Nope", false},
      {"int[]", "Nope", false},
      {"&dyn Shape", "Shape", false},
      {"**Sq", "Nope", false},
      // An interface nobody declared is met by every named type.
      {"Sq", "Nope", true},
      {"Bare", "Nope", true},
      {"*Bare", "Nope", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(typeImplements(a->ctx(), ty(types, c.type), c.interface), c.expected)
        << c.type << " implements " << c.interface;
  }
  // typeImplements only answers; the messages come from checkTraitBounds, so even a false result
  // must leave the context unchanged here.
  EXPECT_EQ(a->ctx().diagnostics.size(), 0u);
}

// Type arguments are matched to type parameters by position. Three ints break the bounds of A and
// B, and C has none, so two messages result. The list may be shorter than the parameters: a lone
// Bare is tested against Shape only.
TEST(SemaGenerics, BoundsReportEveryFailure) {
  auto a = analyse(std::string(kInterfaces) + "func three<A: Shape, B: Nope, C>(a: A, b: B, c: C) {}\n");
  ASSERT_TRUE(a->ok());
  SemaContext& ctx = a->ctx();
  Decl* three = a->item("three");
  ASSERT_NE(three, nullptr);
  TypeArena types;
  const Type* ints[] = {makeInt(), makeInt(), makeInt()};
  const Type* good[] = {ty(types, "Sq"), ty(types, "Bare")};
  const Type* shortList[] = {ty(types, "Bare")};
  // Messages past this count belong to the calls below, whatever the analysis left behind.
  size_t before = ctx.diagnostics.size();
  // The three calls get different locations so that their messages can be told apart; none may
  // appear at 8:1.
  checkTraitBounds(ctx, three, ints, SourceLocation{7, 3, 0});
  checkTraitBounds(ctx, three, good, SourceLocation{8, 1, 0});
  checkTraitBounds(ctx, three, shortList, SourceLocation{9, 1, 0});
  std::vector<Diagnostic> added(ctx.diagnostics.begin() + static_cast<std::ptrdiff_t>(before), ctx.diagnostics.end());
  EXPECT_EQ(formatDiagnostics(added),
            (Lines{"7:3: type 'int' does not implement trait 'Shape'", "7:3: type 'int' does not implement trait 'Nope'",
                   "9:1: type 'Bare' does not implement trait 'Shape'"}));
}

// The parameters hold T bare, behind references, own and raw pointers, in a slice and not at all,
// because inference treats these shapes differently. Of the bounds, Shape and Empty are declared
// in kInterfaces, while Nope is declared nowhere.
constexpr const char* kGenericFunctions =
    "func id<T>(x: T) -> T { return x }\n"
    "func same<T>(a: T, b: T) -> T { return a }\n"
    "func refs<T>(p: &T, q: &T) -> T { return *p }\n"
    "func owns<T>(p: own T) -> T { return p }\n"
    "func raw<T>(p: *T) -> T { return *p }\n"
    "func none<T>() -> T { return none() }\n"
    "func life<'a>(x: &'a int) {}\n"
    "func lifeT<'a, T>(x: &'a T) -> T { return *x }\n"
    "func wrap<T>(x: T) -> *T { return &x }\n"
    "func first<T>(xs: T[]) -> T { return xs[0] }\n"
    "func pair<A, B>(a: A, b: B) -> (A, B) { return (a, b) }\n"
    "func measure<T: Shape>(x: T) -> int { return 0 }\n"
    "func any<T: Nope>(x: T) -> int { return 0 }\n"
    "func both<A: Shape, B: Shape>(a: A, b: B) {}\n"
    "func needE<T: Empty>(x: T) {}\n"
    "import m::u\n";

// ri is a plain &int, whereas &i would be &mut int. That difference makes refs(ri, ri) report its
// arguments while refs(&i32, &i32b) passes.
constexpr const char* kGenericParams =
    "i: int, i8: int8, i32: int32, i32b: int32, s: Sq, sp: &Sq, bare: Bare, listed: Listed, xs: int[], ri: &int";

// Inference is all or nothing: pair(1, u) has a candidate for A, but B stays open, so nothing is
// stored and the type remains (A, B). A conflict has the same effect. Without a binding no bound
// is reported, so measure(u) is silent. Conflict, bound and argument messages point to the opening
// parenthesis, column 5 in same(i8, s).
TEST(SemaGenerics, InferenceAndBounds) {
  struct Case {
    std::string expr;
    std::string type;
    std::string kind;
    std::string inferred;
    Lines diagnostics = {};
  };
  const std::string named = "tyNamed";
  // In refs(&i32, &i32b) each argument is &mut int32 and loses one level against &T, so both give
  // int32. In first(xs) nothing is taken off for T[]: T becomes int[] itself, and the argument is
  // reported against T[]. A lifetime parameter is filled with a type named lifetime and keeps its
  // place, so lifeT stores two entries.
  const std::vector<Case> cases = {
      {"id(5)", "int", "tyInt", "named(\"int\")"},
      {"id(s)", "Sq", named, "named(\"Sq\")"},
      {"id(ri)", "&int", "tyRef", "&(named(\"int\"))"},
      // The first argument decides; later ones keep or widen the binding.
      {"same(i32, 1)", "int32", "tyInt32", "named(\"int32\")"},
      {"same(1, i32)", "int", "tyInt", "named(\"int\")"},
      {"same(i8, s)", "T", "tyTypeParam", "", {"2:5: conflicting types for type parameter 'T': int8 vs Sq"}},
      {"same(1, \"a\")", "T", "tyTypeParam", "", {"2:5: conflicting types for type parameter 'T': int vs String"}},
      // Through references the candidate loses one level; the tests compare the argument itself.
      // A reference goes to &T only as a mutable reference; inference goes on regardless.
      {"refs(ri, ri)", "int", "tyInt", "named(\"int\")",
       {"2:5: argument 1: expected &T, got &int", "2:5: argument 2: expected &T, got &int"}},
      {"refs(&i32, &i32b)", "int32", "tyInt32", "named(\"int32\")"},
      {"refs(&i32, &i)", "T", "tyTypeParam", "", {"2:5: conflicting types for type parameter 'T': int32 vs int"}},
      // own T and *T never bind; nothing to bind fails silently.
      {"owns(5)", "T", "tyTypeParam", ""},
      {"raw(ri)", "T", "tyTypeParam", ""},
      {"none()", "T", "tyTypeParam", ""},
      {"id(u)", "T", "tyTypeParam", ""},
      {"id(nope)", "T", "tyTypeParam", "", {"2:4: undeclared identifier 'nope'"}},
      {"pair(1, u)", "(A, B)", "tyTuple", ""},
      {"pair(1, \"a\")", "(int, String)", "tyTuple", "named(\"int\"), named(\"String\")"},
      // Lifetimes.
      {"life(ri)", "void", "tyVoid", "named(\"lifetime\")"},
      {"life()", "void", "tyVoid", "", {"2:5: expected 1 arguments, got 0"}},
      {"lifeT(ri)", "int", "tyInt", "named(\"lifetime\"), named(\"int\")", {"2:6: argument 1: expected &T, got &int"}},
      // The return type is resolved with the inferred arguments bound.
      {"wrap(5)", "*int", "tyPointer", "named(\"int\")"},
      {"first(xs)", "int[]", named, "named(\"int[]\")", {"2:6: argument 1: expected T[], got int[]"}},
      // Inference runs also after an arity message.
      {"id(5, 6)", "int", "tyInt", "named(\"int\")", {"2:3: expected 1 arguments, got 2"}},
      // Bounds.
      {"measure(s)", "int", "tyInt", "named(\"Sq\")"},
      {"measure(sp)", "int", "tyInt", "&(named(\"Sq\"))"},
      {"measure(bare)", "int", "tyInt", "named(\"Bare\")", {"2:8: type 'Bare' does not implement trait 'Shape'"}},
      {"measure(5)", "int", "tyInt", "named(\"int\")", {"2:8: type 'int' does not implement trait 'Shape'"}},
      {"measure(xs)", "int", "tyInt", "named(\"int[]\")", {"2:8: type 'int[]' does not implement trait 'Shape'"}},
      {"measure(u)", "int", "tyInt", ""},
      {"any(s)", "int", "tyInt", "named(\"Sq\")"},
      {"any(5)", "int", "tyInt", "named(\"int\")", {"2:4: type 'int' does not implement trait 'Nope'"}},
      {"needE(bare)", "void", "tyVoid", "named(\"Bare\")", {"2:6: type 'Bare' does not implement trait 'Empty'"}},
      {"needE(listed)", "void", "tyVoid", "named(\"Listed\")"},
      {"both(1, 2)", "void", "tyVoid", "named(\"int\"), named(\"int\")",
       {"2:5: type 'int' does not implement trait 'Shape'", "2:5: type 'int' does not implement trait 'Shape'"}},
  };
  // The functions stand before the interfaces that their bounds name, so the cases also rely on
  // declaration order not mattering.
  const std::string prelude = std::string(kGenericFunctions) + kInterfaces;
  for (const Case& c : cases) {
    SCOPED_TRACE("expression: " + c.expr);
    Probe p = probe(prelude, kGenericParams, c.expr);
    EXPECT_EQ(p.type, c.type);
    // The kind separates equal texts: an unresolved T must be a tyTypeParam, and the int[]
    // returned by first is a tyNamed, not a slice.
    EXPECT_EQ(p.kind, c.kind);
    EXPECT_EQ(p.diagnostics, c.diagnostics);
    ASSERT_NE(p.expr, nullptr);
    ASSERT_EQ(p.expr->kind, ekCall);
    EXPECT_EQ(describeTypeArgs(p.expr->exprCallInferredTypeArgs()), c.inferred);
  }
}

// Checking a generic call is not repeatable: id(5) gives int the first time and T the second,
// while the stored list keeps its single entry instead of growing. Code that needs the concrete
// type later has to keep the first result or read the stored arguments.
TEST(SemaGenerics, InferredArgumentsStayInTheCall) {
  const std::string prelude = std::string(kGenericFunctions) + kInterfaces;
  Probe p = probe(prelude, kGenericParams, "id(5)");
  ASSERT_NE(p.expr, nullptr);
  EXPECT_EQ(p.type, "int");
  // A second check of the same node infers nothing and keeps the type parameter.
  EXPECT_EQ(recheck(p), "T");
  EXPECT_EQ(describeTypeArgs(p.expr->exprCallInferredTypeArgs()), "named(\"int\")");

  auto a = analyse("func main() {\nid(5)\nmeasure(Bare {})\n}\n"
                   "func gen<U>() {\nid(5)\n}\n" +
                   prelude);
  // ok() holds although a bound message is expected right after, so it does not mean that checking
  // found nothing.
  ASSERT_TRUE(a->ok());
  EXPECT_EQ(a->diagnostics, Lines{"3:8: type 'Bare' does not implement trait 'Shape'"});
  Expr* call = stmtExpr(a->item("main"), 0);
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(describeTypeArgs(call->exprCallInferredTypeArgs()), "named(\"int\")");
  Expr* bounded = stmtExpr(a->item("main"), 1);
  ASSERT_NE(bounded, nullptr);
  // A failed bound does not undo the inference: Bare is reported and still written into the call.
  EXPECT_EQ(describeTypeArgs(bounded->exprCallInferredTypeArgs()), "named(\"Bare\")");
  // Generic bodies are never checked, so nothing is inferred there.
  Expr* unchecked = stmtExpr(a->item("gen"), 0);
  ASSERT_NE(unchecked, nullptr);
  EXPECT_TRUE(unchecked->exprCallInferredTypeArgs().empty());
}

}  // namespace
}  // namespace jix::full::testing
