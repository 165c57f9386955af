// Expressions: the precedence ladder, prefix forms, postfix and primary forms, struct literals,
// match expressions and the generic-arguments lookahead.
#include <algorithm>
#include <array>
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
// Every two-operand level except the range is one left-associative fold. They are read by one
// loop (parseBinary) that climbs the levels by the operators' binding, which builds the same tree
// as one function per level calling the next tighter one, without walking every level for every
// operand. The table below is the one place that says which operators a level takes; only "&&"
// and "||" skip newlines. Every node carries the location of the token its leftmost operand starts
// at, which is where each level of the ladder starts.

namespace {

// ORDER: loosest first.
enum LevelIndex {
  lvOr, lvAnd, lvBitOr, lvBitXor, lvBitAnd, lvEquality, lvRange, lvComparison, lvShift, lvAdd, lvMul, lvExp,
  kLevelCount
};

constexpr int kNoLevel = -1;

// The level of each two-operand operator; kNoLevel for every other token.
constexpr std::array<int8_t, 256> kBinaryLevel = [] {
  std::array<int8_t, 256> t{};
  for (auto& v : t) v = kNoLevel;
  t[tkPipePipe] = lvOr;
  t[tkAmpAmp] = lvAnd;
  t[tkPipe] = lvBitOr;
  t[tkCaret] = lvBitXor;
  t[tkAmp] = lvBitAnd;
  t[tkEqEq] = t[tkBangEq] = lvEquality;
  t[tkDotDot] = t[tkDotDotEq] = lvRange;  // at most one: a..b..c leaves the second ".."
  t[tkLt] = t[tkLtEq] = t[tkGt] = t[tkGtEq] = lvComparison;
  t[tkShl] = t[tkShr] = lvShift;
  t[tkPlus] = t[tkMinus] = lvAdd;
  t[tkStar] = t[tkSlash] = t[tkPercent] = lvMul;
  t[tkStarStar] = lvExp;
  return t;
}();

// The tokens a postfix form starts with.
constexpr bool isPostfixStart(TokenKind kind) {
  switch (kind) {
    case tkLParen:
    case tkLBracket:
    case tkDot:
    case tkQuestion:
    case tkBang:
    case tkPlusPlus:
    case tkMinusMinus:
    case tkAs:
    case tkIs:
    case tkLt:
    case tkLBrace:
      return true;
    default:
      return false;
  }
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
  p.skip();  // "{"
  Parser::ListBuilder<FieldInit> fields(p);
  p.readBracedMembers([&] {
    Token name = p.expect(tkIdent, "expected field name");
    p.expectSkip(tkColon, "expected ':'");
    Expr* value = p.parseExpr();
    fields.push(FieldInit{p.text(name), value});
    if (p.check(tkComma)) p.skip();
  });
  p.expectSkip(tkRBrace, "expected '}'");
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
  p.skip();  // whatever it is; past the end-of-file token nothing moves
  return newLiteralExprInPlace(p.arena, Token{tkIntLit, "0", loc});
}

// matchExpr = "match" expr "{" { matchArm } "}"
// No newline is skipped here beyond what the subject and the bodies swallow after themselves.
Expr* parseMatchExpr(Parser& p) {
  Expr* e = p.arena.newExpr(ekMatch, p.currentLoc());
  p.skip();  // "match"
  // The subject is a head like that of an if: no struct literals in it. Afterwards they are on
  // again, whatever the switch was before.
  p.allowStructLit = false;
  e->exprMatchSubject() = p.parseExpr();
  p.allowStructLit = true;
  p.expectSkip(tkLBrace, "expected '{' to start match");
  Parser::ListBuilder<MatchArm> arms(p);
  // Each arm's body consumes a token, so an arm without pattern or arrow still moves on.
  while (!p.check(tkRBrace) && !p.isAtEnd()) arms.push(p.parseMatchArm());
  p.expectSkip(tkRBrace, "expected '}' to close match");
  e->exprMatchArms() = arms.finish();
  return e;
}

}  // namespace

