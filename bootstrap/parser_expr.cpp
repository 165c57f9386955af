// Expressions: the precedence ladder, prefix forms, postfix and primary forms, struct literals,
// match expressions and the generic-arguments lookahead.
#include <cstring>
#include <iterator>

#include "parser.h"

namespace jix::JIX_NS {

// expr       = assign
// assign     = ternary [ assignOp assign ]                 assignOp = "=" "+=" "-=" "*=" "/=" "%="
//                                                                     "&=" "|=" "^=" "<<=" ">>="
// ternary    = or [ "?" expr ":" ternary ]                 (only a "?" that begins a line gets here)
// or         = and { "||" and }                            newlines skipped around "||"
// and        = bitOr { "&&" bitOr }                        newlines skipped around "&&"
// bitOr      = bitXor { "|" bitXor }
// bitXor     = bitAnd { "^" bitAnd }
// bitAnd     = equality { "&" equality }
// equality   = range { ( "==" | "!=" ) range }
// range      = comparison [ ( ".." | "..=" ) comparison ]  at most one range operator
// comparison = shift { ( "<" | "<=" | ">" | ">=" ) shift }
// shift      = add { ( "<<" | ">>" ) add }
// add        = mul { ( "+" | "-" ) mul }
// mul        = exp { ( "*" | "/" | "%" ) exp }
// exp        = unary { "**" unary }                        left-associative
// unary      = ( "-" | "*" | "&" [ "mut" ] | "~" | "!" | "++" | "--" ) unary
//            | "borrow" "&" [ "mut" ] unary                (full level only)
//            | postfix
// postfix    = primary { "(" args ")" | "[" expr "]" | "." ( "await" | name ) | "?" | "!" | "++"
//            | "--" | "as" type | "is" type | "<" types ">" | structLit }
// primary    = literal | ident [ "::" ident { "::" ident } ] | "null" | "self" | "sizeof" "(" type ")"
//            | "spawn" primary [ "(" exprs ")" ] | "(" [ expr { "," expr } ] ")" | block
//            | "[" exprs "]" | matchExpr | "#line" | "#column" | "#file" | "#function" | "#date"
//            | "#time" | "#module"
//
// Every two-operand level except the range is one left-associative fold; the table below is the
// one place that says which operators a level takes and whether it skips newlines. Every node a
// level builds carries the location of the token the level started on.

namespace {

// One two-operand level: its operators, whether it skips newlines, and the next tighter level
// that reads its operands.
struct BinaryLevel {
  TokenKind ops[4];
  int count;
  bool skipsNewlines;  // only "&&" and "||": an expression may go on past a line break there
  Expr* (Parser::*operand)();
};

enum LevelIndex { lvOr, lvAnd, lvBitOr, lvBitXor, lvBitAnd, lvEquality, lvComparison, lvShift, lvAdd, lvMul, lvExp };

// The two-operand levels, loosest first. The range level sits between equality and comparison
// but is no fold (it takes one operator at most), so it has no row here.
constexpr BinaryLevel kLevels[] = {
    /* lvOr         */ {{tkPipePipe}, 1, true, &Parser::parseAnd},
    /* lvAnd        */ {{tkAmpAmp}, 1, true, &Parser::parseBitOr},
    /* lvBitOr      */ {{tkPipe}, 1, false, &Parser::parseBitXor},
    /* lvBitXor     */ {{tkCaret}, 1, false, &Parser::parseBitAnd},
    /* lvBitAnd     */ {{tkAmp}, 1, false, &Parser::parseEquality},
    /* lvEquality   */ {{tkEqEq, tkBangEq}, 2, false, &Parser::parseRange},
    /* lvComparison */ {{tkLt, tkLtEq, tkGt, tkGtEq}, 4, false, &Parser::parseShift},
    /* lvShift      */ {{tkShl, tkShr}, 2, false, &Parser::parseAdd},
    /* lvAdd        */ {{tkPlus, tkMinus}, 2, false, &Parser::parseMul},
    /* lvMul        */ {{tkStar, tkSlash, tkPercent}, 3, false, &Parser::parseExp},
    /* lvExp        */ {{tkStarStar}, 1, false, &Parser::parseUnary},
};
static_assert(std::size(kLevels) == lvExp + 1);

bool isLevelOp(const BinaryLevel& level, TokenKind kind) {
  for (int i = 0; i < level.count; ++i) {
    if (level.ops[i] == kind) return true;
  }
  return false;
}

// level = operand { op operand }, folded to the left. Each pass consumes its operator before
// reading the next operand, so the loop always progresses.
Expr* parseLeftAssoc(Parser& p, LevelIndex index) {
  const BinaryLevel& level = kLevels[index];
  SourceLocation loc = p.currentLoc();
  Expr* left = (p.*level.operand)();
  if (level.skipsNewlines) p.skipNewlines();
  while (isLevelOp(level, p.at().kind)) {
    TokenKind op = p.advance().kind;
    if (level.skipsNewlines) p.skipNewlines();
    Expr* right = (p.*level.operand)();
    left = newBinaryExpr(p.arena, op, left, right, loc);
    if (level.skipsNewlines) p.skipNewlines();
  }
  return left;
}

bool isAssignOp(TokenKind kind) {
  switch (kind) {
    case tkAssign:
    case tkPlusEq:
    case tkMinusEq:
    case tkStarEq:
    case tkSlashEq:
    case tkPercentEq:
    case tkAmpEq:
    case tkPipeEq:
    case tkCaretEq:
    case tkShlEq:
    case tkShrEq:
      return true;
    default:
      return false;
  }
}

// The directives #line to #module are numbered like the intrinsic kinds.
static_assert(tkHashColumn - tkHashLine == ikColumn && tkHashFile - tkHashLine == ikFile &&
              tkHashFunction - tkHashLine == ikFunction && tkHashDate - tkHashLine == ikDate &&
              tkHashTime - tkHashLine == ikTime && tkHashModule - tkHashLine == ikModule);

// The segments joined with "::", written straight into the arena.
Name joinPath(AstArena& arena, const List<Name>& segments) {
  size_t size = 0;
  for (Name s : segments) size += s.size();
  if (!segments.empty()) size += 2 * (segments.size() - 1);
  if (size == 0) return {};
  char* out = static_cast<char*>(arena.allocate(size, 1));
  char* w = out;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i) {
      std::memcpy(w, "::", 2);
      w += 2;
    }
    std::memcpy(w, segments[i].data(), segments[i].size());
    w += segments[i].size();
  }
  return Name(out, size);
}

