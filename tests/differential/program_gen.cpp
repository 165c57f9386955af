/*
 * Builds random source text for differential tests, and damages existing source text token by
 * token. Generation runs in two phases: a plan of types, functions, constants and item order is
 * drawn first, then each planned item is written out, so a body can refer to declarations that
 * come later in the text. The output is meant to be plausible, not correct: name pools overlap,
 * type hints are followed only part of the time, and undeclared names are mixed in on purpose. The
 * writers share one random source plus the planned tables, a stack of local scopes and a few depth
 * counters. Mutation is separate: it cuts a source at token starts, applies one to three random
 * edits and joins the pieces again.
 */
#include "program_gen.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "lexer.h"

namespace jix::full::differential {
namespace {

// Serves for parameters, struct fields, named enum payloads and locals alike. The type is the text
// as written, not a resolved type, and for a local "" means that the type was left to inference.
struct Field {
  std::string name;
  std::string type;
};

// At most one of the two lists is filled: planTypes draws one of three forms, which are no
// payload, positional types, or named fields. The writers test positional first and named second.
struct Variant {
  std::string name;
  std::vector<std::string> positional;
  std::vector<Field> named;
};

// One record covers five kinds of declaration, and only the members that belong to its kind are
// filled. Code that picks from a list must check that it has entries, because structs, enums,
// unions and interfaces can all be planned empty.
struct TypeInfo {
  enum Kind { kStruct, kEnum, kUnion, kInterface, kAlias } kind = kStruct;
  std::string name;
  std::vector<Field> fields;        // struct and union fields
  std::vector<Variant> variants;    // enum variants
  std::vector<std::string> assoc;   // interface associated types
  std::vector<std::string> ifaceMethods;
  std::string aliasTarget;
};

// An empty bound means that none is written. A lifetime parameter such as 'a is marked because
// callExpr has to put something in its place in an explicit argument list, and it writes int
// there.
struct TypeParamInfo {
  std::string name;
  std::string bound;
  bool lifetime = false;
};

// planFuncs fills this by position, so the order of the members matters: the five trailing flags
// in those lists are isConst, isAsync, checked, hasBody and isPub. Adding or moving a member here
// silently shifts the meaning of each such list.
struct FuncInfo {
  std::string name;
  std::vector<Field> params;
  std::string ret;  // "" for none
  std::vector<TypeParamInfo> typeParams;
  bool isConst = false;
  bool isAsync = false;
  bool checked = false;
  bool hasBody = true;
  bool isPub = false;
};

// A method written by an extend block, kept so that bodies can call it. The receiver is the bare
// type name without & or type arguments, since callExpr compares it with the written types of
// locals.
struct MethodRef {
  std::string receiver;
  std::string name;
  std::vector<Field> params;  // after the receiver
  std::string ret;
};

// One planned top-level item: emitted in plan order.
struct Item {
  enum Kind { kType, kFunc, kConst, kExtend, kImport, kExtern, kModule, kRaw } kind = kRaw;
  // Position in types, funcs or consts, according to kind; the other kinds leave it 0 and do not
  // read it. An index stays right when the items are shuffled, because the tables themselves do
  // not move.
  size_t index = 0;
  // emitItem reads this for kExtend and kRaw. Import, extern and module items leave it empty and
  // get their text when they are emitted.
  std::string text;  // for kRaw, kImport, kExtern, kModule
};

const std::vector<std::string> kPrimitiveTypes = {"int", "int8",  "int16",   "int32", "int64",  "uint",   "uint8",
                                                  "uint32", "uint64", "float", "float32", "bool", "bool8", "String",
                                                  "str",  "char8", "char16", "void"};
// The overlap with other names is what makes collisions likely: "int" is also a primitive, "T" and
// "U" are also type parameters, and "Point" and "A" are function names too. "P" and "P_x" make a
// name with several underscores ambiguous.
const std::vector<std::string> kTypeNamePool = {"Point", "Box", "Shape", "Opt", "Color", "Node", "Pair",
                                                "U",     "Vec", "Item",  "T",   "P",     "P_x",  "Foo_Data",
                                                "int",   "Id",  "Num",   "A"};
const std::vector<std::string> kFuncNamePool = {"f", "g", "h", "run", "calc", "Main", "helper", "work", "Point", "A", "x"};
// "Color_Red" has the same spelling that leaf gives to variant Red of an enum Color, so a constant
// and a variant can compete for one name. "k" and "n" are also names that constBlockBody binds
// with let.
const std::vector<std::string> kConstNamePool = {"A", "B", "C", "N", "M", "K", "LIMIT", "Color_Red", "k", "n", "T"};
const std::vector<std::string> kLocalNamePool = {"a", "b", "c", "x", "y", "z", "p", "q", "s", "v", "i", "n", "k"};
const std::vector<std::string> kFieldNamePool = {"x", "y", "value", "len", "next", "data", "tag", "first", "w"};

// Holds the plan and the state of the body being written. The random source is kept by reference,
// so it must outlive the object, and each draw advances it: adding, removing or reordering a draw
// changes the rest of the text for the same seed.
class Gen {
 public:
  explicit Gen(Rng& rng) : r(rng) {}

  // Call this once per object, because plan appends to the tables without clearing them. The
  // result has at least one item, as planFuncs plans at least one random function.
  std::string program() {
    plan();
    std::string out;
    for (const Item& it : items) {
      out += emitItem(it);
      out += r.chance(20) ? "\n\n" : "\n";
    }
    return out;
  }

 private:
  Rng& r;
  std::vector<TypeInfo> types;
  std::vector<FuncInfo> funcs;
  // The expression is empty until planConsts has collected all the names.
  std::vector<std::pair<std::string, std::string>> consts;  // name, expression
  // Filled by extendBlock at the end of plan, before the first function body is written.
  std::vector<MethodRef> methods;
  std::vector<Item> items;

  // body state
  std::vector<std::vector<Field>> scopes;
  // True only while the body of a checked function is being written; it raises the share of
  // ownership statements in stmt.
  bool inChecked = false;
  // Counts nested expr calls. Beyond four, exprInner returns a leaf, and leaf does not call expr
  // again, which ends the recursion.
  int exprDepth = 0;
  // A counter and not a flag, since a restricted position can contain another one, and leaving the
  // inner one must not lift the outer restriction.
  int noStructDepth = 0;
  int stmtDepth = 0;
  int loopDepth = 0;

  // ---- helpers ----------------------------------------------------------------------------

  std::string freshName(const std::vector<std::string>& pool, const std::string& suffixBase) {
    std::string n = r.pick(pool);
    // With suffix base "S", Point may become PointS2. Without the suffix the pool name stays bare,
    // so two declarations can get the same name, and nothing here prevents it.
    if (r.chance(35)) n += suffixBase + std::to_string(r.range(0, 3));
    return n;
  }

  // The pointers lead into types and hold only until that vector grows. While planTypes is still
  // pushing, randomType uses them at once and keeps none; after planTypes the vector no longer
  // changes.
  std::vector<const TypeInfo*> typesOf(TypeInfo::Kind k) const {
    std::vector<const TypeInfo*> v;
    for (const TypeInfo& t : types)
      if (t.kind == k) v.push_back(&t);
    return v;
  }

  // With duplicate names the first planned one wins, whatever order the declarations have in the
  // final text.
  const TypeInfo* findType(const std::string& name) const {
    for (const TypeInfo& t : types)
      if (t.name == name) return &t;
    return nullptr;
  }

  // During planTypes only the types pushed so far can be picked, so the first one is built from
  // pool names and primitives. A pool name picked here need not be declared anywhere.
  std::string randomTypeName() {
    if (!types.empty() && r.chance(55)) return r.pick(types).name;
    if (r.chance(8)) return r.pick(kTypeNamePool);
    return r.pick(kPrimitiveTypes);
  }

