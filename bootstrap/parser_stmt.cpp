// Blocks and statements.
// PLACEHOLDER.
#include "parser.h"

namespace jix::JIX_NS {

Block* Parser::parseBlock() { return newBlock(arena, currentLoc()); }
Stmt* Parser::parseStmt() {
  Stmt* s = arena.newStmt(skExpr, currentLoc());
  s->stmtExpr() = parseExpr();
  return s;
}

}  // namespace jix::JIX_NS
