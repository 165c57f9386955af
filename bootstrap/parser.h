// The parser: tokens to a syntax tree by recursive descent, with recovery and parse diagnostics.
//
// One function per construct and per precedence level; the grammar comment above each names the
// production it reads. The parser state (cursor, diagnostics, struct-literal switch) is this object;
// the tree it builds belongs to the module's arena. The construct parsers live in their own files:
// parser_decl.cpp (declarations and attributes), parser_type.cpp (written types and type
// parameters), parser_expr.cpp (the precedence ladder, postfix and primary forms), parser_stmt.cpp
// (blocks and statements), parser_pattern.cpp (match patterns); parser.cpp holds the cursor,
// reporting, recovery, the declaration dispatch and the entry point.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "ast.h"
#include "lexer.h"
#include "memory.h"
#include "token.h"

namespace jix::JIX_NS {

struct ParseResult {
  std::shared_ptr<Module> module;
  DiagnosticList diagnostics;
};

// The entry point: parses a token list (ending in tkEof, as the lexer delivers it) into a module
// named `filename`. Never fails as a whole. The tree views the texts of a lexer's token list in
// place and keeps them alive (Module::tokenTexts); a list of given tokens is copied first.
ParseResult parse(const TokenList& tokens, std::string_view filename);
ParseResult parse(const std::vector<Token>& tokens, std::string_view filename);

// Keywords that may also serve as names where a field name is expected: "if" to "own" in token
// order, and "discard".
bool isKeywordToken(TokenKind kind);

// The keywords that start a declaration: where the recovery after an unreadable declaration stops,
// and where a statement is read as a nested declaration.
bool isDeclarationKeyword(TokenKind kind);

// The attribute record read before a declaration.
struct Attributes {
  Name importLib;  // token text of @[Import(lib: "...")], quotes included; "" when not given
  bool checked = false;
#if JIX_FULL_LEVEL
  bool shared = false;  // @[Shared]; nothing reads it
#endif
};

class Parser {
 public:
  Parser(const TokenList& tokens, std::string_view filename, Module& module);
  Parser(const std::vector<Token>& tokens, std::string_view filename, Module& module);

  // ---- cursor: every operation is safe for every argument and position ----
  // The kind of token i; tkEof outside the list.
  TokenKind kindAt(int64_t i) const {
    return i >= 0 && i < size_ ? packed_[i].kind() : tkEof;
  }
  // The kind n tokens after the current one (before it for a negative n); tkEof outside the list.
  TokenKind peek(int64_t n) const { return n >= -pos && n < size_ - pos ? packed_[pos + n].kind() : tkEof; }
  // The current token's kind: the list's tkEof just past its last token serves at the end, so one
  // unsigned compare covers a pos set from outside to anything.
  TokenKind kind() const {
    return static_cast<uint64_t>(pos) <= static_cast<uint64_t>(size_) ? packed_[pos].kind() : tkEof;
  }
  // The current token; the zeroed end-of-file token past the end (and for a pos set from outside
  // to anything outside the list).
  Token at() const { return pos >= 0 && pos < size_ ? tokens[static_cast<size_t>(pos)] : zeroEof(); }
  bool check(TokenKind kind) const { return this->kind() == kind; }
  bool checkAny(std::initializer_list<TokenKind> kinds) const;
  bool isAtEnd() const { return check(tkEof); }
  // Returns at() and moves on; stops one past the end-of-file token.
  Token advance() {
    Token t = at();
    skip();
    return t;
  }
  // advance() without making the token.
  void skip() {
    if (pos < size_) ++pos;
  }
  Token previous() const { return pos > 0 && pos <= size_ ? tokens[static_cast<size_t>(pos - 1)] : zeroEof(); }
  SourceLocation currentLoc() const { return locAt(pos); }
  // The location of token i; the zeroed location outside the list.
  SourceLocation locAt(int64_t i) const {
    return i >= 0 && i < size_ ? tokens.loc(static_cast<size_t>(i)) : SourceLocation{};
  }
  void skipNewlines() {
    while (check(tkNewline)) ++pos;
  }
  // A list with tkEof just past its last token, for a moved-from token list.
  static constexpr PackedToken kEmptyList[1] = {PackedToken{0, tkEof}};
  static Token zeroEof() { return Token{tkEof, {}, SourceLocation{0, 0, 0}}; }

