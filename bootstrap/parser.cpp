// Parser core: cursor, reporting, recovery, the declaration dispatch, the top-level loop and the
// entry point.
#include "parser.h"

#include <algorithm>
#include <iterator>

namespace jix::JIX_NS {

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

Parser::Parser(const TokenList& tokens, std::string_view filename, Module& module)
    : tokens(tokens), filename(filename), module(module), arena(module.arena) {
  init();
}

Parser::Parser(const std::vector<Token>& tokens, std::string_view filename, Module& module)
    : ownedTokens_(tokens), tokens(ownedTokens_), filename(filename), module(module), arena(module.arena) {
  init();
}

void Parser::init() {
  packed_ = tokens.packed() != nullptr ? tokens.packed() : kEmptyList;
  size_ = static_cast<int64_t>(tokens.size());
  // The tree views the token texts in place.
  module.tokenTexts = tokens.storage();
}

namespace {
// Where the scan of isTypeArgListAhead stops.
bool endsTypeArgScan(TokenKind kind) {
  return kind == tkLBrace || kind == tkSemicolon || kind == tkNewline || kind == tkEof;
}
}  // namespace

// isTypeArgListAhead answers, for a '<', whether a scan that counts '<' up and '>' down comes back
// to depth 0 before a '{', a ';', a newline or the end. That is bracket matching within each run of
// tokens between such stops, so one pass with a stack answers it for every '<' of the run at once
// and keeps long lines of comparisons linear. A run is matched when a question first falls in it,
// and each run at most once.
void Parser::matchTypeArgRun(int64_t at) const {
  int64_t start = at;
  while (start > typeArgScannedTo_ && !endsTypeArgScan(kindAt(start - 1))) --start;
  const size_t firstNew = typeArgListAhead_.size();
  std::vector<uint32_t> open;
  int64_t i = start;
  for (; i < size_; ++i) {
    const TokenKind kind = packed_[i].kind();
    if (kind == tkLt) {
      open.push_back(static_cast<uint32_t>(i));
    } else if (kind == tkGt) {
      if (!open.empty()) {
        typeArgListAhead_.push_back(open.back());
        open.pop_back();
      }
    } else if (endsTypeArgScan(kind)) {
      break;
    }
  }
  std::sort(typeArgListAhead_.begin() + static_cast<std::ptrdiff_t>(firstNew), typeArgListAhead_.end());
  typeArgScannedTo_ = i + 1;
}

// ---- cursor ----------------------------------------------------------------------------------

bool Parser::checkAny(std::initializer_list<TokenKind> kinds) const {
  TokenKind k = kind();
  for (TokenKind want : kinds) {
    if (k == want) return true;
  }
  return false;
}

// ---- reporting -------------------------------------------------------------------------------

void Parser::emitError(SourceLocation loc, DiagnosticText message) {
  diagnostics.push_back(Diagnostic{sevError, loc, message});
}

void Parser::emitError(DiagnosticText message) { emitError(currentLoc(), message); }

Token Parser::expectFailed(std::string_view message) {
  // The callers' messages are literals, so the message's address and the kind found name the text.
  const TokenKind got = kind();
  ExpectMessage& slot =
      expectMessages_[((reinterpret_cast<uintptr_t>(message.data()) >> 3) ^ (got * 0x9Du)) % std::size(expectMessages_)];
  if (slot.message != message.data() || slot.length != message.size() || slot.got != got) {
    std::string m(message);
    m += " (got ";
    m += tokenKindName(got);
    m += ")";
    slot = ExpectMessage{message.data(), message.size(), got, DiagnosticText(m)};
  }
  emitError(slot.text);
  return at();
}

Token Parser::expectIdentOrKeyword(std::string_view message) {
  if (check(tkIdent) || isKeywordToken(kind())) return advance();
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
  skip();
  while (!isAtEnd()) {
    if (kindAt(pos - 1) == tkSemicolon || isDeclarationKeyword(kind())) return;
    skip();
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
    skip();
    isPub = true;
  }
  Attributes attributes;
  if (check(tkAt)) attributes = parseAttrs();
  skipNewlines();
  bool isConst = false;
  bool isAsync = false;
  if (check(tkConst) && peek(1) == tkFunc) {
    skip();
    isConst = true;
  }
  if (check(tkAsync) && peek(1) == tkFunc) {
    skip();
    isAsync = true;
  }
  switch (kind()) {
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
  // Nothing of it is ever filled in, so its empty fields are shared with every other such
  // declaration of the module.
  return arena.newEmptyFuncDecl(startLoc);
}

// module = { newline | decl }
void Parser::parseModule() {
  ChunkedList<Decl*> items;
  while (!isAtEnd()) {
    if (check(tkNewline)) {
      skip();
      continue;
    }
    items.push_back(parseDecl());
  }
  module.items = items.takeVector();
}

namespace {

template <class Tokens>
ParseResult parseTokens(const Tokens& tokens, std::string_view filename) {
  std::shared_ptr<Module> module = newModule(filename, {});
  Parser parser(tokens, filename, *module);
  parser.parseModule();
  parser.diagnostics.shrink_to_fit();
  return ParseResult{std::move(module), std::move(parser.diagnostics)};
}

}  // namespace

ParseResult parse(const TokenList& tokens, std::string_view filename) { return parseTokens(tokens, filename); }

ParseResult parse(const std::vector<Token>& tokens, std::string_view filename) { return parseTokens(tokens, filename); }

}  // namespace jix::JIX_NS
