// The two report programs run end to end: each case builds a scratch tree with `work/` and
// `_selfhost/src/ast.jix` beside it, runs the program in `work/` and compares its exact output and
// exit status. The bundled syntax-tree file is also checked directly through the base-level library.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "lexer.h"
#include "parser.h"
#include "program_run.h"
#include "text_file.h"
#include "report_input.h"

namespace {

namespace fs = std::filesystem;

using jix::testing::ProgramRun;
using jix::testing::readText;

// A scratch tree root/work and root/_selfhost/src, removed again with the object.
class Sandbox {
 public:
  Sandbox() : root_("jix-programs") {
    fs::create_directories(root_.path() / "work");
    fs::create_directories(root_.path() / "_selfhost" / "src");
  }
  explicit Sandbox(const std::string& source) : Sandbox() {
    std::ofstream(input(), std::ios::binary) << source;
  }
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  fs::path input() const { return root_.path() / "_selfhost" / "src" / "ast.jix"; }

  // Runs `program` with work/ as its working directory, no arguments and no input.
  ProgramRun run(const char* program) const {
    jix::testing::RunOptions options;
    options.workingDir = (root_.path() / "work").string();
    return jix::testing::runProgram(program, options);
  }

 private:
  jix::testing::ScratchDir root_;
};

struct ReportCase {
  const char* label;
  const char* source;
  const char* inventory;  // struct_inventory's standard output
  const char* probe;      // front_probe's standard output
};

const ReportCase kReportCases[] = {
    {"empty file", "", "Module items: 0\n", "Tokens: 1\nErrors: false\nParsed OK, items: 0\n"},
    {"functions and enums only",
     "enum Color { Red, Green }\nfunc paint(c: Color) {}\nenum Shape { Circle(float64) }\n",
     "Module items: 3\n",
     "Tokens: 28\nErrors: false\nParsed OK, items: 3\n"
     "Decl 0 kind=dkEnum\nDecl 1 kind=dkFunc name=paint\nDecl 2 kind=dkEnum\n"},
    {"public, empty and multi-line structs",
     "pub struct Point { x: int; y: int }\nstruct Unit {}\nstruct Pair<T> {\n  pub first: T\n  second: T\n}\n",
     "Module items: 3\nStruct: Point fields: 2\nStruct: Unit fields: 0\nStruct: Pair fields: 2\n",
     "Tokens: 37\nErrors: false\nParsed OK, items: 3\nDecl 0 kind=dkStruct\nDecl 1 kind=dkStruct\nDecl 2 kind=dkStruct\n"},
    {"inner modules: nested, with a path, empty",
     "module outer {\n"
     "  struct A { x: int }\n"
     "  func f() {}\n"
     "  module inner {\n"
     "    struct Hidden { y: int }\n"
     "  }\n"
     "  struct B { a: int, b: int, c: int }\n"
     "}\n"
     "module a::b { struct S { x: int } }\n"
     "module empty {}\n"
     "struct Top { t: int }\n",
     "Module items: 4\n"
     "Inner module: outer items: 4\n"
     "  Struct: A fields: 1\n"
     "  Struct: B fields: 3\n"
     "Inner module: b items: 1\n"
     "  Struct: S fields: 1\n"
     "Inner module: empty items: 0\n"
     "Struct: Top fields: 1\n",
     "Tokens: 79\nErrors: false\nParsed OK, items: 4\n"
     "Decl 0 kind=dkModule\nDecl 1 kind=dkModule\nDecl 2 kind=dkModule\nDecl 3 kind=dkStruct\n"},
    {"one declaration of each kind",
     "func f() {}\nstruct S {}\nenum E { A }\nunion U { a: int }\ninterface I {}\nextend S {}\n"
     "module m {}\nimport a::b\nconst C = 1\ntype T = int\nextern func g()\nextern v: int\nextern {}\n",
     "Module items: 13\nStruct: S fields: 0\nInner module: m items: 0\n",
     "Tokens: 72\nErrors: false\nParsed OK, items: 13\n"
     "Decl 0 kind=dkFunc name=f\nDecl 1 kind=dkStruct\nDecl 2 kind=dkEnum\nDecl 3 kind=dkUnion\n"
     "Decl 4 kind=dkInterface\nDecl 5 kind=dkImpl\nDecl 6 kind=dkModule\nDecl 7 kind=dkUse\n"
     "Decl 8 kind=dkConst\nDecl 9 kind=dkTypeAlias\nDecl 10 kind=dkExternFunc\nDecl 11 kind=dkExternVar\n"
     "Decl 12 kind=dkExternBlock\n"},
    // Each unreadable declaration leaves an empty function; the one inside m recovers past the
    // module's '}', so After becomes m's second item.
    {"unreadable declarations",
     "func a() {}\nlet x = 1\nfunc b() {}\nx; y;\nstruct S {}\nmodule m { 5 }\nstruct After { x: int }\n",
     "Module items: 7\nStruct: S fields: 0\nInner module: m items: 2\n  Struct: After fields: 1\n",
     "Tokens: 44\nErrors: false\nParsed OK, items: 7\n"
     "Decl 0 kind=dkFunc name=a\nDecl 1 kind=dkFunc name=\nDecl 2 kind=dkFunc name=b\n"
     "Decl 3 kind=dkFunc name=\nDecl 4 kind=dkFunc name=\nDecl 5 kind=dkStruct\nDecl 6 kind=dkModule\n"},
    {"backtick string: lexical errors at the base level",
     "func f() {\n  let s = `raw`\n}\nstruct Raw { text: str }\n",
     "Module items: 2\nStruct: Raw fields: 1\n",
     "Tokens: 24\nErrors: true\nParsed OK, items: 2\nDecl 0 kind=dkFunc name=f\nDecl 1 kind=dkStruct\n"},
    {"borrow is a name at the base level",
     "func borrow(borrow: int) -> int {\n  return borrow & borrow\n}\n",
     "Module items: 1\n",
     "Tokens: 19\nErrors: false\nParsed OK, items: 1\nDecl 0 kind=dkFunc name=borrow\n"},
};

TEST(ReportPrograms, ReportWhatTheInputHolds) {
  for (const ReportCase& c : kReportCases) {
    SCOPED_TRACE(c.label);
    Sandbox box(c.source);
    ProgramRun inventory = box.run(STRUCT_INVENTORY_PATH);
    EXPECT_EQ(inventory.out, c.inventory);
    EXPECT_EQ(inventory.err, "");
    EXPECT_EQ(inventory.status, 0);
    ProgramRun probe = box.run(FRONT_PROBE_PATH);
    EXPECT_EQ(probe.out, c.probe);
    EXPECT_EQ(probe.err, "");
    EXPECT_EQ(probe.status, 0);
  }
}

TEST(ReportPrograms, InputFileThatCannotBeRead) {
  Sandbox missing;
  Sandbox directory;
  fs::create_directory(directory.input());  // opens, but reading it fails
  for (const char* program : {STRUCT_INVENTORY_PATH, FRONT_PROBE_PATH}) {
    SCOPED_TRACE(program);
    ProgramRun run = missing.run(program);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "cannot open: ../_selfhost/src/ast.jix\n");
    EXPECT_EQ(run.status, 1);

    run = directory.run(program);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("cannot open: ../_selfhost/src/ast.jix: ", 0), 0u) << run.err;
    EXPECT_EQ(run.status, 1);
  }
}