// structLit = "{" { newline } { name ":" expr [ "," ] { newline } } "}"
// `head` is the identifier, path or generic call before the "{", which names the struct.
Expr* parseStructLit(Parser& p, Expr* head) {
  Expr* e = p.arena.newExpr(ekStructInit, p.currentLoc());
  p.advance();  // "{"
  Parser::ListBuilder<FieldInit> fields(p);
  p.readBracedMembers([&] {
    Token name = p.expect(tkIdent, "expected field name");
    p.expect(tkColon, "expected ':'");
    Expr* value = p.parseExpr();
    fields.push(FieldInit{p.text(name), value});
    if (p.check(tkComma)) p.advance();
  });
  p.expect(tkRBrace, "expected '}'");
  if (head->kind == ekIdent) {
    e->exprStructInitName() = head->exprIdent();
  } else if (head->kind == ekPath) {
    e->exprStructInitName() = joinPath(p.arena, head->exprPath());
  } else {  // ekGenericCall, the only other head parsePostfix hands over
    e->exprStructInitName() = head->exprGenericCallee();
    e->exprStructInitTypeArgs() = head->exprGenericTypeArgs();
  }
  e->exprStructInitFields() = fields.finish();
  return e;
}

// The operand that stands where none could be read: the integer literal "0".
Expr* missingOperand(Parser& p) {
  SourceLocation loc = p.currentLoc();
  p.emitError(loc, "expected expression");
  p.advance();  // whatever it is; past the end-of-file token nothing moves
  return newLiteralExpr(p.arena, Token{tkIntLit, "0", loc});
}

