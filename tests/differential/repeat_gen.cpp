// Programs that repeat what an analyser may work out once and use again: the same generic
// functions called many times with equal and with different argument types, inferences and
// bounds that fail again and again, interface bounds met and missed, enum payloads read through
// `.tag` and `.data`, deep pointer chains compared and assigned, names shadowed between repeated
// uses, aliases and named types that generic functions bind differently, constant functions called
// with the same and with different arguments and environments, constants that read constants
// declared later, evaluations at the step budget and one step past it, evaluations at the nesting
// bound and one level past it, and long composite names of enum variants and methods.
//
// Each program is made of sections; every section puts its declarations at the top level and its
// probes (statements whose diagnostics show what the analyser made of an expression) into a few
// function bodies that share one parameter list.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "program_gen.h"

namespace jix::full::differential {

// ---- the step-counting helper ---------------------------------------------------------------------

const char* stepsHelperDecl() {
  return "const func stepsT(n: int) -> int { if n == 0 { return 1; } return stepsT(n - 1) + stepsT(n - 1); }";
}

// A call stepsT(n) with a literal argument costs 2^(n+4) - 10 evaluation steps (the call, its
// argument, and per level the condition, the return and two calls with their arguments) and gives
// 2^n.
uint64_t stepsOfHelperCall(int n) { return (uint64_t(1) << (n + 4)) - 10; }

StepsExpr stepsExpr(uint64_t steps) {
  // Greedily: the largest helper calls that leave room for their '+' and a final term of at least
  // one step; the rest is a chain of unary minus on the literal 1 (each '-' one step).
  StepsExpr out;
  uint64_t rest = steps;
  int64_t value = 0;
  for (int n = 16; n >= 0; --n) {
    while (stepsOfHelperCall(n) + 2 <= rest) {
      out.text += "stepsT(" + std::to_string(n) + ") + ";
      rest -= stepsOfHelperCall(n) + 1;
      value += int64_t(1) << n;
    }
  }
  // rest >= 1 here unless steps was 0
  int64_t last = 1;
  for (uint64_t i = 1; i < rest; ++i) {
    out.text += "- ";
    last = -last;
  }
  out.text += "1";
  out.value = value + last;
  return out;
}

namespace {

struct Value {
  std::string name;
  std::string type;  // as written in the parameter list
};

// A generic function of the catalogue and what each of its parameters wants.
struct GenericFn {
  std::string name;
  std::string decl;
  std::vector<std::string> shapes;
};

class RepeatGen {
 public:
  explicit RepeatGen(Rng& rng) : r(rng) {}

  std::string program() {
    planValues();
    genericSection();
    if (r.chance(70)) interfaceSection();
    if (r.chance(60)) enumSection();
    if (r.chance(45)) pointerSection();
    if (r.chance(50)) aliasSection();
    if (r.chance(60)) constSection();
    if (r.chance(35)) stepsSection();
    if (r.chance(30)) nestingSection();
    if (r.chance(35)) longNameSection();
    if (r.chance(45)) equalTypesSection();
    // Declarations in mostly planned order, some swapped: methods by name and forward constants
    // depend on the order.
    for (size_t i = 0; i + 1 < decls.size(); ++i)
      if (r.chance(15)) std::swap(decls[i], decls[size_t(r.range(int(i), int(decls.size() - 1)))]);
    std::string out;
    for (const std::string& d : decls) out += d + "\n";
    out += probeFunctions();
    return out;
  }

 private:
  Rng& r;
  std::vector<std::string> decls;
  std::vector<Value> values;
  std::vector<GenericFn> generics;
  // Probe statements, each written for the body of a probing function; "@" marks statements
  // that only make sense where the ownership rules run, "!" evaluations at the step budget, which
  // only the first function holds (each costs a million steps).
  std::vector<std::string> probes;
  std::vector<std::string> structs;  // names of declared structs with a field x
  int letCounter = 0;

  std::string pick(const std::vector<std::string>& v) { return r.pick(v); }

  void addProbe(const std::string& s) { probes.push_back(s); }

  std::string freshLocal() { return "r" + std::to_string(letCounter++); }

  // ---- values ----------------------------------------------------------------------------------

  void planValues() {
    static const std::vector<std::string> types = {
        "int",         "int32",       "int8",          "uint",        "String",      "bool",         "float",
        "& int",       "&mut int",    "*int",          "& & int",     "& & & int",   "&mut &mut int", "& & & int32",
        "* & int",     "int[]",       "int[4]",        "String[]",    "(int, String)", "((int, int), bool)",
        "(int, int)",  "S1",          "S2",            "S3",          "S4",          "S5",           "S6",
        "G<int>",      "G<String>",   "& S1",          "&mut S2",     "*S3",         "& & S1",       "&dyn I",
        "&dyn J",      "&dyn K",      "&dyn Nope",     "T",           "Al",          "Opt",          "& Opt",
        "Col",         "own S1",      "bool8",         "char8",       "Opt_Data",    "Item",        "& & Opt",
        "* Opt",
    };
    int n = r.range(8, 16);
    std::vector<std::string> chosen = {"int", "String", "& int", "S1"};
    while (int(chosen.size()) < n) chosen.push_back(pick(types));
    for (size_t i = 0; i < chosen.size(); ++i) values.push_back(Value{"v" + std::to_string(i), chosen[i]});
  }

  std::string valueOfType(const std::string& type) {
    std::vector<std::string> hits;
    for (const Value& v : values)
      if (v.type == type) hits.push_back(v.name);
    return hits.empty() ? std::string() : pick(hits);
  }

  std::string anyValue() { return r.pick(values).name; }

  std::string literalArg() {
    static const std::vector<std::string> lits = {"5", "\"s\"", "true", "1.5", "null", "[1, 2]", "(1, \"a\")",
                                                  "S1 {}", "S2 { x: 1 }", "G { v: 1 }", "Opt_Some", "Opt::Some",
                                                  "'c'", "[]", "Nope {}", "undeclaredV"};
    return pick(lits);
  }

