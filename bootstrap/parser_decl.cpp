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
    advance();
    expect(tkLBracket, "expected '[' after '@'");
    // A mismatching token's text is compared too; it never equals one of the names.
    Token name = expect(tkIdent, "expected attribute name");
    if (name.text == "Checked") {
      attributes.checked = true;
#if JIX_FULL_LEVEL
    } else if (name.text == "Shared") {
      attributes.shared = true;
#endif
    } else if (name.text == "Import") {
      expect(tkLParen, "expected '('");
      Token key = expect(tkIdent, "expected attribute key");
      if (key.text == "lib") {
        expect(tkColon, "expected ':'");
        // Kept as the token's text, quotes included; the last Import group wins.
        attributes.importLib = text(expect(tkStringLit, "expected string literal"));
      }
      expect(tkRParen, "expected ')'");
    }
    expect(tkRBracket, "expected ']'");
  }
  return attributes;
}

// params = "(" { param [ "," ] } ")"
// param  = "..." name type | name ":" type [ "=" expr ]      name = ident | "self"
// Newlines are not skipped: a newline inside the list is an element that reads nothing.
List<Param> Parser::parseParamList() {
  expect(tkLParen, "expected '('");
  ListBuilder<Param> params(*this);
  readListElements(tkRParen, [&] {
    Param param;
    param.loc = currentLoc();
    if (check(tkDotDotDot)) {
      advance();
      param.name = (check(tkIdent) || check(tkSelf))
                       ? text(advance())
                       : text(expect(tkIdent, "expected parameter name after '...'"));
      param.type = parseType();
      param.isVariadic = true;
    } else {
      param.name = (check(tkIdent) || check(tkSelf)) ? text(advance())
                                                      : text(expect(tkIdent, "expected parameter name"));
      expect(tkColon, "expected ':' after parameter name");
      param.type = parseType();
      if (check(tkAssign)) {
        advance();
        param.defaultValue = parseExpr();
      }
    }
    params.push(param);
    if (check(tkComma)) skip();
  });
  expect(tkRParen, "expected ')' to close parameter list");
  return params.finish();
}

// funcDecl = "func" ident [ typeParams ] params [ "->" type ] [ block | ";" ]
// A `{` on a later line is not the body: the function then has none.
Decl* Parser::parseFuncDecl(bool isPub, const Attributes& attributes, bool isConst, bool isAsync) {
  Decl* d = arena.newDecl(dkFunc, currentLoc());
  // Only interface and extend members can get here without `func`; they read on from the token.
  expect(tkFunc, "expected 'func'");
  d->isPub = isPub;
  if (attributes.checked) {
    const Name checked[] = {"Checked"};
    d->attributes = arena.copyList(std::span<const Name>(checked));
  }
  d->declFuncConst() = isConst;
  d->declFuncIsAsync() = isAsync;
  d->declFuncName() = text(expect(tkIdent, "expected function name"));
  d->declFuncTypeParams() = parseTypeParams();
  d->declFuncParams() = parseParamList();
  if (check(tkArrow)) {
    advance();
    d->declFuncReturnType() = parseType();
  }
  if (check(tkLBrace)) {
    d->declFuncBody() = parseBlock();
  } else if (check(tkSemicolon)) {
    advance();
  }
  return d;
}

// constDecl = "const" ident [ ":" type ] "=" expr [ ";" ]
Decl* Parser::parseConstDecl(bool isPub) {
  Decl* d = arena.newDecl(dkConst, currentLoc());
  expect(tkConst, "expected 'const'");
  d->isPub = isPub;
  d->declConstName() = text(expect(tkIdent, "expected constant name"));
  if (check(tkColon)) {
    advance();
    d->declConstType() = parseType();
  }
  // The value is read also when the `=` is missing.
  expect(tkAssign, "expected '=' in const declaration");
  d->declConstValue() = parseExpr();
  if (check(tkSemicolon)) advance();
  return d;
}

