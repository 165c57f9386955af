// Written types and type-parameter lists.
// PLACEHOLDER: returns the error type.
#include "parser.h"

namespace jix::JIX_NS {

TypeExpr* Parser::parseType() { return parseBaseType(); }
TypeExpr* Parser::parseBaseType() { return arena.newTypeExpr(tekNamed, currentLoc()); }
List<TypeParam> Parser::parseTypeParams() { return {}; }

}  // namespace jix::JIX_NS