  // An argument for a parameter that wants the given shape.
  std::string argFor(const std::string& shape) {
    if (r.chance(25)) return r.chance(60) ? anyValue() : literalArg();
    if (shape == "&T" || shape == "&mut T") {
      if (r.chance(50)) return "&" + anyValue();
      std::string v = valueOfType(pick({"& int", "&mut int", "& S1", "&mut S2", "&dyn I", "& & int"}));
      return v.empty() ? "&" + anyValue() : v;
    }
    if (shape == "&&T") {
      if (r.chance(50)) return "& &" + anyValue();
      std::string v = valueOfType(pick({"& & int", "& & & int", "& & S1", "&mut &mut int"}));
      return v.empty() ? "& &" + anyValue() : v;
    }
    if (shape == "T[]") {
      std::string v = valueOfType(pick({"int[]", "int[4]", "String[]"}));
      if (!v.empty() && r.chance(60)) return v;
      return r.chance(50) ? "[" + anyValue() + ", " + anyValue() + "]" : "[" + anyValue() + "]";
    }
    if (shape == "(T, int)") {
      std::string v = valueOfType(pick({"(int, String)", "(int, int)", "((int, int), bool)"}));
      if (!v.empty() && r.chance(50)) return v;
      return "(" + anyValue() + ", 1)";
    }
    if (shape == "G<T>") {
      std::string v = valueOfType(pick({"G<int>", "G<String>"}));
      return v.empty() ? "G { v: " + anyValue() + " }" : v;
    }
    return anyValue();
  }

  // ---- probes ----------------------------------------------------------------------------------

  // Statements that show the type of an expression in a message (a bool8 target takes no struct,
  // type parameter, integer or string) or check it a second time.
  std::string probeOf(const std::string& e, bool allowDeref = true) {
    switch (r.range(0, 7)) {
      case 0:
      case 1: return "sink = " + e + ";";
      case 2: return e + ".zz();";
      case 3: return "let " + freshLocal() + ": bool8 = " + e + ";";
      case 4: return e + " == sink;";
      // (a struct literal cannot stand in the operand of a prefix operator)
      case 5: return allowDeref && e.find('{') == std::string::npos ? "@*" + e + " = 1;" : e + ";";
      case 6: return r.chance(50) ? "id(" + e + ");" : "sink = pair(" + e + ", " + e + ");";
      default: return e + ";";
    }
  }

  // Statements that shadow value and function names inside a block, with the given probes
  // repeated inside.
  std::string shadowBlock(const std::vector<std::string>& inner) {
    std::string s = "{\n";
    int roll = r.range(0, 4);
    std::string shadowed = anyValue();
    if (roll <= 1) {
      s += "let " + shadowed + " = " + anyValue() + ";\n";
    } else if (roll == 2) {
      s += "let " + shadowed + ": " + pick({"String", "int", "& int", "S2", "(int, int)"}) + " = " + anyValue() + ";\n";
    } else if (roll == 3 && !generics.empty()) {
      // a local of a generic function's type: calls through it infer nothing
      s += "let " + r.pick(generics).name + " = " + pick({"5", anyValue(), r.pick(generics).name}) + ";\n";
    } else {
      s += "let id = " + pick({"pair", "5", "\"s\"", anyValue()}) + ";\n";
    }
    for (const std::string& p : inner) s += p + "\n";
    return s + "}";
  }

  std::string forBlock(const std::vector<std::string>& inner) {
    std::string s = "for " + anyValue() + " in 0 {\n";
    for (const std::string& p : inner) s += p + "\n";
    return s + "}";
  }

  // ---- generic functions -----------------------------------------------------------------------