// matchExpr = "match" expr "{" { matchArm } "}"
// No newline is skipped here beyond what the subject and the bodies swallow after themselves.
Expr* parseMatchExpr(Parser& p) {
  Expr* e = p.arena.newExpr(ekMatch, p.currentLoc());
  p.advance();  // "match"
  // The subject is a head like that of an if: no struct literals in it. Afterwards they are on
  // again, whatever the switch was before.
  p.allowStructLit = false;
  e->exprMatchSubject() = p.parseExpr();
  p.allowStructLit = true;
  p.expect(tkLBrace, "expected '{' to start match");
  Parser::ListBuilder<MatchArm> arms(p);
  // Each arm's body consumes a token, so an arm without pattern or arrow still moves on.
  while (!p.check(tkRBrace) && !p.isAtEnd()) arms.push(p.parseMatchArm());
  p.expect(tkRBrace, "expected '}' to close match");
  e->exprMatchArms() = arms.finish();
  return e;
}

}  // namespace

// matchArm = pattern "=>" expr [ "," ]
// The arm sits at its first token; a missing arrow is reported and the body read from there.
MatchArm Parser::parseMatchArm() {
  SourceLocation loc = currentLoc();
  Pattern* pattern = parsePattern();
  expect(tkFatArrow, "expected '=>' in match arm");
  Expr* body = parseExpr();
  if (check(tkComma)) advance();
  return MatchArm{loc, pattern, body};
}

// expr = assign
Expr* Parser::parseExpr() {
  DepthGuard guard{*this};
  return parseAssign();
}

// assign = ternary [ assignOp assign ]
// Right-associative: the value is read as a whole expression again, which is this same level
// (through parseExpr, so that each nested assignment counts toward the nesting bound).
Expr* Parser::parseAssign() {
  SourceLocation loc = currentLoc();
  Expr* target = parseTernary();
  if (!isAssignOp(at().kind)) return target;
  TokenKind op = advance().kind;
  Expr* value = parseExpr();
  Expr* e = arena.newExpr(ekAssign, loc);
  e->exprAssignOp() = op;
  e->exprAssignTarget() = target;
  e->exprAssignValue() = value;
  return e;
}

// ternary = or [ "?" expr ":" ternary ]
// A "?" right after an operand is taken by the postfix level as a try, so the ternary is reached
// only when its "?" begins a line (the "||" level has swallowed the newlines before it).
Expr* Parser::parseTernary() {
  DepthGuard guard{*this};
  SourceLocation loc = currentLoc();
  Expr* cond = parseOr();
  if (!check(tkQuestion)) return cond;
  advance();
  Expr* thenExpr = parseExpr();
  expect(tkColon, "expected ':' in ternary expression");
  Expr* elseExpr = parseTernary();
  Expr* e = arena.newExpr(ekTernary, loc);
  e->exprTernaryCond() = cond;
  e->exprTernaryThen() = thenExpr;
  e->exprTernaryElse() = elseExpr;
  return e;
}

// or = and { "||" and }
Expr* Parser::parseOr() { return parseLeftAssoc(*this, lvOr); }

// and = bitOr { "&&" bitOr }
Expr* Parser::parseAnd() { return parseLeftAssoc(*this, lvAnd); }

// bitOr = bitXor { "|" bitXor }
Expr* Parser::parseBitOr() { return parseLeftAssoc(*this, lvBitOr); }

// bitXor = bitAnd { "^" bitAnd }
Expr* Parser::parseBitXor() { return parseLeftAssoc(*this, lvBitXor); }

// bitAnd = equality { "&" equality }
Expr* Parser::parseBitAnd() { return parseLeftAssoc(*this, lvBitAnd); }

// equality = range { ( "==" | "!=" ) range }
Expr* Parser::parseEquality() { return parseLeftAssoc(*this, lvEquality); }

// range = comparison [ ( ".." | "..=" ) comparison ]
// One range operator at most: in a..b..c the second ".." is left for the caller, and nothing
// above this level takes it.
Expr* Parser::parseRange() {
  SourceLocation loc = currentLoc();
  Expr* lo = parseComparison();
  if (!check(tkDotDot) && !check(tkDotDotEq)) return lo;
  bool inclusive = advance().kind == tkDotDotEq;
  Expr* hi = parseComparison();
  Expr* e = arena.newExpr(ekRange, loc);
  e->exprRangeLo() = lo;
  e->exprRangeHi() = hi;
  e->exprRangeInclusive() = inclusive;
  return e;
}