// matchArm = pattern "=>" expr [ "," ]
// The arm sits at its first token; a missing arrow is reported and the body read from there.
MatchArm Parser::parseMatchArm() {
  SourceLocation loc = currentLoc();
  Pattern* pattern = parsePattern();
  expectSkip(tkFatArrow, "expected '=>' in match arm");
  Expr* body = parseExpr();
  if (check(tkComma)) skip();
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
  const int64_t start = pos;  // the location is made only when a node needs it
  Expr* target = parseTernary();
  if (!isAssignOp(kind())) return target;
  const SourceLocation loc = locAt(start);
  TokenKind op = kind();
  skip();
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
  const int64_t start = pos;
  Expr* cond = parseOr();
  if (!check(tkQuestion)) return cond;
  const SourceLocation loc = locAt(start);
  skip();
  Expr* thenExpr = parseExpr();
  expectSkip(tkColon, "expected ':' in ternary expression");
  Expr* elseExpr = parseTernary();
  Expr* e = arena.newExpr(ekTernary, loc);
  e->exprTernaryCond() = cond;
  e->exprTernaryThen() = thenExpr;
  e->exprTernaryElse() = elseExpr;
  return e;
}

// The two-operand levels from minLevel to the tightest:
//   left = unary; then, while an operator follows that the levels still open take, fold it with
//   its right operand, which is read from the next tighter level (from the comparisons for the
//   range).
// An operator of a level is taken only after operands of tighter levels (leftLevel says how tight
// the left operand is): so after a range no second range follows, and a newline skipped at the
// "&&" / "||" levels leaves only "&&" and "||" to take.
Expr* Parser::parseBinary(int minLevel) {
  const int64_t start = pos;  // the location is made only when a node needs it
  Expr* left = parseLeafOrUnary();
  int leftLevel = kLevelCount;
  for (;;) {
    int level = kBinaryLevel[kind()];
    if (level >= lvBitOr && level >= minLevel && (level < leftLevel || (level == leftLevel && level != lvRange))) {
      TokenKind op = kind();
      skip();
      if (level == lvRange) {
        Expr* hi = parseBinary(lvComparison);
        Expr* e = arena.newExpr(ekRange, locAt(start));
        e->exprRangeLo() = left;
        e->exprRangeHi() = hi;
        e->exprRangeInclusive() = op == tkDotDotEq;
        left = e;
      } else {
        Expr* right = level == lvExp ? parseLeafOrUnary() : parseBinary(level + 1);
        left = newBinaryExpr(arena, op, left, right, locAt(start));
      }
      leftLevel = level;
      continue;
    }
    if (minLevel > lvAnd) return left;
    // The "&&" and "||" levels: newlines are skipped after each operand and after the operator.
    skipNewlines();
    level = kBinaryLevel[kind()];
    if (!(level == lvAnd && leftLevel >= lvAnd) && !(level == lvOr && minLevel == lvOr)) return left;
    TokenKind op = kind();
    skip();
    skipNewlines();
    Expr* right = parseBinary(level + 1);
    left = newBinaryExpr(arena, op, left, right, locAt(start));
    leftLevel = level;
  }
}

// The commonest operand, a name or a literal that no postfix form follows, made here as
// parsePrimary would make it, without the calls through parseUnary and parsePostfix. Taken only
// where the nesting guards of those calls could not be crossed, so "nesting too deep" is reported
// exactly where it would be.
Expr* Parser::parseLeafOrUnary() {
  const TokenKind k = kind();
  const bool leaf = k == tkIdent || k == tkIntLit || k == tkFloatLit || k == tkStringLit || k == tkCharLit || k == tkBoolLit;
  if (!leaf || depth_ + 2 > kMaxDepth) return parseUnary();
  const TokenKind next = peek(1);
  if (isPostfixStart(next) || next == tkColonColon) return parseUnary();
  if (k != tkIdent) return newLiteralExprInPlace(arena, advance());
  Expr* e = arena.newExpr(ekIdent, currentLoc());
  e->exprIdent() = takeText();
  return e;
}

// or = and { "||" and }
Expr* Parser::parseOr() { return parseBinary(lvOr); }

// and = bitOr { "&&" bitOr }
Expr* Parser::parseAnd() { return parseBinary(lvAnd); }

// bitOr = bitXor { "|" bitXor }
Expr* Parser::parseBitOr() { return parseBinary(lvBitOr); }

// bitXor = bitAnd { "^" bitAnd }
Expr* Parser::parseBitXor() { return parseBinary(lvBitXor); }

// bitAnd = equality { "&" equality }
Expr* Parser::parseBitAnd() { return parseBinary(lvBitAnd); }

// equality = range { ( "==" | "!=" ) range }
Expr* Parser::parseEquality() { return parseBinary(lvEquality); }

// range = comparison [ ( ".." | "..=" ) comparison ]
// One range operator at most: in a..b..c the second ".." is left for the caller, and nothing
// above this level takes it.
Expr* Parser::parseRange() { return parseBinary(lvRange); }