  void genericSection() {
    static const std::vector<GenericFn> catalogue = {
        {"id", "func id<T>(x: T) -> T { return x; }", {"T"}},
        {"pair", "func pair<T>(a: T, b: T) -> T { return a; }", {"T", "T"}},
        {"two", "func two<T, U>(a: T, b: U) -> (U, T);", {"T", "T"}},
        {"derefT", "func derefT<T>(p: &T, q: &T) -> T;", {"&T", "&T"}},
        {"mref", "func mref<T>(p: &mut T) -> & T;", {"&mut T"}},
        {"nest", "func nest<T>(p: & & T) -> T;", {"&&T"}},
        {"own1", "func own1<T>(p: own T) -> T;", {"T"}},
        {"raw1", "func raw1<T>(p: *T) -> T;", {"T"}},
        {"sl", "func sl<T>(s: T[]) -> T;", {"T[]"}},
        {"arr", "func arr<T>(s: T[4]) -> T[];", {"T[]"}},
        {"tup", "func tup<T>(t: (T, int)) -> T;", {"(T, int)"}},
        {"gs", "func gs<T>(b: G<T>) -> T;", {"G<T>"}},
        {"lt", "func lt<'a, T>(x: &'a T) -> T;", {"&T"}},
        {"need", "func need<T: I>(x: T) -> T;", {"T"}},
        {"needJ", "func needJ<T: J>(x: &T) -> int;", {"&T"}},
        {"needK", "func needK<T: K>(x: T);", {"T"}},
        {"needX", "func needX<T: Nope>(x: T) -> T;", {"T"}},
        {"needP", "func needP<T: a::I>(x: T) -> T;", {"T"}},
        {"twoB", "func twoB<T: I, U: J>(a: T, b: U) -> (T, U);", {"T", "T"}},
        {"mk", "func mk<T>() -> T;", {}},
        {"dup", "func dup<T, T>(a: T, b: T) -> T;", {"T", "T"}},
        {"ptrs", "func ptrs<T>(a: & & & T, b: & T) -> * T;", {"&&T", "&T"}},
    };
    // id and pair always: the probes lean on them
    generics.push_back(catalogue[0]);
    generics.push_back(catalogue[1]);
    for (size_t i = 2; i < catalogue.size(); ++i)
      if (r.chance(55)) generics.push_back(catalogue[i]);
    for (const GenericFn& g : generics) decls.push_back(g.decl);
    decls.push_back("struct G<T> { v: T, w: int }");
    if (r.chance(40)) decls.push_back("extend G<T> {\n  func get(self: G<T>) -> T;\n  func first<U>(self: & G<T>, u: U) -> U;\n}");

    // A few calls, each repeated through several probes, in between shadowing blocks.
    int nCalls = r.range(4, 10);
    for (int c = 0; c < nCalls; ++c) {
      const GenericFn& g = r.pick(generics);
      std::string call = g.name + "(";
      for (size_t i = 0; i < g.shapes.size(); ++i) call += (i ? ", " : "") + argFor(g.shapes[i]);
      // now and then an argument too many or too few
      if (r.chance(8)) call += std::string(g.shapes.empty() ? "" : ", ") + anyValue();
      call += ")";
      int repeats = r.range(2, 5);
      std::vector<std::string> same;
      for (int k = 0; k < repeats; ++k) same.push_back(probeOf(call));
      for (const std::string& p : same) addProbe(p);
      if (r.chance(50)) addProbe(shadowBlock({probeOf(call), probeOf(call)}));
      if (r.chance(20)) addProbe(forBlock({probeOf(call)}));
      if (r.chance(30)) addProbe(probeOf(g.name + "(" + call + (g.shapes.size() > 1 ? ", " + call : "") + ")"));
    }
    // the same argument in every shape, so that one argument type meets many functions
    std::string v = anyValue();
    for (const GenericFn& g : generics) {
      if (!r.chance(40)) continue;
      std::string call = g.name + "(";
      for (size_t i = 0; i < g.shapes.size(); ++i) call += std::string(i ? ", " : "") + v;
      addProbe(probeOf(call + ")"));
    }
    // explicit type arguments next to inferred ones: the return type is the first argument
    // written as a plain name at a position whose parameter has the returned name
    static const std::vector<std::string> targs = {"int", "String", "*int", "S1", "T", "(int, int)", "& int", "G<int>",
                                                   "Opt", "Al", "int[]"};
    for (int i = r.range(0, 4); i > 0; --i) {
      const GenericFn& g = r.pick(generics);
      std::string list;
      for (int k = r.range(1, 3); k > 0; --k) list += (list.empty() ? "" : ", ") + pick(targs);
      std::string call = g.name + "<" + list + (list.back() == '>' ? " >" : ">") + "(" + anyValue() + ")";
      addProbe(probeOf(call, false));
      addProbe(probeOf(call, false));
      addProbe(probeOf(g.name + "(" + anyValue() + ")"));
    }
    if (r.chance(40)) {
      decls.push_back("func dup2<T, U, T>(a: T, b: U) -> T;");
      for (const char* list : {"*int, String, bool", "int, String, bool", "(int, int), U, & int", "T, T, T"})
        addProbe(probeOf(std::string("dup2<") + list + ">(1, 2)", false));
    }
  }

  // ---- interfaces and bounds -------------------------------------------------------------------

  void interfaceSection() {
    decls.push_back("interface I {\n  func area(self: &Self) -> int;\n  func name(self: &Self) -> String;\n}");
    decls.push_back("interface J { func area(self: &Self) -> int; }");
    decls.push_back("interface K {}");
    // S1 has every method of I, S2 only area, S3 both with other signatures, S4 by name (a method
    // only when the struct comes first), S5 an empty extend block, S6 nothing.
    for (int i = 1; i <= 6; ++i) {
      decls.push_back("struct S" + std::to_string(i) + " { x: int }");
      structs.push_back("S" + std::to_string(i));
    }
    decls.push_back("extend S1 for I {\n  func area(self: &S1) -> int { return 1; }\n  func name(self: &S1) -> String;\n}");
    decls.push_back("extend S2 { func area(self: S2) -> int; }");
    decls.push_back("extend S3 for I {\n  func area(self: S3, k: int, j: int) -> bool;\n  func name();\n}");
    decls.push_back("func S4_area(self: S4) -> int { return 4; }");
    if (r.chance(60)) decls.push_back("func S4_name(self: & S4) -> String;");
    decls.push_back("extend S5 {}");
    decls.push_back("extend int { func area(self: int) -> int { return 1; } func name(self: int) -> String; }");
    // methods registered a second time under a name already there: the first one is used
    if (r.chance(40)) decls.push_back("extend S1 { func area(self: S1, k: int) -> bool; }");
    if (r.chance(40)) decls.push_back("func S2_area(self: S2, k: int) -> String;");
    if (r.chance(40)) {
      decls.push_back("extend String { func len(self: String) -> int; }");
      decls.push_back("extend str { func name(self: str) -> int; }");
      decls.push_back("extend bool8 { func area(self: bool8) -> int; }");
      decls.push_back("extend int8 { func len(self: int8, k: int) -> int; }");
      for (const char* p : {"\"s\".len()", "\"s\".name()", "sink.area()", "v1.len()", "5.area()", "5.len()"})
        addProbe(probeOf(p, false));
    }
    if (r.chance(25)) decls.push_back("interface I { func len(self: &Self) -> int; }");
    if (r.chance(25)) decls.push_back("interface J {}");
    static const std::vector<std::string> boundCallees = {"need", "needJ", "needK", "needX", "needP", "twoB"};
    std::vector<std::string> args = {"v", "&v", "& &v", "S1 {}", "S2 {}", "S3 {}", "S4 {}", "S5 {}", "S6 {}", "5", "\"s\"",
                                     "Col_Red", "Col::Green",
                                     "&S1 {}", "[S1 {}]", "(S1 {}, 1)", "G { v: 1 }", "Opt_Some", "Opt::Some"};
    int n = r.range(4, 12);
    for (int i = 0; i < n; ++i) {
      std::string callee = pick(boundCallees);
      std::string a = pick(args);
      if (a == "v") a = anyValue();
      if (a == "&v") a = "&" + anyValue();
      if (a == "& &v") a = "& &" + anyValue();
      std::string b = pick(args);
      if (b == "v" || b == "&v" || b == "& &v") b = anyValue();
      std::string call = callee + "(" + a + (callee == "twoB" ? ", " + b : "") + ")";
      int repeats = r.range(1, 3);
      for (int k = 0; k < repeats; ++k) addProbe(probeOf(call));
    }
    for (int i = 0; i < 3; ++i) {
      std::string recv = pick({"S1 {}", "S2 {}", "S4 {}", "S6 {}"});
      std::string call = recv + "." + pick({"area", "name"}) + "(" + (r.chance(40) ? "1" : "") + ")";
      addProbe("sink = " + call + ";");
      addProbe("sink = " + call + ";");
    }
    // method calls on the same receivers, and through interface references
    for (int i = 0; i < 4; ++i) {
      std::string recv = anyValue();
      addProbe(probeOf(recv + "." + pick({"area", "name", "len", "get", "first"}) + "(" + (r.chance(30) ? anyValue() : "") + ")", false));
    }
  }