// comparison = shift { ( "<" | "<=" | ">" | ">=" ) shift }
Expr* Parser::parseComparison() { return parseLeftAssoc(*this, lvComparison); }

// shift = add { ( "<<" | ">>" ) add }
Expr* Parser::parseShift() { return parseLeftAssoc(*this, lvShift); }

// add = mul { ( "+" | "-" ) mul }
Expr* Parser::parseAdd() { return parseLeftAssoc(*this, lvAdd); }

// mul = exp { ( "*" | "/" | "%" ) exp }
Expr* Parser::parseMul() { return parseLeftAssoc(*this, lvMul); }

// exp = unary { "**" unary }
// Left-associative, with prefix-level operands on both sides, so a ** -b is accepted.
Expr* Parser::parseExp() { return parseLeftAssoc(*this, lvExp); }

// unary = ( "-" | "*" | "&" [ "mut" ] | "~" | "!" ) unary     struct literals off in the operand
//       | ( "++" | "--" ) unary
//       | "borrow" "&" [ "mut" ] unary                         full level only
//       | postfix
Expr* Parser::parseUnary() {
  DepthGuard guard{*this};
  SourceLocation loc = currentLoc();
  switch (at().kind) {
    case tkMinus:
    case tkStar:
    case tkAmp:
    case tkTilde:
    case tkBang: {
      TokenKind op = advance().kind;
      // &mut x reads like &x: the mut is recorded nowhere.
      if (op == tkAmp && check(tkMut)) advance();
      // -V { ... } and &Point { ... } take only the name: the brace is left unread.
      bool saved = allowStructLit;
      allowStructLit = false;
      Expr* operand = parseUnary();
      allowStructLit = saved;
      Expr* e = arena.newExpr(ekUnary, loc);
      e->exprUnaryOp() = op;
      e->exprUnaryOperand() = operand;
      return e;
    }
    case tkPlusPlus:
    case tkMinusMinus: {
      TokenKind op = advance().kind;
      Expr* operand = parseUnary();
      Expr* e = arena.newExpr(ekUnary, loc);
      e->exprUnaryOp() = op;
      e->exprUnaryOperand() = operand;
      return e;
    }
#if JIX_FULL_LEVEL
    case tkBorrow: {
      advance();
      // Without the "&" the borrow is still built, from whatever follows.
      expect(tkAmp, "expected '&' after 'borrow'");
      bool isMutable = false;
      if (check(tkMut)) {
        advance();
        isMutable = true;
      }
      Expr* operand = parseUnary();
      Expr* e = arena.newExpr(ekBorrow, loc);
      e->exprBorrowOperand() = operand;
      e->exprBorrowMutable() = isMutable;
      return e;
    }
#endif
    default:
      return parsePostfix();
  }
}

