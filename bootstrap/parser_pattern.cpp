// Match patterns.
//
// A pattern is a primary pattern with an optional range tail (`lo .. hi`, `lo ..= hi`) or an
// optional guard (`p if e`), never both. A name alone always binds; a variant without payload is
// written with its path. No newline is skipped anywhere in a pattern, so each pattern and each
// sub-pattern list stands on one line; only the guard expression takes the newlines after it.
//
// Where no pattern starts, "expected pattern" is reported, nothing is consumed and a wildcard
// stands in, so every sub-pattern list loop applies the progress rule: an element that consumed no
// token stays in the list and the token it stopped at is skipped before the next element.
#include "parser.h"

namespace jix::JIX_NS {

// pattern = primaryPattern [ ( ".." | "..=" ) primaryPattern | "if" expr ]
Pattern* Parser::parsePattern() {
  DepthGuard guard{*this};
  SourceLocation loc = currentLoc();
  Pattern* primary = parsePrimaryPattern();

  if (check(tkDotDot) || check(tkDotDotEq)) {
    bool inclusive = check(tkDotDotEq);
    skip();
    Pattern* range = arena.newPattern(pkRange, loc);
    range->patRangeLo() = primary;
    range->patRangeHi() = parsePrimaryPattern();
    range->patRangeInclusive() = inclusive;
    return range;  // a range takes no guard: an `if` after it is left to the match arm
  }

  if (check(tkIf)) {
    skip();
    Pattern* guarded = arena.newPattern(pkGuarded, loc);
    guarded->patGuardedInner() = primary;
    guarded->patGuard() = parseExpr();
    return guarded;
  }

  return primary;
}

// primaryPattern = literal | "_"
//                | ident "::" ident { "::" ident } [ "(" { ( ident ":" pattern | pattern ) [ "," ] } ")" ]
//                | ident "{" { ident ":" pattern [ "," ] } "}"
//                | ident "(" { pattern [ "," ] } ")"
//                | ident
//                | "(" { pattern [ "," ] } ")"
Pattern* Parser::parsePrimaryPattern() {
  DepthGuard guard{*this};
  SourceLocation loc = currentLoc();

  switch (kind()) {
    case tkIntLit:
    case tkFloatLit:
    case tkStringLit:
    case tkCharLit:
    case tkBoolLit: {
      Pattern* literal = arena.newPattern(pkLiteral, loc);
      literal->patLiteral() = advance();
      return literal;
    }

    case tkUnderscore:
      skip();
      return arena.newPattern(pkWildcard, loc);

    case tkIdent:
      break;  // below

    case tkLParen: {
      skip();
      ListBuilder<Pattern*> elements(*this);
      readListElements(tkRParen, [&] {
        elements.push(parsePattern());
        if (check(tkComma)) skip();
      });
      expectSkip(tkRParen, "expected ')' to close tuple pattern");
      Pattern* tuple = arena.newPattern(pkTuple, loc);
      tuple->patTupleElements() = elements.finish();
      return tuple;
    }

    default:
      emitError(loc, "expected pattern");
      return arena.newPattern(pkWildcard, loc);
  }

  Name name = takeText();

  if (check(tkColonColon)) {
    // A path, optionally with positional and named arguments in any order.
    Pattern* variant = arena.newPattern(pkEnum, loc);
    {
      ListBuilder<Name> path(*this);
      path.push(name);
      while (check(tkColonColon)) {
        skip();
        path.push(expectText(tkIdent, "expected identifier in pattern path"));
      }
      variant->patEnumPath() = path.finish();
    }
    if (check(tkLParen)) {
      skip();
      ListBuilder<Pattern*> args(*this);
      ListBuilder<FieldPattern> named(*this);
      readListElements(tkRParen, [&] {
        if (check(tkIdent) && peek(1) == tkColon) {
          Name field = takeText();
          skip();
          named.push(FieldPattern{field, parsePattern()});
        } else {
          args.push(parsePattern());
        }
        if (check(tkComma)) skip();
      });
      expectSkip(tkRParen, "expected ')' to close enum pattern");
      variant->patEnumArgs() = args.finish();
      variant->patEnumNamed() = named.finish();
    }
    return variant;
  }

  if (check(tkLBrace)) {
    skip();
    ListBuilder<FieldPattern> fields(*this);
    readListElements(tkRBrace, [&] {
      // A missing field name takes the text of the token found, which stays in the input.
      Name field = expectText(tkIdent, "expected field name in struct pattern");
      expectSkip(tkColon, "expected ':' after field name in pattern");
      fields.push(FieldPattern{field, parsePattern()});
      if (check(tkComma)) skip();
    });
    expectSkip(tkRBrace, "expected '}' to close struct pattern");
    Pattern* record = arena.newPattern(pkStruct, loc);
    record->patStructName() = name;
    record->patStructFields() = fields.finish();
    return record;
  }

  if (check(tkLParen)) {
    // A variant of a one-segment path; `name:` is not recognised here, so `Some(v: x)` reads the
    // `:` as a missing pattern.
    skip();
    ListBuilder<Pattern*> args(*this);
    readListElements(tkRParen, [&] {
      args.push(parsePattern());
      if (check(tkComma)) skip();
    });
    expectSkip(tkRParen, "expected ')' to close pattern");
    Pattern* variant = arena.newPattern(pkEnum, loc);
    variant->patEnumPath() = arena.copyList(std::span<const Name>(&name, 1));
    variant->patEnumArgs() = args.finish();
    return variant;
  }

  Pattern* binding = arena.newPattern(pkIdent, loc);
  binding->patIdent() = name;
  return binding;
}

}  // namespace jix::JIX_NS