  // ---- enums with payloads ---------------------------------------------------------------------

  void enumSection() {
    decls.push_back("enum Opt { Some(int, String), Pair(first: int, second: & int), None }");
    decls.push_back("enum Col { Red, Green }");
    // the tag type of Col has the methods of I
    if (r.chance(45)) decls.push_back("extend Col_Tag {\n  func area(self: &Col_Tag) -> int;\n  func name(self: Col_Tag) -> String;\n}");
    if (r.chance(25)) decls.push_back("enum Opt { Other(bool), Some(String) }");
    if (r.chance(20)) decls.push_back("struct Opt_Data { x: int }");
    if (r.chance(20)) decls.push_back("enum Wrap_Data { Inner(int) }");
    if (r.chance(20)) decls.push_back("enum Wrap { Inner(String), tag(bool) }");
    if (r.chance(25)) decls.push_back("enum PT { Holds(T, Al), Named(x: T) }");
    // Payload fields found in variant order, positional before named: A_1 is the named field of
    // X, then the second payload of A; a repeated variant or field name gives the first.
    bool tricky = r.chance(40);
    if (tricky) {
      decls.push_back("enum Tricky { X(A_1: String), A(int, bool), A_1(char8), B(x: int, x: String), A(bool), Z }");
      values.push_back(Value{"vTr", "Tricky"});
      values.push_back(Value{"vTp", "& & Tricky"});
    }
    if (r.chance(20)) {
      decls.push_back("enum Empty {}");
      values.push_back(Value{"vEm", "Empty"});
    }
    if (r.chance(30)) values.push_back(Value{"vW", pick({"Wrap_Data", "Wrap", "* Wrap_Data"})});
    static const std::vector<std::string> fields = {"tag", "data", "data.Some_0", "data.Some_1", "data.Some_2",
                                                    "data.first", "data.second", "data.None_0", "data.x",
                                                    "data.tag", "value", "data.Other_0", "data.Inner_0",
                                                    "data.A_1", "data.A_0", "data.A_1_0", "data.X_0", "data.Z_0",
                                                    "Inner_0", "tag_0", "data.data"};
    std::vector<std::string> receivers;
    for (const Value& v : values)
      if (v.type.find("Opt") != std::string::npos || v.type == "Col" || v.type.find("Tricky") != std::string::npos ||
          v.type.find("Wrap") != std::string::npos || v.type == "Empty")
        receivers.push_back(v.name);
    if (receivers.empty()) receivers.push_back(anyValue());
    int n = r.range(4, 12);
    for (int i = 0; i < n; ++i) {
      std::string e = pick(receivers) + "." + pick(fields);
      int repeats = r.range(1, 3);
      for (int k = 0; k < repeats; ++k) addProbe(probeOf(e, false));
    }
    addProbe(pick(receivers) + ".tag == Opt_Some;");
    addProbe(pick(receivers) + ".tag == Col_Red;");
    addProbe("sink = Opt_Pair;");
    addProbe("sink = Opt::Pair;");
    if (r.chance(50))
      addProbe("let " + freshLocal() + " = match " + pick(receivers) +
               " { Opt::Some(a, b) => a, Opt::Pair(first: f) => f, _ => 0 };");
    if (r.chance(40)) addProbe(shadowBlock({"sink = " + pick(receivers) + ".data.Some_0;", "sink = " + pick(receivers) + ".tag;"}));
    if (r.chance(30)) addProbe("sink = id(" + pick(receivers) + ".data);");
  }

  // ---- pointer chains --------------------------------------------------------------------------

  void pointerSection() {
    std::vector<std::string> ptrs;
    for (const Value& v : values)
      if (v.type.find('&') != std::string::npos || v.type.find('*') != std::string::npos) ptrs.push_back(v.name);
    if (ptrs.size() >= 2) {
      int n = r.range(3, 10);
      for (int i = 0; i < n; ++i) {
        std::string a = pick(ptrs), b = pick(ptrs);
        switch (r.range(0, 4)) {
          case 0: addProbe(a + " == " + b + ";"); break;
          case 1: addProbe(a + " = " + b + ";"); break;
          case 2: addProbe(r.chance(50) ? "* * " + a + " == 1;" : "let " + freshLocal() + ": " + pick({"& & int", "& int", "*int", "& & & int", "&mut & int", "* * int"}) + " = " + a + ";"); break;
          case 3: addProbe("@* * " + a + " = 1;"); break;
          default: addProbe("@* " + a + " = " + b + ";"); break;
        }
      }
    }
    // A chain built one level per statement, long enough that its display is cut, and tuples
    // whose display doubles per level.
    if (r.chance(60)) {
      int depth = r.range(2, 260);
      std::string s = "{\nlet c0 = 1;\n";
      for (int i = 1; i <= depth; ++i) s += "let c" + std::to_string(i) + " = &c" + std::to_string(i - 1) + ";\n";
      std::string top = "c" + std::to_string(depth), below = "c" + std::to_string(depth - 1);
      s += "sink = " + top + ";\n" + top + " == " + below + ";\n" + top + " = " + below + ";\n";
      s += "sink = id(" + top + ");\nsink = pair(" + top + ", " + below + ");\nsink = pair(" + top + ", " + top + ");\n";
      s += "sink = nest(" + top + ");\nsink = * * * " + top + ";\n";
      s += "}";
      addProbe(s);
    }
    if (r.chance(40)) {
      int depth = r.range(3, 14);
      std::string s = "{\nlet t0 = (1, \"s\");\n";
      for (int i = 1; i <= depth; ++i)
        s += "let t" + std::to_string(i) + " = (t" + std::to_string(i - 1) + ", t" + std::to_string(i - 1) + ");\n";
      std::string top = "t" + std::to_string(depth);
      s += "sink = " + top + ";\nsink = id(" + top + ");\nsink = id(" + top + ");\nsink = pair(" + top + ", t0);\n}";
      addProbe(s);
    }
  }