// postfix = primary { "(" [ arg { [ "," ] arg } [ "," ] ] ")" | "[" expr "]" | "." "await"
//         | "." name | "?" | "!" | "++" | "--" | "as" type | "is" type
//         | "<" { type [ "," ] } ">" | structLit }
// arg     = [ "..." ] expr
// Each postfix node carries the location of its own postfix token.
Expr* Parser::parsePostfix() {
  Expr* e = parsePrimary();
  for (;;) {
    SourceLocation loc = currentLoc();
    Expr* next = nullptr;
    switch (at().kind) {
      case tkLParen: {
        advance();
        ListBuilder<Expr*> args(*this);
        // Every argument consumes a token, and a missing comma does not end the list, so the
        // list ends only at ")" or at the end of input.
        while (!check(tkRParen) && !isAtEnd()) {
          if (check(tkDotDotDot)) {
            advance();
            Expr* operand = parseExpr();
            Expr* spread = arena.newExpr(ekSpread, operand->loc);
            spread->exprSpreadOperand() = operand;
            args.push(spread);
          } else {
            args.push(parseExpr());
          }
          if (check(tkComma)) advance();
        }
        expect(tkRParen, "expected ')' to close call");
        next = arena.newExpr(ekCall, loc);
        next->exprCallCallee() = e;
        next->exprCallArgs() = args.finish();
        break;
      }
      case tkLBracket: {
        advance();
        Expr* index = parseExpr();
        expect(tkRBracket, "expected ']' to close index");
        next = arena.newExpr(ekIndex, loc);
        next->exprIndexObj() = e;
        next->exprIndexIdx() = index;
        break;
      }
      case tkDot: {
        advance();
        if (check(tkAwait)) {
          advance();
          next = arena.newExpr(ekAwait, loc);
          next->exprAwaitOperand() = e;
        } else {
          // On failure the field is named by the token found, which stays in the input.
          Token name = expectIdentOrKeyword("expected field name after '.'");
          next = arena.newExpr(ekField, loc);
          next->exprFieldObj() = e;
          next->exprFieldName() = text(name);
        }
        break;
      }
      case tkQuestion:
        advance();
        next = arena.newExpr(ekTry, loc);
        next->exprTryOperand() = e;
        break;
      case tkBang:
        advance();
        next = arena.newExpr(ekUnwrap, loc);
        next->exprUnwrapOperand() = e;
        break;
      case tkPlusPlus:
      case tkMinusMinus:
        next = arena.newExpr(ekPostfix, loc);
        next->exprPostfixOp() = advance().kind;
        next->exprPostfixOperand() = e;
        break;
      case tkAs: {
        advance();
        TypeExpr* type = parseType();
        next = arena.newExpr(ekCast, loc);
        next->exprCastOperand() = e;
        next->exprCastType() = type;
        break;
      }
      case tkIs: {
        advance();
        TypeExpr* type = parseType();
        next = arena.newExpr(ekIs, loc);
        next->exprIsOperand() = e;
        next->exprIsType() = type;
        break;
      }
      case tkLt: {
        // Generic arguments follow only a plain identifier, and only where the lookahead finds
        // the list closed on this line; otherwise the "<" is a comparison.
        if (e->kind != ekIdent || !isTypeArgListAhead()) return e;
        advance();
        ListBuilder<TypeExpr*> types(*this);
        while (!check(tkGt) && !isAtEnd()) {
          int64_t start = pos;
          types.push(parseType());
          if (check(tkComma)) advance();
          // A type consumes nothing where none starts: skip that token, keep the error type.
          if (pos == start) advance();
        }
        expect(tkGt, "expected '>' to close type arguments");
        next = arena.newExpr(ekGenericCall, loc);
        next->exprGenericCallee() = e->exprIdent();
        next->exprGenericTypeArgs() = types.finish();
        break;
      }
      case tkLBrace:
        if (!allowStructLit || (e->kind != ekIdent && e->kind != ekPath && e->kind != ekGenericCall)) return e;
        next = parseStructLit(*this, e);
        break;
      default:
        return e;
    }
    e = next;
  }
}