  // A written type; depth keeps it small.
  std::string randomType(int depth = 0) {
    int roll = r.range(1, 100);
    // A wrapped type asks for its inner type at depth + 1, and depth 2 forces a plain name. A call
    // at depth 0 thus gives at most two layers, as in *own int, and a call at depth 1 gives at
    // most one.
    if (depth > 1 || roll <= 55) {
      std::string t = randomTypeName();
      // void stays possible as a value type but becomes rarer, because in most positions it is
      // just an error.
      return t == "void" && r.chance(70) ? "int" : t;
    }
    if (roll <= 62) {
      std::string inner = randomType(depth + 1);
      // Without the blank, a pointer to a pointer would begin with "**", which is also the
      // spelling of a binary operator. The next branch keeps two & apart in the same way, so that
      // they don't read as "&&". Inner types are not empty, so inner[0] is valid.
      return (inner[0] == '*' ? "* " : "*") + inner;
    }
    if (roll <= 70) {
      std::string inner = randomType(depth + 1);
      return (inner[0] == '&' ? "& " : "&") + inner;
    }
    if (roll <= 77) return "&mut " + randomType(depth + 1);
    if (roll <= 81) return "own " + randomType(depth + 1);
    if (roll <= 88) {
      // a path type takes no suffix: its segments come after the suffixes
      std::string inner = randomType(depth + 1);
      // The search covers the whole text, so a path inside a pointer or inside type arguments also
      // turns the element type into int.
      if (inner.find("::") != std::string::npos) inner = "int";
      return inner + (roll <= 86 ? "[]" : "[4]");
    }
    if (roll <= 91) return "(" + randomType(depth + 1) + ", " + randomType(depth + 1) + ")";
    if (roll <= 94) {
      // "Unknown" stands in when no interface is planned, and now and then even when one is, so
      // that a dyn type over an undeclared name also occurs.
      auto ifs = typesOf(TypeInfo::kInterface);
      return "&dyn " + (ifs.empty() || r.chance(20) ? std::string("Unknown") : r.pick(ifs)->name);
    }
    if (roll <= 97) return "Vec<" + closeTypeArgs(randomType(depth + 1));
    return "a::b::C";
  }

  // The type arguments and the closing '>' (kept apart from a '>' that ends the last one, which
  // would lex as '>>').
  static std::string closeTypeArgs(const std::string& args) { return args + (!args.empty() && args.back() == '>' ? " >" : ">"); }

  // 9223372036854775807 is the largest signed 64-bit value and the next literal is one above it,
  // so both sides of that limit get tested. Four of the ten draws reach the default and give a
  // single digit.
  std::string intLiteral() {
    switch (r.range(0, 9)) {
      case 0: return "0";
      case 1: return "9223372036854775807";
      case 2: return "9223372036854775808";
      case 3: return "0x10";
      case 4: return "1u8";
      case 5: return std::to_string(r.range(100, 100000));
      default: return std::to_string(r.range(0, 9));
    }
  }

  // The cases aim at escape handling. In "\\x41" the backslash is itself escaped, so x41 is plain
  // text, and "ends\\" closes right after an escaped backslash, which a scanner must not take for
  // an escaped quote. The backquoted form holds a backslash and an n, not a line break.
  std::string stringLiteral() {
    switch (r.range(0, 9)) {
      case 0: return "\"a\\tb\"";
      case 1: return "\"\\\\x41\"";
      case 2: return "\"\\\"hi\\\"\"";
      case 3: return "`raw \\n text`";
      case 4: return "c8\"bytes\"";
      case 5: return "\"\"";
      case 6: return "\"line\\nbreak\"";
      case 7: return "\"ends\\\\\"";
      default: return "\"" + r.pick(kLocalNamePool) + std::to_string(r.range(0, 99)) + "\"";
    }
  }

  std::string literal() {
    switch (r.range(0, 11)) {
      case 0:
      case 1:
      case 2:
      case 3: return intLiteral();
      case 4: return r.chance(50) ? "true" : "false";
      case 5:
      case 6: return stringLiteral();
      case 7: return "1.5";
      case 8: return r.chance(50) ? "'c'" : "'\\n'";
      case 9: return "null";
      default: return std::to_string(r.range(1, 5));
    }
  }

  // ---- names in scope ---------------------------------------------------------------------

  std::vector<Field> visibleLocals() const {
    // The outermost scope comes first and shadowed names stay in the list. A name can therefore
    // appear twice with different types, and a pick by type may return one whose innermost
    // declaration has another type.
    std::vector<Field> v;
    for (const auto& s : scopes)
      for (const Field& f : s) v.push_back(f);
    return v;
  }

  // Opens a first scope if there is none, so that back() has something to refer to.
  void declareLocal(const std::string& name, const std::string& type) {
    if (scopes.empty()) scopes.emplace_back();
    scopes.back().push_back(Field{name, type});
  }

  // One draw in five ignores the scopes and takes a pool name, which may be undeclared at that
  // point. The same happens whenever no local is visible.
  std::string localName() {
    auto locals = visibleLocals();
    if (!locals.empty() && r.chance(80)) return r.pick(locals).name;
    return r.pick(kLocalNamePool);
  }

  // A local whose written type starts with the given text, or "".
  std::string localOfType(const std::string& type) {
    // The whole written type must match: a local of type "&Point" is no hit for "Point". That is
    // why callExpr asks a second time with "&" in front of the receiver. The result is "" when
    // nothing matches, and callers must test for it.
    std::vector<std::string> hits;
    for (const Field& f : visibleLocals())
      if (f.type == type) hits.push_back(f.name);
    return hits.empty() ? std::string() : r.pick(hits);
  }

  // ---- expressions ------------------------------------------------------------------------

  // flags: no struct literals (heads of if / while / match, unary operands)
  // noStruct: the expression stands where struct literals are off (the head of if / while /
  // for / match, a prefix operand); that holds for everything nested in it.
  std::string expr(const std::string& hint = "", bool noStruct = false) {
    // Callers such as callArgs build nested expressions without passing the restriction on; the
    // counter carries it for them. In a while head the counter is 1, so an argument built through
    // expr(hint) still gets no struct literal although its own noStruct is false.
    ++exprDepth;
    if (noStruct) ++noStructDepth;
    std::string e = exprInner(hint, noStructDepth > 0);
    if (noStruct) --noStructDepth;
    --exprDepth;
    return e;
  }

  // The hint is a preference, not a promise. When it is followed, a local of exactly that type is
  // tried first and then a literal of a few known primitives; a hint such as "Point" with no
  // matching local drops through to the general roll.
  std::string leaf(const std::string& hint) {
    if (!hint.empty() && r.chance(85)) {
      std::string l = localOfType(hint);
      if (!l.empty() && r.chance(70)) return l;
      if (hint == "int" || hint == "int32" || hint == "int64" || hint == "uint") return intLiteral();
      if (hint == "bool") return r.chance(50) ? "true" : "false";
      if (hint == "String" || hint == "str") return stringLiteral();
      if (hint == "float" || hint == "float32") return "2.5";
    }
    // A roll whose table is empty slides on to the next test. With no constants and no enums, a 75
    // passes both of those branches and ends as "self".
    int roll = r.range(1, 100);
    if (roll <= 40) return localName();
    if (roll <= 70) return literal();
    if (roll <= 78 && !consts.empty()) return r.pick(consts).first;
    if (roll <= 84) {
      auto enums = typesOf(TypeInfo::kEnum);
      if (!enums.empty()) {
        const TypeInfo* e = r.pick(enums);
        if (!e->variants.empty()) {
          const Variant& v = r.pick(e->variants);
          // Both spellings of a variant are produced, as in Color_Red and Color::Red.
          return r.chance(50) ? e->name + "_" + v.name : e->name + "::" + v.name;
        }
      }
    }
    if (roll <= 88) return "self";
    if (roll <= 91) return r.chance(50) ? "#line" : "#file";
    if (roll <= 94) return "sizeof(" + randomType() + ")";
    if (roll <= 97 && !funcs.empty()) return r.pick(funcs).name;
    return "undeclared" + std::to_string(r.range(0, 2));
  }

  // An inexact call has one argument fewer, the right number, or one more. The clamp turns the -1
  // of a function without parameters into 0, which matters because the value is converted to
  // size_t.
  std::string callArgs(const std::vector<Field>& params, bool exact) {
    size_t n = params.size();
    if (!exact) n = size_t(std::max(0, int(n) + r.range(-1, 1)));
    std::string s;
    for (size_t i = 0; i < n; ++i) {
      if (i) s += ", ";
      // The surplus argument of an inexact call has no parameter behind it, so it gets no hint.
      std::string hint = i < params.size() ? params[i].type : "";
      // This test has to come before the one for "&", which also matches "&mut int". When the
      // chance fails here, the parameter still falls into the plain reference branch, so it gets a
      // second chance of "&" and a local.
      if (hint.rfind("&mut ", 0) == 0 && r.chance(70)) {
        std::string operand = r.chance(80) ? localName() : expr("", true);
        // The operand can itself begin with &, and the blank keeps the two from joining into "&&".
        // It is built as a prefix operand, hence without struct literals.
        s += (operand[0] == '&' ? "& " : "&") + operand;
      } else if (hint.rfind("&", 0) == 0 && r.chance(60)) {
        s += "&" + localName();
      } else if (hint.rfind("own ", 0) == 0 && r.chance(70)) {
        // A bare name is what makes the call move a local into the parameter, which gives later
        // uses of that local something to be checked against.
        s += localName();
      } else {
        s += expr(r.chance(85) ? hint : "");
      }
    }
    return s;
  }

