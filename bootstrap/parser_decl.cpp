// Declarations: attribute groups, functions and their parameter lists, constants, the extern
// forms, structs, enums, unions, type aliases, interfaces, extend blocks, inner modules and imports.
//
// Every function here returns its node whatever the input: names that are not where they belong
// are reported through expect and the offending token's text is taken as the name, the token
// staying in the input for whatever comes next. Each loop over list elements or body members ends
// only at its closing token or at the end of the input: when one element consumed nothing, the
// element stays in the list and the current token is dropped before the next one.
//
// Recursion between declarations always passes through parseDecl, parseBlock, parseType or
// parseExpr, which carry the nesting guard, so the functions of this file need none of their own.
#include "parser.h"

namespace jix::JIX_NS {

// attrs = { "@" "[" name [ "(" key [ ":" string ] ")" ] "]" }
// Known names: Checked, Shared (full level), Import(lib: "..."); any other name is ignored.
// Groups are not separated by newlines: a group on a later line is not read here.
Attributes Parser::parseAttrs() {
  Attributes attributes;
  while (check(tkAt)) {
    skip();
    expectSkip(tkLBracket, "expected '[' after '@'");
    // A mismatching token's text is compared too; it never equals one of the names.
    Token name = expect(tkIdent, "expected attribute name");
    if (name.text == "Checked") {
      attributes.checked = true;
#if JIX_FULL_LEVEL
    } else if (name.text == "Shared") {
      attributes.shared = true;
#endif
    } else if (name.text == "Import") {
      expectSkip(tkLParen, "expected '('");
      Token key = expect(tkIdent, "expected attribute key");
      if (key.text == "lib") {
        expectSkip(tkColon, "expected ':'");
        // Kept as the token's text, quotes included; the last Import group wins.
        attributes.importLib = expectText(tkStringLit, "expected string literal");
      }
      expectSkip(tkRParen, "expected ')'");
    }
    expectSkip(tkRBracket, "expected ']'");
  }
  return attributes;
}

// params = "(" { param [ "," ] } ")"
// param  = "..." name type | name ":" type [ "=" expr ]      name = ident | "self"
// Newlines are not skipped: a newline inside the list is an element that reads nothing.
List<Param> Parser::parseParamList() {
  expectSkip(tkLParen, "expected '('");
  ListBuilder<Param> params(*this);
  readListElements(tkRParen, [&] {
    Param param;
    param.loc = currentLoc();
    if (check(tkDotDotDot)) {
      skip();
      param.name = (check(tkIdent) || check(tkSelf))
                       ? takeText()
                       : expectText(tkIdent, "expected parameter name after '...'");
      param.type = parseType();
      param.isVariadic = true;
    } else {
      param.name = (check(tkIdent) || check(tkSelf)) ? takeText()
                                                      : expectText(tkIdent, "expected parameter name");
      expectSkip(tkColon, "expected ':' after parameter name");
      param.type = parseType();
      if (check(tkAssign)) {
        skip();
        param.defaultValue = parseExpr();
      }
    }
    params.push(param);
    if (check(tkComma)) skip();
  });
  expectSkip(tkRParen, "expected ')' to close parameter list");
  return params.finish();
}

// funcDecl = "func" ident [ typeParams ] params [ "->" type ] [ block | ";" ]
// A `{` on a later line is not the body: the function then has none.
Decl* Parser::parseFuncDecl(bool isPub, const Attributes& attributes, bool isConst, bool isAsync) {
  Decl* d = arena.newDecl(dkFunc, currentLoc());
  // Only interface and extend members can get here without `func`; they read on from the token.
  expectSkip(tkFunc, "expected 'func'");
  d->isPub = isPub;
  if (attributes.checked) {
    const Name checked[] = {"Checked"};
    d->attributes = arena.copyList(std::span<const Name>(checked));
  }
  d->declFuncConst() = isConst;
  d->declFuncIsAsync() = isAsync;
  d->declFuncName() = expectText(tkIdent, "expected function name");
  d->declFuncTypeParams() = parseTypeParams();
  d->declFuncParams() = parseParamList();
  if (check(tkArrow)) {
    skip();
    d->declFuncReturnType() = parseType();
  }
  if (check(tkLBrace)) {
    d->declFuncBody() = parseBlock();
  } else if (check(tkSemicolon)) {
    skip();
  }
  return d;
}

// constDecl = "const" ident [ ":" type ] "=" expr [ ";" ]
Decl* Parser::parseConstDecl(bool isPub) {
  Decl* d = arena.newDecl(dkConst, currentLoc());
  expectSkip(tkConst, "expected 'const'");
  d->isPub = isPub;
  d->declConstName() = expectText(tkIdent, "expected constant name");
  if (check(tkColon)) {
    skip();
    d->declConstType() = parseType();
  }
  // The value is read also when the `=` is missing.
  expectSkip(tkAssign, "expected '=' in const declaration");
  d->declConstValue() = parseExpr();
  if (check(tkSemicolon)) skip();
  return d;
}

// externDecl = "extern" ( funcDecl | "{" { funcDecl | externVar } "}" | externVar )
// externVar  = ident ":" type [ ";" ]
// The block takes no newlines: each one inside it is reported and dropped like any stray token.
Decl* Parser::parseExternDecl(bool isPub, const Attributes& attributes) {
  SourceLocation loc = currentLoc();
  expectSkip(tkExtern, "expected 'extern'");

  // Both the single variable and the block's variables are located at the `extern` keyword.
  auto readVar = [&](Token name) {
    Decl* v = arena.newDecl(dkExternVar, loc);
    v->isPub = isPub;
    v->declExtVarName() = text(name);
    expectSkip(tkColon, "expected ':'");
    v->declExtVarType() = parseType();
    if (check(tkSemicolon)) skip();
    return v;
  };

  if (check(tkFunc)) {
    // The whole function is read; its type parameters, body and attributes are dropped.
    Decl* f = parseFuncDecl(isPub, attributes, false, false);
    Decl* d = arena.newDecl(dkExternFunc, f->loc);
    d->isPub = isPub;
    d->declExtFuncName() = f->declFuncName();
    d->declExtFuncLib() = attributes.importLib;
    d->declExtFuncParams() = f->declFuncParams();
    d->declExtFuncReturnType() = f->declFuncReturnType();
    return d;
  }

  if (check(tkLBrace)) {
    skip();
    ListBuilder<Decl*> items(*this);
    while (!check(tkRBrace) && !isAtEnd()) {
      if (check(tkFunc)) {
        // The block's own flag and attributes go to every function in it.
        items.push(parseFuncDecl(isPub, attributes, false, false));
      } else if (check(tkIdent)) {
        items.push(readVar(advance()));
      } else {
        emitError("expected function or variable in extern block");
        skip();
      }
    }
    expectSkip(tkRBrace, "expected '}' to close extern block");
    Decl* d = arena.newDecl(dkExternBlock, loc);
    d->declExtBlockLib() = attributes.importLib;
    d->declExtBlockItems() = items.finish();
    return d;
  }

  return readVar(expect(tkIdent, "expected variable name"));
}

// structDecl = "struct" ident [ typeParams ] "{" { [ "pub" ] fieldName ":" type [ ";" | "," ] } "}"
// fieldName  = ident | keyword (a leading `pub` is always the visibility mark)
// Newlines are skipped before each field and before the `}`.
Decl* Parser::parseStructDecl(bool isPub) {
  Decl* d = arena.newDecl(dkStruct, currentLoc());
  expectSkip(tkStruct, "expected 'struct'");
  d->isPub = isPub;
  d->declStructName() = expectText(tkIdent, "expected struct name");
  d->declStructTypeParams() = parseTypeParams();
  expectSkip(tkLBrace, "expected '{' to start struct body");
  ListBuilder<StructField> fields(*this);
  readBracedMembers([&] {
    StructField field;
    field.loc = currentLoc();
    if (check(tkPub)) {
      skip();
      field.isPub = true;
    }
    field.name = expectIdentOrKeywordText("expected field name");
    expectSkip(tkColon, "expected ':' after field name");
    field.type = parseType();
    if (check(tkSemicolon) || check(tkComma)) skip();
    fields.push(field);
  });
  expectSkip(tkRBrace, "expected '}' to close struct");
  d->declStructFields() = fields.finish();
  return d;
}

// enumDecl = "enum" ident [ ":" type ] "{" { variant } "}"
// variant  = ident [ "(" { ( ident ":" type | type ) [ "," ] } ")" ] [ "=" ident ] [ "," ]
// Newlines are skipped before each variant and before the `}`, not inside a payload list.
Decl* Parser::parseEnumDecl(bool isPub) {
  Decl* d = arena.newDecl(dkEnum, currentLoc());
  expectSkip(tkEnum, "expected 'enum'");
  d->isPub = isPub;
  d->declEnumName() = expectText(tkIdent, "expected enum name");
  if (check(tkColon)) {
    skip();
    d->declEnumBaseType() = parseType();
  }
  expectSkip(tkLBrace, "expected '{' to start enum body");
  ListBuilder<EnumVariant> variants(*this);
  readBracedMembers([&] {
    EnumVariant variant;
    variant.loc = currentLoc();
    variant.name = expectText(tkIdent, "expected variant name");
    if (check(tkLParen)) {
      skip();
      ListBuilder<TypeExpr*> positional(*this);
      ListBuilder<NameTypePair> named(*this);
      readListElements(tkRParen, [&] {
        if (check(tkIdent) && peek(1) == tkColon) {
          NameTypePair field;
          field.name = takeText();
          skip();
          field.type = parseType();
          named.push(field);
        } else {
          TypeExpr* type = parseType();
          positional.push(type);
        }
        if (check(tkComma)) skip();
      });
      expectSkip(tkRParen, "expected ')' to close variant");
      variant.payloadTypes = positional.finish();
      variant.namedFields = named.finish();
    }
    if (check(tkAssign)) {
      skip();
      variant.discriminant = expectText(tkIdent, "expected discriminant");
    }
    if (check(tkComma)) skip();
    variants.push(variant);
  });
  expectSkip(tkRBrace, "expected '}' to close enum");
  d->declEnumVariants() = variants.finish();
  return d;
}

// unionDecl = "union" ident "{" { ident ":" type [ ";" ] } "}"
// No newlines are skipped and `,` is no separator: each is an element that reads nothing.
Decl* Parser::parseUnionDecl(bool isPub) {
  Decl* d = arena.newDecl(dkUnion, currentLoc());
  expectSkip(tkUnion, "expected 'union'");
  d->isPub = isPub;
  d->declUnionName() = expectText(tkIdent, "expected union name");
  expectSkip(tkLBrace, "expected '{' to start union body");
  ListBuilder<UnionField> fields(*this);
  readListElements(tkRBrace, [&] {
    UnionField field;
    field.loc = currentLoc();
    field.name = expectText(tkIdent, "expected field name");
    expectSkip(tkColon, "expected ':' after field name");
    field.type = parseType();
    if (check(tkSemicolon)) skip();
    fields.push(field);
  });
  expectSkip(tkRBrace, "expected '}' to close union");
  d->declUnionFields() = fields.finish();
  return d;
}

// typeAlias = "type" ident "=" type [ ";" ]
Decl* Parser::parseTypeAliasDecl(bool isPub) {
  Decl* d = arena.newDecl(dkTypeAlias, currentLoc());
  expectSkip(tkType, "expected 'type'");
  d->isPub = isPub;
  d->declAliasName() = expectText(tkIdent, "expected type alias name");
  // The type is read also when the `=` is missing.
  expectSkip(tkAssign, "expected '=' in type alias");
  d->declAliasType() = parseType();
  if (check(tkSemicolon)) skip();
  return d;
}

// interfaceDecl = "interface" ident "{" { "type" ident [ ";" ] | funcDecl } "}"
// Newlines are skipped before each member and before the `}`. A member that starts with anything
// but `type` is read as a method, which reports the missing `func` and reads on from there.
Decl* Parser::parseInterfaceDecl(bool isPub) {
  Decl* d = arena.newDecl(dkInterface, currentLoc());
  expectSkip(tkInterface, "expected 'interface'");
  d->isPub = isPub;
  d->declInterfaceName() = expectText(tkIdent, "expected interface name");
  expectSkip(tkLBrace, "expected '{' to start interface body");
  ListBuilder<Name> assocTypes(*this);
  ListBuilder<Decl*> methods(*this);
  readBracedMembers([&] {
    if (check(tkType)) {
      skip();
      Name name = expectText(tkIdent, "expected associated type name");
      assocTypes.push(name);
      if (check(tkSemicolon)) skip();
    } else {
      Decl* method = parseFuncDecl(false, Attributes{}, false, false);
      methods.push(method);
    }
  });
  expectSkip(tkRBrace, "expected '}' to close interface");
  d->declInterfaceAssocTypes() = assocTypes.finish();
  d->declInterfaceMethods() = methods.finish();
  return d;
}

// implDecl = "extend" ident [ typeParams ] [ "for" ident ] "{" { "type" ident "=" type [ ";" ]
//          | funcDecl } "}"
// Members as in an interface body. The block is never public.
Decl* Parser::parseImplDecl() {
  Decl* d = arena.newDecl(dkImpl, currentLoc());
  expectSkip(tkExtend, "expected 'extend'");
  d->declImplTypeName() = expectText(tkIdent, "expected type name");
  d->declImplTypeParams() = parseTypeParams();
  if (check(tkFor)) {
    skip();
    d->declImplInterface() = expectText(tkIdent, "expected interface name");
  }
  expectSkip(tkLBrace, "expected '{' to start impl block");
  ListBuilder<NameTypePair> assocTypes(*this);
  ListBuilder<Decl*> methods(*this);
  readBracedMembers([&] {
    if (check(tkType)) {
      skip();
      NameTypePair binding;
      binding.name = expectText(tkIdent, "expected associated type name");
      // The type is read also when the `=` is missing.
      expectSkip(tkAssign, "expected '=' in associated type implementation");
      binding.type = parseType();
      if (check(tkSemicolon)) skip();
      assocTypes.push(binding);
    } else {
      Decl* method = parseFuncDecl(false, Attributes{}, false, false);
      methods.push(method);
    }
  });
  expectSkip(tkRBrace, "expected '}' to close impl block");
  d->declImplAssocTypes() = assocTypes.finish();
  d->declImplMethods() = methods.finish();
  return d;
}

// moduleDecl = "module" ident { "::" ident } "{" { decl } "}"
// Newlines are skipped before each item and before the `}`. An unreadable item recovers as at the
// top level, which may carry it past this module's `}`.
Decl* Parser::parseModuleDecl(bool isPub) {
  Decl* d = arena.newDecl(dkModule, currentLoc());
  expectSkip(tkModule, "expected 'module'");
  d->isPub = isPub;
  {
    ListBuilder<Name> path(*this);
    Name last = expectText(tkIdent, "expected module name");
    path.push(last);
    while (check(tkColonColon)) {
      skip();
      last = expectText(tkIdent, "expected module path segment");
      path.push(last);
    }
    d->declModuleName() = last;
    d->declModulePath() = path.finish();
  }
  expectSkip(tkLBrace, "expected '{' to start module body");
  ListBuilder<Decl*> items(*this);
  readBracedMembers([&] {
    Decl* item = parseDecl();
    items.push(item);
  });
  expectSkip(tkRBrace, "expected '}' to close module");
  d->declModuleItems() = items.finish();
  return d;
}

// useDecl = "import" ident { "::" ident } [ "..." | "." "*" | "::" "*" | "::" "{" { ident [ "," ] }
//           "}" ] [ ";" ]
// Written on one line. The attribute groups before an import are read and dropped.
Decl* Parser::parseUseDecl(const Attributes& /*attributes*/) {
  Decl* d = arena.newDecl(dkUse, currentLoc());
  expectSkip(tkImport, "expected 'import'");
  {
    // Finished before the name list starts, since both are lists of names.
    ListBuilder<Name> path(*this);
    path.push(expectText(tkIdent, "expected import path segment"));
    while (check(tkColonColon) && peek(1) != tkLBrace && peek(1) != tkStar) {
      skip();
      path.push(expectText(tkIdent, "expected import path segment"));
    }
    d->declUsePath() = path.finish();
  }
  UseKind kind = ukSingle;
  if (check(tkDotDotDot)) {
    skip();
    kind = ukGlob;
  } else if (check(tkDot)) {
    skip();
    expectSkip(tkStar, "expected '*'");
    kind = ukGlob;
  } else if (check(tkColonColon)) {
    // The path loop leaves a `::` only before `{` or `*`.
    skip();
    if (check(tkStar)) {
      skip();
      kind = ukGlob;
    } else {
      skip();  // the `{`
      kind = ukMulti;
      ListBuilder<Name> names(*this);
      readListElements(tkRBrace, [&] {
        names.push(expectText(tkIdent, "expected name in multi-import"));
        if (check(tkComma)) skip();
      });
      expectSkip(tkRBrace, "expected '}' to close multi-import");
      d->declUseNames() = names.finish();
    }
  }
  d->declUseKind() = kind;
  if (check(tkSemicolon)) skip();
  return d;
}

}  // namespace jix::JIX_NS
