// Helpers shared by the test suites. Each suite source is compiled once per language level; the
// LEVEL_TEST macro gives its suites a level suffix so both builds link into one binary.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ast.h"
#include "lexer.h"
#include "parser.h"

#define JIX_TEST_CAT2(a, b) a##b
#define JIX_TEST_CAT(a, b) JIX_TEST_CAT2(a, b)
#if JIX_FULL_LEVEL
#define JIX_LEVEL_SUFFIX _Full
#else
#define JIX_LEVEL_SUFFIX _Base
#endif
#define LEVEL_TEST(suite, name) TEST(JIX_TEST_CAT(suite, JIX_LEVEL_SUFFIX), name)

namespace jix::JIX_NS::testing {

// "line:column: message", one diagnostic per entry, for compact expectations.
std::vector<std::string> formatDiagnostics(const std::vector<Diagnostic>& diagnostics);
std::vector<std::string> formatDiagnostics(const DiagnosticList& diagnostics);

// Compact one-line dumps of trees, for expectations written beside their inputs:
//   expressions  42  x  self  a::b  (+ a b)  (= a b)  (u- x)  (p++ x)  (? c a b)  (.. a b)  (..= a b)
//                (call f a b)  (generic f int)  (index a i)  (. a name)  (init P <int> (x 1))
//                (slice a b)  (... xs)  (tuple a b)  (as x T)  (is x T)  (try x)  (unwrap x)
//                (spawn f a)  (await x)  (borrow x)  (borrow-mut x)  (block s...)  (match s (arm P E)...)
//                (sizeof T)  #line
//   types        int  Box<int, A>  a::b::C  T[]  T[4]  (own T)  (*T)  (&T)  (&'a T)  (&mut T)
//                (&'a mut T)  (&dyn I)  (A, B)  ()  <error>  Self
//   patterns     _  42  x  (.. lo hi)  (..= lo hi)  (enum a::B p (name: p))  (struct P (x: p))
//                (tuple p q)  (if p guard)
//   statements   an expression statement is its expression; (let x : T = e)  (var x)  (if c B
//                (elif c B) (else B))  (while c B)  (do B c)  (loop B)  (for x e B)  (return)
//                (return e)  (break)  (break L)  (continue)  (continue L)  (static_assert c m)
//                (comptime B)  (emit e)  (match-stmt s (arm P E))  a nested declaration as itself
//   declarations (func f pub @Checked const async <T, U: I, 'a lifetime> (params (x int) (y int = 3)
//                (...r int)) -> int (block ...))  -- a body-less function ends in "nobody";
//                (struct S pub <T> (x int) (pub y T))  (enum E pub : uint8 (A) (B int w:float64)
//                (C = D))  (union U (a int))  (type Id pub = int)  (const N pub : int = 5)
//                (interface I pub (type A) (func ...))  (extend Box <T> for I (type A = T) (func ...))
//                (module b pub (path a b) items...)  (import single a b)  (import glob a)
//                (import multi a {x y})  (extern-func f pub lib "m" (params ...) -> int)
//                (extern-var x pub int)  (extern-block lib "m" items...)
// Texts that hold bytes below 0x20 show them escaped (\n, \t, \xNN).
// With locations on, every node and every record that has a location shows it first, as
// "@line:column:offset ", and literals show their token as (lit KIND @loc TEXT).
void setDumpLocations(bool on);
std::string dumpExpr(const Expr* e);
std::string dumpType(const TypeExpr* t);
std::string dumpPattern(const Pattern* p);
std::string dumpStmt(const Stmt* s);
std::string dumpBlock(const Block* b);
std::string dumpDecl(const Decl* d);
// The top-level declarations, separated by blanks.
std::string dumpModule(const Module& m);

// A whole source text lexed and parsed with file name "test.jix".
struct ParsedSource {
  LexResult lex;
  ParseResult parse;
  std::vector<std::string> diagnostics;  // parse diagnostics, formatted
  const Module& module() const { return *parse.module; }
};
ParsedSource parseSource(std::string_view source);

// One construct read by a chosen parser function from the start of a source text. `dump` is the
// construct's dump, `rest` the texts of the tokens left unread (a newline shown as "\\n"; the final
// end of file excluded), and `diagnostics` the formatted parse diagnostics.
struct ParsedPiece {
  std::string dump;
  std::vector<std::string> diagnostics;
  std::vector<std::string> rest;
  // Keep the tree alive for tests that inspect nodes.
  LexResult lex;
  std::shared_ptr<Module> module;
  const void* node = nullptr;
};
// One row of a table test over a single construct: the source, the construct's dump, the
// formatted diagnostics and the texts of the tokens left unread.
struct PieceCase {
  std::string source;
  std::string dump;
  std::vector<std::string> diagnostics = {};
  std::vector<std::string> rest = {};
};
// Reads each row's source with `read` and checks dump, diagnostics and rest.
void expectPieces(ParsedPiece (*read)(std::string_view), const std::vector<PieceCase>& cases);

ParsedPiece parseExprText(std::string_view source);
ParsedPiece parseTypeText(std::string_view source);
ParsedPiece parsePatternText(std::string_view source);
ParsedPiece parseStmtText(std::string_view source);
ParsedPiece parseBlockText(std::string_view source);
ParsedPiece parseDeclText(std::string_view source);

}  // namespace jix::JIX_NS::testing