  // ---- aliases and type-parameter names --------------------------------------------------------

  void aliasSection() {
    std::string target = pick({"int", "String", "S1", "& int", "(int, bool)", "T", "U", "int[]"});
    std::vector<std::string> mine = {
        "type T = " + target + ";",
        "type Al = " + pick({"(int, String)", "T", "& T", "G<T>", "bool8"}) + ";",
        "func fT<T>(x: T) -> T;",
        "func gT<U>(x: & U) -> U[];",
        "func hT<T, U>(a: U, b: T) -> (T, U);",
        "func sT<S1>(x: S1) -> & S1;",
        "interface HasItem { type Item; func area(self: &Self) -> int; }",
        "func iT<Item>(x: Item) -> Item;",
        "type V = T;",
    };
    if (r.chance(30)) mine.push_back("struct T { x: int }");
    if (r.chance(30)) mine.push_back("struct U { y: int }");
    if (r.chance(30)) mine.push_back("extend G<T> { func back(self: G<T>) -> T; }");
    // mostly in this order, T sometimes only after the generic functions
    for (size_t i = 0; i + 1 < mine.size(); ++i)
      if (r.chance(35)) std::swap(mine[i], mine[size_t(r.range(int(i), int(mine.size() - 1)))]);
    for (const std::string& d : mine) decls.push_back(d);
    static const std::vector<std::string> callees = {"fT", "gT", "hT", "sT", "iT", "id", "pair"};
    int n = r.range(4, 10);
    for (int i = 0; i < n; ++i) {
      std::string c = pick(callees);
      std::string args = c == "gT" ? "&" + anyValue() : c == "hT" || c == "pair" ? anyValue() + ", " + anyValue() : anyValue();
      if (r.chance(25)) args = pick({"T { x: 1 }", "U { y: 1 }", "S1 {}", "5"}) + (c == "hT" || c == "pair" ? ", " + anyValue() : "");
      std::string call = c + "(" + args + ")";
      addProbe(probeOf(call));
      if (r.chance(50)) addProbe(probeOf(call));
    }
    // An inferred argument shown as "T" is resolved for the bounds before any binding and for
    // the return type after T is bound: hT's U comes out as T's binding.
    addProbe("sink = hT(T { x: 1 }, 5);");
    addProbe("sink = hT(U { y: 1 }, \"s\");");
    addProbe("sink = hT(T { x: 1 }, T { x: 1 });");
    addProbe("sink = fT(T { x: 1 });");
    if (std::find_if(generics.begin(), generics.end(), [](const GenericFn& g) { return g.name == "two"; }) != generics.end())
      addProbe("sink = two(5, T { x: 1 });");
    if (std::find_if(generics.begin(), generics.end(), [](const GenericFn& g) { return g.name == "twoB"; }) != generics.end())
      addProbe("sink = twoB(T { x: 1 }, T { x: 1 });");
    // what T and Al mean in a body, after all the bindings
    addProbe("let " + freshLocal() + ": T = \"s\";");
    addProbe("let " + freshLocal() + ": Al = 5;");
    addProbe("let " + freshLocal() + ": V = true;");
    addProbe("let " + freshLocal() + ": Item = 5;");
  }

  // ---- constants and constant functions --------------------------------------------------------