  // ---- reporting (parser.cpp) ----
  void emitError(SourceLocation loc, DiagnosticText message);
  void emitError(DiagnosticText message);
  // Consumes and returns a token of `kind`; otherwise reports message + " (got " + display text +
  // ")" at the current token and returns it unconsumed.
  Token expect(TokenKind kind, std::string_view message) {
    if (check(kind)) return advance();
    return expectFailed(message);
  }
  // As expect, for an identifier or a keyword of isKeywordToken.
  Token expectIdentOrKeyword(std::string_view message);
  // The same three for callers that need only the token's text, or nothing of it.
  Name takeText() {
    Name t = textAt(pos);
    skip();
    return t;
  }
  Name expectText(TokenKind kind, std::string_view message) {
    if (check(kind)) return takeText();
    expectFailed(message);
    return textAt(pos);
  }
  Name expectIdentOrKeywordText(std::string_view message) {
    if (check(tkIdent) || isKeywordToken(this->kind())) return takeText();
    return expectText(tkIdent, message);
  }
  void expectSkip(TokenKind kind, std::string_view message) {
    if (check(kind)) {
      skip();
      return;
    }
    expectFailed(message);
  }
  // The text of token i; "" outside the list.
  Name textAt(int64_t i) const { return i >= 0 && i < size_ ? tokens.text(static_cast<size_t>(i)) : Name(); }

  // The members of a braced body, up to its "}" or the end of input (neither consumed): newlines
  // are skipped before each member and before the "}", and when a member consumed no token one
  // token is dropped before the next (the progress rule), so the loop always ends.
  template <class ReadMember>
  void readBracedMembers(ReadMember&& readMember) {
    for (;;) {
      if (check(tkRBrace) || isAtEnd()) return;
      skipNewlines();
      if (check(tkRBrace) || isAtEnd()) return;
      int64_t start = pos;
      readMember();
      if (pos == start) skip();
    }
  }

  // The elements of a list, up to the token `close` or the end of input (neither consumed), with
  // the progress rule: an element that consumed no token stays in the list, and the token it
  // stopped at is dropped before the next element. Newlines are not skipped.
  template <class ReadElement>
  void readListElements(TokenKind close, ReadElement&& readElement) {
    while (!check(close) && !isAtEnd()) {
      int64_t start = pos;
      readElement();
      if (pos == start) skip();
    }
  }

  // ---- declarations (parser.cpp: dispatch, recovery, module) ----
  void synchronize();
  Decl* parseDecl();
  void parseModule();

  // ---- declarations (parser_decl.cpp) ----
  Attributes parseAttrs();
  List<Param> parseParamList();
  Decl* parseFuncDecl(bool isPub, const Attributes& attributes, bool isConst, bool isAsync);
  Decl* parseConstDecl(bool isPub);
  Decl* parseExternDecl(bool isPub, const Attributes& attributes);
  Decl* parseStructDecl(bool isPub);
  Decl* parseEnumDecl(bool isPub);
  Decl* parseUnionDecl(bool isPub);
  Decl* parseTypeAliasDecl(bool isPub);
  Decl* parseInterfaceDecl(bool isPub);
  Decl* parseImplDecl();
  Decl* parseModuleDecl(bool isPub);
  Decl* parseUseDecl(const Attributes& attributes);

  // ---- written types (parser_type.cpp) ----
  TypeExpr* parseType();
  TypeExpr* parseBaseType();
  List<TypeParam> parseTypeParams();

  // ---- expressions (parser_expr.cpp) ----
  Expr* parseExpr();
  // The two-operand levels from `minLevel` (a LevelIndex of parser_expr.cpp) to the tightest.
  Expr* parseBinary(int minLevel);
  Expr* parseAssign();
  Expr* parseTernary();
  Expr* parseOr();
  Expr* parseAnd();
  Expr* parseBitOr();
  Expr* parseBitXor();
  Expr* parseBitAnd();
  Expr* parseEquality();
  Expr* parseRange();
  Expr* parseComparison();
  Expr* parseShift();
  Expr* parseAdd();
  Expr* parseMul();
  Expr* parseExp();
  Expr* parseUnary();
  Expr* parseLeafOrUnary();
  Expr* parsePostfix();
  Expr* parsePrimary();
  bool isTypeArgListAhead() const;
  MatchArm parseMatchArm();

  // ---- statements (parser_stmt.cpp) ----
  Block* parseBlock();
  Stmt* parseStmt();

  // ---- patterns (parser_pattern.cpp) ----
  Pattern* parsePattern();
  Pattern* parsePrimaryPattern();