  std::string callExpr() {
    int roll = r.range(1, 100);
    if (roll <= 45 && !funcs.empty()) {
      const FuncInfo& f = r.pick(funcs);
      // Some calls to generic functions spell out the type arguments, as in id<int>(x), and the
      // rest leave them to inference.
      if (!f.typeParams.empty() && r.chance(25)) {
        std::string targs;
        for (size_t i = 0; i < f.typeParams.size(); ++i) targs += (i ? ", " : "") + std::string(f.typeParams[i].lifetime ? "int" : randomType(1));
        return f.name + "<" + closeTypeArgs(targs) + "(" + callArgs(f.params, r.chance(80)) + ")";
      }
      return f.name + "(" + callArgs(f.params, r.chance(80)) + ")";
    }
    if (roll <= 75 && !methods.empty()) {
      const MethodRef& m = r.pick(methods);
      // The receiver is looked for as a value, then as a reference, and in the end any local will
      // do, so a method is also called on types that lack it.
      std::string recv = localOfType(m.receiver);
      if (recv.empty()) recv = localOfType("&" + m.receiver);
      if (recv.empty()) recv = localName();
      return recv + "." + m.name + "(" + callArgs(m.params, r.chance(80)) + ")";
    }
    if (roll <= 85) {
      // a method through an interface reference, or a missing method
      std::string recv = localName();
      std::vector<std::string> ifaceMethods;
      for (const TypeInfo* t : typesOf(TypeInfo::kInterface))
        ifaceMethods.insert(ifaceMethods.end(), t->ifaceMethods.begin(), t->ifaceMethods.end());
      std::string m = !ifaceMethods.empty() && r.chance(60) ? r.pick(ifaceMethods) : r.pick(kFieldNamePool);
      return recv + "." + m + "(" + (r.chance(50) ? "" : expr("int")) + ")";
    }
    if (roll <= 89) return localName() + "(" + expr() + ")";
    // Spreads a one-element array into the arguments, with another argument after it half of the
    // time. The callee is picked without regard to its parameters.
    if (roll <= 92 && !funcs.empty()) return r.pick(funcs).name + "(...[" + expr("int") + "]" + (r.chance(50) ? ", " + expr() : "") + ")";
    if (roll <= 96) return "a::b(" + expr() + ")";
    return "undeclared" + std::to_string(r.range(0, 2)) + "()";
  }

  std::string fieldExpr() {
    auto locals = visibleLocals();
    std::vector<std::pair<std::string, const TypeInfo*>> typed;
    for (const Field& f : locals) {
      std::string base = f.type;
      // Each prefix is tried once, in this order. "*&Point" loses both and gives "Point", but "own
      // &Point" keeps its & because that test is already over, so the type is not found. "&mut "
      // comes before "&", or "&mut Point" would leave "mut Point".
      for (std::string_view pre : {"*", "&mut ", "&", "own "})
        if (base.rfind(pre, 0) == 0) base = base.substr(pre.size());
      if (const TypeInfo* t = findType(base)) typed.emplace_back(f.name, t);
    }
    if (!typed.empty() && r.chance(80)) {
      auto [name, t] = r.pick(typed);
      switch (t->kind) {
        case TypeInfo::kStruct:
        case TypeInfo::kUnion:
          if (!t->fields.empty() && r.chance(85)) return name + "." + r.pick(t->fields).name;
          return name + "." + r.pick(kFieldNamePool);
        case TypeInfo::kEnum: {
          int roll = r.range(1, 100);
          if (roll <= 25) return name + ".tag";
          if (roll <= 35) return name + ".data";
          if (roll <= 85 && !t->variants.empty()) {
            const Variant& v = r.pick(t->variants);
            // The index may equal the number of payload types. For a variant Some with one type,
            // Some_0 exists and Some_1 does not, so an access just past the end is tried as well.
            if (!v.positional.empty() && r.chance(60))
              return name + ".data." + v.name + "_" + std::to_string(r.range(0, int(v.positional.size())));
            if (!v.named.empty()) return name + ".data." + r.pick(v.named).name;
          }
          return name + "." + r.pick(kFieldNamePool);
        }
        case TypeInfo::kInterface:
        case TypeInfo::kAlias:
          return name + "." + r.pick(kFieldNamePool);
      }
    }
    return localName() + "." + r.pick(kFieldNamePool);
  }

  // For a planned struct every field is given, in declaration order and with its own type as the
  // hint. A made-up name has no known fields and gets either an empty body or a single "value".
  std::string structInit() {
    auto structs = typesOf(TypeInfo::kStruct);
    std::string name;
    std::vector<Field> fields;
    if (!structs.empty() && r.chance(85)) {
      const TypeInfo* s = r.pick(structs);
      name = s->name;
      fields = s->fields;
    } else {
      name = r.chance(50) ? randomTypeName() : "Nope";
      // The two primitives most likely to come up are replaced by an undeclared name, so that the
      // literal tests an unknown struct.
      if (name == "void" || name == "int") name = "Nope";
    }
    std::string s = name + (r.chance(10) ? "<" + closeTypeArgs(randomType(1)) : std::string()) + " { ";
    for (size_t i = 0; i < fields.size(); ++i) s += (i ? ", " : "") + fields[i].name + ": " + expr(fields[i].type);
    // Applies to a planned struct without fields too, which then receives a field it does not
    // have. A leaf is used so that this adds no further nesting.
    if (fields.empty() && r.chance(40)) s += "value: " + leaf("");
    return s + " }";
  }

  // Forms with parts are written only below depth 2. At depth 2, rolls above 62 fail the depth
  // tests and end as "_". The names a pattern binds are not declared in scopes, so an arm finds
  // them only when a pool pick happens to match.
  std::string pattern(int depth = 0) {
    int roll = r.range(1, 100);
    if (roll <= 15) return "_";
    if (roll <= 35) return r.pick(kLocalNamePool);
    if (roll <= 50) return std::to_string(r.range(0, 9));
    if (roll <= 55) return r.chance(50) ? "\"s\"" : "true";
    // The lower bound is at most 3 and the upper at least 4, so a range such as 2..=7 is not
    // empty.
    if (roll <= 62) return std::to_string(r.range(0, 3)) + (r.chance(50) ? ".." : "..=") + std::to_string(r.range(4, 9));
    if (roll <= 80 && depth < 2) {
      auto enums = typesOf(TypeInfo::kEnum);
      if (!enums.empty()) {
        const TypeInfo* e = r.pick(enums);
        if (!e->variants.empty()) {
          const Variant& v = r.pick(e->variants);
          std::string s = e->name + "::" + v.name;
          if (!v.positional.empty()) {
            s += "(";
            for (size_t i = 0; i < v.positional.size(); ++i) s += (i ? ", " : "") + pattern(depth + 1);
            s += ")";
          } else if (!v.named.empty()) {
            s += "(";
            for (size_t i = 0; i < v.named.size(); ++i) s += (i ? ", " : "") + v.named[i].name + ": " + pattern(depth + 1);
            s += ")";
          }
          return s;
        }
      }
    }
    if (roll <= 87 && depth < 2) return "(" + pattern(depth + 1) + ", " + pattern(depth + 1) + ")";
    if (roll <= 92 && depth < 2) {
      auto structs = typesOf(TypeInfo::kStruct);
      std::string n = structs.empty() ? std::string("Point") : r.pick(structs)->name;
      return n + " { " + r.pick(kFieldNamePool) + ": " + pattern(depth + 1) + " }";
    }
    // A guard belongs to a whole arm and not to a part of a pattern, so it is written at depth 0
    // only.
    if (depth == 0) return r.pick(kLocalNamePool) + " if " + expr("bool", true);
    return "_";
  }

  std::string matchExpr(bool noStruct) {
    std::string s = "match " + expr("", true) + " { ";
    int arms = r.range(1, 4);
    // One hint is shared by the arms, so that they often agree in type; each arm still has a
    // chance to ignore it.
    std::string armHint = r.chance(60) ? "int" : "";
    for (int i = 0; i < arms; ++i) {
      if (i) s += ", ";
      s += pattern() + " => " + expr(r.chance(80) ? armHint : "", noStruct);
    }
    return s + " }";
  }