TEST(ReportPrograms, BundledSyntaxTreeFile) {
  Sandbox box(readText(SELFHOST_AST_PATH));
  ProgramRun inventory = box.run(STRUCT_INVENTORY_PATH);
  EXPECT_EQ(inventory.out, readText(fs::path(PROGRAMS_FIXTURE_DIR) / "ast_inventory.expected"));
  EXPECT_EQ(inventory.status, 0);
  ProgramRun probe = box.run(FRONT_PROBE_PATH);
  EXPECT_EQ(probe.out, readText(fs::path(PROGRAMS_FIXTURE_DIR) / "ast_probe.expected"));
  EXPECT_EQ(probe.status, 0);
}

// The reports show no diagnostics, so the promise that the bundled file is clean Jix at the base
// level is checked here, through the library.
TEST(BundledSyntaxTreeFile, LexesAndParsesWithoutDiagnostics) {
  using namespace jix::base;
  std::string source = readText(SELFHOST_AST_PATH);
  ASSERT_FALSE(source.empty());
  LexResult lexed = tokenize(source, "ast.jix");
  ParseResult parsed = parse(lexed.tokens, "ast.jix");
  std::vector<std::string> found;
  for (const auto* list : {&lexed.diagnostics, &parsed.diagnostics}) {
    for (const jix::Diagnostic& d : *list) {
      found.push_back(std::to_string(d.loc.line) + ":" + std::to_string(d.loc.column) + ": " + d.message);
    }
  }
  EXPECT_EQ(found, std::vector<std::string>{});
}

// A violated invariant inside the front end ends the report with status 1 and an error report,
// and what was printed before it stays printed.
TEST(RunReport, FrontEndErrorEndsTheReport) {
  Sandbox box("struct S {}\n");
  auto body = [](jix::SourceText&& source) {
    using namespace jix::base;
    LexResult lexed = tokenize(std::move(source), "ast.jix");
    ParseResult parsed = parse(lexed.tokens, "ast.jix");
    std::cout << "Parsed OK, items: " << parsed.module->items.size() << '\n';
    std::cout << parsed.module->items[0]->declFuncName() << '\n';  // a struct has no function name
  };
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  int status = jix::report::runReport(box.input().c_str(), body);
  std::string err = ::testing::internal::GetCapturedStderr();
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out, "Parsed OK, items: 1\n");
  EXPECT_EQ(err, "error: field 'declFuncName' is not accessible for type 'Decl' using 'kind = dkStruct'\n");
}

}  // namespace
