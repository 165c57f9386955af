// Declarations: attribute groups, functions, constants, extern forms, type declarations,
// interfaces, extend blocks, inner modules and imports.
// PLACEHOLDER: each parser consumes its keyword and returns an empty node.
#include "parser.h"

namespace jix::JIX_NS {

Attributes Parser::parseAttrs() { return {}; }
List<Param> Parser::parseParamList() { return {}; }
Decl* Parser::parseFuncDecl(bool, const Attributes&, bool, bool) { return arena.newDecl(dkFunc, advance().loc); }
Decl* Parser::parseConstDecl(bool) { return arena.newDecl(dkConst, advance().loc); }
Decl* Parser::parseExternDecl(bool, const Attributes&) { return arena.newDecl(dkExternVar, advance().loc); }
Decl* Parser::parseStructDecl(bool) { return arena.newDecl(dkStruct, advance().loc); }
Decl* Parser::parseEnumDecl(bool) { return arena.newDecl(dkEnum, advance().loc); }
Decl* Parser::parseUnionDecl(bool) { return arena.newDecl(dkUnion, advance().loc); }
Decl* Parser::parseTypeAliasDecl(bool) { return arena.newDecl(dkTypeAlias, advance().loc); }
Decl* Parser::parseInterfaceDecl(bool) { return arena.newDecl(dkInterface, advance().loc); }
Decl* Parser::parseImplDecl() { return arena.newDecl(dkImpl, advance().loc); }
Decl* Parser::parseModuleDecl(bool) { return arena.newDecl(dkModule, advance().loc); }
Decl* Parser::parseUseDecl(const Attributes&) { return arena.newDecl(dkUse, advance().loc); }

}  // namespace jix::JIX_NS