  void constSection() {
    std::vector<std::string> mine = {
        "const func sq(n: int) -> int { return n * n; }",
        "const func readK() -> int { return k; }",
        "const func bind7() -> int { let k = 7; return readK(); }",
        "const func bind8() -> int { let k = 8; return readK(); }",
        "const func pn(n: int) -> int { return n; }",
        "const func fact(n: int) -> int { if n <= 1 { return 1; } return n * fact(n - 1); }",
        "const func even(n: int) -> bool { if n == 0 { return true; } return odd(n - 1); }",
        "const func odd(n: int) -> bool { if n == 0 { return false; } return even(n - 1); }",
        "const func viaH() -> int { let k = 7; return H; }",
        "const func word(n: int) -> String { if n == 0 { return \"zero\"; } return word(n - 1); }",
        "const func loopy(n: int) -> int { return loopy(n + 1); }",
        "const H = k + 1;",
        "const A = B + 1;",
        "const B = C * 2;",
        "const C = 3;",
        "const R = R + 1;",
        "const WS = word(2);",
    };
    mine.push_back("const func maybeK(b: bool) -> int { if b { return k; } return 0; }");
    mine.push_back("const func readN() -> int { return n; }");
    if (r.chance(50)) mine.push_back("const k = 5;");
    if (r.chance(50)) mine.push_back("const n = 9;");
    if (r.chance(20)) mine.push_back("const A = 100;");
    for (size_t i = 0; i + 1 < mine.size(); ++i)
      if (r.chance(30)) std::swap(mine[i], mine[size_t(r.range(int(i), int(mine.size() - 1)))]);
    for (const std::string& d : mine) decls.push_back(d);
    // The same calls again and again, in constants and in the assertions of function bodies.
    static const std::vector<std::string> calls = {
        "sq(3)",      "sq(4)",        "sq(3) + sq(3)",  "readK()",         "bind7()",        "bind8()",
        "pn()",       "pn(2)",        "pn(undeclaredX)", "fact(5)",        "fact(20)",       "fact(21)",
        "fact(300)",  "even(10)",     "odd(7)",         "even(300)",       "viaH()",         "H",
        "A",          "B",            "{ let k = 3; readK() }", "{ let k = 3; H }", "{ let n = 4; pn() }",
        "{ let k = 2; bind7() + readK() }", "loopy(0)", "sq(sq(2))", "sq(fact(3))", "R", "{ let k = 6; viaH() }",
        "{ let k = 1; maybeK(false) }", "{ let k = 1; maybeK(true) }", "maybeK(true)", "{ let k = 2; maybeK(true) }",
        "readN()", "{ let n = 4; readN() }", "{ let n = 4; pn(2) }", "{ let k = 3; { let k = 4; readK() } + readK() }",
    };
    int nConsts = r.range(3, 10);
    std::vector<std::string> used;
    for (int i = 0; i < nConsts; ++i) {
      std::string c = used.empty() || r.chance(60) ? pick(calls) : pick(used);
      used.push_back(c);
      decls.push_back("const Q" + std::to_string(i) + " = " + c + ";");
    }
    int nAsserts = r.range(3, 10);
    for (int i = 0; i < nAsserts; ++i) {
      std::string c = !used.empty() && r.chance(50) ? pick(used) : pick(calls);
      std::string want = pick({"9", "16", "18", "5", "7", "8", "120", "0", "2", "true", "false", "10"});
      addProbe("static_assert " + c + " == " + want + ", \"" + std::to_string(i) + " is " + c.substr(0, c.find('(')) + "\";");
    }
    for (int i = r.range(0, 3); i > 0; --i) addProbe("#emit " + pick({"word(3)", "word(300)", "WS", "word(n)", "word(k)"}) + ";");
    // viaH reads H with k bound to 7: 8 while H is unfolded, H's folded value once it is (only
    // with a global k); the body's assertions come after every fold
    addProbe("static_assert viaH() == 8, \"viaH 8\";");
    addProbe("static_assert viaH() == 6, \"viaH 6\";");
    // comptime blocks evaluate (and may leave behind whatever is kept between evaluations) but
    // report nothing; the assertions after them must see plain evaluation
    for (int i = r.range(0, 2); i > 0; --i) {
      addProbe("comptime { let k = " + std::to_string(r.range(1, 9)) + "; readK(); viaH(); " + pick(calls) + "; }");
      addProbe("static_assert readK() == " + pick({"5", "7", "9"}) + ", \"readK after comptime\";");
      addProbe("static_assert " + pick(calls) + " == " + pick({"9", "7", "8", "0"}) + ", \"after comptime\";");
    }
    // a constant-function call whose argument reads a constant, at the nesting bound: the
    // argument is evaluated at the call's level
    if (r.chance(40)) {
      decls.push_back("const KC = 7;");
      decls.push_back("const func deepA(n: int) -> int { if n == 0 { return pn(KC); } return deepA(n - 1); }");
      for (int n : {252, 253, 254}) decls.push_back("const DA" + std::to_string(n) + " = deepA(" + std::to_string(n) + ");");
    }
    // a local of a constant function's name: the body sees the local, the evaluator the function
    if (r.chance(40)) addProbe(shadowBlock({"let sq = 2;", "sq(3);", "static_assert sq(3) == 9, \"local sq\";"}));
  }

  // ---- the step budget -------------------------------------------------------------------------

  void stepsSection() {
    static constexpr uint64_t kBudget = 1000000;
    decls.push_back(stepsHelperDecl());
    decls.push_back("const func pickFits(v: int) -> String { if v == 0 { return \"fits\"; } return \"off\"; }");
    decls.push_back("const func stepsK(n: int) -> int { if n == 0 { return k; } return stepsK(n - 1) + stepsK(n - 1); }");
    decls.push_back("const func depK() -> int { return stepsT(k); }");
    int over = r.chance(50) ? 1 : r.range(1, 3);
    // a constant of exactly the budget, and one just past it
    decls.push_back("const BFIT = " + stepsExpr(kBudget).text + ";");
    decls.push_back("const BOVER = " + stepsExpr(kBudget + uint64_t(over)).text + ";");
    // The condition E == V + 1 costs E's steps and two more: with E at the budget less two it
    // fits and fails (its message is reported); one more step and it has no value.
    for (int extra : {0, over}) {
      StepsExpr e = stepsExpr(kBudget - 2 + uint64_t(extra));
      addProbe("!static_assert " + e.text + " == " + std::to_string(e.value + 1) + ", \"steps+" + std::to_string(extra) + "\";");
      // pickFits(E - V) costs E's steps and seven more
      StepsExpr f = stepsExpr(kBudget - 7 + uint64_t(extra));
      addProbe("!#emit pickFits(" + f.text + " - " + std::to_string(f.value) + ");");
    }
    // A call that the budget cuts halfway, then the same call alone, which must have its value.
    int m = r.range(6, 14);
    uint64_t cut = uint64_t(r.range(1, int(stepsOfHelperCall(m))));
    StepsExpr prefix = stepsExpr(kBudget - stepsOfHelperCall(m) - 1 + cut);
    decls.push_back("const BCUT = " + prefix.text + " + stepsT(" + std::to_string(m) + ");");
    decls.push_back("const BAFTER = stepsT(" + std::to_string(m) + ");");
    addProbe("static_assert stepsT(" + std::to_string(m) + ") == 0, \"after the cut\";");
    // A folded constant costs two steps where it is read; one still unfolded costs its whole
    // expression. BIG comes before or after its reader.
    std::string big = "const BIG = " + stepsExpr(600000).text + ";";
    std::string reader = "const READ = BIG + " + stepsExpr(kBudget - 3).text + ";";
    // readBig() costs three steps once BIG is folded
    std::string viaCall = "const READ2 = readBig() + " + stepsExpr(kBudget - 4).text + ";";
    decls.push_back("const func readBig() -> int { return BIG; }");
    if (r.chance(50)) {
      decls.push_back(big);
      decls.push_back(reader);
      decls.push_back(viaCall);
    } else {
      decls.push_back(reader);
      decls.push_back(viaCall);
      decls.push_back(big);
    }
    // in a body every constant is folded: both fit (and fail, so their messages show it)
    StepsExpr rb = stepsExpr(kBudget - 5);
    addProbe("!static_assert BIG + " + rb.text + " == 0, \"BIG folded\";");
    StepsExpr rc = stepsExpr(kBudget - 6);
    addProbe("!static_assert readBig() + " + rc.text + " == 0, \"readBig folded\";");
    // Assertions and comptime blocks inside evaluated bodies cost their steps too.
    if (r.chance(60)) {
      decls.push_back("const func heavyAssert() -> int { static_assert stepsT(14) == 0, stepsT(14); return 1; }");
      decls.push_back("const func heavyComptime() -> int { comptime { stepsT(15); } return 2; }");
      decls.push_back("const HA1 = heavyAssert();");
      decls.push_back("const HA2 = heavyAssert() + heavyAssert();");
      decls.push_back("const HC1 = heavyComptime();");
      decls.push_back("const HC2 = heavyComptime() + heavyComptime();");
      decls.push_back("const HC3 = heavyComptime() + heavyAssert();");
      addProbe("!static_assert heavyAssert() + heavyComptime() == 0, \"heavy\";");
    }
    // The same heavy call in different environments.
    static const std::vector<std::string> envCalls = {
        "{ let k = 1; stepsK(10) }", "{ let k = 2; stepsK(10) }", "stepsK(10)", "{ let k = 14; depK() }",
        "{ let k = 15; depK() }", "depK()", "{ let k = 3; depK() }", "stepsT(15) + stepsT(15)", "stepsT(15)",
        "stepsT(16)", "{ let k = 15; depK() + depK() }"};
    for (int i = r.range(2, 6); i > 0; --i) {
      std::string c = pick(envCalls);
      if (r.chance(50))
        decls.push_back("const BE" + std::to_string(i) + " = " + c + ";");
      else
        addProbe("!static_assert " + c + " == " + pick({"1024", "2048", "16384", "32768", "65536", "8", "0"}) + ", \"env " +
                 std::to_string(i) + "\";");
    }
  }

