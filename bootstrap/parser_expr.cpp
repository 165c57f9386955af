// Expressions: the precedence ladder, prefix forms, postfix and primary forms.
// PLACEHOLDER.
#include "parser.h"

namespace jix::JIX_NS {

Expr* Parser::parseExpr() { return parseAssign(); }
Expr* Parser::parseAssign() { return parseTernary(); }
Expr* Parser::parseTernary() { return parseOr(); }
Expr* Parser::parseOr() { return parseAnd(); }
Expr* Parser::parseAnd() { return parseBitOr(); }
Expr* Parser::parseBitOr() { return parseBitXor(); }
Expr* Parser::parseBitXor() { return parseBitAnd(); }
Expr* Parser::parseBitAnd() { return parseEquality(); }
Expr* Parser::parseEquality() { return parseRange(); }
Expr* Parser::parseRange() { return parseComparison(); }
Expr* Parser::parseComparison() { return parseShift(); }
Expr* Parser::parseShift() { return parseAdd(); }
Expr* Parser::parseAdd() { return parseMul(); }
Expr* Parser::parseMul() { return parseExp(); }
Expr* Parser::parseExp() { return parseUnary(); }
Expr* Parser::parseUnary() { return parsePostfix(); }
Expr* Parser::parsePostfix() { return parsePrimary(); }
Expr* Parser::parsePrimary() { return newLiteralExpr(arena, advance()); }
bool Parser::isTypeArgListAhead() const { return false; }

}  // namespace jix::JIX_NS
