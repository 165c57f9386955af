// The lexer: Jix source text to tokens and lexical diagnostics.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "token.h"

namespace jix::JIX_NS {

// Owns the bytes that token texts view: a copy of the source and the decoded literal values.
struct TokenStorage;

struct LexResult {
  std::vector<Token> tokens;  // in source order, ending with exactly one tkEof token
  std::vector<Diagnostic> diagnostics;
  std::shared_ptr<const TokenStorage> storage;  // keeps every token's text alive
};

LexResult tokenize(std::string_view source, std::string_view filename);

// True when at least one diagnostic has severity sevError.
bool hasErrors(const LexResult& result);

// The lexer's state for one run over one source text. tokenize(source, filename) above is the
// usual entry point; the cursor operations are public so that they can be driven on their own.
//
// The lexer copies the source into its TokenStorage on construction, so the caller's buffer may
// go away as soon as the constructor returns. Bytes are taken as they are: no UTF-8 decoding.
class Lexer {
 public:
  Lexer(std::string_view source, std::string_view filename);
  Lexer(Lexer&&) noexcept;
  Lexer& operator=(Lexer&&) noexcept;
  ~Lexer();

  // True when pos is at (never beyond) the end of the source.
  bool isAtEnd() const { return pos_ >= size_; }
  // The byte n places after pos, or NUL at or past the end. A NUL byte in the source looks the
  // same, so tests against NUL stand for "end of input" only where that is harmless.
  char peek(int64_t n = 0) const;
  // Consumes the byte at pos and returns it, keeping line and column right; NUL and no change at
  // the end of the input.
  char advance();
  SourceLocation currentLocation() const;
  void emitError(SourceLocation loc, std::string message);

  // Up to, not over, the next newline byte (or the end).
  void skipLineComment();
  // The rest of a (nested) block comment whose opening "/*" has been consumed.
  void skipBlockComment();
  // Blanks, tabs, carriage returns and comments; stops at a newline, the end, or any other byte.
  void skipWhitespace();

  Token nextToken();
  // Runs nextToken up to and including the end-of-file token. The token and diagnostic lists are
  // moved into the result, so a lexer is tokenized once.
  LexResult tokenize();

  // The state, read-only from outside.
  int64_t pos() const { return pos_; }
  uint32_t line() const { return line_; }
  uint32_t column() const { return column_; }
  std::string_view source() const { return sourceSlice(0, size_); }
  std::string_view filename() const { return filename_; }
  const std::vector<Token>& tokens() const { return tokens_; }
  const std::vector<Diagnostic>& diagnostics() const { return diagnostics_; }

  // The scanners that nextToken dispatches to. Each gets the location of the token's first byte
  // and returns the finished token; the string and char scanners also get the length of a c8,
  // c16 or c32 prefix already consumed.
  Token makeToken(TokenKind kind, SourceLocation startLoc, int64_t startOffset) const;
  // The value of one escape sequence whose backslash has been consumed: a byte, or -1 for the
  // empty value.
  int scanEscapeSequence();
  Token scanString(SourceLocation startLoc, int prefixLength);
#if JIX_FULL_LEVEL
  Token scanBacktickString(SourceLocation startLoc);
#endif
  Token scanChar(SourceLocation startLoc, int prefixLength);
  Token scanIdent(SourceLocation startLoc);
  Token scanNumber(SourceLocation startLoc);
  void scanDecDigits();
  void scanHexDigits();
  void scanOctDigits();
  void scanBinDigits();
  void scanIntSuffix();
  bool matchStr(std::string_view word);
  Token scanSymbol(SourceLocation startLoc);

 private:
  // Consumes n bytes known to hold no newline: one column each.
  void advanceRun(int64_t n) {
    pos_ += n;
    column_ += static_cast<uint32_t>(n);
  }
  std::string_view sourceSlice(int64_t from, int64_t to) const {
    return {src_ + from, static_cast<size_t>(to - from)};
  }
  // A decoded literal's text (prefix as written, quote, scratch_, quote) copied into the storage;
  // used at the full level only.
  std::string_view keepDecoded(int64_t startOffset, int prefixLength, char quote);

  std::shared_ptr<TokenStorage> storage_;
  const char* src_ = nullptr;  // the storage's copy of the source, NUL-padded past size_
  int64_t size_ = 0;
  int64_t pos_ = 0;
  uint32_t line_ = 1;
  uint32_t column_ = 1;
  std::string filename_;  // kept, never read
  std::vector<Token> tokens_;
  std::vector<Diagnostic> diagnostics_;
  std::string scratch_;  // the value of the literal being scanned (full level)
};

Lexer initLexer(std::string_view source, std::string_view filename);

// Identifier bytes are ASCII only: A-Z, a-z and _ start one, and digits may follow.
bool isIdentStart(char c);
bool isIdentChar(char c);

}  // namespace jix::JIX_NS