  // ---- the nesting bound -----------------------------------------------------------------------

  void nestingSection() {
    if (std::find(decls.begin(), decls.end(), std::string(stepsHelperDecl())) == decls.end())
      decls.push_back(stepsHelperDecl());
    decls.push_back("const func deep(n: int, k: int) -> int { if n == 0 { return stepsT(k); } return deep(n - 1, k); }");
    // deep(n, k) from a constant nests n + k + 2 levels: 256 are allowed.
    int k = r.range(0, 5);
    int fit = 254 - k;
    std::vector<int> ns = {fit - 1, fit, fit + 1, r.range(0, 200)};
    for (size_t i = 0; i < ns.size(); ++i)
      decls.push_back("const DN" + std::to_string(i) + " = deep(" + std::to_string(ns[i]) + ", " + std::to_string(k) + ");");
    // read through one more constant: one level more
    std::string chain = "const DC = DN" + std::to_string(r.range(0, 3)) + ";";
    decls.insert(decls.begin() + long(r.range(0, int(decls.size()))), chain);
    // the same in assertions, where no constant is folded yet at the start
    for (int n : {fit, fit + 1})
      addProbe("static_assert deep(" + std::to_string(n) + ", " + std::to_string(k) + ") == 0, \"deep " + std::to_string(n) + "\";");
    // a chain of constants, the innermost a call
    int len = r.range(250, 256);
    std::string s;
    for (int i = 0; i < len; ++i) s += "const NC" + std::to_string(i) + " = NC" + std::to_string(i + 1) + ";\n";
    s += "const NC" + std::to_string(len) + " = stepsT(" + std::to_string(r.range(0, 3)) + ");";
    decls.push_back(s);
  }

  // ---- long names ------------------------------------------------------------------------------

  std::string longName(const std::string& unit, int length) {
    std::string s;
    while (int(s.size()) < length) s += unit;
    return s;
  }

  void longNameSection() {
    // a few hundred bytes mostly; now and then past the message limit
    int length = r.chance(15) ? r.range(4000, 5000) : r.range(150, 900);
    std::string L = longName(pick({"Rv_", "Recv", "A_b_"}), length) + "X";
    std::string E = longName(pick({"En_", "Enum"}), length) + "Y";
    decls.push_back("struct " + L + " { x: int }");
    if (r.chance(40)) decls.push_back("struct " + L.substr(0, L.size() / 2) + " {}");
    decls.push_back("func " + L + "_len(self: " + L + ") -> int { return 1; }");
    decls.push_back("extend " + L + " {\n  func get(self: & " + L + ") -> int;\n  func name(self: " + L + ") -> String;\n}");
    decls.push_back("enum " + E + " { Alpha(int), Beta(name: String), Gamma }");
    // composite names that collide: P_x_y is an enum variant twice, an extend method, a constant
    // and a method by name
    std::string P = longName("Pq", r.range(2, 300));
    std::vector<std::string> mine = {
        "enum " + P + "_x { y }", "enum " + P + " { x_y }", "struct " + P + " { x: int }",
        "extend " + P + " { func x_y(self: " + P + ") -> int; }", "const " + P + "_x_y = 3;",
        "func " + P + "_x_y(self: " + P + "_x) -> bool;", "struct " + P + "_x { z: int }",
    };
    for (size_t i = 0; i + 1 < mine.size(); ++i)
      if (r.chance(40)) std::swap(mine[i], mine[size_t(r.range(int(i), int(mine.size() - 1)))]);
    for (const std::string& d : mine) decls.push_back(d);
    values.push_back(Value{"vL", L});
    values.push_back(Value{"vE", E});
    values.push_back(Value{"vP", P});
    static const std::vector<std::string> onL = {"vL.len()", "vL.get()", "vL.name()", "vL.zz()", "vL.x", "vL.y",
                                                 "need(vL)", "id(vL)", "vL"};
    static const std::vector<std::string> onE = {"vE.tag", "vE.data", "vE.data.Alpha_0", "vE.data.name", "vE.data.nope",
                                                 "vE.nope", "vE"};
    int n = r.range(3, 8);
    for (int i = 0; i < n; ++i) addProbe(probeOf(pick(r.chance(50) ? onL : onE), false));
    addProbe("sink = " + E + "_Alpha;");
    addProbe("sink = " + E + "::Gamma;");
    addProbe("sink = " + P + "_x_y;");
    addProbe(P + "_x_y(vP);");
    addProbe("sink = vP.x_y();");
    addProbe("sink = " + L + "_len(vL);");
    // tuples whose display is cut inside an element
    addProbe("sink = (vL, vL, vL, vE);");
    addProbe("sink = id((vE, vL, vL, vL));");
    if (length > 4000) addProbe("undeclared" + L + ";");
  }