  std::string blockExpr(bool noStruct) {
    scopes.emplace_back();
    std::string s = "{ ";
    int n = r.range(0, 2);
    for (int i = 0; i < n; ++i) {
      std::string name = r.pick(kLocalNamePool);
      // The initialiser is built before the name is declared, so a pick from the scopes sees an
      // outer variable of that name and not the new one.
      std::string init = expr("", noStruct);
      s += "let " + name + " = " + init + "; ";
      declareLocal(name, "");
    }
    if (r.chance(80)) s += expr("", noStruct) + " ";
    scopes.pop_back();
    return s + "}";
  }

  std::string exprInner(const std::string& hint, bool noStruct) {
    if (exprDepth > 4) return leaf(hint);
    int roll = r.range(1, 100);
    if (roll <= 30) return leaf(hint);
    if (roll <= 45) {
      static const std::vector<std::string> arith = {"+", "-", "*", "/", "%", "**"};
      static const std::vector<std::string> other = {"&", "|", "^", "<<", ">>", "&&", "||", "==", "!=", "<=", ">", ">="};
      std::string op = hint == "bool" ? r.pick(std::vector<std::string>{"&&", "||", "==", "!=", ">", "<=", ">="})
                       : r.chance(60) ? r.pick(arith)
                                      : r.pick(other);
      // Logical operators ask for bool on both sides. Any other operator under a bool hint is a
      // comparison, so its operands are hinted as int, as in (x > 3). Otherwise the hint passes
      // down unchanged.
      std::string sub = (op == "&&" || op == "||") ? "bool" : (hint == "bool" ? "int" : hint);
      return "(" + expr(sub, noStruct) + " " + op + " " + expr(sub, noStruct) + ")";
    }
    if (roll <= 52) {
      static const std::vector<std::string> ops = {"-", "!", "~", "*", "&", "++", "--"};
      std::string op = hint == "bool" ? "!" : r.pick(ops);
      // The parentheses keep nested prefix operators apart: -(-(x)) stays two negations, where the
      // bare form would read as "--".
      return op + (op == "&" && r.chance(30) ? "mut " : "") + "(" + expr(hint, true) + ")";
    }
    if (roll <= 55) return "(" + localName() + (r.chance(50) ? ")++" : ")--");
    if (roll <= 67) return callExpr();
    if (roll <= 74) return fieldExpr();
    // When struct literals are off, these rolls go on to the conditional expression below.
    if (roll <= 77 && !noStruct) return structInit();
    // The question mark starts a new line, as it does in constExpr. Directly after an operand,
    // this same method writes ? as a postfix operator.
    if (roll <= 79) return "(" + expr("bool", true) + "\n? " + expr(hint, noStruct) + " : " + expr(hint, noStruct) + ")";
    if (roll <= 81) return "(" + expr("int", noStruct) + (r.chance(50) ? " .. " : " ..= ") + expr("int", noStruct) + ")";
    if (roll <= 84) return localName() + "[" + expr("int", noStruct) + "]";
    if (roll <= 86) {
      std::string s = "[";
      int n = r.range(0, 3);
      for (int i = 0; i < n; ++i) s += (i ? ", " : "") + expr(r.chance(70) ? "int" : "", noStruct);
      return s + "]";
    }
    if (roll <= 87) return "(" + expr("", noStruct) + ", " + expr("", noStruct) + ")";
    if (roll <= 89) return "(" + expr("", noStruct) + " as " + randomType() + ")";
    if (roll <= 90) return "(" + expr("", noStruct) + " is " + randomType() + ")";
    if (roll <= 91) return "(" + expr("", noStruct) + ")" + (r.chance(50) ? "?" : "!");
    if (roll <= 93) {
      std::string callee = !funcs.empty() && r.chance(80) ? r.pick(funcs).name : (r.chance(50) ? "a::work" : localName());
      return "spawn " + callee + "(" + (r.chance(50) ? expr("int", noStruct) : "") + ")";
    }
    if (roll <= 94) return localName() + ".await";
    if (roll <= 96) return std::string("borrow &") + (r.chance(50) ? "mut " : "") + localName();
    if (roll <= 98) return blockExpr(noStruct);
    // The last two rolls give a match where struct literals are allowed and a leaf where they are
    // not.
    if (!noStruct) return matchExpr(noStruct);
    return leaf(hint);
  }

  // ---- statements -------------------------------------------------------------------------

  std::string indent() const { return std::string(size_t(2 * (stmtDepth + 1)), ' '); }

  std::string bodyBlock(int n) {
    // Depth and scope are raised for the statements inside and restored before indent() is called
    // for the closing brace, which puts the brace at the level of the statement that opened the
    // block.
    ++stmtDepth;
    scopes.emplace_back();
    std::string s = "{\n";
    for (int i = 0; i < n; ++i) s += stmt();
    scopes.pop_back();
    --stmtDepth;
    return s + indent() + "}";
  }

  // The texts call Take, Take2, Swap and Three, which planFuncs adds only by chance, so the callee
  // may be undeclared. b and c are drawn independently and can be the same name. Names introduced
  // here are then declared with their written type, so that later statements can pick them up.
  std::string ownershipStmt() {
    // Short sequences around moves, reinitialisation, borrows and shared-reference writes.
    auto structs = typesOf(TypeInfo::kStruct);
    std::string t = structs.empty() ? std::string("Box") : r.pick(structs)->name;
    std::string b = r.pick(kLocalNamePool);
    std::string c = r.pick(kLocalNamePool);
    // structInit picks its own struct, so with several planned the value need not have type t. The
    // text is built once, and a sequence that assigns twice repeats it word for word.
    std::string init = structs.empty() ? "Box { value: 1 }" : structInit();
    int roll = r.range(1, 10);
    std::string ind = indent();
    std::string s;
    switch (roll) {
      // Moves b into c and then reads b again, so the last line uses a value that has been given
      // away. The next case is the counterpart: b is assigned a new value between its two moves.
      case 1:
        s = ind + "var " + b + ": own " + t + " = " + init + ";\n" + ind + "var " + c + ": own " + t + " = " + b + ";\n" +
            ind + "let u = " + b + ";\n";
        declareLocal(b, "own " + t);
        declareLocal(c, "own " + t);
        break;
      case 2:
        s = ind + "var " + b + ": " + t + " = " + init + ";\n" + ind + "Take(" + b + ");\n" + ind + b + " = " + init +
            ";\n" + ind + "Take(" + b + ");\n";
        declareLocal(b, t);
        break;
      // Passes the same variable to both parameters of Swap, or two different ones when c is
      // chosen and differs. The second call mixes a plain &mut with a borrow expression on one
      // variable.
      case 3:
        s = ind + "var " + b + ": int = 1;\n" + ind + "Swap(&" + b + ", &" + (r.chance(60) ? b : c) + ");\n" + ind +
            "Swap(&mut " + b + ", borrow &mut " + b + ");\n";
        declareLocal(b, "int");
        break;
      case 4:
        s = ind + "let " + b + ": &int = &" + localName() + ";\n" + ind + "*" + b + " = 42;\n" + ind + "*undeclaredP = 1;\n";
        declareLocal(b, "&int");
        break;
      case 5:
        s = ind + "var " + b + ": own " + t + " = " + init + ";\n" + ind + "return " + b + ";\n";
        declareLocal(b, "own " + t);
        break;
      case 6:
        s = ind + "Take2(" + b + ", " + b + ");\n" + ind + b + " = " + init + ";\n" + ind + "let w = " + b + ";\n";
        break;
      // Assigns b to itself, moves it into c and then reads a field of b, which combines a
      // self-move with a use after a move.
      case 7:
        s = ind + "var " + b + ": own " + t + " = " + init + ";\n" + ind + b + " = " + b + ";\n" + ind + c + " = " + b +
            ";\n" + ind + b + ".x;\n";
        declareLocal(b, "own " + t);
        break;
      // b is given away in one branch only, so what holds after the if depends on how the two
      // paths are merged. Nothing is declared, and b may refer to an earlier local or to none.
      case 8:
        s = ind + "if " + expr("bool", true) + " {\n" + ind + "  Take(" + b + ");\n" + ind + "} else {\n" + ind + "  " + b +
            ".value;\n" + ind + "}\n";
        break;
      case 9:
        s = ind + "let " + b + ": &mut int = &" + localName() + ";\n" + ind + "*" + b + " = 7;\n";
        declareLocal(b, "&mut int");
        break;
      default:
        s = ind + "Swap(&" + b + ", &" + b + ", &" + b + ");\n" + ind + "Three(&" + b + ", &" + b + ", &" + b + ");\n";
        break;
    }
    return s;
  }

