// Parser core: cursor, reporting, recovery, the declaration dispatch, the top-level loop and the
// entry point.
#include "parser.h"

namespace jix::JIX_NS {
namespace {

// What the parser sees at and past the end of the token list.
const Token kZeroEof{tkEof, {}, SourceLocation{0, 0, 0}};

}  // namespace

bool isKeywordToken(TokenKind kind) { return (kind >= tkIf && kind <= tkOwn) || kind == tkDiscard; }

bool isDeclarationKeyword(TokenKind kind) {
  switch (kind) {
    case tkFunc:
    case tkConst:
    case tkType:
    case tkStruct:
    case tkEnum:
    case tkUnion:
    case tkInterface:
    case tkExtend:
    case tkModule:
    case tkImport:
    case tkPub:
    case tkExtern:
      return true;
    default:
      return false;
  }
}

Parser::Parser(const std::vector<Token>& tokens, std::string_view filename, Module& module)
    : tokens(tokens), filename(filename), module(module), arena(module.arena) {
  // isTypeArgListAhead answers, for a '<', whether a scan that counts '<' up and '>' down comes
  // back to depth 0 before a '{', a ';', a newline or the end. That is bracket matching within each
  // run of tokens between such stops, so one pass with a stack answers it for every '<' at once
  // and keeps long lines of comparisons linear.
  typeArgListAhead_.assign(tokens.size(), 0);
  std::vector<uint32_t> open;
  for (size_t i = 0; i < tokens.size(); ++i) {
    switch (tokens[i].kind) {
      case tkLt:
        open.push_back(static_cast<uint32_t>(i));
        break;
      case tkGt:
        if (!open.empty()) {
          typeArgListAhead_[open.back()] = 1;
          open.pop_back();
        }
        break;
      case tkLBrace:
      case tkSemicolon:
      case tkNewline:
      case tkEof:
        open.clear();
        break;
      default:
        break;
    }
  }
}

// ---- cursor ----------------------------------------------------------------------------------

TokenKind Parser::peek(int64_t n) const {
  int64_t i = pos + n;
  if (i < 0 || i >= static_cast<int64_t>(tokens.size())) return tkEof;
  return tokens[static_cast<size_t>(i)].kind;
}

const Token& Parser::at() const {
  if (pos >= static_cast<int64_t>(tokens.size())) return kZeroEof;
  return tokens[static_cast<size_t>(pos)];
}

bool Parser::checkAny(std::initializer_list<TokenKind> kinds) const {
  TokenKind k = at().kind;
  for (TokenKind want : kinds) {
    if (k == want) return true;
  }
  return false;
}

Token Parser::advance() {
  Token t = at();
  if (pos < static_cast<int64_t>(tokens.size())) ++pos;
  return t;
}

const Token& Parser::previous() const {
  if (pos <= 0) return kZeroEof;
  return tokens[static_cast<size_t>(pos - 1)];
}

void Parser::skipNewlines() {
  while (check(tkNewline)) advance();
}

// ---- reporting -------------------------------------------------------------------------------

void Parser::emitError(SourceLocation loc, std::string message) {
  diagnostics.push_back(Diagnostic{sevError, loc, std::move(message)});
}

void Parser::emitError(std::string message) { emitError(currentLoc(), std::move(message)); }

Token Parser::expect(TokenKind kind, std::string_view message) {
  if (check(kind)) return advance();
  std::string m(message);
  m += " (got ";
  m += tokenKindName(at().kind);
  m += ")";
  emitError(std::move(m));
  return at();
}

Token Parser::expectIdentOrKeyword(std::string_view message) {
  if (check(tkIdent) || isKeywordToken(at().kind)) return advance();
  return expect(tkIdent, message);
}

void Parser::depthExceeded() {
  if (!depthReported_) {
    depthReported_ = true;
    emitError("nesting too deep");
  }
  // Jump to the end-of-file token (never backwards), so every open construct closes there.
  int64_t eof = static_cast<int64_t>(tokens.size()) - 1;
  if (pos < eof) pos = eof;
}

// ---- declarations ----------------------------------------------------------------------------

// synchronize: skip to just after a ';', just before a declaration keyword, or the end of input.
void Parser::synchronize() {
  advance();
  while (!isAtEnd()) {
    if (previous().kind == tkSemicolon || isDeclarationKeyword(at().kind)) return;
    advance();
  }
}

// decl = [ "pub" ] { attrGroup } { newline } [ "const" | "async" ] ( funcDecl | constDecl
//      | typeAlias | structDecl | enumDecl | unionDecl | interfaceDecl | moduleDecl | implDecl
//      | useDecl | externDecl )
Decl* Parser::parseDecl() {
  DepthGuard guard{*this};
  SourceLocation startLoc = currentLoc();
  bool isPub = false;
  if (check(tkPub)) {
    advance();
    isPub = true;
  }
  Attributes attributes;
  if (check(tkAt)) attributes = parseAttrs();
  skipNewlines();
  bool isConst = false;
  bool isAsync = false;
  if (check(tkConst) && peek(1) == tkFunc) {
    advance();
    isConst = true;
  }
  if (check(tkAsync) && peek(1) == tkFunc) {
    advance();
    isAsync = true;
  }
  switch (at().kind) {
    case tkFunc:
      return parseFuncDecl(isPub, attributes, isConst, isAsync);
    case tkConst:
      return parseConstDecl(isPub);
    case tkType:
      return parseTypeAliasDecl(isPub);
    case tkStruct:
      return parseStructDecl(isPub);
    case tkEnum:
      return parseEnumDecl(isPub);
    case tkUnion:
      return parseUnionDecl(isPub);
    case tkInterface:
      return parseInterfaceDecl(isPub);
    case tkModule:
      return parseModuleDecl(isPub);
    case tkExtend:
      return parseImplDecl();
    case tkImport:
      return parseUseDecl(attributes);
    case tkExtern:
      return parseExternDecl(isPub, attributes);
    default:
      break;
  }
  emitError(startLoc, "expected declaration");
  synchronize();
  return arena.newDecl(dkFunc, startLoc);
}

// module = { newline | decl }
void Parser::parseModule() {
  while (!isAtEnd()) {
    if (check(tkNewline)) {
      advance();
      continue;
    }
    module.items.push_back(parseDecl());
  }
}

ParseResult parse(const std::vector<Token>& tokens, std::string_view filename) {
  std::shared_ptr<Module> module = newModule(filename, {});
  Parser parser(tokens, filename, *module);
  parser.parseModule();
  return ParseResult{std::move(module), std::move(parser.diagnostics)};
}

}  // namespace jix::JIX_NS
