// Written types and type-parameter lists.
//
// A written type is a base form (a name with optional type arguments, a prefix form such as
// `own`, `*` or `&`, or a tuple) followed by any number of `[]` / `[N]` suffixes and then any
// number of `::` segments. Prefix forms take a base form as their pointee, so they bind tighter
// than the suffixes: `own T[]` is a slice of `own T`. No newline is skipped anywhere in a type, a
// type-argument list, a tuple type or a type-parameter list: each stands on one line, and a newline
// inside one is just an unexpected token.
#include <cstring>

#include "parser.h"

namespace jix::JIX_NS {
namespace {

// The segments joined by "_" in one arena text. A bound names an interface by a path, and the
// tree keeps it as a single flat name.
Name joinSegments(AstArena& arena, const List<Name>& segments) {
  size_t len = segments.empty() ? 0 : segments.size() - 1;
  for (Name s : segments) len += s.size();
  if (len == 0) return {};
  char* out = static_cast<char*>(arena.allocate(len, 1));
  size_t at = 0;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) out[at++] = '_';
    if (!segments[i].empty()) std::memcpy(out + at, segments[i].data(), segments[i].size());
    at += segments[i].size();
  }
  return Name(out, len);
}

}  // namespace

// type = baseType { "[" [ expr ] "]" } { "::" ident }
TypeExpr* Parser::parseType() {
  DepthGuard guard{*this};
  TypeExpr* type = parseBaseType();

  while (check(tkLBracket)) {
    SourceLocation bracketLoc = advance().loc;
    TypeExpr* slice = arena.newTypeExpr(tekSlice, bracketLoc);
    slice->sliceElement() = type;
    if (check(tkRBracket)) {
      skip();
    } else {
      slice->sliceSize() = parseExpr();
      expectSkip(tkRBracket, "expected ']' to close array size");
    }
    type = slice;
  }

  if (!check(tkColonColon)) return type;

  // Only a plain named type (with or without arguments, the error type included) turns into a
  // path; its arguments are dropped. After any other form the segments are read and ignored.
  // The segments are collected first and the path built once, so a long path stays linear.
  bool makesPath = type->kind == tekNamed;
  ListBuilder<Name> segments(*this);
  if (makesPath) segments.push(type->typeName());
  while (check(tkColonColon)) {
    skip();
    Token segment = expect(tkIdent, "expected identifier after '::'");
    if (makesPath) segments.push(text(segment));
  }
  if (!makesPath) return type;
  TypeExpr* path = arena.newTypeExpr(tekPath, type->loc);
  path->pathSegments() = segments.finish();
  return path;
}

// baseType = ident [ "<" { type [ "," ] } ">" ]
//          | "own" baseType | "*" baseType
//          | "&" [ lifetime ] ( "mut" baseType | "dyn" ident | baseType )
//          | "(" { type [ "," ] } ")"
TypeExpr* Parser::parseBaseType() {
  DepthGuard guard{*this};
  SourceLocation loc = currentLoc();

  switch (kind()) {
    case tkIdent: {
      TypeExpr* named = arena.newTypeExpr(tekNamed, loc);
      named->typeName() = takeText();
      if (!check(tkLt)) return named;
      skip();
      ListBuilder<TypeExpr*> args(*this);
      readListElements(tkGt, [&] {
        args.push(parseType());
        if (check(tkComma)) skip();
      });
      expectSkip(tkGt, "expected '>' to close type arguments");
      named->typeArgs() = args.finish();
      return named;
    }

    case tkOwn:
    case tkStar: {
      TypeExprKind pointerKind = kind() == tkOwn ? tekOwn : tekPointer;
      skip();
      TypeExpr* pointer = arena.newTypeExpr(pointerKind, loc);
      pointer->pointerPointee() = parseBaseType();
      return pointer;
    }

    case tkAmp: {
      skip();
      Name lifetime;
      if (check(tkLifetime)) lifetime = takeText();
      if (check(tkMut)) {
        skip();
        TypeExpr* ref = arena.newTypeExpr(tekMutRef, loc);
        ref->refLifetime() = lifetime;
        ref->pointerPointee() = parseBaseType();
        return ref;
      }
      if (check(tkDyn)) {
        // A lifetime before `dyn` is read but the node has no place for it.
        skip();
        TypeExpr* dyn = arena.newTypeExpr(tekDynRef, loc);
        dyn->dynInterface() = expectText(tkIdent, "expected interface name after 'dyn'");
        return dyn;
      }
      TypeExpr* ref = arena.newTypeExpr(tekRef, loc);
      ref->refLifetime() = lifetime;
      ref->pointerPointee() = parseBaseType();
      return ref;
    }

    case tkLParen: {
      skip();
      ListBuilder<TypeExpr*> elements(*this);
      readListElements(tkRParen, [&] {
        elements.push(parseType());
        if (check(tkComma)) skip();
      });
      expectSkip(tkRParen, "expected ')' to close tuple type");
      TypeExpr* tuple = arena.newTypeExpr(tekTuple, loc);
      tuple->tupleElements() = elements.finish();
      return tuple;
    }

    default:
      break;
  }

  // No base form starts here (`self`, `mut`, `dyn`, a lifetime, `&&`, `**`, `[`, a newline, the
  // end of input, ...). The error type is a nameless named type at the offending token, which
  // stays in the input for the caller.
  emitError(loc, "expected type expression");
  return arena.newTypeExpr(tekNamed, loc);
}

// typeParams = [ "<" { ( ident | lifetime ) [ ":" ident { "::" ident } ] [ "," ] } ">" ]
List<TypeParam> Parser::parseTypeParams() {
  if (!check(tkLt)) return {};
  skip();
  ListBuilder<TypeParam> params(*this);
  readListElements(tkGt, [&] {
    TypeParam param;
    if (check(tkIdent)) {
      param.name = takeText();
    } else if (check(tkLifetime)) {
      param.name = takeText();
      param.isLifetime = true;
    } else {
      // Unlike the other names read through expect, a missing parameter name stays empty.
      expectSkip(tkIdent, "expected type parameter name");
    }

    if (check(tkColon)) {
      skip();
      // One bound, a path whose segments are flattened into one name; a `+` ends it.
      ListBuilder<Name> segments(*this);
      while (true) {
        Token segment = expect(tkIdent, "expected trait/interface name");
        segments.push(segment.text);
        if (!check(tkColonColon)) break;
        skip();
      }
      Name bound = joinSegments(arena, segments.finish());
      param.bounds = arena.copyList(std::span<const Name>(&bound, 1));
    }

    params.push(param);
    if (check(tkComma)) skip();
  });
  expectSkip(tkGt, "expected '>' to close type parameters");
  return params.finish();
}

}  // namespace jix::JIX_NS