  std::string stmt() {
    std::string ind = indent();
    if (inChecked && r.chance(25)) return ownershipStmt();
    int roll = r.range(1, 100);
    // At this depth the block statements are off and their rolls slide on: 46 to 64 fail the tests
    // down to the for loop and become return statements. That closes nested bodies quickly.
    bool deep = stmtDepth >= 3;
    if (roll <= 18) {
      std::string name = r.chance(85) ? r.pick(kLocalNamePool) : localName();
      // localName can yield the receiver of a method, and no declaration should bind that word.
      if (name == "self") name = "s";
      bool isVar = r.chance(40);
      int form = r.range(1, 10);
      std::string type = randomType();
      std::string s = ind + (isVar ? "var " : "let ") + name;
      // A let has an initialiser in every form, because the second test also accepts whatever is
      // not a var. Only a var with form 10 goes without: half of those name a type, and the rest
      // are a bare "var x;" recorded as "void".
      if (form <= 4) {
        std::string init = expr(r.chance(75) ? type : "");
        s += ": " + type + " = " + init;
        declareLocal(name, type);
      } else if (form <= 9 || !isVar) {
        s += " = " + expr();
        declareLocal(name, "");
      } else if (r.chance(50)) {
        s += ": " + type;
        declareLocal(name, type);
      } else {
        declareLocal(name, "void");
      }
      return s + ";\n";
    }
    if (roll <= 30) {
      static const std::vector<std::string> ops = {"=", "=", "=", "+=", "-=", "*=", "<<=", "|="};
      std::string target = r.chance(70) ? localName() : (r.chance(50) ? fieldExpr() : "*" + localName());
      return ind + target + " " + r.pick(ops) + " " + expr() + ";\n";
    }
    if (roll <= 45) {
      std::string e = r.chance(60) ? callExpr() : expr();
      // a match at the start of a statement is the match statement, which takes no ';'
      return ind + e + (e.rfind("match ", 0) == 0 ? "\n" : ";\n");
    }
    if (roll <= 52 && !deep) {
      std::string s = ind + "if " + expr(r.chance(85) ? "bool" : "", true) + " " + bodyBlock(r.range(0, 2));
      int elifs = r.range(0, 2);
      for (int i = 0; i < elifs; ++i) s += " else if " + expr(r.chance(80) ? "bool" : "", true) + " " + bodyBlock(r.range(0, 2));
      if (r.chance(50)) s += " else " + bodyBlock(r.range(0, 2));
      return s + "\n";
    }
    if (roll <= 56 && !deep) {
      ++loopDepth;
      std::string s = ind + "while " + expr(r.chance(85) ? "bool" : "", true) + " " + bodyBlock(r.range(0, 2)) + "\n";
      --loopDepth;
      return s;
    }
    if (roll <= 58 && !deep) {
      ++loopDepth;
      std::string s = ind + "do " + bodyBlock(r.range(0, 2)) + " while " + expr(r.chance(85) ? "bool" : "", true) + ";\n";
      --loopDepth;
      return s;
    }
    if (roll <= 60 && !deep) return ind + "loop " + bodyBlock(r.range(0, 2)) + "\n";
    if (roll <= 64 && !deep) {
      std::string var = r.pick(kLocalNamePool);
      // The head is finished before the loop variable is declared, so a pick from the scopes for
      // the iterated expression cannot return it.
      std::string head = ind + "for " + var + " in " + expr("", true) + " ";
      scopes.emplace_back();
      declareLocal(var, "");
      std::string s = head + bodyBlock(r.range(0, 2)) + "\n";
      scopes.pop_back();
      return s;
    }
    if (roll <= 68) return ind + "return" + (r.chance(70) ? " " + expr() : "") + ";\n";
    // Drawn without looking at the surrounding loops, so a break or continue may also stand
    // outside one.
    if (roll <= 69) return ind + (r.chance(50) ? "break" : "continue") + ";\n";
    if (roll <= 70) return ind + "discard" + (r.chance(60) ? " " + expr() : "") + ";\n";
    if (roll <= 74) {
      // The condition and the #emit operand below come partly from the ordinary expression writer,
      // so compile-time evaluation also meets things it has to reject.
      std::string cond = r.chance(60) ? constExpr(0, "bool") : expr(r.chance(70) ? "bool" : "");
      std::string s = ind + "static_assert " + cond;
      if (r.chance(60)) s += ", " + (r.chance(70) ? stringLiteral() : constExpr(0, ""));
      return s + ";\n";
    }
    if (roll <= 76) return ind + "comptime { " + constBlockBody() + " }\n";
    if (roll <= 79) return ind + "#emit " + (r.chance(60) ? constExpr(0, "String") : expr()) + ";\n";
    if (roll <= 81) {
      // Declarations inside a body are not entered in the plan, so other statements do not refer
      // to them on purpose.
      if (r.chance(50)) return ind + "func nested" + std::to_string(r.range(0, 2)) + "() {}\n";
      return ind + "struct Inner" + std::to_string(r.range(0, 2)) + " { x: int }\n";
    }
    if (roll <= 84 && !deep) return ind + matchExpr(false) + "\n";
    if (roll <= 87 && !deep) return ind + bodyBlock(r.range(1, 2)) + "\n";
    if (roll <= 95 && inChecked) return ownershipStmt();
    std::string e = expr();
    return ind + e + (e.rfind("match ", 0) == 0 ? "\n" : ";\n");
  }

  // ---- compile-time expressions -----------------------------------------------------------

  std::string constExpr(int depth, const std::string& hint) {
    int roll = r.range(1, 100);
    // Above depth 3 this leaf case is forced, and the roll then decides only which leaf. The
    // constant picked may be the one being defined or a later one, so cyclic definitions occur.
    if (depth > 3 || roll <= 30) {
      if (hint == "bool") return r.chance(50) ? "true" : "false";
      if (hint == "String") return stringLiteral();
      if (roll <= 12 && !consts.empty()) return r.pick(consts).first;
      if (roll <= 15) return r.pick(kConstNamePool);
      if (roll <= 18) return r.chance(50) ? "true" : stringLiteral();
      return intLiteral();
    }
    if (roll <= 55) {
      // Division and remainder are listed twice and make up four draws in ten. As 0 is a common
      // literal, folding meets division by zero regularly.
      static const std::vector<std::string> intOps = {"+", "-", "*", "/", "%", "/", "%", "&", "<<", "**"};
      static const std::vector<std::string> cmpOps = {"==", "!=", ">", ">=", "<="};
      if (hint == "bool") {
        if (r.chance(50)) return "(" + constExpr(depth + 1, "bool") + (r.chance(50) ? " && " : " || ") + constExpr(depth + 1, "bool") + ")";
        return "(" + constExpr(depth + 1, "") + " " + r.pick(cmpOps) + " " + constExpr(depth + 1, "") + ")";
      }
      return "(" + constExpr(depth + 1, hint) + " " + r.pick(intOps) + " " + constExpr(depth + 1, hint) + ")";
    }
    if (roll <= 62) return hint == "bool" ? "!" + constExpr(depth + 1, "bool") : "-" + constExpr(depth + 1, "");
    if (roll <= 70) return "(" + constExpr(depth + 1, "bool") + "\n? " + constExpr(depth + 1, hint) + " : " + constExpr(depth + 1, hint) + ")";
    if (roll <= 82) {
      // The pointers into funcs are good here because constExpr first runs after planFuncs has
      // finished growing it.
      std::vector<const FuncInfo*> cf;
      for (const FuncInfo& f : funcs)
        if (f.isConst) cf.push_back(&f);
      if (!cf.empty()) {
        const FuncInfo* f = r.pick(cf);
        std::string s = f->name + "(";
        size_t n = f->params.size();
        // As in callArgs, the count may be off by one in either direction, and the clamp keeps it
        // from going below zero.
        if (r.chance(20)) n = size_t(std::max(0, int(n) + r.range(-1, 1)));
        for (size_t i = 0; i < n; ++i) s += (i ? ", " : "") + constExpr(depth + 1, "");
        return s + ")";
      }
    }
    if (roll <= 90) return "{ " + constBlockBody() + " }";
    if (!consts.empty()) return r.pick(consts).first;
    return intLiteral();
  }

