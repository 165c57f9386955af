// Blocks and statements.
//
// Statements need no separator: after a statement an optional ';' is taken where the form allows
// one, and the next statement starts at whatever token follows. Newlines between statements are
// skipped by the block loop; inside a statement they are skipped only around the else chain of an
// `if` and around the arms of a statement-level `match` (expressions swallow the newlines that
// follow them on their own).
#include "parser.h"

namespace jix::JIX_NS {
namespace {

// The optional ';' after a form that allows one.
void takeSemicolon(Parser& p) {
  if (p.check(tkSemicolon)) p.skip();
}

// The head expression of `if`, `else if`, `while`, `for` and a statement-level `match`: read with
// struct literals off, so `if x == P { ... }` opens the body at the brace. The switch is set
// afterwards, not restored: whatever it was before the head, it is on after it.
Expr* parseHead(Parser& p) {
  p.allowStructLit = false;
  Expr* e = p.parseExpr();
  p.allowStructLit = true;
  return e;
}

// letStmt = ( "let" NAME [ ":" type ] "=" expr | "var" NAME [ ":" type ] [ "=" expr ] ) [ ";" ]
Stmt* parseLetStmt(Parser& p, SourceLocation loc) {
  bool isVar = p.check(tkVar);
  p.skip();
  Stmt* s = p.arena.newStmt(skLet, loc);
  s->stmtLetMut() = isVar;
  // On a missing name the token found names the variable and stays for the next statement.
  s->stmtLetName() = p.expectText(tkIdent, "expected variable name");
  if (p.check(tkColon)) {
    p.skip();
    s->stmtLetType() = p.parseType();
  }
  if (p.check(tkAssign)) {
    p.skip();
    s->stmtLetInit() = p.parseExpr();
  } else if (!isVar) {
    p.expectSkip(tkAssign, "expected '=' in let statement");
  }
  takeSemicolon(p);
  return s;
}

// ifStmt = "if" expr block { newline } { "else" { newline } "if" expr block { newline } }
//          [ "else" { newline } block ]
Stmt* parseIfStmt(Parser& p, SourceLocation loc) {
  p.skip();
  Stmt* s = p.arena.newStmt(skIf, loc);
  s->stmtIfCond() = parseHead(p);
  s->stmtIfThen() = p.parseBlock();
  p.skipNewlines();
  Parser::ListBuilder<ElseIf> elseIfs(p);
  while (p.check(tkElse)) {
    SourceLocation elseLoc = p.currentLoc();
    p.skip();
    p.skipNewlines();
    if (!p.check(tkIf)) {
      // The final else block ends the chain; the newlines after it are left to the block loop.
      s->stmtIfElse() = p.parseBlock();
      break;
    }
    p.skip();
    Expr* cond = parseHead(p);
    Block* body = p.parseBlock();
    elseIfs.push(ElseIf{elseLoc, cond, body});
    p.skipNewlines();
  }
  s->stmtIfElseIfs() = elseIfs.finish();
  return s;
}

// whileStmt = "while" expr block
Stmt* parseWhileStmt(Parser& p, SourceLocation loc) {
  p.skip();
  Stmt* s = p.arena.newStmt(skWhile, loc);
  s->stmtWhileCond() = parseHead(p);
  s->stmtWhileBody() = p.parseBlock();
  return s;
}

// doWhileStmt = "do" block "while" expr [ ";" ]
Stmt* parseDoWhileStmt(Parser& p, SourceLocation loc) {
  p.skip();
  Stmt* s = p.arena.newStmt(skDoWhile, loc);
  s->stmtDoWhileBody() = p.parseBlock();
  // The condition is read even without `while`, and with the struct-literal switch as it is.
  p.expectSkip(tkWhile, "expected 'while' after 'do' block");
  s->stmtDoWhileCond() = p.parseExpr();
  takeSemicolon(p);
  return s;
}

// loopStmt = "loop" block
Stmt* parseLoopStmt(Parser& p, SourceLocation loc) {
  p.skip();
  Stmt* s = p.arena.newStmt(skLoop, loc);
  s->stmtLoopBody() = p.parseBlock();
  return s;
}

// forStmt = "for" NAME "in" expr block
Stmt* parseForStmt(Parser& p, SourceLocation loc) {
  p.skip();
  Stmt* s = p.arena.newStmt(skFor, loc);
  s->stmtForVar() = p.expectText(tkIdent, "expected loop variable name");
  p.expectSkip(tkIn, "expected 'in' in for loop");
  s->stmtForIter() = parseHead(p);
  s->stmtForBody() = p.parseBlock();
  return s;
}

// breakStmt = "break" [ NAME ] [ ";" ]      continueStmt = "continue" [ NAME ] [ ";" ]
Stmt* parseJumpStmt(Parser& p, SourceLocation loc) {
  bool isBreak = p.check(tkBreak);
  p.skip();
  Name label;
  if (p.check(tkIdent)) label = p.takeText();
  takeSemicolon(p);
  Stmt* s = p.arena.newStmt(isBreak ? skBreak : skContinue, loc);
  if (isBreak) {
    s->stmtBreakLabel() = label;
  } else {
    s->stmtContinueLabel() = label;
  }
  return s;
}

// returnStmt = "return" [ expr ] [ ";" ]
// Only ';' and '}' end a bare return: a newline right after `return` is where the value is read.
Stmt* parseReturnStmt(Parser& p, SourceLocation loc) {
  p.skip();
  Stmt* s = p.arena.newStmt(skReturn, loc);
  if (!p.check(tkSemicolon) && !p.check(tkRBrace)) s->stmtReturnValue() = p.parseExpr();
  takeSemicolon(p);
  return s;
}

// matchStmt = "match" expr { newline } "{" { { newline } pattern "=>" expr [ "," ] } { newline } "}"
// Built as an expression statement holding the match expression, both at the `match`.
Stmt* parseMatchStmt(Parser& p, SourceLocation loc) {
  p.skip();
  Expr* m = p.arena.newExpr(ekMatch, loc);
  m->exprMatchSubject() = parseHead(p);
  p.skipNewlines();
  p.expectSkip(tkLBrace, "expected '{' to start match");
  Parser::ListBuilder<MatchArm> arms(p);
  p.readBracedMembers([&] { arms.push(p.parseMatchArm()); });
  m->exprMatchArms() = arms.finish();
  p.expectSkip(tkRBrace, "expected '}' to close match");
  Stmt* s = p.arena.newStmt(skExpr, loc);
  s->stmtExpr() = m;
  return s;
}

// discardStmt = "discard" [ expr ] [ ";" ]
// A discard without a value stands for the integer literal 0 at the `discard`.
Stmt* parseDiscardStmt(Parser& p, SourceLocation loc) {
  p.skip();
  Stmt* s = p.arena.newStmt(skExpr, loc);
  if (!p.check(tkSemicolon) && !p.check(tkRBrace) && !p.check(tkNewline)) {
    s->stmtExpr() = p.parseExpr();
  } else {
    s->stmtExpr() = newLiteralExprInPlace(p.arena, Token{tkIntLit, "0", loc});
  }
  takeSemicolon(p);
  return s;
}

// staticAssertStmt = "static_assert" expr [ "," expr ] [ ";" ]
Stmt* parseStaticAssertStmt(Parser& p, SourceLocation loc) {
  p.skip();
  Stmt* s = p.arena.newStmt(skStaticAssert, loc);
  s->stmtStaticAssertCond() = p.parseExpr();
  if (p.check(tkComma)) {
    p.skip();
    s->stmtStaticAssertMsg() = p.parseExpr();
  }
  takeSemicolon(p);
  return s;
}

// comptimeStmt = "comptime" block
Stmt* parseComptimeStmt(Parser& p, SourceLocation loc) {
  p.skip();
  Stmt* s = p.arena.newStmt(skComptime, loc);
  s->stmtComptimeBlock() = p.parseBlock();
  return s;
}

// emitStmt = "#emit" expr [ ";" ]
Stmt* parseEmitStmt(Parser& p, SourceLocation loc) {
  p.skip();
  Stmt* s = p.arena.newStmt(skEmit, loc);
  s->stmtEmitExpr() = p.parseExpr();
  takeSemicolon(p);
  return s;
}

// declStmt = decl
// parseDecl starts at the keyword itself and takes a ';' only where the declaration does.
Stmt* parseDeclStmt(Parser& p, SourceLocation loc) {
  Stmt* s = p.arena.newStmt(skDecl, loc);
  s->stmtDecl() = p.parseDecl();
  return s;
}

// exprStmt = expr [ ";" ]
Stmt* parseExprStmt(Parser& p, SourceLocation loc) {
  Stmt* s = p.arena.newStmt(skExpr, loc);
  s->stmtExpr() = p.parseExpr();
  takeSemicolon(p);
  return s;
}

}  // namespace

// block = "{" { newline | stmt } "}"
// The block sits at its first token, also when that is not the '{'; without '{' the statements
// are read all the same, up to the next '}' or the end of the input.
Block* Parser::parseBlock() {
  DepthGuard guard{*this};
  SourceLocation loc = currentLoc();
  expectSkip(tkLBrace, "expected '{' to start block");
  Block* block = newBlock(arena, loc);
  ListBuilder<Stmt*> stmts(*this);
  readBracedMembers([&] { stmts.push(parseStmt()); });
  block->stmts = stmts.finish();
  expectSkip(tkRBrace, "expected '}' to close block");
  return block;
}

// stmt = letStmt | ifStmt | whileStmt | doWhileStmt | loopStmt | forStmt | breakStmt
//      | continueStmt | returnStmt | matchStmt | discardStmt | staticAssertStmt | comptimeStmt
//      | emitStmt | declStmt | exprStmt
// The statement sits at its first token. `async` and `@` start no declaration here: such a
// statement is read as an expression.
Stmt* Parser::parseStmt() {
  DepthGuard guard{*this};
  SourceLocation loc = currentLoc();
  switch (kind()) {
    case tkLet:
    case tkVar:
      return parseLetStmt(*this, loc);
    case tkIf:
      return parseIfStmt(*this, loc);
    case tkWhile:
      return parseWhileStmt(*this, loc);
    case tkDo:
      return parseDoWhileStmt(*this, loc);
    case tkLoop:
      return parseLoopStmt(*this, loc);
    case tkFor:
      return parseForStmt(*this, loc);
    case tkBreak:
    case tkContinue:
      return parseJumpStmt(*this, loc);
    case tkReturn:
      return parseReturnStmt(*this, loc);
    case tkMatch:
      return parseMatchStmt(*this, loc);
    case tkDiscard:
      return parseDiscardStmt(*this, loc);
    case tkStaticAssert:
      return parseStaticAssertStmt(*this, loc);
    case tkComptime:
      return parseComptimeStmt(*this, loc);
    case tkHashEmit:
      return parseEmitStmt(*this, loc);
    default:
      return isDeclarationKeyword(kind()) ? parseDeclStmt(*this, loc) : parseExprStmt(*this, loc);
  }
}

}  // namespace jix::JIX_NS