// comparison = shift { ( "<" | "<=" | ">" | ">=" ) shift }
Expr* Parser::parseComparison() { return parseBinary(lvComparison); }

// shift = add { ( "<<" | ">>" ) add }
Expr* Parser::parseShift() { return parseBinary(lvShift); }

// add = mul { ( "+" | "-" ) mul }
Expr* Parser::parseAdd() { return parseBinary(lvAdd); }

// mul = exp { ( "*" | "/" | "%" ) exp }
Expr* Parser::parseMul() { return parseBinary(lvMul); }

// exp = unary { "**" unary }
// Left-associative, with prefix-level operands on both sides, so a ** -b is accepted.
Expr* Parser::parseExp() { return parseBinary(lvExp); }

// unary = ( "-" | "*" | "&" [ "mut" ] | "~" | "!" ) unary     struct literals off in the operand
//       | ( "++" | "--" ) unary
//       | "borrow" "&" [ "mut" ] unary                         full level only
//       | postfix
Expr* Parser::parseUnary() {
  DepthGuard guard{*this};
  const int64_t start = pos;
  switch (kind()) {
    case tkMinus:
    case tkStar:
    case tkAmp:
    case tkTilde:
    case tkBang: {
      TokenKind op = kind();
      skip();
      // &mut x reads like &x: the mut is recorded nowhere.
      if (op == tkAmp && check(tkMut)) skip();
      // -V { ... } and &Point { ... } take only the name: the brace is left unread.
      bool saved = allowStructLit;
      allowStructLit = false;
      Expr* operand = parseUnary();
      allowStructLit = saved;
      Expr* e = arena.newExpr(ekUnary, locAt(start));
      e->exprUnaryOp() = op;
      e->exprUnaryOperand() = operand;
      return e;
    }
    case tkPlusPlus:
    case tkMinusMinus: {
      TokenKind op = kind();
      skip();
      Expr* operand = parseUnary();
      Expr* e = arena.newExpr(ekUnary, locAt(start));
      e->exprUnaryOp() = op;
      e->exprUnaryOperand() = operand;
      return e;
    }
#if JIX_FULL_LEVEL
    case tkBorrow: {
      skip();
      // Without the "&" the borrow is still built, from whatever follows.
      expectSkip(tkAmp, "expected '&' after 'borrow'");
      bool isMutable = false;
      if (check(tkMut)) {
        skip();
        isMutable = true;
      }
      Expr* operand = parseUnary();
      Expr* e = arena.newExpr(ekBorrow, locAt(start));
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
    const int64_t start = pos;
    Expr* next = nullptr;
    const TokenKind postfix = kind();
    if (!isPostfixStart(postfix)) return e;
    const SourceLocation loc = locAt(start);
    switch (postfix) {
      case tkLParen: {
        skip();
        ListBuilder<Expr*> args(*this);
        // Every argument consumes a token, and a missing comma does not end the list, so the
        // list ends only at ")" or at the end of input.
        while (!check(tkRParen) && !isAtEnd()) {
          if (check(tkDotDotDot)) {
            skip();
            Expr* operand = parseExpr();
            Expr* spread = arena.newExpr(ekSpread, operand->loc);
            spread->exprSpreadOperand() = operand;
            args.push(spread);
          } else {
            args.push(parseExpr());
          }
          if (check(tkComma)) skip();
        }
        expectSkip(tkRParen, "expected ')' to close call");
        next = arena.newExpr(ekCall, loc);
        next->exprCallCallee() = e;
        next->exprCallArgs() = args.finish();
        break;
      }
      case tkLBracket: {
        skip();
        Expr* index = parseExpr();
        expectSkip(tkRBracket, "expected ']' to close index");
        next = arena.newExpr(ekIndex, loc);
        next->exprIndexObj() = e;
        next->exprIndexIdx() = index;
        break;
      }
      case tkDot: {
        skip();
        if (check(tkAwait)) {
          skip();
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
        skip();
        next = arena.newExpr(ekTry, loc);
        next->exprTryOperand() = e;
        break;
      case tkBang:
        skip();
        next = arena.newExpr(ekUnwrap, loc);
        next->exprUnwrapOperand() = e;
        break;
      case tkPlusPlus:
      case tkMinusMinus:
        next = arena.newExpr(ekPostfix, loc);
        next->exprPostfixOp() = kind();
        skip();
        next->exprPostfixOperand() = e;
        break;
      case tkAs: {
        skip();
        TypeExpr* type = parseType();
        next = arena.newExpr(ekCast, loc);
        next->exprCastOperand() = e;
        next->exprCastType() = type;
        break;
      }
      case tkIs: {
        skip();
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
        skip();
        ListBuilder<TypeExpr*> types(*this);
        // A type consumes nothing where none starts: that token is skipped, the error type kept.
        readListElements(tkGt, [&] {
          types.push(parseType());
          if (check(tkComma)) skip();
        });
        expectSkip(tkGt, "expected '>' to close type arguments");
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
  switch (kind()) {
    // literal
    case tkIntLit:
    case tkFloatLit:
    case tkStringLit:
    case tkCharLit:
    case tkBoolLit:
      return newLiteralExprInPlace(arena, advance());

    // ident | path = ident "::" ident { "::" ident }
    case tkIdent: {
      Name first = tokens.text(static_cast<size_t>(pos));
      skip();
      if (!check(tkColonColon)) {
        Expr* e = arena.newExpr(ekIdent, loc);
        e->exprIdent() = first;
        return e;
      }
      ListBuilder<Name> segments(*this);
      segments.push(first);
      while (check(tkColonColon)) {
        skip();
        // On failure the segment is the text of the token found, which stays in the input.
        segments.push(expectText(tkIdent, "expected identifier in path"));
      }
      Expr* e = arena.newExpr(ekPath, loc);
      e->exprPath() = segments.finish();
      return e;
    }

    case tkNull:
      skip();
      return newLiteralExprInPlace(arena, Token{tkNull, "null", loc});

    case tkSelf:
      skip();
      return arena.newExpr(ekSelf, loc);

    // sizeof = "sizeof" "(" type ")"
    case tkSizeof: {
      skip();
      expectSkip(tkLParen, "expected '('");
      TypeExpr* type = parseType();
      expectSkip(tkRParen, "expected ')'");
      Expr* e = arena.newExpr(ekSizeOf, loc);
      e->exprSizeOfType() = type;
      return e;
    }

    // spawn = "spawn" primary [ "(" { expr [ "," ] } ")" ]
    // The callee is a primary only: spawn obj.run(x) spawns obj and then calls run on the result.
    case tkSpawn: {
      skip();
      Expr* callee = parsePrimary();
      ListBuilder<Expr*> args(*this);
      if (check(tkLParen)) {
        skip();
        while (!check(tkRParen) && !isAtEnd()) {
          args.push(parseExpr());
          if (check(tkComma)) skip();
        }
        expectSkip(tkRParen, "expected ')' after spawn arguments");
      }
      Expr* e = arena.newExpr(ekSpawn, loc);
      e->exprSpawnCallee() = callee;
      e->exprSpawnArgs() = args.finish();
      return e;
    }

    // paren = "(" expr ")"     tuple = "(" ")" | "(" expr "," expr { "," expr } ")"
    // The struct-literal switch is left as it is: parentheses do not turn it on in a head.
    case tkLParen: {
      skip();
      if (check(tkRParen)) {
        skip();
        return arena.newExpr(ekTuple, loc);
      }
      Expr* first = parseExpr();
      if (!check(tkComma)) {
        expectSkip(tkRParen, "expected ')'");
        return first;  // no node of its own: the inner expression keeps its location
      }
      ListBuilder<Expr*> elements(*this);
      elements.push(first);
      while (check(tkComma)) {
        skip();
        elements.push(parseExpr());
      }
      expectSkip(tkRParen, "expected ')' to close tuple");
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
      skip();
      ListBuilder<Expr*> elements(*this);
      while (!check(tkRBracket) && !isAtEnd()) {
        elements.push(parseExpr());
        if (check(tkComma)) skip();
      }
      expectSkip(tkRBracket, "expected ']' to close slice");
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
      e->exprIntrinsic() = static_cast<IntrinsicKind>(kind() - tkHashLine);
      skip();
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

// A "<" opens type arguments when its matching ">" comes before any "{", ";", newline or the end
// of input (Parser::matchTypeArgRun).
bool Parser::isTypeArgListAhead() const {
  if (!check(tkLt)) return false;
  if (pos >= typeArgScannedTo_) matchTypeArgRun(pos);
  return std::binary_search(typeArgListAhead_.begin(), typeArgListAhead_.end(), static_cast<uint32_t>(pos));
}

}  // namespace jix::JIX_NS
