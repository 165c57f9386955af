#include "cost_generators.h"

#include <algorithm>

namespace jix::cost {
namespace {

std::string num(size_t k) { return std::to_string(k); }

// The pattern with every '#' replaced by the index.
std::string fill(std::string_view pattern, size_t k) {
  std::string out;
  const std::string index = num(k);
  for (char c : pattern) {
    if (c == '#') {
      out += index;
    } else {
      out += c;
    }
  }
  return out;
}

// "T0, T1, ..., T<n-1>" for the pattern "T#".
std::string listOf(std::string_view pattern, size_t n) {
  std::string out;
  for (size_t k = 0; k < n; ++k) {
    if (k) out += ", ";
    out += fill(pattern, k);
  }
  return out;
}

// `count` lines of the pattern, '#' standing for the line's index.
std::string lines(std::string_view pattern, size_t count) {
  std::string out;
  for (size_t k = 0; k < count; ++k) {
    out += fill(pattern, k);
    out += '\n';
  }
  return out;
}

std::string longName(char first, size_t length) {
  std::string s(std::max<size_t>(length, 1), 'n');
  s[0] = first;
  return s;
}

// `let a0 = 1` and `depth` lines `let a<k> = &a<k-1>`: a<depth> has a type `depth` levels deep.
std::string pointerChain(char var, size_t depth) {
  std::string out = "  let ";
  out += var;
  out += "0 = 1\n";
  for (size_t k = 1; k <= depth; ++k) {
    out += "  let ";
    out += var + num(k) + " = &" + var + num(k - 1) + "\n";
  }
  return out;
}

std::string mainOf(std::string_view params, const std::string& body) {
  return "func Main(" + std::string(params) + ") {\n" + body + "}\n";
}

// ---- ownership and borrow rules ----------------------------------------------------------------

// Nesting of each `*(*(... = p) = p) = p` statement: below the parser's bound.
constexpr size_t kAssignNesting = 190;

std::string derefAssignNested(size_t statements) {
  std::string e = "*p = p";
  for (size_t i = 0; i < kAssignNesting; ++i) e = "*(" + e + ") = p";
  return "@[Checked]\nfunc Main() -> int {\n  var q: int = 1\n  var p: &int = &q\n" + lines("  " + e, statements) +
         "  return 0\n}\n";
}

std::string derefAssignNestedClean(size_t statements) {
  const size_t k = kAssignNesting;
  std::string decls = "  var p0: int = 1\n";
  for (size_t i = 1; i <= k; ++i) decls += "  var p" + num(i) + " = &p" + num(i - 1) + "\n";
  std::string e = "*p" + num(k) + " = p" + num(k - 1);
  for (size_t j = 1; j < k; ++j) e = "*(" + e + ") = p" + num(k - 1 - j);
  return "@[Checked]\nfunc Main() -> int {\n" + decls + lines("  " + e, statements) + "  return 0\n}\n";
}

std::string mutBorrowArgs(size_t n) {
  return "func f(" + listOf("a#: &mut int", n) + ") {}\n@[Checked]\nfunc Main() -> int {\n  var x: int = 1\n  f(" +
         listOf("&x", n) + ")\n  return 0\n}\n";
}

std::string movedValueUses(size_t n) {
  return "func take(x: own int) {}\n@[Checked]\nfunc Main() {\n  let a: own int = 1\n" + lines("  take(a)", n) + "}\n";
}

// ---- generic calls -----------------------------------------------------------------------------

std::string genericTupleParam(size_t n, bool matching) {
  std::string arg = matching ? "(" + listOf("1", n) + ")" : "(1, 2)";
  return "func f<" + listOf("T#", n) + ">(x: (" + listOf("T#", n) + ")) -> T0 { return x }\n" +
         mainOf("", "  let t = " + arg + "\n" + lines("  f(t)", n));
}
std::string genericTupleMismatch(size_t n) { return genericTupleParam(n, false); }
std::string genericTupleMatch(size_t n) { return genericTupleParam(n, true); }

std::string genericManyParamsOneCall(size_t n) {
  return "func f<" + listOf("T#", n) + ">(" + listOf("x#: T#", n) + ") {}\n" + mainOf("", "  f(" + listOf("1", n) + ")\n");
}

std::string genericExplicitLastParam(size_t n) {
  return "func f<" + listOf("T#", n) + ">() -> T" + num(n - 1) + " {}\n" + mainOf("", lines("  f<int>()", n));
}

std::string genericWideReturn(size_t n) {
  return "func f<T>(x: T) -> (" + listOf("int", n) + ") {}\n" + mainOf("", lines("  f(1)", n));
}

std::string genericIdDeepPointer(size_t n) {
  return "func id<T>(x: T) -> T { return x }\n" + mainOf("", pointerChain('a', n) + lines("  id(a" + num(n) + ")", n));
}

// t12 is a tuple of itself twelve times over: its display text reaches the cut at every use.
std::string genericIdWideTupleText(size_t n) {
  std::string body = "  let t0 = 1\n";
  for (int k = 1; k <= 12; ++k) body += "  let t" + num(k) + " = (t" + num(k - 1) + ", t" + num(k - 1) + ")\n";
  return "func id<T>(x: T) -> T { return x }\n" + mainOf("", body + lines("  id(t12)", n));
}

// ---- interfaces and bounds ---------------------------------------------------------------------

std::string interfaceManyMethodsBound(size_t n) {
  return "interface I {\n" + lines("  func m#(self: &Self)", n) + "}\nstruct S { v: int }\nextend S {\n" +
         lines("  func m#(self: &S) {}", n) + "}\nfunc g<T: I>(x: T) {}\n" +
         mainOf("", "  let s = S { v: 1 }\n" + lines("  g(s)", n));
}

std::string longBoundName(size_t n) {
  std::string iface = longName('I', 7 * n);
  return "interface " + iface + " {}\nstruct S { v: int }\nextend S {}\nfunc g<T: " + iface + ">(x: T) {}\n" +
         mainOf("s: S", lines("  g(s)", n));
}

std::string dynManyMethodsCallLast(size_t n) {
  return "interface I {\n" + lines("  func m#(self: &Self)", n) + "}\n" +
         mainOf("d: &dyn I", lines("  d.m" + num(n - 1) + "()", n));
}

std::string dynWideSignature(size_t n) {
  return "interface I {\n  func m(self: &Self) -> (" + listOf("int", n) + ")\n}\n" + mainOf("d: &dyn I", lines("  d.m()", n));
}

// ---- members, fields and variants --------------------------------------------------------------

std::string enumVariantsDataField(size_t n) {
  return "enum E {\n" + lines("  V#(int, int),", n) + "}\n" + mainOf("o: E", lines("  o.data.zz", n));
}

std::string enumVariantsPayloadFields(size_t n) {
  return "enum E {\n" + lines("  V#(int, int),", n) + "}\n" + mainOf("o: E", lines("  o.data.V#_1", n));
}

std::string structManyFields(size_t n) {
  return "struct S {\n" + lines("  f#: int", n) + "}\n" + mainOf("s: S", lines("  s.f#", n));
}

std::string unionManyFields(size_t n) {
  std::string fields;
  for (size_t k = 0; k < n; ++k) fields += fill(" f#: int;", k);
  return "union U {" + fields + " }\n" + mainOf("u: U", lines("  u.f# + 1", n));
}

std::string structWideFieldType(size_t n) {
  return "struct S { f: (" + listOf("int", n) + ") }\n" + mainOf("s: S", lines("  s.f", n));
}

std::string extendManyMethods(size_t n) {
  return "struct S { v: int }\nextend S {\n" + lines("  func m#(self: S) -> int { return 1 }", n) + "}\n" +
         mainOf("s: S", lines("  s.m#()", n));
}

std::string matchManyArms(size_t n) {
  std::string arms;
  for (size_t k = 0; k < n; ++k) arms += fill(" # => #,", k);
  return "func Main(x: int) -> int {\n  return match x {" + arms + " _ => 0 }\n}\n";
}

// ---- long names --------------------------------------------------------------------------------

std::string longStructNameMissingField(size_t n) {
  std::string s = longName('S', 7 * n);
  return "struct " + s + " { a: int }\n" + mainOf("s: " + s, lines("  s.zz", n));
}

std::string longStructNameCallMessage(size_t n) {
  std::string s = longName('S', 6 * n);
  return "struct " + s + " { a: int }\n" + mainOf("s: " + s, lines("  s()", n));
}

std::string longStructNameGenericCall(size_t n) {
  std::string s = longName('S', 8 * n);
  return "struct " + s + " { a: int }\nfunc id<T>(x: T) -> T { return x }\n" + mainOf("s: " + s, lines("  id(s)", n));
}

std::string longStructNameMethodCall(size_t n) {
  std::string s = longName('S', 8 * n);
  return "struct " + s + " { a: int }\nextend " + s + " { func m(self: &Self) {} }\n" + mainOf("s: " + s, lines("  s.m()", n));
}

std::string longStructNameCompare(size_t n) {
  // Two struct literals give two records of one named type; each comparison compares the names.
  std::string s = longName('S', 5 * n);
  return "struct " + s + " {}\n" + mainOf("", "  let x = " + s + " {}\n  let y = " + s + " {}\n" + lines("  x == y", n));
}

std::string longEnumNameVariants(size_t n) {
  std::string e = longName('E', 6 * n);
  return "enum " + e + " {\n" + lines("  V#,", n) + "}\n";
}

std::string longEnumNameDataAccess(size_t n) {
  std::string e = longName('E', 9 * n);
  return "enum " + e + " { A(int) }\n" + mainOf("o: " + e, lines("  o.data", n));
}

std::string longReceiverExtendMethods(size_t n) {
  std::string s = longName('S', 16 * n);
  return "struct " + s + " {}\nextend " + s + " {\n" + lines("  func m#() {}", n) + "}\n";
}

std::string longVariantNamePayloads(size_t n) {
  std::string v = longName('V', 2 * n);
  return "enum E { " + v + "(" + listOf("int", n) + ") }\n" +
         mainOf("o: E", "  o.data." + v + "_" + std::to_string(n - 1) + "\n  o.data." + v + "_0\n");
}

std::string joinedNamesSplitTwoWays(size_t n) {
  std::string e = longName('E', 4 * n);
  return "enum " + e + "_B {\n" + lines("  C#,", n) + "}\nenum " + e + " {\n" + lines("  B_C#,", n) + "}\n";
}

std::string longIdentifierUses(size_t n) {
  std::string v = longName('v', 1000);
  return mainOf("", "  let " + v + " = 1\n" + lines("  " + v + " + 1", n));
}

std::string staticAssertLongMessage(size_t n) {
  return "const S = \"" + std::string(1000 * n, 'x') + "\"\n" + mainOf("", lines("  static_assert false, S", n));
}

// ---- deep and wide types -----------------------------------------------------------------------

std::string deepPointerCompare(size_t n) {
  return mainOf("", pointerChain('a', n) + pointerChain('b', n) + lines("  a" + num(n) + " == b" + num(n), n));
}

std::string deepPointerAssign(size_t n) {
  return mainOf("", pointerChain('a', n) + pointerChain('b', n) + lines("  a" + num(n) + " = b" + num(n), n));
}

std::string deepPointerSliceLiteral(size_t n) {
  return mainOf("", pointerChain('a', n) + pointerChain('b', n) + "  let s = [a" + num(n) + ", " +
                        listOf("b" + num(n), n) + "]\n");
}

std::string aliasChainCompare(size_t n) {
  std::string decls = "type A0 = int\ntype B0 = int\n";
  for (size_t k = 1; k <= n; ++k) {
    decls += "type A" + num(k) + " = &A" + num(k - 1) + "\n";
    decls += "type B" + num(k) + " = &B" + num(k - 1) + "\n";
  }
  return decls + mainOf("x: A" + num(n) + ", y: B" + num(n), lines("  x == y", n));
}

std::string wideTupleCompare(size_t n) {
  std::string t = "(" + listOf("1", n) + ")";
  return mainOf("", "  let x = " + t + "\n  let y = " + t + "\n" + lines("  x == y", n));
}

// ---- scopes ------------------------------------------------------------------------------------

// Lookups of a global name from 400 nested scopes, each holding a name of its own.
std::string deepScopeLookups(size_t n) {
  constexpr size_t kDepth = 400;
  std::string open, close;
  for (size_t k = 0; k < kDepth; ++k) {
    open += "if true { let v" + num(k) + " = " + num(k) + "\n";
    close += "}\n";
  }
  return "func g() {}\n" + mainOf("", open + lines("g()", n) + close);
}

std::string shadowingBlocks(size_t n) {
  std::string open, close;
  for (int k = 0; k < 100; ++k) {
    open += "  { let x = x + 1\n";
    close += "  }\n";
  }
  return mainOf("", "  let x = 0\n" + lines(open + close, n));
}

// ---- diagnostics -------------------------------------------------------------------------------

// t12's display text reaches the cut: every message that names it writes the cut text.
std::string wideTypeTextMessages(size_t n) {
  std::string body = "  let t0 = 1\n";
  for (int k = 1; k <= 12; ++k) body += "  let t" + num(k) + " = (t" + num(k - 1) + ", t" + num(k - 1) + ")\n";
  return mainOf("", body + lines("  t12()", n));
}

std::string undeclaredSameName(size_t n) { return mainOf("", lines("  x", n)); }
std::string undeclaredDistinctNames(size_t n) { return mainOf("", lines("  x#", n)); }

// ---- compile-time evaluation -------------------------------------------------------------------

std::string constFuncManyLets(size_t n) {
  return "const func f() -> int {\n" + lines("  let x# = #", n) + "  return 1\n}\n" + lines("const C# = f()", n);
}

constexpr const char* kDoubling =
    "const func f(d: int, k: int) -> int {\n  if d == 0 {\n    return k\n  }\n  return f(d - 1, k) + f(d - 1, k)\n}\n";

std::string constDoublingSameArgs(size_t n) { return kDoubling + lines("const C# = f(30, 0)", n); }
std::string constDoublingPerConstant(size_t n) { return kDoubling + lines("const C# = f(30, #)", n); }

// Every call has arguments of its own, so no value is reused: each evaluation runs to its budget.
constexpr const char* kDistinctDoubling =
    "const func f(d: int, k: int) -> int {\n  if d == 0 {\n    return k\n  }\n"
    "  return f(d - 1, 2 * k) + f(d - 1, 2 * k + 1)\n}\n";

std::string constDistinctArgsBudget(size_t n) { return kDistinctDoubling + lines("const C# = f(30, 0)", n); }

std::string constUnfoldedReference(size_t n) {
  return std::string(kDistinctDoubling) + "const B = f(30, 0)\n" + lines("const C# = B + 1", n);
}

std::string constForwardChain(size_t n) {
  std::string out;
  for (size_t k = 0; k < n; ++k) out += "const C" + num(k) + " = C" + num(k + 1) + " + C" + num(k + 1) + "\n";
  return out + "const C" + num(n) + " = 1\n";
}

// ---- further rules: chains, inference over wide written types, moves, long names ---------------

// Depth of each method-call chain: well below the parser's nesting bound.
constexpr size_t kChainDepth = 200;

// s.zz().zz()...: no method zz, so every call falls back to the field access of its object.
std::string methodChainMissing(size_t n) {
  std::string e = "s";
  for (size_t k = 0; k < kChainDepth; ++k) e += ".zz()";
  return "struct S { a: int }\n" + mainOf("s: S", lines("  " + e, n));
}

// f<T0..Tn>(g: G<int, ..., int>, y0: T0, ...): each type parameter's inference passes the wide
// written type of g, whose arguments mention no type parameter.
std::string genericWideTypeArgParam(size_t n) {
  return "struct G<T> { v: T }\nfunc f<" + listOf("T#", n) + ">(g: G<" + listOf("int", n) + ">, " +
         listOf("y#: T#", n) + ") {}\n" + mainOf("g: G<int>", "  f(g, " + listOf("#", n) + ")\n");
}

// n generic functions bounded by one interface of n methods, each called once with the same struct.
std::string boundManyCallees(size_t n) {
  return "interface I {\n" + lines("  func m#(self: &Self)", n) + "}\nstruct S { v: int }\nextend S {\n" +
         lines("  func m#(self: &S) {}", n) + "}\n" + lines("func g#<T: I>(x: T) {}", n) +
         mainOf("s: S", lines("  g#(s)", n));
}

// Every constant calls the function with an argument of its own: no value can be kept.
std::string constFuncLetsDistinctArgs(size_t n) {
  return "const func f(k: int) -> int {\n" + lines("  let x# = #", n) + "  return k\n}\n" + lines("const C# = f(#)", n);
}

// B reads names that are no constants, so it has no value; every static_assert asks for it again.
std::string staticAssertUnfoldedSum(size_t n) {
  std::string sum = "u0";
  for (size_t k = 1; k < n; ++k) sum += " + u" + num(k);
  return "const B = " + sum + "\n" + mainOf("", lines("  static_assert B == #", n));
}

std::string mutBorrowDistinctArgs(size_t n) {
  return "func f(" + listOf("a#: &mut int", n) + ") {}\n@[Checked]\nfunc Main() -> int {\n" + lines("  var x#: int = 1", n) +
         "  f(" + listOf("&x#", n) + ")\n  return 0\n}\n";
}

// n distinct names moved, then n uses of a name that was never moved.
std::string movedManyNamesUses(size_t n) {
  return "func take(x: own int) {}\n@[Checked]\nfunc Main() {\n  let y = 1\n" + lines("  let a#: own int = 1", n) +
         lines("  take(a#)", n) + lines("  y + #", n) + "}\n";
}

// n distinct names moved, then each reinitialised, the last moved first.
std::string movedReinitReverse(size_t n) {
  std::string reinit;
  for (size_t k = n; k-- > 0;) reinit += fill("  a# = 1\n", k);
  return "func take(x: own int) {}\n@[Checked]\nfunc Main() {\n" + lines("  var a#: own int = 1", n) +
         lines("  take(a#)", n) + reinit + "}\n";
}

// A function whose name has an underscore every other byte and whose first parameter is self:
// every prefix before an underscore might name a receiver struct.
std::string methodNameManyUnderscores(size_t n) {
  std::string name = "a";
  for (size_t k = 0; k < 4 * n; ++k) name += "_a";
  return "struct a_ { v: int }\nfunc " + name + "(self: int) {}\n" + lines("func b#_c(self: int) {}", n);
}

// f(&L, &L, ...) to 200 &mut parameters, L a long name: every pair of arguments is a conflict
// whose message names L.
std::string mutBorrowLongName(size_t n) {
  constexpr size_t k = 200;
  std::string v = longName('x', n);
  return "func f(" + listOf("a#: &mut int", k) + ") {}\n@[Checked]\nfunc Main() -> int {\n  var " + v + ": int = 1\n  f(" +
         listOf("&" + v, k) + ")\n  return 0\n}\n";
}

// n calls g(s) of g<T: I>, s of a long-named struct that lacks I's method.
std::string boundFailLongName(size_t n) {
  std::string s = longName('S', 7 * n);
  return "interface I { func m(self: &Self) }\nstruct " + s + " { a: int }\nextend " + s + " {}\nfunc g<T: I>(x: T) {}\n" +
         mainOf("s: " + s, lines("  g(s)", n));
}

// n calls f(s, 1) of f<T>(a: T, b: T), s of a long-named struct: each a conflict naming it.
std::string genericConflictLongName(size_t n) {
  std::string s = longName('S', 7 * n);
  return "struct " + s + " { a: int }\nfunc f<T>(a: T, b: T) {}\n" + mainOf("s: " + s, lines("  f(1, s)", n));
}

// n accesses d.m# on a reference to an interface with a long name that is not declared.
std::string dynUnknownLongInterface(size_t n) {
  std::string i = longName('I', 7 * n);
  return mainOf("d: &dyn " + i, lines("  d.m#", n));
}

// One match of n arms, each binding 16 names of a variant with 16 payloads and adding them up.
std::string matchManyBindings(size_t n) {
  constexpr size_t k = 16;
  std::string sum = "b0";
  for (size_t j = 1; j < k; ++j) sum += " + b" + num(j);
  std::string arms;
  for (size_t a = 0; a < n; ++a) arms += " E::V" + num(a % 4) + "(" + listOf("b#", k) + ") => " + sum + ",";
  return "enum E {\n" + lines("  V#(" + listOf("int", k) + "),", 4) + "}\nfunc Main(e: E) -> float32 {\n  return match e {" +
         arms + " _ => 1.5 as float32 }\n}\n";
}

// Casts to a wide tuple type, each cast compared with the declared type of the local.
std::string castWideTuple(size_t n) {
  std::string t = "(" + listOf("int", 64) + ")";
  return mainOf("u: int", "  let x: " + t + " = u as " + t + "\n" + lines("  x == u as " + t, n));
}

// A chain s.f.f...f through structs that hold the next one, n accesses of its end.
std::string fieldChainStructs(size_t n) {
  constexpr size_t depth = 300;
  std::string decls;
  for (size_t k = 0; k < depth; ++k) decls += "struct S" + num(k) + " { f: S" + num(k + 1) + ", v: int }\n";
  decls += "struct S" + num(depth) + " { v: int }\n";
  std::string e = "s";
  for (size_t k = 0; k < depth; ++k) e += ".f";
  return decls + mainOf("s: S0", lines("  " + e + ".v + #", n));
}

// n names imported by one multi-import, then each called.
std::string importManyNames(size_t n) {
  return "import lib::{" + listOf("f#", n) + "}\n" + mainOf("", lines("  f#()", n));
}

// A checked function passing n distinct locals to n own parameters, twice: the second call uses
// every moved name.
std::string ownManyParams(size_t n) {
  return "func f(" + listOf("a#: own int", n) + ") {}\n@[Checked]\nfunc Main() {\n" + lines("  let x#: own int = 1", n) +
         "  f(" + listOf("x#", n) + ")\n  f(" + listOf("x#", n) + ")\n}\n";
}

// Constants calling a constant function whose body opens 150 nested blocks after n lets.
std::string constEnvNestedBlocks(size_t n) {
  constexpr size_t depth = 150;
  std::string open, close;
  for (size_t k = 0; k < depth; ++k) {
    open += "  if true {\n";
    close += "  }\n";
  }
  return "const func f(k: int) -> int {\n" + lines("  let x# = #", 64) + open + "  return k\n" + close + "  return 0\n}\n" +
         lines("const C# = f(#)", n);
}

// ---- distinct messages that each name one long name ---------------------------------------------

// Length of the long name the messages below repeat: written once, named by every message.
constexpr size_t kNamedOnce = 4000;

std::string longStructNameDistinctFields(size_t n) {
  std::string s = longName('S', kNamedOnce);
  return "struct " + s + " { a: int }\n" + mainOf("s: " + s, lines("  s.z#", n));
}

std::string longInterfaceNameDistinctMethods(size_t n) {
  std::string i = longName('I', kNamedOnce);
  return "interface " + i + " { func m(self: &Self) }\n" + mainOf("d: &dyn " + i, lines("  d.z#", n));
}

std::string longEnumNameDistinctPayloads(size_t n) {
  std::string e = longName('E', kNamedOnce);
  return "enum " + e + " { A(int) }\n" + mainOf("o: " + e, lines("  o.data.z#", n));
}

std::string longStructNameDistinctCalls(size_t n) {
  std::string s = longName('S', kNamedOnce);
  return "struct " + s + " { a: int }\n" + mainOf("s: " + s, lines("  s.z#()", n));
}

// n generic functions g_k<T: I_k>, I_k of one method, each called with a struct of a long name
// that has no methods.
std::string longNameDistinctBounds(size_t n) {
  std::string s = longName('S', kNamedOnce);
  return lines("interface I# { func m(self: &Self) }", n) + "struct " + s + " { a: int }\nextend " + s + " {}\n" +
         lines("func g#<T: I#>(x: T) {}", n) + mainOf("s: " + s, lines("  g#(s)", n));
}

// n calls d.m() (or accesses d.m) on a reference to a declared interface whose name is as long as
// the calls.
std::string longInterfaceNameDyn(size_t n, const char* use) {
  std::string i = longName('I', 7 * n);
  return "interface " + i + " { func m(self: &Self) }\n" + mainOf("d: &dyn " + i, lines(use, n));
}
std::string longInterfaceNameDynCalls(size_t n) { return longInterfaceNameDyn(n, "  d.m()"); }
std::string longInterfaceNameDynFields(size_t n) { return longInterfaceNameDyn(n, "  d.m"); }

// n structs, each with the method of an interface whose name is as long as the file, each passed
// once to g<T: I>: every call asks the bound of a new type.
std::string longBoundManyTypes(size_t n) {
  std::string i = longName('I', 7 * n);
  return "interface " + i + " { func m(self: &Self) }\n" + lines("struct S# { a: int }\nextend S# { func m(self: &Self) {} }", n) +
         "func g<T: " + i + ">(x: T) {}\n" + mainOf("", lines("  g(S# {})", n));
}

// f<T>(x: T) -> T with a type parameter named as long as the file, called with n struct types:
// every call infers a new argument and resolves the return type with T bound to it.
std::string longTypeParamManyTypes(size_t n) {
  std::string t = longName('T', 7 * n);
  return "func f<" + t + ">(x: " + t + ") -> " + t + " { return x }\n" + lines("struct S# { a: int }", n) +
         mainOf("", lines("  f(S# {})", n));
}

// n constants f(k) of a constant function whose parameter, or one local, has a name as long as the
// file: every call binds that name.
std::string constFuncLongParamName(size_t n) {
  std::string p = longName('p', 7 * n);
  return "const func f(" + p + ": int) -> int { return 1 }\n" + lines("const C# = f(#)", n);
}
std::string constFuncLongLetName(size_t n) {
  std::string p = longName('p', 7 * n);
  return "const func f(k: int) -> int {\n  let " + p + " = k\n  return 1\n}\n" + lines("const C# = f(#)", n);
}

constexpr Generator kGenerators[] = {
    {"deref_assign_nested", "*(*(... *p = p) = p) = p, 190 levels, through &int in a checked function",
     Expect::diagnostics, "cannot assign through shared reference", derefAssignNested},
    {"deref_assign_nested_clean", "the same nesting through a chain of &mut locals: no diagnostic", Expect::clean, "",
     derefAssignNestedClean},
    {"mut_borrow_args", "one call f(&x, &x, ...) to n &mut int parameters in a checked function", Expect::diagnostics,
     "mutable borrow conflict", mutBorrowArgs},
    {"moved_value_uses", "n moves of one own local into an own parameter", Expect::diagnostics, "use of moved value",
     movedValueUses},
    {"generic_tuple_mismatch", "f<T0..Tn>(x: (T0..Tn)) called n times with a pair", Expect::diagnostics, "argument 1",
     genericTupleMismatch},
    {"generic_tuple_match",
     "f<T0..Tn>(x: (T0..Tn)) called n times with a matching n-tuple (written back by its display text, which the limit cuts)",
     Expect::diagnostics, "argument 1: expected (T0, T1", genericTupleMatch},
    {"generic_many_params_one_call", "one call of f<T0..Tn>(x0: T0, ..., xn: Tn) with n arguments", Expect::clean, "",
     genericManyParamsOneCall},
    {"generic_explicit_last_param", "n calls f<int>() of f<T0..Tn>() -> Tn", Expect::clean, "",
     genericExplicitLastParam},
    {"generic_wide_return", "n calls of f<T>(x: T) -> (int, ... n times)", Expect::clean, "", genericWideReturn},
    {"generic_id_deep_pointer", "n calls id(a_n) of an argument whose type is n pointers deep", Expect::clean, "",
     genericIdDeepPointer},
    {"generic_id_wide_tuple_text", "n calls id(t) of a tuple whose display text reaches the cut", Expect::clean, "",
     genericIdWideTupleText},
    {"interface_many_methods_bound", "n calls g(s) of g<T: I> where I has n methods that S implements",
     Expect::clean, "", interfaceManyMethodsBound},
    {"long_bound_name", "n calls g(s) of g<T: I> where I has a name as long as the calls", Expect::clean, "",
     longBoundName},
    {"dyn_many_methods_call_last", "n calls d.m_last() on &dyn I, I of n methods", Expect::clean, "",
     dynManyMethodsCallLast},
    {"dyn_wide_signature", "n calls d.m() on &dyn I, m returning an n-tuple", Expect::clean, "", dynWideSignature},
    {"enum_variants_data_field", "enum of n variants V(int, int), n accesses o.data.zz of a missing payload field",
     Expect::diagnostics, "has no field 'zz'", enumVariantsDataField},
    {"enum_variants_payload_fields", "enum of n variants V(int, int), n accesses o.data.Vk_1", Expect::clean, "",
     enumVariantsPayloadFields},
    {"struct_many_fields", "struct of n fields, each accessed once", Expect::clean, "", structManyFields},
    {"union_many_fields", "union of n fields, each accessed once", Expect::clean, "", unionManyFields},
    {"struct_wide_field_type", "n accesses s.f of a field of an n-tuple type", Expect::clean, "", structWideFieldType},
    {"extend_many_methods", "extend block of n methods, each called once", Expect::clean, "", extendManyMethods},
    {"match_many_arms", "one match of n literal arms", Expect::clean, "", matchManyArms},
    {"long_struct_name_missing_field", "struct with a name as long as the uses, n accesses s.zz of a missing field",
     Expect::diagnostics, "struct 'Snnnn", longStructNameMissingField},
    {"long_struct_name_call_message", "n calls s() of a value of a struct type with a long name",
     Expect::diagnostics, "cannot call non-function type", longStructNameCallMessage},
    {"long_struct_name_generic_call", "n calls id(s) of a value of a struct type with a long name", Expect::clean, "",
     longStructNameGenericCall},
    {"long_struct_name_method_call", "n method calls s.m() on a struct type with a long name", Expect::clean, "",
     longStructNameMethodCall},
    {"long_struct_name_compare", "n comparisons x == y of two struct literals of a long-named type", Expect::clean,
     "", longStructNameCompare},
    {"long_enum_name_variants", "enum with a name as long as its n variants", Expect::clean, "", longEnumNameVariants},
    {"long_enum_name_data_access", "n accesses o.data of an enum with a long name", Expect::clean, "",
     longEnumNameDataAccess},
    {"long_receiver_extend_methods", "extend block of n methods on a struct with a long name", Expect::clean, "",
     longReceiverExtendMethods},
    {"long_variant_name_payloads", "one variant with a long name and n positional payloads, two payload accesses",
     Expect::clean, "", longVariantNamePayloads},
    {"joined_names_split_two_ways", "enums Long_B { Ck } and Long { B_Ck }: n variant names spelt two ways",
     Expect::clean, "", joinedNamesSplitTwoWays},
    {"long_identifier_uses", "n uses of a local with a 1000-byte name", Expect::clean, "", longIdentifierUses},
    {"static_assert_long_message", "n failing static_asserts with a constant message of 1000 n bytes",
     Expect::diagnostics, "xxxx", staticAssertLongMessage},
    {"deep_pointer_compare", "two pointer chains n deep, n comparisons a_n == b_n", Expect::clean, "",
     deepPointerCompare},
    {"deep_pointer_assign", "two pointer chains n deep, n assignments a_n = b_n", Expect::clean, "",
     deepPointerAssign},
    {"deep_pointer_slice_literal", "two pointer chains n deep, one slice literal [a_n, b_n, b_n, ...]",
     Expect::clean, "", deepPointerSliceLiteral},
    {"alias_chain_compare", "two alias chains type Ak = &Ak-1 n deep, n comparisons", Expect::clean, "",
     aliasChainCompare},
    {"wide_tuple_compare", "two n-tuples, n comparisons", Expect::clean, "", wideTupleCompare},
    {"deep_scope_lookups", "n calls of a global function from 400 nested scopes that each define a name",
     Expect::clean, "", deepScopeLookups},
    {"shadowing_blocks", "blocks 100 deep, each shadowing x, repeated", Expect::clean, "", shadowingBlocks},
    {"wide_type_text_messages", "n calls t() of a tuple whose display text reaches the cut", Expect::diagnostics,
     "cannot call non-function type", wideTypeTextMessages},
    {"undeclared_same_name", "n uses of one undeclared name", Expect::diagnostics, "undeclared identifier 'x'",
     undeclaredSameName},
    {"undeclared_distinct_names", "n uses of n distinct undeclared names", Expect::diagnostics,
     "undeclared identifier 'x", undeclaredDistinctNames},
    {"const_func_many_lets", "n constants calling a constant function of n lets", Expect::clean, "",
     constFuncManyLets},
    {"const_doubling_same_args", "n constants f(30, 0) of a function calling itself twice per level",
     Expect::clean, "", constDoublingSameArgs},
    {"const_doubling_per_constant", "n constants f(30, k) of a function calling itself twice per level",
     Expect::clean, "", constDoublingPerConstant},
    {"const_distinct_args_budget", "n constants f(30, 0) of a doubling function whose calls never repeat",
     Expect::clean, "", constDistinctArgsBudget},
    {"const_unfolded_reference", "n constants B + 1 of a constant B whose evaluation runs out of budget",
     Expect::clean, "", constUnfoldedReference},
    {"const_forward_chain", "n constants Ck = Ck+1 + Ck+1 referring forward", Expect::clean, "", constForwardChain},
    {"method_chain_missing", "s.zz().zz()... 200 deep, no method zz: every call falls back to a field access",
     Expect::diagnostics, "has no field 'zz'", methodChainMissing},
    {"generic_wide_type_arg_param", "one call of f<T0..Tn>(g: G<int, ... n times>, y0: T0, ...)", Expect::clean, "",
     genericWideTypeArgParam},
    {"bound_many_callees", "n generic functions g_k<T: I>, I of n methods, each called once with S", Expect::clean,
     "", boundManyCallees},
    {"const_func_lets_distinct_args", "n constants f(k) of a constant function of n lets", Expect::clean, "",
     constFuncLetsDistinctArgs},
    {"static_assert_unfolded_sum", "n static_asserts reading a constant of n unknown names", Expect::clean, "",
     staticAssertUnfoldedSum},
    {"mut_borrow_distinct_args", "one call f(&x0, ..., &xn) to n &mut parameters in a checked function",
     Expect::clean, "", mutBorrowDistinctArgs},
    {"moved_many_names_uses", "n distinct own locals moved, then n uses of a name never moved", Expect::clean, "",
     movedManyNamesUses},
    {"moved_reinit_reverse", "n distinct own locals moved, then reinitialised last first", Expect::clean, "",
     movedReinitReverse},
    {"method_name_many_underscores", "a self function whose long name has an underscore every other byte",
     Expect::clean, "", methodNameManyUnderscores},
    {"mut_borrow_long_name", "one call f(&L, ... 200 times) to &mut parameters, L a long name",
     Expect::diagnostics, "mutable borrow conflict", mutBorrowLongName},
    {"bound_fail_long_name", "n calls g(s) of g<T: I>, s of a long-named struct without I's method",
     Expect::diagnostics, "does not implement trait 'I'", boundFailLongName},
    {"generic_conflict_long_name", "n calls f(1, s) of f<T>(a: T, b: T), s of a long-named struct",
     Expect::diagnostics, "conflicting types for type parameter 'T'", genericConflictLongName},
    {"dyn_unknown_long_interface", "n accesses d.mk on &dyn of an undeclared interface with a long name",
     Expect::diagnostics, "unknown interface", dynUnknownLongInterface},
    {"match_many_bindings", "one match of n enum arms, each binding 16 payloads and adding them", Expect::clean, "",
     matchManyBindings},
    {"cast_wide_tuple", "n comparisons x == u as (int, ... 64 times)", Expect::clean, "", castWideTuple},
    {"field_chain_structs", "n accesses s.f.f...f.v through 300 structs each holding the next", Expect::clean, "",
     fieldChainStructs},
    {"import_many_names", "one import of n names, each called once", Expect::clean, "", importManyNames},
    {"own_many_params", "two calls passing n own locals to n own parameters in a checked function",
     Expect::diagnostics, "use of moved value", ownManyParams},
    {"const_env_nested_blocks", "n constants f(k) of a function of 64 lets and 150 nested blocks", Expect::clean, "",
     constEnvNestedBlocks},
    {"long_struct_name_distinct_fields", "n accesses s.zk of distinct missing fields of a struct with a 4000-byte name",
     Expect::diagnostics, "has no field 'z1'", longStructNameDistinctFields},
    {"long_interface_name_distinct_methods", "n accesses d.zk of distinct missing methods of a 4000-byte interface",
     Expect::diagnostics, "has no method 'z1'", longInterfaceNameDistinctMethods},
    {"long_enum_name_distinct_payloads", "n accesses o.data.zk of distinct missing payloads of a 4000-byte enum",
     Expect::diagnostics, "has no field 'z1'", longEnumNameDistinctPayloads},
    {"long_struct_name_distinct_calls", "n calls s.zk() of distinct missing methods of a 4000-byte struct",
     Expect::diagnostics, "cannot call non-function field 'z1'", longStructNameDistinctCalls},
    {"long_name_distinct_bounds", "n calls g_k(s) of g_k<T: I_k>, s of a 4000-byte struct meeting none",
     Expect::diagnostics, "does not implement trait 'I1'", longNameDistinctBounds},
    {"long_interface_name_dyn_calls", "n calls d.m() on &dyn I, I a declared interface with a name as long as the calls",
     Expect::clean, "", longInterfaceNameDynCalls},
    {"long_interface_name_dyn_fields", "n accesses d.m on &dyn I, I a declared interface with a name as long as the uses",
     Expect::clean, "", longInterfaceNameDynFields},
    {"long_bound_many_types", "n calls g(Sk {}) of g<T: I>, I with a long name, each Sk a struct with I's method",
     Expect::clean, "", longBoundManyTypes},
    {"long_type_param_many_types", "n calls f(Sk {}) of f<T>(x: T) -> T, T a long name, each with a struct of its own",
     Expect::clean, "", longTypeParamManyTypes},
    {"const_func_long_param_name", "n constants f(k) of a constant function whose parameter has a long name",
     Expect::clean, "", constFuncLongParamName},
    {"const_func_long_let_name", "n constants f(k) of a constant function binding a local with a long name",
     Expect::clean, "", constFuncLongLetName},
};

}  // namespace

std::span<const Generator> generators() { return kGenerators; }

const Generator* findGenerator(std::string_view name) {
  for (const Generator& g : kGenerators) {
    if (name == g.name) return &g;
  }
  return nullptr;
}

std::string generate(const Generator& g, size_t targetBytes) {
  // Texts grow with the count (not always in proportion): double, then bisect.
  size_t lo = 1;
  std::string best = g.build(1);
  if (best.size() >= targetBytes) return best;
  size_t hi = 2;
  for (;;) {
    std::string t = g.build(hi);
    if (t.size() > targetBytes) break;
    lo = hi;
    best = std::move(t);
    hi *= 2;
  }
  while (hi - lo > 1) {
    size_t mid = lo + (hi - lo) / 2;
    std::string t = g.build(mid);
    if (t.size() <= targetBytes) {
      lo = mid;
      best = std::move(t);
    } else {
      hi = mid;
    }
  }
  return best;
}

}  // namespace jix::cost