  // Yields statements without the surrounding braces, which callers add. Starting at depth 2 or 3
  // leaves constExpr two or one more levels of operators before its forced leaf. The let names are
  // not recorded, though k and n can be picked again through the constant name pool.
  std::string constBlockBody() {
    std::string s;
    int n = r.range(0, 3);
    for (int i = 0; i < n; ++i) {
      int roll = r.range(1, 10);
      std::string name = r.pick(std::vector<std::string>{"x", "y", "k", "n"});
      if (roll <= 4) {
        s += "let " + name + " = " + constExpr(2, "") + "; ";
      } else if (roll <= 6) {
        s += "if " + constExpr(2, "bool") + " { return " + constExpr(3, "") + "; }";
        if (r.chance(50)) s += " else if " + constExpr(3, "bool") + " { return " + constExpr(3, "") + "; }";
        if (r.chance(50)) s += " else { " + std::string(r.chance(50) ? "let z = 1; " : "") + "}";
        s += " ";
      } else if (roll <= 7) {
        s += "static_assert " + constExpr(3, "bool") + "; ";
      } else if (roll <= 8) {
        s += "while false { } ";
      } else {
        s += constExpr(2, "") + "; ";
      }
    }
    // The tail takes four forms: a return or a bare expression, each with or without a semicolon.
    // Without a tail the block may have no value at all.
    if (r.chance(60)) s += (r.chance(50) ? "return " : "") + constExpr(2, "") + (r.chance(50) ? ";" : "");
    return s;
  }

  // ---- declarations -----------------------------------------------------------------------

  void planTypes() {
    // Each count may be 0, so later code cannot rely on a kind being present. Types are pushed in
    // this order, and a member type can refer by plan only to those already there: a struct to
    // earlier structs, an alias to any kind.
    int nStructs = r.range(0, 3), nEnums = r.range(0, 2), nUnions = r.range(0, 1), nIfaces = r.range(0, 2),
        nAliases = r.range(0, 2);
    for (int i = 0; i < nStructs; ++i) {
      TypeInfo t;
      t.kind = TypeInfo::kStruct;
      t.name = freshName(kTypeNamePool, "S");
      int nf = r.range(0, 3);
      // Names are drawn with repetition, so a struct can declare the same field twice.
      for (int k = 0; k < nf; ++k) t.fields.push_back(Field{r.pick(kFieldNamePool), randomType(1)});
      types.push_back(t);
    }
    for (int i = 0; i < nEnums; ++i) {
      TypeInfo t;
      t.kind = TypeInfo::kEnum;
      t.name = freshName(kTypeNamePool, "E");
      int nv = r.range(0, 3);
      static const std::vector<std::string> variantNames = {"Red", "Green", "Some", "None", "Pair", "A", "B"};
      for (int k = 0; k < nv; ++k) {
        Variant v;
        v.name = r.pick(variantNames);
        int form = r.range(1, 3);
        if (form == 2)
          for (int j = r.range(1, 2); j > 0; --j) v.positional.push_back(randomType(1));
        if (form == 3)
          for (int j = r.range(1, 2); j > 0; --j) v.named.push_back(Field{r.pick(kFieldNamePool), randomType(1)});
        t.variants.push_back(v);
      }
      types.push_back(t);
    }
    for (int i = 0; i < nUnions; ++i) {
      TypeInfo t;
      t.kind = TypeInfo::kUnion;
      t.name = freshName(kTypeNamePool, "U");
      for (int k = r.range(0, 2); k > 0; --k) t.fields.push_back(Field{r.pick(kFieldNamePool), randomType(1)});
      types.push_back(t);
    }
    for (int i = 0; i < nIfaces; ++i) {
      TypeInfo t;
      t.kind = TypeInfo::kInterface;
      t.name = freshName(kTypeNamePool, "I");
      if (r.chance(50)) t.assoc.push_back(r.chance(70) ? "Item" : "T");
      static const std::vector<std::string> mnames = {"area", "name", "len", "draw", "get"};
      for (int k = r.range(0, 2); k > 0; --k) t.ifaceMethods.push_back(r.pick(mnames));
      types.push_back(t);
    }
    for (int i = 0; i < nAliases; ++i) {
      TypeInfo t;
      t.kind = TypeInfo::kAlias;
      t.name = r.chance(50) ? r.pick(std::vector<std::string>{"T", "Id", "Num", "Item", "A"}) : freshName(kTypeNamePool, "T");
      // Now and then an alias names itself, as in type T = T, which whoever resolves aliases has
      // to notice.
      t.aliasTarget = r.chance(15) ? t.name : randomType(1);
      types.push_back(t);
    }
  }

  void planFuncs() {
    auto structs = typesOf(TypeInfo::kStruct);
    // The helpers take the first planned struct, while ownershipStmt picks any of them. With more
    // than one struct, a call can thus pass the wrong type.
    std::string someStruct = structs.empty() ? std::string("Box") : structs.front()->name;
    auto ifs = typesOf(TypeInfo::kInterface);
    // helpers that the ownership and generic statements call
    if (r.chance(70)) funcs.push_back(FuncInfo{"Take", {{"v", "own " + someStruct}}, "", {}, false, false, false, true, false});
    if (r.chance(40))
      funcs.push_back(FuncInfo{"Take2", {{"v", "own " + someStruct}, {"w", "own " + someStruct}}, "", {}, false, false, false, true, false});
    if (r.chance(70)) funcs.push_back(FuncInfo{"Swap", {{"a", "&mut int"}, {"b", "&mut int"}}, "", {}, false, false, false, r.chance(50), false});
    if (r.chance(30))
      funcs.push_back(FuncInfo{"Three", {{"a", "&mut int"}, {"b", "&mut int"}, {"c", "&mut int"}}, "", {}, false, false, false, true, false});
    if (r.chance(60)) funcs.push_back(FuncInfo{"id", {{"x", "T"}}, "T", {{"T", "", false}}, false, false, false, true, false});
    if (r.chance(40)) funcs.push_back(FuncInfo{"pair", {{"a", "T"}, {"b", "T"}}, "T", {{"T", "", false}}, false, false, false, true, false});
    if (r.chance(30)) funcs.push_back(FuncInfo{"deref", {{"p", "&T"}, {"q", "&T"}}, "T", {{"T", "", false}}, false, false, false, true, false});
    if (r.chance(20)) funcs.push_back(FuncInfo{"own1", {{"p", "own T"}}, "T", {{"T", "", false}}, false, false, false, true, false});
    if (r.chance(25)) funcs.push_back(FuncInfo{"life", {{"x", "&'a int"}}, "", {{"'a", "", true}}, false, false, false, true, false});
    if (r.chance(50)) {
      // "Missing" matches no planned interface, so the bound cannot be resolved through the plan.
      std::string bound = ifs.empty() || r.chance(20) ? std::string("Missing") : r.pick(ifs)->name;
      funcs.push_back(FuncInfo{"bounded", {{"x", "T"}}, r.chance(50) ? "T" : "int", {{"T", bound, false}}, false, false, false, true, false});
    }
    if (r.chance(40)) funcs.push_back(FuncInfo{"work", {{"n", "int"}}, "", {}, false, true, false, true, false});
    if (r.chance(60)) funcs.push_back(FuncInfo{"sq", {{"n", "int"}}, "int", {}, true, false, false, true, false});
    if (r.chance(30)) funcs.push_back(FuncInfo{"dyn1", {}, "int", {}, true, false, false, true, false});
    if (r.chance(30)) funcs.push_back(FuncInfo{"dyn2", {}, "int", {}, true, false, false, true, false});
    // methods by name
    for (const TypeInfo* s : structs) {
      if (r.chance(40)) {
        // The function name is the type name, an underscore and one of these. The empty entry
        // gives Point_, and "x_y" on a struct P gives P_x_y, which could also be read as method y
        // of P_x.
        static const std::vector<std::string> mn = {"len", "area", "x_y", "", "get"};
        FuncInfo f{s->name + "_" + r.pick(mn), {{"self", r.chance(70) ? s->name : "&" + s->name}}, "int", {}, false, false, false, r.chance(80), false};
        if (r.chance(30)) f.params.push_back(Field{"k", "int"});
        // Without a first parameter called self the function keeps the method-like name but lacks
        // the receiver.
        if (r.chance(10)) f.params[0].name = "me";
        funcs.push_back(f);
      }
    }
    int nRandom = r.range(1, 4);
    for (int i = 0; i < nRandom; ++i) {
      FuncInfo f;
      f.name = freshName(kFuncNamePool, "");
      for (int k = r.range(0, 3); k > 0; --k) f.params.push_back(Field{r.pick(kLocalNamePool), randomType()});
      if (r.chance(70)) f.ret = randomType(1);
      if (r.chance(12)) f.typeParams.push_back(TypeParamInfo{"T", r.chance(30) ? "Shape" : "", false});
      if (r.chance(6)) {
        f.typeParams.push_back(TypeParamInfo{"'a", "", true});
        f.params.push_back(Field{"lr", r.chance(50) ? "&'a int" : "&'a mut int"});
      }
      f.isConst = r.chance(8);
      // const and async exclude each other: the async draw is made only for functions that are not
      // const.
      f.isAsync = !f.isConst && r.chance(8);
      f.checked = r.chance(35);
      f.hasBody = r.chance(88);
      f.isPub = r.chance(15);
      funcs.push_back(f);
    }
    // a checked function is what the ownership statements need
    if (r.chance(60)) {
      // The parameter list covers an owned value, a shared reference and a mutable one, so the
      // body starts with locals of each sort for the ownership statements.
      FuncInfo f{"checked" + std::to_string(r.range(0, 2)), {{"p", "own " + someStruct}, {"r", "&int"}, {"m", "&mut int"}}, "", {}, false, false, true, true, false};
      funcs.push_back(f);
    }
    // a duplicate or completion of an existing function
    if (!funcs.empty() && r.chance(30)) {
      // A copy, since it is changed and since push_back may move the element it was taken from.
      // With the body redrawn, the pair may be a prototype and its definition, two prototypes or
      // two definitions.
      FuncInfo dup = r.pick(funcs);
      dup.hasBody = r.chance(50);
      if (dup.isConst) dup.isAsync = false;
      funcs.push_back(dup);
    }
  }