  // ---- state ----
 private:
  TokenList ownedTokens_;  // a copy of given tokens; empty when parsing a lexer's list
 public:
  const TokenList& tokens;
  std::string filename;
  int64_t pos = 0;
  DiagnosticList diagnostics;
  bool allowStructLit = true;

  Module& module;    // the module being built
  AstArena& arena;   // module.arena

  // A token's text as the tree keeps it: a view of the token list's storage, which the module
  // keeps alive.
  Name text(const Token& token) const { return token.text; }

  // Scratch space for building lists without a heap allocation per list: a ListBuilder marks the
  // end of the scratch array of its element type, collects elements after the mark, and copies
  // them into the arena when finished. Nested builders of one type stack up on the same array.
  template <class T>
  class ListBuilder {
   public:
    explicit ListBuilder(Parser& p) : p_(p), buf_(p.scratch<T>()), mark_(buf_.size()) {}
    ListBuilder(const ListBuilder&) = delete;
    ListBuilder& operator=(const ListBuilder&) = delete;
    ~ListBuilder() {
      if (buf_.size() > mark_) buf_.setSize(mark_);
    }
    void push(const T& item) { buf_.push_back(item); }
    size_t size() const { return buf_.size() - mark_; }
    // Valid until the next push on any builder of the same element type.
    T& back() { return buf_.back(); }
    List<T> finish() {
      const size_t n = buf_.size() - mark_;
      if (n * sizeof(T) < kLargeBytes) {
        List<T> list = p_.arena.copyList(std::span<const T>(buf_.data() + mark_, n));
        buf_.setSize(mark_);
        return list;
      }
      // A long list is copied from its end down, a megabyte at a time, and the scratch gives back
      // each piece's pages once it is copied: the list is held about once, not twice.
      T* data = static_cast<T*>(p_.arena.allocate(n * sizeof(T), alignof(T)));
      constexpr size_t kPiece = kLargeBytes / sizeof(T);
      for (size_t end = buf_.size(); end > mark_;) {
        const size_t start = end - std::min(kPiece, end - mark_);
        std::memcpy(static_cast<void*>(data + (start - mark_)), buf_.data() + start, (end - start) * sizeof(T));
        buf_.setSize(start);
        buf_.shrinkTo(start);
        end = start;
      }
      return List<T>(data, static_cast<uint32_t>(n));
    }

   private:
    Parser& p_;
    GrowArray<T>& buf_;
    size_t mark_;
  };

  template <class T>
  GrowArray<T>& scratch() {
    return std::get<GrowArray<T>>(scratch_);
  }

  // Nesting guard at every recursive entry point. Beyond kMaxDepth levels the parser reports
  // "nesting too deep" once, skips to the end of the input and lets every open construct close
  // there, so deeply nested input ends in diagnostics instead of exhausting the stack.
  static constexpr int kMaxDepth = 1000;
  class DepthGuard {
   public:
    explicit DepthGuard(Parser& p) : p_(p) { ++p_.depth_; if (p_.depth_ > kMaxDepth) p_.depthExceeded(); }
    ~DepthGuard() { --p_.depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

   private:
    Parser& p_;
  };

 private:
  void depthExceeded();
  Token expectFailed(std::string_view message);
  void init();

  const PackedToken* packed_ = nullptr;
  int64_t size_ = 0;
  // Messages of failed expects, by message and found kind, made once each.
  struct ExpectMessage {
    const char* message = nullptr;
    size_t length = 0;
    TokenKind got = tkEof;
    DiagnosticText text;
  };
  ExpectMessage expectMessages_[64];

  std::tuple<GrowArray<Expr*>, GrowArray<Stmt*>, GrowArray<TypeExpr*>, GrowArray<Pattern*>, GrowArray<Decl*>,
             GrowArray<Name>, GrowArray<Param>, GrowArray<TypeParam>, GrowArray<StructField>,
             GrowArray<UnionField>, GrowArray<EnumVariant>, GrowArray<NameTypePair>, GrowArray<FieldInit>,
             GrowArray<FieldPattern>, GrowArray<MatchArm>, GrowArray<ElseIf>>
      scratch_;
  void matchTypeArgRun(int64_t at) const;
  // The indices of the '<' tokens that open type arguments, in order, for the runs of tokens
  // matched so far: those before typeArgScannedTo_.
  mutable std::vector<uint32_t> typeArgListAhead_;
  mutable int64_t typeArgScannedTo_ = 0;
  int depth_ = 0;
  bool depthReported_ = false;
};

}  // namespace jix::JIX_NS