// externDecl = "extern" ( funcDecl | "{" { funcDecl | externVar } "}" | externVar )
// externVar  = ident ":" type [ ";" ]
// The block takes no newlines: each one inside it is reported and dropped like any stray token.
Decl* Parser::parseExternDecl(bool isPub, const Attributes& attributes) {
  SourceLocation loc = currentLoc();
  expect(tkExtern, "expected 'extern'");

  // Both the single variable and the block's variables are located at the `extern` keyword.
  auto readVar = [&](Token name) {
    Decl* v = arena.newDecl(dkExternVar, loc);
    v->isPub = isPub;
    v->declExtVarName() = text(name);
    expect(tkColon, "expected ':'");
    v->declExtVarType() = parseType();
    if (check(tkSemicolon)) advance();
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
    advance();
    ListBuilder<Decl*> items(*this);
    while (!check(tkRBrace) && !isAtEnd()) {
      if (check(tkFunc)) {
        // The block's own flag and attributes go to every function in it.
        items.push(parseFuncDecl(isPub, attributes, false, false));
      } else if (check(tkIdent)) {
        items.push(readVar(advance()));
      } else {
        emitError("expected function or variable in extern block");
        advance();
      }
    }
    expect(tkRBrace, "expected '}' to close extern block");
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
  expect(tkStruct, "expected 'struct'");
  d->isPub = isPub;
  d->declStructName() = text(expect(tkIdent, "expected struct name"));
  d->declStructTypeParams() = parseTypeParams();
  expect(tkLBrace, "expected '{' to start struct body");
  ListBuilder<StructField> fields(*this);
  readBracedMembers([&] {
    StructField field;
    field.loc = currentLoc();
    if (check(tkPub)) {
      advance();
      field.isPub = true;
    }
    field.name = text(expectIdentOrKeyword("expected field name"));
    expect(tkColon, "expected ':' after field name");
    field.type = parseType();
    if (check(tkSemicolon) || check(tkComma)) advance();
    fields.push(field);
  });
  expect(tkRBrace, "expected '}' to close struct");
  d->declStructFields() = fields.finish();
  return d;
}

// enumDecl = "enum" ident [ ":" type ] "{" { variant } "}"
// variant  = ident [ "(" { ( ident ":" type | type ) [ "," ] } ")" ] [ "=" ident ] [ "," ]
// Newlines are skipped before each variant and before the `}`, not inside a payload list.
Decl* Parser::parseEnumDecl(bool isPub) {
  Decl* d = arena.newDecl(dkEnum, currentLoc());
  expect(tkEnum, "expected 'enum'");
  d->isPub = isPub;
  d->declEnumName() = text(expect(tkIdent, "expected enum name"));
  if (check(tkColon)) {
    advance();
    d->declEnumBaseType() = parseType();
  }
  expect(tkLBrace, "expected '{' to start enum body");
  ListBuilder<EnumVariant> variants(*this);
  readBracedMembers([&] {
    EnumVariant variant;
    variant.loc = currentLoc();
    variant.name = text(expect(tkIdent, "expected variant name"));
    if (check(tkLParen)) {
      advance();
      ListBuilder<TypeExpr*> positional(*this);
      ListBuilder<NameTypePair> named(*this);
      readListElements(tkRParen, [&] {
        if (check(tkIdent) && peek(1) == tkColon) {
          NameTypePair field;
          field.name = text(advance());
          advance();
          field.type = parseType();
          named.push(field);
        } else {
          TypeExpr* type = parseType();
          positional.push(type);
        }
        if (check(tkComma)) skip();
      });
      expect(tkRParen, "expected ')' to close variant");
      variant.payloadTypes = positional.finish();
      variant.namedFields = named.finish();
    }
    if (check(tkAssign)) {
      advance();
      variant.discriminant = text(expect(tkIdent, "expected discriminant"));
    }
    if (check(tkComma)) advance();
    variants.push(variant);
  });
  expect(tkRBrace, "expected '}' to close enum");
  d->declEnumVariants() = variants.finish();
  return d;
}

// unionDecl = "union" ident "{" { ident ":" type [ ";" ] } "}"
// No newlines are skipped and `,` is no separator: each is an element that reads nothing.
Decl* Parser::parseUnionDecl(bool isPub) {
  Decl* d = arena.newDecl(dkUnion, currentLoc());
  expect(tkUnion, "expected 'union'");
  d->isPub = isPub;
  d->declUnionName() = text(expect(tkIdent, "expected union name"));
  expect(tkLBrace, "expected '{' to start union body");
  ListBuilder<UnionField> fields(*this);
  readListElements(tkRBrace, [&] {
    UnionField field;
    field.loc = currentLoc();
    field.name = text(expect(tkIdent, "expected field name"));
    expect(tkColon, "expected ':' after field name");
    field.type = parseType();
    if (check(tkSemicolon)) skip();
    fields.push(field);
  });
  expect(tkRBrace, "expected '}' to close union");
  d->declUnionFields() = fields.finish();
  return d;
}

// typeAlias = "type" ident "=" type [ ";" ]
Decl* Parser::parseTypeAliasDecl(bool isPub) {
  Decl* d = arena.newDecl(dkTypeAlias, currentLoc());
  expect(tkType, "expected 'type'");
  d->isPub = isPub;
  d->declAliasName() = text(expect(tkIdent, "expected type alias name"));
  // The type is read also when the `=` is missing.
  expect(tkAssign, "expected '=' in type alias");
  d->declAliasType() = parseType();
  if (check(tkSemicolon)) advance();
  return d;
}

// interfaceDecl = "interface" ident "{" { "type" ident [ ";" ] | funcDecl } "}"
// Newlines are skipped before each member and before the `}`. A member that starts with anything
// but `type` is read as a method, which reports the missing `func` and reads on from there.
Decl* Parser::parseInterfaceDecl(bool isPub) {
  Decl* d = arena.newDecl(dkInterface, currentLoc());
  expect(tkInterface, "expected 'interface'");
  d->isPub = isPub;
  d->declInterfaceName() = text(expect(tkIdent, "expected interface name"));
  expect(tkLBrace, "expected '{' to start interface body");
  ListBuilder<Name> assocTypes(*this);
  ListBuilder<Decl*> methods(*this);
  readBracedMembers([&] {
    if (check(tkType)) {
      advance();
      Name name = text(expect(tkIdent, "expected associated type name"));
      assocTypes.push(name);
      if (check(tkSemicolon)) advance();
    } else {
      Decl* method = parseFuncDecl(false, Attributes{}, false, false);
      methods.push(method);
    }
  });
  expect(tkRBrace, "expected '}' to close interface");
  d->declInterfaceAssocTypes() = assocTypes.finish();
  d->declInterfaceMethods() = methods.finish();
  return d;
}

// implDecl = "extend" ident [ typeParams ] [ "for" ident ] "{" { "type" ident "=" type [ ";" ]
//          | funcDecl } "}"
// Members as in an interface body. The block is never public.
Decl* Parser::parseImplDecl() {
  Decl* d = arena.newDecl(dkImpl, currentLoc());
  expect(tkExtend, "expected 'extend'");
  d->declImplTypeName() = text(expect(tkIdent, "expected type name"));
  d->declImplTypeParams() = parseTypeParams();
  if (check(tkFor)) {
    advance();
    d->declImplInterface() = text(expect(tkIdent, "expected interface name"));
  }
  expect(tkLBrace, "expected '{' to start impl block");
  ListBuilder<NameTypePair> assocTypes(*this);
  ListBuilder<Decl*> methods(*this);
  readBracedMembers([&] {
    if (check(tkType)) {
      advance();
      NameTypePair binding;
      binding.name = text(expect(tkIdent, "expected associated type name"));
      // The type is read also when the `=` is missing.
      expect(tkAssign, "expected '=' in associated type implementation");
      binding.type = parseType();
      if (check(tkSemicolon)) advance();
      assocTypes.push(binding);
    } else {
      Decl* method = parseFuncDecl(false, Attributes{}, false, false);
      methods.push(method);
    }
  });
  expect(tkRBrace, "expected '}' to close impl block");
  d->declImplAssocTypes() = assocTypes.finish();
  d->declImplMethods() = methods.finish();
  return d;
}

// moduleDecl = "module" ident { "::" ident } "{" { decl } "}"
// Newlines are skipped before each item and before the `}`. An unreadable item recovers as at the
// top level, which may carry it past this module's `}`.
Decl* Parser::parseModuleDecl(bool isPub) {
  Decl* d = arena.newDecl(dkModule, currentLoc());
  expect(tkModule, "expected 'module'");
  d->isPub = isPub;
  {
    ListBuilder<Name> path(*this);
    Name last = text(expect(tkIdent, "expected module name"));
    path.push(last);
    while (check(tkColonColon)) {
      advance();
      last = text(expect(tkIdent, "expected module path segment"));
      path.push(last);
    }
    d->declModuleName() = last;
    d->declModulePath() = path.finish();
  }
  expect(tkLBrace, "expected '{' to start module body");
  ListBuilder<Decl*> items(*this);
  readBracedMembers([&] {
    Decl* item = parseDecl();
    items.push(item);
  });
  expect(tkRBrace, "expected '}' to close module");
  d->declModuleItems() = items.finish();
  return d;
}

// useDecl = "import" ident { "::" ident } [ "..." | "." "*" | "::" "*" | "::" "{" { ident [ "," ] }
//           "}" ] [ ";" ]
// Written on one line. The attribute groups before an import are read and dropped.
Decl* Parser::parseUseDecl(const Attributes& /*attributes*/) {
  Decl* d = arena.newDecl(dkUse, currentLoc());
  expect(tkImport, "expected 'import'");
  {
    // Finished before the name list starts, since both are lists of names.
    ListBuilder<Name> path(*this);
    path.push(text(expect(tkIdent, "expected import path segment")));
    while (check(tkColonColon) && peek(1) != tkLBrace && peek(1) != tkStar) {
      advance();
      path.push(text(expect(tkIdent, "expected import path segment")));
    }
    d->declUsePath() = path.finish();
  }
  UseKind kind = ukSingle;
  if (check(tkDotDotDot)) {
    advance();
    kind = ukGlob;
  } else if (check(tkDot)) {
    advance();
    expect(tkStar, "expected '*'");
    kind = ukGlob;
  } else if (check(tkColonColon)) {
    // The path loop leaves a `::` only before `{` or `*`.
    advance();
    if (check(tkStar)) {
      advance();
      kind = ukGlob;
    } else {
      advance();  // the `{`
      kind = ukMulti;
      ListBuilder<Name> names(*this);
      readListElements(tkRBrace, [&] {
        names.push(text(expect(tkIdent, "expected name in multi-import")));
        if (check(tkComma)) skip();
      });
      expect(tkRBrace, "expected '}' to close multi-import");
      d->declUseNames() = names.finish();
    }
  }
  d->declUseKind() = kind;
  if (check(tkSemicolon)) advance();
  return d;
}

}  // namespace jix::JIX_NS