  void planConsts() {
    int n = r.range(0, 4);
    // Names can repeat here as well. They are all entered before the first value is drawn, which
    // is what lets a value refer to a later constant.
    for (int i = 0; i < n; ++i) consts.emplace_back(r.pick(kConstNamePool), "");
    // values are generated later, when every name is known
    for (auto& c : consts) c.second = constExpr(0, r.chance(70) ? "" : (r.chance(50) ? "bool" : "String"));
  }

  std::string extendBlock() {
    int roll = r.range(1, 10);
    auto structs = typesOf(TypeInfo::kStruct);
    auto ifs = typesOf(TypeInfo::kInterface);
    std::string recv;
    // Without a planned struct, the rolls 1 to 5 move on to the list of built-in types.
    if (roll <= 5 && !structs.empty())
      recv = r.pick(structs)->name;
    else if (roll <= 7)
      recv = r.pick(std::vector<std::string>{"int", "String", "str", "bool"});
    else
      recv = r.chance(50) ? "Vec" : randomTypeName();
    bool generic = r.chance(35);
    std::string s = "extend " + recv + (generic ? "<T>" : "");
    if (!ifs.empty() && r.chance(30)) s += " for " + r.pick(ifs)->name;
    s += " {\n";
    if (r.chance(20)) s += "  type Item = int;\n";
    int n = r.range(0, 3);
    static const std::vector<std::string> mnames = {"area", "name", "len", "get", "abs", "scale", "map"};
    for (int i = 0; i < n; ++i) {
      MethodRef m;
      m.receiver = recv;
      m.name = r.pick(mnames);
      // The type arguments belong to the reference form only: the conditional covers the whole sum
      // after the colon, so a generic Vec gives either Vec or &Vec<T>.
      std::string selfType = r.chance(70) ? recv : "&" + recv + (generic ? "<T>" : "");
      std::string params = "self: " + selfType;
      if (r.chance(40)) {
        // T is chosen whether or not the block is generic, so the parameter can name an undeclared
        // type.
        m.params.push_back(Field{"k", r.chance(70) ? "int" : "T"});
        params += ", k: " + m.params.back().type;
      }
      bool ownTp = r.chance(15);
      m.ret = r.chance(60) ? (generic && r.chance(50) ? "T" : "int") : (ownTp ? "U" : "");
      bool noSelf = r.chance(10);
      // Cuts the receiver off the front: "self: Vec, k: int" becomes "k: int", and without a comma
      // nothing remains. The method is still registered, so it is also called with a receiver it
      // does not declare.
      if (noSelf) params = params.substr(params.find(',') == std::string::npos ? params.size() : params.find(',') + 2);
      s += "  func " + m.name + (ownTp ? "<U>" : "") + "(" + params + ")" + (m.ret.empty() ? "" : " -> " + m.ret);
      if (r.chance(60))
        s += " { return " + (m.ret == "int" ? std::string("1") : std::string("0")) + "; }\n";
      else
        s += ";\n";
      methods.push_back(m);
    }
    return s + "}";
  }

  std::string typeDecl(const TypeInfo& t) {
    std::string pub = r.chance(15) ? "pub " : "";
    switch (t.kind) {
      case TypeInfo::kStruct: {
        // The type parameter is decided while writing and is not stored in TypeInfo, so other code
        // goes on using the plain name.
        std::string s = pub + "struct " + t.name + (r.chance(15) ? "<T>" : "") + " {";
        for (const Field& f : t.fields) s += " " + f.name + ": " + f.type + ",";
        return s + " }";
      }
      case TypeInfo::kEnum: {
        std::string s = pub + "enum " + t.name + (r.chance(10) ? ": uint8" : "") + " {";
        for (size_t i = 0; i < t.variants.size(); ++i) {
          const Variant& v = t.variants[i];
          s += (i ? ", " : " ") + v.name;
          if (!v.positional.empty()) {
            s += "(";
            for (size_t k = 0; k < v.positional.size(); ++k) s += (k ? ", " : "") + v.positional[k];
            s += ")";
          } else if (!v.named.empty()) {
            s += "(";
            for (size_t k = 0; k < v.named.size(); ++k) s += (k ? ", " : "") + v.named[k].name + ": " + v.named[k].type;
            s += ")";
          }
        }
        return s + " }";
      }
      case TypeInfo::kUnion: {
        std::string s = pub + "union " + t.name + " {";
        for (const Field& f : t.fields) s += " " + f.name + ": " + f.type + ";";
        return s + " }";
      }
      case TypeInfo::kInterface: {
        std::string s = pub + "interface " + t.name + " {\n";
        for (const std::string& a : t.assoc) s += "  type " + a + ";\n";
        for (const std::string& m : t.ifaceMethods)
          s += "  func " + m + "(self: &Self" + (r.chance(30) ? ", k: int" : "") + ")" + (r.chance(70) ? " -> int" : "") + ";\n";
        return s + "}";
      }
      case TypeInfo::kAlias:
        return pub + "type " + t.name + " = " + t.aliasTarget + ";";
    }
    return "";
  }

  std::string funcDecl(const FuncInfo& f) {
    std::string s;
    if (f.isPub) s += "pub ";
    if (f.checked) s += r.chance(50) ? "@[Checked]\n" : "@[Checked] ";
    if (f.isConst) s += "const ";
    if (f.isAsync) s += "async ";
    s += "func " + f.name;
    if (!f.typeParams.empty()) {
      s += "<";
      for (size_t i = 0; i < f.typeParams.size(); ++i) {
        s += (i ? ", " : "") + f.typeParams[i].name;
        if (!f.typeParams[i].bound.empty()) s += ": " + f.typeParams[i].bound;
      }
      s += ">";
    }
    s += "(";
    for (size_t i = 0; i < f.params.size(); ++i) {
      s += (i ? ", " : "") + f.params[i].name + ": " + f.params[i].type;
      // now and then a default value: nothing reads it
      if (i + 1 == f.params.size() && r.chance(8)) s += " = " + literal();
    }
    // and now and then a variadic tail that calls do not know about
    if (r.chance(6)) s += std::string(f.params.empty() ? "" : ", ") + "...rest " + randomType(1);
    s += ")";
    if (!f.ret.empty()) s += " -> " + f.ret;
    // A prototype ends here, before any body state is touched.
    if (!f.hasBody) return s + ";";
    s += " ";
    if (f.isConst) return s + "{ " + constFuncBody(f) + " }";
    // A body needs this state in place before its first statement: parameters in a fresh outermost
    // scope, so that they can be picked as locals, and depth 0, so that indentation and the
    // nesting limit start over. It is cleared afterwards, or the next function would see these
    // locals.
    inChecked = f.checked;
    scopes.clear();
    scopes.emplace_back();
    for (const Field& p : f.params) declareLocal(p.name, p.type);
    stmtDepth = 0;
    std::string body = "{\n";
    int n = r.range(1, 7);
    for (int i = 0; i < n; ++i) body += stmt();
    body += "}";
    scopes.clear();
    inChecked = false;
    return s + body;
  }