  // ---- types that are equal but shown differently, and different but shown alike ---------------

  void equalTypesSection() {
    // Interface references are equal whatever their interfaces, but are shown, called and read
    // through their own interface.
    values.push_back(Value{"dA", "&dyn I"});
    values.push_back(Value{"dB", "&dyn J"});
    values.push_back(Value{"dC", r.chance(50) ? "&dyn K" : "&dyn Nope"});
    values.push_back(Value{"dP", "& &dyn J"});
    values.push_back(Value{"dS", pick({"&dyn J[]", "(&dyn J, int)", "&dyn I[]"})});
    static const std::vector<std::string> exprs = {
        "dA",           "dB",            "dC",           "pair(dA, dB)",  "pair(dB, dA)",   "pair(dC, dA)",
        "id(dB)",       "id(dA)",        "[dA, dB]",     "[dB, dA]",      "pair(dB, 5)",    "pair(dA, 5)",
        "dB.area()",    "dA.area()",     "dB.name()",    "dA.name()",     "dC.area()",      "dB.area",
        "dA.len",       "* dP",          "nest(dP)",     "derefT(dP, dP)", "dS",            "id(dS)",
        "sl(dS)",       "tup(dS)",       "need(dB)",     "derefT(&dA, &dB)"};
    int n = r.range(6, 16);
    for (int i = 0; i < n; ++i) addProbe(probeOf(pick(exprs), false));
    // an interface declaring a method twice: the first signature is used
    if (r.chance(40)) {
      decls.push_back("interface Twice { func area(self: &Self) -> int; func area(self: &Self, k: int) -> String; }");
      values.push_back(Value{"dT", "&dyn Twice"});
      for (const char* p : {"dT.area()", "dT.area(1)", "dT.area", "dT.area()", "dT.area(1)"}) addProbe(probeOf(p, false));
    }
    addProbe("dA == dB;");
    addProbe("dA = dB;");
    addProbe(std::string("let ") + freshLocal() + " = (true\n? dB : dA);");
    // Chains over different innermost types whose displays are the same once cut, and the same
    // chain twice.
    if (r.chance(60)) {
      int depth = r.range(205, 260);
      std::string base2 = pick({"\"s\"", "true", "1.5", "'c'"});
      std::string s = "{\nlet a0 = 1;\nlet b0 = " + base2 + ";\n";
      for (int i = 1; i <= depth; ++i) {
        std::string k = std::to_string(i), p = std::to_string(i - 1);
        s += "let a" + k + " = &a" + p + ";\nlet b" + k + " = &b" + p + ";\n";
      }
      std::string a = "a" + std::to_string(depth), b = "b" + std::to_string(depth);
      s += a + " == " + b + ";\n" + a + " = " + b + ";\nsink = pair(" + a + ", " + b + ");\nsink = pair(" + b + ", " + a +
           ");\nsink = id(" + a + ");\nsink = id(" + b + ");\n" + a + " == " + a + ";\n}";
      addProbe(s);
    }
  }

  // ---- the probing functions -------------------------------------------------------------------

  std::string probeFunctions() {
    std::string params;
    for (size_t i = 0; i < values.size(); ++i) params += (i ? ", " : "") + values[i].name + ": " + values[i].type;
    // the same probes in a few functions: checked or not, and once with the parameters' types
    // rotated, so that equal texts mean other types
    std::string out;
    int nFuncs = r.range(2, 3);
    for (int f = 0; f < nFuncs; ++f) {
      bool checked = f == 0 ? r.chance(50) : r.chance(40);
      std::string ps = params;
      if (f == 2) {
        ps.clear();
        for (size_t i = 0; i < values.size(); ++i)
          ps += (i ? ", " : "") + values[i].name + ": " + values[(i + 1) % values.size()].type;
      }
      out += std::string(checked ? "@[Checked]\n" : "") + "func probe" + std::to_string(f) + "(" + ps + ") {\n";
      out += "  var sink: bool8 = true;\n";
      std::vector<std::string> body = probes;
      // a different order in each function, the first keeps the planned one
      if (f > 0)
        for (size_t i = 0; i + 1 < body.size(); ++i)
          if (r.chance(20)) std::swap(body[i], body[i + 1]);
      for (std::string p : body) {
        if (!p.empty() && p[0] == '!') {
          if (f > 0) continue;
          p = p.substr(1);
        }
        if (!p.empty() && p[0] == '@') {
          if (!checked && r.chance(50)) continue;
          p = p.substr(1);
        }
        // inside blocks too
        size_t at;
        while ((at = p.find("\n@")) != std::string::npos) p.erase(at + 1, 1);
        out += "  " + p + "\n";
      }
      out += "}\n";
    }
    return out;
  }
};

}  // namespace

std::string generateRepeatProgram(Rng& rng) {
  RepeatGen g(rng);
  return g.program();
}

}  // namespace jix::full::differential
