// Declarations: attributes, functions, constants, extern forms, structs, enums, unions, aliases,
// interfaces, extend blocks, inner modules and imports, with their recovery paths.
#include <algorithm>
#include <string>
#include <vector>

#include "test_support.h"

namespace jix::JIX_NS::testing {
namespace {

using Lines = std::vector<std::string>;

// A whole source text, its module dump and its parse diagnostics.
struct ModuleCase {
  // The text must lex without errors, since a lexical error ends the run of the whole table.
  const char* source;
  // Items stand in source order, joined by one space. `nobody` marks a function without a body,
  // while `{}` gives `(block)`. The placeholder for an unreadable declaration has an empty name,
  // hence the two spaces in `(func  (params) nobody)`.
  const char* dump;
  // Entries read "line:column: message" and are compared in the order they were reported, not
  // sorted by position. The "expected declaration" of a failed attempt carries the attempt's
  // start, so it can follow entries with larger columns.
  Lines diagnostics;
};

// Runs a table of whole-module cases. A wrong dump or diagnostic list fails that row and the loop
// goes on, so one run shows the other broken rows too.
void checkModules(const std::vector<ModuleCase>& cases) {
  for (const ModuleCase& c : cases) {
    // The checks sit in one shared loop, so a failure's own position does not tell the rows apart;
    // the trace adds the source text.
    SCOPED_TRACE(c.source);
    ParsedSource r = parseSource(c.source);
    // A fatal assertion returns from this helper only: the remaining rows are skipped, but the
    // calling test carries on after the call. Fatal assertions also need a function returning
    // void.
    ASSERT_FALSE(hasErrors(r.lex));
    EXPECT_EQ(dumpModule(r.module()), c.dump);
    EXPECT_EQ(r.diagnostics, c.diagnostics);
  }
}

// One declaration read by parseDecl, with the tokens it leaves unread.
struct DeclCase {
  const char* source;
  const char* dump;
  Lines diagnostics;
  // Unread tokens by their text, with a newline written as a backslash and an n; the end of file
  // is not listed. For "const N = 5;" the list is empty, which shows that the closing ';' belongs
  // to the declaration.
  Lines rest;
};

// Reads a single declaration, so what follows stays visible in `rest`. Through checkModules the
// same leftovers would be parsed as further items: "func f() -> int\n{}" leaves three tokens here,
// but yields a second, unreadable function there.
void checkDecls(const std::vector<DeclCase>& cases) {
  for (const DeclCase& c : cases) {
    SCOPED_TRACE(c.source);
    ParsedPiece r = parseDeclText(c.source);
    ASSERT_FALSE(hasErrors(r.lex));
    EXPECT_EQ(r.dump, c.dump);
    EXPECT_EQ(r.diagnostics, c.diagnostics);
    EXPECT_EQ(r.rest, c.rest);
  }
}

// Leaves out the offset, so the location tests below check line and column only. Both count from
// 1.
std::string at(SourceLocation loc) { return std::to_string(loc.line) + ":" + std::to_string(loc.column); }

// Uses EXPECT because a fatal assertion cannot stand in a function that returns a value. An empty
// module gives null, which callers must check before use; with several items the failure is
// recorded and the first is still returned. The pointer comes from r's module, so callers keep r
// alive while they use it.
const Decl* onlyItem(const ParsedSource& r) {
  EXPECT_EQ(r.module().items.size(), 1u);
  return r.module().items.empty() ? nullptr : r.module().items[0];
}

// ---- attributes ------------------------------------------------------------------------------

LEVEL_TEST(DeclAttrs, GroupsReachFunctionsExternsAndNothingElse) {
  // Where an attribute has no effect, it is dropped without a diagnostic: the struct and the
  // import dump just as they would without their group. Rows that expect an empty diagnostic list
  // therefore matter as much as the dumps.
  checkModules({
      {"@[Checked]\nfunc Main() -> int {}", "(func Main @Checked (params) -> int (block))", {}},
      {"@[Checked] @[Shared] func f()", "(func f @Checked (params) nobody)", {}},
      // Names compare exactly; unknown names (Shared at the base level too) are ignored.
      {"@[checked] @[Other] func f()", "(func f (params) nobody)", {}},
      {"@[Shared] func SharedFunc() -> int { return 42; }",
       "(func SharedFunc (params) -> int (block (return 42)))",
       {}},
      {"@[Checked] struct S { x: int }", "(struct S (x int))", {}},
      {"@[Checked] import a", "(import single a)", {}},
      {"@[Import(lib: \"m\")] extern func f(x: int) -> int;",
       "(extern-func f lib \"m\" (params (x int)) -> int)",
       {}},
      // The last Import group wins; another key reads nothing more.
      {"@[Import(lib: \"a\")] @[Import(lib: \"b\")] extern {}", "(extern-block lib \"b\")", {}},
      {"@[Import(lib: \"a\")] @[Import(other)] extern {}", "(extern-block lib \"a\")", {}},
      // The missing '[' is reported, the name still counts, and the missing ']' too.
      {"@Checked func f()",
       "(func f @Checked (params) nobody)",
       {"1:2: expected '[' after '@' (got identifier)", "1:10: expected ']' (got 'func')"}},
  });
}

// A failed expect keeps the token it found, so the checks after it complain at the same position.
// In "@[Checked, Shared] func f()" the ',' fails as ']' at 1:10, then the dispatch meets that ','
// and gives up with a report at 1:1. Recovery skips to `func`, and f is read without the
// attributes.
LEVEL_TEST(DeclAttrs, MalformedGroupsEndInAnUnreadableDeclaration) {
  // A missing ':' alone does no lasting harm: in "@[Import(lib \"m\")]" the string is the very
  // token wanted next, so the group closes normally and the block keeps its library.
  checkModules({
      // A group on a later line is not an attribute group: the attempt fails at its first '@'.
      {"@[Checked]\n@[Shared]\nfunc f()",
       "(func  (params) nobody) (func f (params) nobody)",
       {"1:1: expected declaration"}},
      {"@[Checked, Shared] func f()",
       "(func  (params) nobody) (func f (params) nobody)",
       {"1:10: expected ']' (got ',')", "1:1: expected declaration"}},
      {"@[Import(name: \"m\")] extern func f();",
       "(func  (params) nobody) (extern-func f (params))",
       {"1:14: expected ')' (got ':')", "1:14: expected ']' (got ':')", "1:1: expected declaration"}},
      {"@[Import(lib \"m\")] extern {}",
       "(extern-block lib \"m\")",
       {"1:14: expected ':' (got string literal)"}},
      // The mismatching token's text is the library all the same.
      {"@[Import(lib: m)] extern {}",
       "(func  (params) nobody) (extern-block)",
       {"1:15: expected string literal (got identifier)", "1:15: expected ')' (got identifier)",
        "1:15: expected ']' (got identifier)", "1:1: expected declaration"}},
      {"@[5] func f()",
       "(func  (params) nobody) (func f (params) nobody)",
       {"1:3: expected attribute name (got integer literal)", "1:3: expected ']' (got integer literal)",
        "1:1: expected declaration"}},
  });
}

// Calls parseAttrs directly, which shows the record and the cursor before a declaration form has
// picked out the attributes it uses.
LEVEL_TEST(DeclAttrs, RecordFields) {
  struct Case {
    const char* source;
    bool checked;
    bool shared;  // expected at the full level only
    // Empty when no Import group gave a library. A token of the wrong kind still leaves its text
    // here, so the last row expects "5" in place of the earlier "x".
    const char* lib;
    // In the last row the first group takes 9 tokens and the second takes 6, from '@' through ':'.
    // The 5 then fails as a string, as ')' and as ']' without being consumed, so the cursor rests
    // at 15.
    int64_t pos;  // tokens consumed
  };
  const Case cases[] = {
      {"func", false, false, "", 0},
      {"@[Shared] @[Checked] func", true, true, "", 8},
      {"@[Import(lib: \"x\")] @[Import(lib: 5)] func", false, false, "5", 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    LexResult lex = tokenize(c.source, "test.jix");
    auto module = newModule("test.jix", {});
    // The parser is built by hand because the test needs p.pos after one call; the module is there
    // only because the constructor asks for one.
    Parser p(lex.tokens, "test.jix", *module);
    Attributes a = p.parseAttrs();
    EXPECT_EQ(a.checked, c.checked);
#if JIX_FULL_LEVEL
    EXPECT_EQ(a.shared, c.shared);
#endif
    EXPECT_EQ(std::string(a.importLib), c.lib);
    EXPECT_EQ(p.pos, c.pos);
  }
}

// ---- functions and parameters ----------------------------------------------------------------

LEVEL_TEST(DeclFunc, ParameterLists) {
  // Commas between parameters are optional, and a missing type becomes `<error>` so that the
  // parameter stays in the list. In "func f(... 5)" the 5 is reported as the variadic name and
  // kept, then tried again as an ordinary parameter. Only after that second failure is it dropped;
  // without the drop the loop would never reach the ')'.
  checkDecls({
      {"func f(a: int b: int)", "(func f (params (a int) (b int)) nobody)", {}, {}},
      {"func f(self: &Box, x: int = 3, ...args int)",
       "(func f (params (self (&Box)) (x int = 3) (...args int)) nobody)",
       {},
       {}},
      {"func f(...a int, b: int = 1, c: int, ...self T)",
       "(func f (params (...a int) (b int = 1) (c int) (...self T)) nobody)",
       {},
       {}},
      {"func f(a, b: int)",
       "(func f (params (a <error>) (b int)) nobody)",
       {"1:9: expected ':' after parameter name (got ',')", "1:9: expected type expression"},
       {}},
      // The colon is no part of a variadic parameter; the next parameter's expect consumes it.
      {"func f(...args: int)",
       "(func f (params (...args <error>) (: int)) nobody)",
       {"1:15: expected type expression", "1:15: expected parameter name (got ':')"},
       {}},
      {"func f(... 5)",
       "(func f (params (...5 <error>) (5 <error>)) nobody)",
       {"1:12: expected parameter name after '...' (got integer literal)", "1:12: expected type expression",
        "1:12: expected parameter name (got integer literal)",
        "1:12: expected ':' after parameter name (got integer literal)", "1:12: expected type expression"},
       {}},
      // Without '(' the list reads on, skipping every token that starts no parameter.
      {"func f {",
       "(func f (params ({ <error>)) nobody)",
       {"1:8: expected '(' (got '{')", "1:8: expected parameter name (got '{')",
        "1:8: expected ':' after parameter name (got '{')", "1:8: expected type expression",
        "1:9: expected ')' to close parameter list (got end of file)"},
       {}},
      {"func f(\n",
       "(func f (params (\\n <error>)) nobody)",
       {"1:8: expected parameter name (got newline)", "1:8: expected ':' after parameter name (got newline)",
        "1:8: expected type expression", "2:1: expected ')' to close parameter list (got end of file)"},
       {}},
  });
}

// A body must begin on the signature's line. A ';' after the signature is consumed, but a newline
// there is left for the caller.
LEVEL_TEST(DeclFunc, SignaturesAndBodies) {
  // In the nameless row the '(' serves twice: its text becomes the function's name, and since it
  // was not consumed it still opens the parameter list. That is why one diagnostic is enough and
  // the parameter x is read normally.
  checkDecls({
      {"func f() -> int;", "(func f (params) -> int nobody)", {}, {}},
      {"func f() -> int\n{}", "(func f (params) -> int nobody)", {}, {"\\n", "{", "}"}},
      {"func f<T>(x: T) -> T { return x }", "(func f <T> (params (x T)) -> T (block (return x)))", {}, {}},
      {"pub const func f() {}", "(func f pub const (params) (block))", {}, {}},
      {"async func f() {} x", "(func f async (params) (block))", {}, {"x"}},
      {"func (x: int) {}",
       "(func ( (params (x int)) (block))",
       {"1:6: expected function name (got '(')"},
       {}},
  });
  // A body on the next line is an unreadable declaration of its own.
  checkModules({
      {"func f() -> int\n{}", "(func f (params) -> int nobody) (func  (params) nobody)",
       {"2:1: expected declaration"}},
  });
}

// A function is placed at its `func` keyword, after any `pub`, so the expected column is 5 and not
// 1. A variadic parameter is placed at its '...', not at its name: column 20, where the name b
// stands at 23.
LEVEL_TEST(DeclFunc, Locations) {
  ParsedSource r = parseSource("pub func f(a: int, ...b int) {}");
  const Decl* f = onlyItem(r);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(at(f->loc), "1:5");
  ASSERT_EQ(f->declFuncParams().size(), 2u);
  EXPECT_EQ(at(f->declFuncParams()[0].loc), "1:12");
  EXPECT_EQ(at(f->declFuncParams()[1].loc), "1:20");
  EXPECT_EQ(r.diagnostics, Lines{});
}

// ---- constants -------------------------------------------------------------------------------

LEVEL_TEST(DeclConst, Forms) {
  // In "const = 5" the '=' is reported as the name, kept, and then accepted as the real '=', which
  // gives the dump `= = 5` with one diagnostic. In "const N 5" the 5 fails as '=' but is still
  // there to be read as the value.
  checkDecls({
      {"const N = 5;", "(const N = 5)", {}, {}},
      {"pub const N: int = 5 x", "(const N pub : int = 5)", {}, {"x"}},
      {"const N 5", "(const N = 5)", {"1:9: expected '=' in const declaration (got integer literal)"}, {}},
      {"const = 5", "(const = = 5)", {"1:7: expected constant name (got '=')"}, {}},
  });
  ParsedSource r = parseSource("\nconst N = 1");
  const Decl* d = onlyItem(r);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(at(d->loc), "2:1");
}

// ---- extern ----------------------------------------------------------------------------------

LEVEL_TEST(DeclExtern, Forms) {
  // Modifiers of a block pass to its members: `pub` shows on x and g but not on the block, and
  // Checked reaches the function inside. Checked on a single extern function is lost instead.
  // Members may follow one another with no separator.
  checkDecls({
      {"extern { func f(); x: int; }", "(extern-block (func f (params) nobody) (extern-var x int))", {}, {}},
      {"pub extern { x: int func g() }",
       "(extern-block (extern-var x pub int) (func g pub (params) nobody))",
       {},
       {}},
      {"pub extern x: int;", "(extern-var x pub int)", {}, {}},
      {"pub extern func f(a: int) -> int;", "(extern-func f pub (params (a int)) -> int)", {}, {}},
      // Type parameters, body and attributes of an extern function are read and dropped.
      {"extern func f<T>(x: T) { return x }", "(extern-func f (params (x T)))", {}, {}},
      {"@[Checked] extern func f();", "(extern-func f (params))", {}, {}},
      {"@[Checked] extern { func f(); }", "(extern-block (func f @Checked (params) nobody))", {}, {}},
  });
}

// A ';' is accepted after a member, but newlines inside the block are not skipped: each one is
// reported as a bad member and dropped. The multi-line row therefore expects a report at the end
// of both its first and its second line.
LEVEL_TEST(DeclExtern, Recovery) {
  // In "extern 5" no list loop surrounds the variable, so nothing drops the offending token. The
  // name, the ':' and the type all fail on the 5, and it remains in `rest`.
  checkDecls({
      {"extern {\n func f()\n}",
       "(extern-block (func f (params) nobody))",
       {"1:9: expected function or variable in extern block",
        "2:10: expected function or variable in extern block"},
       {}},
      {"extern { 5 ; }",
       "(extern-block)",
       {"1:10: expected function or variable in extern block",
        "1:12: expected function or variable in extern block"},
       {}},
      {"extern { x int", "(extern-block (extern-var x int))",
       {"1:12: expected ':' (got identifier)", "1:15: expected '}' to close extern block (got end of file)"},
       {}},
      {"extern 5",
       "(extern-var 5 <error>)",
       {"1:8: expected variable name (got integer literal)", "1:8: expected ':' (got integer literal)",
        "1:8: expected type expression"},
       {"5"}},
  });
}

LEVEL_TEST(DeclExtern, Locations) {
  ParsedSource r = parseSource("extern { func f(); x: int }\nextern func g()\nextern y: int");
  ASSERT_EQ(r.module().items.size(), 3u);
  const Decl* block = r.module().items[0];
  EXPECT_EQ(at(block->loc), "1:1");
  ASSERT_EQ(block->declExtBlockItems().size(), 2u);
  EXPECT_EQ(at(block->declExtBlockItems()[0]->loc), "1:10");  // its func
  EXPECT_EQ(at(block->declExtBlockItems()[1]->loc), "1:1");   // the extern keyword
  // The split seen inside the block holds for single forms too: a function is placed at `func`, a
  // variable at `extern`. A variable in a block therefore shares the block's own location.
  EXPECT_EQ(at(r.module().items[1]->loc), "2:8");
  EXPECT_EQ(at(r.module().items[2]->loc), "3:1");
  EXPECT_EQ(r.diagnostics, Lines{});
}

// ---- structs ---------------------------------------------------------------------------------

LEVEL_TEST(DeclStruct, Fields) {
  // Semicolons, commas, newlines or nothing at all may separate fields, and a trailing comma adds
  // no field. Keywords such as `type` and `match` work as field names. In "pub pub: int" the first
  // `pub` is the flag and the second is the name.
  checkModules({
      {"struct Point { x: int; y: int }", "(struct Point (x int) (y int))", {}},
      {"struct Point { x: int, y: int, }", "(struct Point (x int) (y int))", {}},
      {"struct Point { x: int y: int }", "(struct Point (x int) (y int))", {}},
      {"struct Point {\n\n  x: int\n  y: int\n\n}", "(struct Point (x int) (y int))", {}},
      {"pub struct S<T> { pub v: T }", "(struct S pub <T> (pub v T))", {}},
      {"struct S { type: int, match: int, discard: int, self: int }",
       "(struct S (type int) (match int) (discard int) (self int))",
       {}},
      {"struct S { pub pub: int }", "(struct S (pub pub int))", {}},
      {"struct S {}", "(struct S)", {}},
  });
}

// A field that cannot start still enters the list, named by the offending token and typed
// `<error>`. The 5 in "struct S { 5 }" draws three reports, for name, ':' and type, before the
// loop drops it and finds the '}'.
LEVEL_TEST(DeclStruct, Recovery) {
  // In "struct S { pub: int }" the `pub` is taken as the flag, so the name is sought at the ':' in
  // column 15. That ':' is reported and kept, then matches as the separator, which leaves a field
  // named ":" of type int.
  checkModules({
      // `mut` is no field name: one field named by it, skipped, then one named by the colon.
      {"struct S { mut: int }",
       "(struct S (mut <error>) (: int))",
       {"1:12: expected field name (got 'mut')", "1:12: expected ':' after field name (got 'mut')",
        "1:12: expected type expression", "1:15: expected field name (got ':')"}},
      {"struct S { pub: int }", "(struct S (pub : int))", {"1:15: expected field name (got ':')"}},
      {"struct S { 5 }",
       "(struct S (5 <error>))",
       {"1:12: expected field name (got integer literal)",
        "1:12: expected ':' after field name (got integer literal)", "1:12: expected type expression"}},
      {"struct S { x: int",
       "(struct S (x int))",
       {"1:18: expected '}' to close struct (got end of file)"}},
      {"struct { x: int }", "(struct { (x int))", {"1:8: expected struct name (got '{')"}},
      {"struct S x: int }", "(struct S (x int))", {"1:10: expected '{' to start struct body (got identifier)"}},
  });
}

LEVEL_TEST(DeclStruct, Locations) {
  ParsedSource r = parseSource("pub struct S {\n  pub a: int\n  b: int\n}");
  const Decl* d = onlyItem(r);
  ASSERT_NE(d, nullptr);
  // The struct is placed at its keyword, past `pub`, whereas a public field starts at its `pub`.
  // The two rules differ, so a change to one should not be carried over to the other.
  EXPECT_EQ(at(d->loc), "1:5");
  ASSERT_EQ(d->declStructFields().size(), 2u);
  EXPECT_EQ(at(d->declStructFields()[0].loc), "2:3");  // its pub
  EXPECT_EQ(at(d->declStructFields()[1].loc), "3:3");
  EXPECT_EQ(r.diagnostics, Lines{});
}

// ---- enums -----------------------------------------------------------------------------------

LEVEL_TEST(DeclEnum, Variants) {
  // Unnamed and named payload entries are dumped as two groups, unnamed first: "V(int, x: int, y:
  // T u8)" prints `int u8 x:int y:T`. The dump thus does not show how the two kinds were mixed in
  // the source.
  checkModules({
      {"enum E { A, B, C }", "(enum E (A) (B) (C))", {}},
      {"enum E {\n  A\n  B,\n\n  C\n}", "(enum E (A) (B) (C))", {}},
      {"enum E { A B C }", "(enum E (A) (B) (C))", {}},
      {"pub enum E: uint8 { A, B }", "(enum E pub : uint8 (A) (B))", {}},
      {"enum E { A(float64), B(w: float64, h: float64), C }",
       "(enum E (A float64) (B w:float64 h:float64) (C))",
       {}},
      {"enum E { V(int, x: int, y: T u8) V() }", "(enum E (V int u8 x:int y:T) (V))", {}},
      {"enum E { A = B, C = D }", "(enum E (A = B) (C = D))", {}},
      {"enum E { A(int) = B }", "(enum E (A int = B))", {}},
  });
}

// A discriminant must be an identifier. In "A = 1" the 1 is reported but its text is recorded, and
// being unread it is then tried as the next variant, which explains the extra `(1)` in the dump.
LEVEL_TEST(DeclEnum, Recovery) {
  // Enums take no type parameters. For "enum E<T> { A }" the '<' fails as '{', and the body loop
  // then reads '<', T, '>', '{' and A as five variants. T and A are valid names, so they draw no
  // report.
  checkModules({
      {"enum E { A = 1 }",
       "(enum E (A = 1) (1))",
       {"1:14: expected discriminant (got integer literal)", "1:14: expected variant name (got integer literal)"}},
      {"enum E<T> { A }",
       "(enum E (<) (T) (>) ({) (A))",
       {"1:7: expected '{' to start enum body (got '<')", "1:7: expected variant name (got '<')",
        "1:9: expected variant name (got '>')", "1:11: expected variant name (got '{')"}},
      // The payload loop drops a token that starts no type and keeps the error type.
      {"enum E { A(5 int) }", "(enum E (A <error> int))", {"1:12: expected type expression"}},
      {"enum E { A(int",
       "(enum E (A int))",
       {"1:15: expected ')' to close variant (got end of file)", "1:15: expected '}' to close enum (got end of file)"}},
      {"enum E { A(\nint) }",
       "(enum E (A <error> int))",
       {"1:12: expected type expression"}},
  });
  // A variant is placed at its name, and a blank or newline between variants adds no entry of its
  // own.
  ParsedSource r = parseSource("enum E {\n  A,\n  B(int)\n}");
  const Decl* d = onlyItem(r);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->declEnumVariants().size(), 2u);
  EXPECT_EQ(at(d->declEnumVariants()[0].loc), "2:3");
  EXPECT_EQ(at(d->declEnumVariants()[1].loc), "3:3");
}

// ---- unions and aliases ----------------------------------------------------------------------

LEVEL_TEST(DeclUnion, FieldsAndRecovery) {
  // Union fields are stricter than struct fields: a keyword is no field name here. In "union U {
  // type: int }" the `type` fails and is dropped, then the ':' in column 11 + 4 = 15 begins a
  // second field, which lacks a name but does get the type int.
  checkModules({
      {"pub union U { a: int; b: float32 }", "(union U pub (a int) (b float32))", {}},
      {"union U { a: int b: int; }", "(union U (a int) (b int))", {}},
      // Neither ',' nor a newline separates union fields: each is a field that reads nothing.
      {"union U { a: int, b: int }",
       "(union U (a int) (, <error>) (b int))",
       {"1:17: expected field name (got ',')", "1:17: expected ':' after field name (got ',')",
        "1:17: expected type expression"}},
      {"union U {\na: int }",
       "(union U (\\n <error>) (a int))",
       {"1:10: expected field name (got newline)", "1:10: expected ':' after field name (got newline)",
        "1:10: expected type expression"}},
      {"union U { type: int }",
       "(union U (type <error>) (: int))",
       {"1:11: expected field name (got 'type')", "1:11: expected ':' after field name (got 'type')",
        "1:11: expected type expression", "1:15: expected field name (got ':')"}},
      {"union U { a: int", "(union U (a int))", {"1:17: expected '}' to close union (got end of file)"}},
  });
  ParsedSource r = parseSource("union U { a: int; b: int }");
  const Decl* d = onlyItem(r);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->declUnionFields().size(), 2u);
  // The ';' after the first field belongs to that field, so the second one starts at b in column
  // 19.
  EXPECT_EQ(at(d->declUnionFields()[1].loc), "1:19");
}

// Follows the same pattern as constants: a missing name or '=' is reported once and the rest of
// the alias is still read. In "type = int" the single '=' is both the recorded name and the
// accepted separator.
LEVEL_TEST(DeclTypeAlias, Forms) {
  checkDecls({
      {"type Id = int;", "(type Id = int)", {}, {}},
      {"pub type Id = int x", "(type Id pub = int)", {}, {"x"}},
      {"type Id int", "(type Id = int)", {"1:9: expected '=' in type alias (got identifier)"}, {}},
      {"type = int", "(type = = int)", {"1:6: expected type alias name (got '=')"}, {}},
  });
}

// ---- interfaces and extend blocks ------------------------------------------------------------

LEVEL_TEST(DeclInterface, Members) {
  // Associated types and methods are kept in separate lists and dumped types first. In the last
  // row B is written after f, yet it appears before it. A method may carry a body, as g does.
  checkModules({
      {"interface I { type A; func f(self: &Self) -> int; }",
       "(interface I (type A) (func f (params (self (&Self))) -> int nobody))",
       {}},
      {"pub interface I {\n  type A\n\n  func f(self: &Self) -> int\n  func g() { return 1 }\n}",
       "(interface I pub (type A) (func f (params (self (&Self))) -> int nobody) "
       "(func g (params) (block (return 1))))",
       {}},
      {"interface I {}", "(interface I)", {}},
      // Inner lists of names must not disturb the associated-type list around them.
      {"interface I { type A func f() { import x::{a b} } type B }",
       "(interface I (type A) (type B) (func f (params) (block (import multi x {a b}))))",
       {}},
  });
}

// The stray `pub` draws six reports at 1:15 because the checks for a method and its first
// parameter all look at it before it is dropped. In "type; }" the ';' is recorded as the name and
// then consumed as the terminator, so that row has one report.
LEVEL_TEST(DeclInterface, Recovery) {
  checkModules({
      // A member that is no `type` is read as a method; its parameter list then reads on
      // through the body's closing brace.
      {"interface I { pub }",
       "(interface I (func pub (params (pub <error>) (} <error>)) nobody))",
       {"1:15: expected 'func' (got 'pub')", "1:15: expected function name (got 'pub')",
        "1:15: expected '(' (got 'pub')", "1:15: expected parameter name (got 'pub')",
        "1:15: expected ':' after parameter name (got 'pub')", "1:15: expected type expression",
        "1:19: expected parameter name (got '}')", "1:19: expected ':' after parameter name (got '}')",
        "1:19: expected type expression", "1:20: expected ')' to close parameter list (got end of file)",
        "1:20: expected '}' to close interface (got end of file)"}},
      {"interface I { type; }",
       "(interface I (type ;))",
       {"1:19: expected associated type name (got ';')"}},
      {"interface { }", "(interface {)", {"1:11: expected interface name (got '{')"}},
      {"interface I", "(interface I)",
       {"1:12: expected '{' to start interface body (got end of file)",
        "1:12: expected '}' to close interface (got end of file)"}},
  });
}

// An associated type here is given a value with '=', whereas an interface only names it. Newlines,
// including blank lines, may stand between members.
LEVEL_TEST(DeclExtend, Members) {
  checkModules({
      {"extend Box { func get(self: &Box) -> int { return 0; } }",
       "(extend Box (func get (params (self (&Box))) -> int (block (return 0))))",
       {}},
      {"extend Box<T> for I {\n  type A = T;\n\n  func f() {}\n}",
       "(extend Box <T> for I (type A = T) (func f (params) (block)))",
       {}},
      // `pub` is accepted and has no effect.
      {"pub extend Box { }", "(extend Box)", {}},
  });
}

// The messages call this form an "impl block", so they must be searched for under that name. In
// "extend {}" and "extend Box for {}" the '{' is recorded as the missing name and then still opens
// the body.
LEVEL_TEST(DeclExtend, Recovery) {
  checkModules({
      {"extend Box { type A T }", "(extend Box (type A = T))",
       {"1:21: expected '=' in associated type implementation (got identifier)"}},
      {"extend {}", "(extend {)", {"1:8: expected type name (got '{')"}},
      {"extend Box for {}", "(extend Box for {)", {"1:16: expected interface name (got '{')"}},
      {"extend Box {", "(extend Box)", {"1:13: expected '}' to close impl block (got end of file)"}},
      // A member that is no `type` is read as a method: here `x` becomes a parameter whose
      // type is missing and whose default value is 1.
      {"extend Box { const x = 1 }",
       "(extend Box (func const (params (const <error>) (x <error> = 1) (} <error>)) nobody))",
       {"1:14: expected 'func' (got 'const')", "1:14: expected function name (got 'const')",
        "1:14: expected '(' (got 'const')", "1:14: expected parameter name (got 'const')",
        "1:14: expected ':' after parameter name (got 'const')", "1:14: expected type expression",
        "1:22: expected ':' after parameter name (got '=')", "1:22: expected type expression",
        "1:26: expected parameter name (got '}')", "1:26: expected ':' after parameter name (got '}')",
        "1:26: expected type expression", "1:27: expected ')' to close parameter list (got end of file)",
        "1:27: expected '}' to close impl block (got end of file)"}},
  });
}

// Methods are placed at their `func` keyword in both kinds of block. The interface itself is
// placed after its `pub`, and the extend block at its own keyword.
LEVEL_TEST(DeclInterface, Locations) {
  ParsedSource r = parseSource("pub interface I {\n  func f()\n}\nextend B {\n  func g()\n}");
  ASSERT_EQ(r.module().items.size(), 2u);
  const Decl* i = r.module().items[0];
  const Decl* e = r.module().items[1];
  EXPECT_EQ(at(i->loc), "1:5");
  ASSERT_EQ(i->declInterfaceMethods().size(), 1u);
  EXPECT_EQ(at(i->declInterfaceMethods()[0]->loc), "2:3");
  EXPECT_EQ(at(e->loc), "4:1");
  ASSERT_EQ(e->declImplMethods().size(), 1u);
  EXPECT_EQ(at(e->declImplMethods()[0]->loc), "5:3");
  EXPECT_FALSE(e->isPub);
  EXPECT_EQ(r.diagnostics, Lines{});
}

// ---- modules ---------------------------------------------------------------------------------

LEVEL_TEST(DeclModule, Items) {
  // A module is named by the last segment of its path. An inner module keeps only the path written
  // on it: `a::b` inside m has the path a b, without m in front.
  checkModules({
      {"module a::b { struct S { x: int } }", "(module b (path a b) (struct S (x int)))", {}},
      {"module m { }", "(module m (path m))", {}},
      {"pub module m {}", "(module m pub (path m))", {}},
      {"module m {\n  func f() {}\n\n  module a::b { import x::{y} }\n}",
       "(module m (path m) (func f (params) (block)) (module b (path a b) (import multi x {y})))",
       {}},
  });
}

// Recovery does not stop at '}', so a bad item can swallow the end of its module. In "module m { x
// } func g() {}" the skip from x runs to `func`, g lands inside m, and the closing brace is missed
// at 1:27. With "x;" the skip ends after the ';' and the '}' closes m as intended.
LEVEL_TEST(DeclModule, Recovery) {
  checkModules({
      // An unreadable item recovers as at the top level, past the module's closing brace.
      {"module m { x } func g() {}",
       "(module m (path m) (func  (params) nobody) (func g (params) (block)))",
       {"1:12: expected declaration", "1:27: expected '}' to close module (got end of file)"}},
      {"module m { x; } func g() {}",
       "(module m (path m) (func  (params) nobody)) (func g (params) (block))",
       {"1:12: expected declaration"}},
      {"module a:: {}", "(module { (path a {))", {"1:12: expected module path segment (got '{')"}},
      {"module 5 {}", "(module 5 (path 5) (func  (params) nobody))",
       {"1:8: expected module name (got integer literal)",
        "1:8: expected '{' to start module body (got integer literal)", "1:8: expected declaration",
        "1:12: expected '}' to close module (got end of file)"}},
      {"module m",
       "(module m (path m))",
       {"1:9: expected '{' to start module body (got end of file)",
        "1:9: expected '}' to close module (got end of file)"}},
  });
}

// ---- imports ---------------------------------------------------------------------------------

LEVEL_TEST(DeclImport, Forms) {
  // The endings `::*`, `.*` and `...` all give the same glob import. Commas in a list of names are
  // optional, a trailing one adds no name, and a ';' after the import is consumed where one
  // stands.
  checkDecls({
      {"import a", "(import single a)", {}, {}},
      {"import a::b::c;", "(import single a b c)", {}, {}},
      {"import a::b::*", "(import glob a b)", {}, {}},
      {"import a::b.*;", "(import glob a b)", {}, {}},
      {"import a::b...", "(import glob a b)", {}, {}},
      {"import a::b::{x, y}", "(import multi a b {x y})", {}, {}},
      {"import a::{}", "(import multi a {})", {}, {}},
      {"import a::{x y,} z", "(import multi a {x y})", {}, {"z"}},
      {"pub import a", "(import single a)", {}, {}},
      {"import a\nb", "(import single a)", {}, {"\\n", "b"}},
  });
}

// After a '.' only '*' is accepted, and the import is already a glob when it fails: "import a.b"
// dumps as `glob a` and leaves b unread.
LEVEL_TEST(DeclImport, Recovery) {
  // In "import ::a" the leading '::' is recorded as the first segment, kept, and then accepted as
  // the separator before a. Newlines are not skipped between the braces, so each becomes an entry
  // with a report of its own.
  checkDecls({
      {"import a.b", "(import glob a)", {"1:10: expected '*' (got identifier)"}, {"b"}},
      {"import a::5", "(import single a 5)", {"1:11: expected import path segment (got integer literal)"}, {"5"}},
      {"import ::a", "(import single :: a)", {"1:8: expected import path segment (got '::')"}, {}},
      {"import a::{\nx\n}",
       "(import multi a {\\n x \\n})",
       {"1:12: expected name in multi-import (got newline)", "2:2: expected name in multi-import (got newline)"},
       {}},
      // The `5` stays unread and is dropped; the `,` then is an entry of its own.
      {"import a::{5, x}",
       "(import multi a {5 , x})",
       {"1:12: expected name in multi-import (got integer literal)", "1:13: expected name in multi-import (got ',')"},
       {}},
      {"import a::{x", "(import multi a {x})", {"1:13: expected '}' to close multi-import (got end of file)"}, {}},
  });
}

// ---- robustness ------------------------------------------------------------------------------

// Every prefix of a text that uses every declaration form must parse to an end: the list loops
// and bodies have to make progress however the input is cut off.
LEVEL_TEST(DeclRobustness, EveryPrefixEnds) {
  // Holds one top-level declaration per line, twelve in all. A new declaration form needs a line
  // here and a higher item count below.
  const std::string source =
      "pub @[Checked] @[Import(lib: \"m\")] func f<T: I>(self: &Box, x: int = 3, ...r int) -> int { return x }\n"
      "const N: int = 5;\n"
      "extern { func g(); v: int; }\n"
      "pub struct S<T> { pub a: T, type: int }\n"
      "enum E: uint8 { A(int, w: float64) = B, C }\n"
      "union U { a: int; b: float32 }\n"
      "type Id = int\n"
      "interface I { type A; func m(self: &Self) -> int; }\n"
      "extend Box<T> for I { type A = T; func m(self: &Self) -> int { return 0 } }\n"
      "module a::b { struct T { x: int } }\n"
      "import a::b::{x, y}\n"
      "import a.*\n";
  // The full text has to parse without diagnostics first. Otherwise the prefixes would exercise
  // recovery from a mistake in the text, not from the cut.
  ParsedSource whole = parseSource(source);
  EXPECT_EQ(whole.diagnostics, Lines{});
  EXPECT_EQ(whole.module().items.size(), 12u);
  // Cuts fall at each byte, so also inside tokens, such as halfway through the string "m". For
  // that reason neither lexical errors nor diagnostics are checked: returning at all is the test,
  // and a loop that stopped advancing would hang here. The uncut text was covered above, so n
  // stops one short of it.
  for (size_t n = 0; n < source.size(); ++n) {
    ParsedSource r = parseSource(std::string_view(source).substr(0, n));
    (void)r;
  }
}

// Nested modules recurse through parseDecl, whose nesting guard ends them with a diagnostic.
LEVEL_TEST(DeclRobustness, DeeplyNestedModules) {
  std::string source;
  // None of the modules is closed, so each new one lies inside the one before.
  for (int i = 0; i < 20000; ++i) source += "module m { ";
  ParsedSource r = parseSource(source);
  // The nested modules all belong to the first, so the top level holds a single item however deep
  // the text goes.
  ASSERT_EQ(r.module().items.size(), 1u);
  // Counts only the nesting messages, because other reports may stand beside them. The expected 1
  // means that the guard speaks once for the whole input, not once per level on the way out.
  EXPECT_EQ(std::count_if(r.diagnostics.begin(), r.diagnostics.end(),
                          [](const std::string& d) { return d.ends_with(": nesting too deep"); }),
            1);
}

}  // namespace
}  // namespace jix::JIX_NS::testing