  std::string constFuncBody(const FuncInfo& f) {
    // The second form calls itself without an end condition, so an evaluator needs a limit of its
    // own to get out.
    if (f.name == "sq") return r.chance(70) ? "return n * n;" : "return sq(n);";
    if (f.name == "dyn1") return "return k;";
    // Tests whether a callee can see its caller's locals. dyn1 returns k without declaring it:
    // with a constant k = 3 the answer is 3, and it would be 7 only if the local of dyn2 leaked
    // into the call.
    if (f.name == "dyn2") return "let k = 7; return dyn1();";
    return constBlockBody();
  }

  std::string importDecl() {
    switch (r.range(0, 3)) {
      case 0: return "import a::b::" + r.pick(kFuncNamePool) + ";";
      case 1: return "import std::" + r.pick(kTypeNamePool) + "::*;";
      case 2: return "import a::{" + r.pick(kFuncNamePool) + ", " + r.pick(kLocalNamePool) + "};";
      default: return "import " + r.pick(kFuncNamePool) + ";";
    }
  }

  std::string externDecl() {
    switch (r.range(0, 2)) {
      case 0: return "extern func " + r.pick(kFuncNamePool) + "(s: *char8) -> int;";
      case 1: return "extern { func " + r.pick(kFuncNamePool) + "(); counter: int; }";
      default: return "extern counter: int;";
    }
  }

  std::string moduleDecl() { return "module m {\n  func inner() -> int { return 1; }\n  struct Hidden { x: int }\n  const HC = 3;\n}"; }

  void plan() {
    // The order is needed: functions name planned types, and constant values call planned const
    // functions.
    planTypes();
    planFuncs();
    planConsts();
    // Items start grouped as types, functions and constants, followed by the rest, which puts most
    // declarations ahead of their uses before the partial shuffle below.
    for (size_t i = 0; i < types.size(); ++i) items.push_back(Item{Item::kType, i, ""});
    for (size_t i = 0; i < funcs.size(); ++i) items.push_back(Item{Item::kFunc, i, ""});
    for (size_t i = 0; i < consts.size(); ++i) items.push_back(Item{Item::kConst, i, ""});
    for (int i = r.range(0, 3); i > 0; --i) items.push_back(Item{Item::kExtend, 0, ""});
    for (int i = r.range(0, 2); i > 0; --i) items.push_back(Item{Item::kImport, 0, ""});
    if (r.chance(25)) items.push_back(Item{Item::kExtern, 0, ""});
    if (r.chance(15)) items.push_back(Item{Item::kModule, 0, ""});
    // Mostly declarations before their uses, with some shuffling so that order-dependent rules
    // (methods by name, forward constants, duplicates) are exercised both ways.
    for (size_t i = 0; i + 1 < items.size(); ++i)
      if (r.chance(30)) std::swap(items[i], items[size_t(r.range(int(i), int(items.size() - 1)))]);
    // extend blocks first register their methods, so plan their texts before the bodies
    for (Item& it : items)
      if (it.kind == Item::kExtend) it.text = extendBlock();
  }

  std::string emitItem(const Item& it) {
    switch (it.kind) {
      case Item::kType: return typeDecl(types[it.index]);
      case Item::kFunc: return funcDecl(funcs[it.index]);
      case Item::kConst: {
        const auto& c = consts[it.index];
        // The annotation is drawn without looking at the value, so the two often disagree.
        std::string type = r.chance(25) ? ": " + randomType(1) : "";
        return "const " + c.first + type + " = " + c.second + ";";
      }
      case Item::kExtend: return it.text;
      case Item::kImport: return importDecl();
      case Item::kExtern: return externDecl();
      case Item::kModule: return moduleDecl();
      case Item::kRaw: return it.text;
    }
    return "";
  }
};

}  // namespace

std::string generateProgram(Rng& rng) {
  // A fresh generator for each program, as the plan is not reset between runs.
  Gen g(rng);
  return g.program();
}

std::string mutateProgram(Rng& rng, const std::string& source) {
  // Only the kinds and start offsets of the tokens are used; the text itself is cut from the
  // source.
  LexResult lex = tokenize(source, "test.jix");
  // Token spans: from a token's first byte to the next token's first byte (trailing blanks
  // travel with their token, so removing a span never glues two tokens together).
  struct Span {
    size_t begin, end;
    TokenKind kind;
    std::string text;
  };
  std::vector<Span> spans;
  // The last token serves only as the end of the one before it. Writing i + 1 < size also copes
  // with an empty list, where size - 1 would wrap around. For "let x = 1;" with an end token at
  // offset 10, the pieces are "let ", "x ", "= ", "1" and ";".
  for (size_t i = 0; i + 1 < lex.tokens.size(); ++i) {
    size_t b = lex.tokens[i].loc.offset, e = lex.tokens[i + 1].loc.offset;
    // Offsets that run backwards or past the source would make the length passed to substr wrong,
    // so such a pair is left out.
    if (e < b || e > source.size()) continue;
    spans.push_back(Span{b, e, lex.tokens[i].kind, source.substr(b, e - b)});
  }
  // With nothing to edit, the source is returned as it came.
  if (spans.empty()) return source;
  std::vector<std::string> idents;
  // Taken from the source before the edits, so a name can come back through a rename after its own
  // tokens have been removed.
  for (const Span& s : spans)
    if (s.kind == tkIdent) idents.push_back(s.text);
  std::vector<std::string> pieces;
  for (const Span& s : spans) pieces.push_back(s.text);
  // Text in front of the first token belongs to no piece and is carried over unedited.
  std::string head = source.substr(0, spans.front().begin);
  int count = rng.range(1, 3);
  // The blank at the end of each entry keeps an inserted piece apart from the one after it.
  static const std::vector<std::string> operators = {"+ ", "- ", "* ", "&& ", "== ", "= ", "& ", "&mut ", "! ", ". ", ", ", "; ", "( ", ") ", "{ ", "} "};
  static const std::vector<std::string> lexicalTrouble = {"$ ", "\"open ", "'ab' ", "`raw ", "1e ", "\"\\q\" ", "'\\x4' "};
  static const std::vector<std::string> words = {"let ", "var ", "return ", "own ", "self ", "func ", "struct ", "const ", "borrow ", "match ", "if ", "#emit ", "static_assert "};
  // Removals can use up a short source, and the modulo below needs at least one piece, so the loop
  // also stops when none are left.
  for (int m = 0; m < count && !pieces.empty(); ++m) {
    size_t i = size_t(rng.next() % pieces.size());
    switch (rng.range(0, 6)) {
      case 0:
        pieces.erase(pieces.begin() + long(i));
        break;
      case 1:
        pieces.insert(pieces.begin() + long(i), pieces[i]);
        break;
      case 2:
        // The last piece has no right neighbour; drawing it leaves this round without effect.
        if (i + 1 < pieces.size()) std::swap(pieces[i], pieces[i + 1]);
        break;
      case 3: {
        // rename an identifier: keep its trailing blanks
        std::string& p = pieces[i];
        size_t end = 0;
        while (end < p.size() && (isIdentChar(p[end]))) ++end;
        // The piece does not start with an identifier character, so there is nothing to rename.
        // The test looks at characters and not at the token kind, which makes keywords candidates
        // too.
        if (end == 0) break;
        std::string replacement = !idents.empty() && rng.chance(70) ? rng.pick(idents) : std::string("renamed");
        // Identifier texts were cut with their trailing blanks, so only the leading name part is
        // taken. Replacing "x " by "value\n" gives end 1 and rend 5, hence "value" followed by the
        // old blank.
        size_t rend = 0;
        while (rend < replacement.size() && isIdentChar(replacement[rend])) ++rend;
        p = replacement.substr(0, rend) + p.substr(end);
        break;
      }
      case 4:
        pieces.insert(pieces.begin() + long(i), rng.pick(operators));
        break;
      case 5:
        pieces.insert(pieces.begin() + long(i), rng.pick(words));
        break;
      default:
        // now and then a piece the lexer reports
        if (rng.chance(30)) pieces.insert(pieces.begin() + long(i), rng.pick(lexicalTrouble));
        else pieces.insert(pieces.begin() + long(i), rng.pick(words));
        break;
    }
  }
  std::string out = head;
  // No separator is added, because each piece brings its own blanks along.
  for (const std::string& p : pieces) out += p;
  return out;
}

}  // namespace jix::full::differential