// primary = literal | ident | path | "null" | "self" | sizeof | spawn | paren | tuple | block
//         | slice | matchExpr | intrinsic
// Always consumes at least one token unless the cursor already stands past the end of input.
Expr* Parser::parsePrimary() {
  DepthGuard guard{*this};
  SourceLocation loc = currentLoc();
  switch (at().kind) {
    // literal
    case tkIntLit:
    case tkFloatLit:
    case tkStringLit:
    case tkCharLit:
    case tkBoolLit:
      return newLiteralExpr(arena, advance());

    // ident | path = ident "::" ident { "::" ident }
    case tkIdent: {
      Token first = advance();
      if (!check(tkColonColon)) return newIdentExpr(arena, first.text, loc);
      ListBuilder<Name> segments(*this);
      segments.push(text(first));
      while (check(tkColonColon)) {
        advance();
        // On failure the segment is the text of the token found, which stays in the input.
        segments.push(text(expect(tkIdent, "expected identifier in path")));
      }
      Expr* e = arena.newExpr(ekPath, loc);
      e->exprPath() = segments.finish();
      return e;
    }

    case tkNull:
      advance();
      return newLiteralExpr(arena, Token{tkNull, "null", loc});

    case tkSelf:
      advance();
      return arena.newExpr(ekSelf, loc);

    // sizeof = "sizeof" "(" type ")"
    case tkSizeof: {
      advance();
      expect(tkLParen, "expected '('");
      TypeExpr* type = parseType();
      expect(tkRParen, "expected ')'");
      Expr* e = arena.newExpr(ekSizeOf, loc);
      e->exprSizeOfType() = type;
      return e;
    }

    // spawn = "spawn" primary [ "(" { expr [ "," ] } ")" ]
    // The callee is a primary only: spawn obj.run(x) spawns obj and then calls run on the result.
    case tkSpawn: {
      advance();
      Expr* callee = parsePrimary();
      ListBuilder<Expr*> args(*this);
      if (check(tkLParen)) {
        advance();
        while (!check(tkRParen) && !isAtEnd()) {
          args.push(parseExpr());
          if (check(tkComma)) advance();
        }
        expect(tkRParen, "expected ')' after spawn arguments");
      }
      Expr* e = arena.newExpr(ekSpawn, loc);
      e->exprSpawnCallee() = callee;
      e->exprSpawnArgs() = args.finish();
      return e;
    }

    // paren = "(" expr ")"     tuple = "(" ")" | "(" expr "," expr { "," expr } ")"
    // The struct-literal switch is left as it is: parentheses do not turn it on in a head.
    case tkLParen: {
      advance();
      if (check(tkRParen)) {
        advance();
        return arena.newExpr(ekTuple, loc);
      }
      Expr* first = parseExpr();
      if (!check(tkComma)) {
        expect(tkRParen, "expected ')'");
        return first;  // no node of its own: the inner expression keeps its location
      }
      ListBuilder<Expr*> elements(*this);
      elements.push(first);
      while (check(tkComma)) {
        advance();
        elements.push(parseExpr());
      }
      expect(tkRParen, "expected ')' to close tuple");
      Expr* e = arena.newExpr(ekTuple, loc);
      e->exprTupleElements() = elements.finish();
      return e;
    }

    // block
    case tkLBrace: {
      Block* block = parseBlock();
      Expr* e = arena.newExpr(ekBlock, loc);
      e->exprBlock() = block;
      return e;
    }

    // slice = "[" { expr [ "," ] } "]"
    case tkLBracket: {
      advance();
      ListBuilder<Expr*> elements(*this);
      while (!check(tkRBracket) && !isAtEnd()) {
        elements.push(parseExpr());
        if (check(tkComma)) advance();
      }
      expect(tkRBracket, "expected ']' to close slice");
      Expr* e = arena.newExpr(ekSlice, loc);
      e->exprSliceElements() = elements.finish();
      return e;
    }

    case tkMatch:
      return parseMatchExpr(*this);

    // intrinsic = "#line" | "#column" | "#file" | "#function" | "#date" | "#time" | "#module"
    case tkHashLine:
    case tkHashColumn:
    case tkHashFile:
    case tkHashFunction:
    case tkHashDate:
    case tkHashTime:
    case tkHashModule: {
      Expr* e = arena.newExpr(ekIntrinsic, loc);
      e->exprIntrinsic() = static_cast<IntrinsicKind>(advance().kind - tkHashLine);
      return e;
    }

    // Only the callee of spawn gets here with a prefix operator; everywhere else parseUnary has
    // taken it already.
    case tkMinus:
    case tkStar:
    case tkAmp:
    case tkTilde:
    case tkBang:
    case tkPlusPlus:
    case tkMinusMinus:
      return parseUnary();

    default:
      return missingOperand(*this);
  }
}

// The lookahead is answered for every "<" at once when the parser is made: a "<" opens type
// arguments when its matching ">" comes before any "{", ";", newline or the end of input.
bool Parser::isTypeArgListAhead() const {
  if (!check(tkLt)) return false;
  return pos >= 0 && pos < static_cast<int64_t>(tokens.size()) && typeArgListAhead_[static_cast<size_t>(pos)] != 0;
}

}  // namespace jix::JIX_NS
