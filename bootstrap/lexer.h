// The lexer: Jix source text to tokens and lexical diagnostics.
#pragma once

#include <algorithm>
#include <compare>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "memory.h"
#include "source_file.h"
#include "token.h"

namespace jix::JIX_NS {

// Owns the bytes that token texts view (the source text and the decoded literal values) and what
// the token list needs besides the tokens to give each its text and location.
struct TokenStorage;

// How the token list keeps a token: 8 bytes. The text of most tokens is the source slice at the
// token's offset, so only its length is kept; the line and column follow from the offset and the
// table of line starts. Tokens whose text is elsewhere (decoded literals, very long tokens), and
// every token of a list built from given tokens, are kept aside whole.
struct PackedToken {
  uint32_t offset;         // loc.offset
  uint32_t kindAndLength;  // the kind in the low 8 bits, the text's length (or kAside) above

  static constexpr uint32_t kAside = 0xFFFFFF;
  TokenKind kind() const { return static_cast<TokenKind>(kindAndLength & 0xFF); }
};
static_assert(sizeof(PackedToken) == 8);

// The lexer's token list. Reads like a sequence of Token values: size, operator[] and iteration
// give whole tokens, made on the fly; kind(i) and loc(i) read one part. Copies share the storage.
class TokenList {
 public:
  TokenList();
  // A list holding exactly these tokens, texts and locations as given (the texts are copied).
  explicit TokenList(const std::vector<Token>& tokens);
  TokenList(std::initializer_list<Token> tokens) : TokenList(std::vector<Token>(tokens)) {}
  TokenList(const TokenList&);
  TokenList& operator=(const TokenList&);
  TokenList(TokenList&&) noexcept;
  TokenList& operator=(TokenList&&) noexcept;
  ~TokenList();

  size_t size() const { return packed_.size(); }
  bool empty() const { return packed_.empty(); }
  // Index i must be below size(), as for a vector; at(i) checks it.
  Token operator[](size_t i) const { return Token{kind(i), text(i), loc(i)}; }
  Token at(size_t i) const;
  Token front() const { return (*this)[0]; }
  Token back() const { return (*this)[size() - 1]; }

  TokenKind kind(size_t i) const { return packed_[i].kind(); }
  inline SourceLocation loc(size_t i) const;
  inline std::string_view text(size_t i) const;
  // The packed tokens; one more, of kind tkEof, follows the last (packed()[size()]).
  const PackedToken* packed() const { return packed_.data(); }
  // What keeps every token's text alive; a syntax tree may hold on to it to view texts in place.
  std::shared_ptr<const TokenStorage> storage() const { return storage_; }

  class const_iterator {
   public:
    using value_type = Token;
    using difference_type = std::ptrdiff_t;
    using reference = Token;
    using pointer = void;
    using iterator_category = std::random_access_iterator_tag;
    const_iterator() = default;
    const_iterator(const TokenList* list, size_t i) : list_(list), i_(i) {}
    Token operator*() const { return (*list_)[i_]; }
    Token operator[](difference_type n) const { return (*list_)[i_ + n]; }
    const_iterator& operator++() { ++i_; return *this; }
    const_iterator operator++(int) { const_iterator old = *this; ++i_; return old; }
    const_iterator& operator--() { --i_; return *this; }
    const_iterator operator--(int) { const_iterator old = *this; --i_; return old; }
    const_iterator& operator+=(difference_type n) { i_ += n; return *this; }
    const_iterator& operator-=(difference_type n) { i_ -= n; return *this; }
    friend const_iterator operator+(const_iterator a, difference_type n) { return a += n; }
    friend const_iterator operator+(difference_type n, const_iterator a) { return a += n; }
    friend const_iterator operator-(const_iterator a, difference_type n) { return a -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.i_ == b.i_; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.i_ <=> b.i_; }

   private:
    const TokenList* list_ = nullptr;
    size_t i_ = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

 private:
  friend class Lexer;
  const Token& aside(size_t i) const;
  // The line of the byte at `offset`: the number of line starts at or before it.
  uint32_t lineOf(uint32_t offset) const;
  // Writes the end-of-file kind just past the last token.
  void sealEnd();

  std::shared_ptr<TokenStorage> storage_;
  GrowArray<PackedToken> packed_;
  // Copied from the storage for the hot reads.
  const char* src_ = nullptr;
  const uint32_t* lineStarts_ = nullptr;
  size_t lineCount_ = 1;
  // The line index found last: reads that move forward through the list find the next one at
  // once. Only a hint; every value gives the same answers.
  mutable size_t lineHint_ = 0;
};

struct LexResult {
  TokenList tokens;  // in source order, ending with exactly one tkEof token
  DiagnosticList diagnostics;
};

// The entry points. The first copies the text once into a padded buffer; the second takes a
// buffer the caller has read the text into, and keeps it without a copy.
LexResult tokenize(std::string_view source, std::string_view filename);
LexResult tokenize(SourceText&& source, std::string_view filename);

// True when at least one diagnostic has severity sevError.
bool hasErrors(const LexResult& result);

// The lexer's state for one run over one source text. tokenize(source, filename) above is the
// usual entry point; the cursor operations are public so that they can be driven on their own.
//
// The lexer copies a source given as a view into its TokenStorage on construction, so the caller's
// buffer may go away as soon as the constructor returns; a SourceText is taken over as it is.
// Bytes are taken as they are: no UTF-8 decoding.
class Lexer {
 public:
  Lexer(std::string_view source, std::string_view filename);
  Lexer(SourceText&& source, std::string_view filename);
  Lexer(Lexer&&) noexcept;
  Lexer& operator=(Lexer&&) noexcept;
  ~Lexer();

  // True when pos is at (never beyond) the end of the source.
  bool isAtEnd() const { return pos_ >= size_; }
  // The byte n places after pos, or NUL at or past the end and before the start. A NUL byte in the
  // source looks the same, so tests against NUL stand for "end of input" only where that is
  // harmless.
  char peek(int64_t n = 0) const {
    // Inside the lexer n is a constant from 0 to 3, within the padding: the test folds away.
    if (n >= 0 && n < static_cast<int64_t>(kSourcePadding)) return src_[pos_ + n];
    return n >= -pos_ && n < size_ - pos_ ? src_[pos_ + n] : '\0';
  }
  // Consumes the byte at pos and returns it, keeping line and column right; NUL and no change at
  // the end of the input.
  char advance() {
    if (isAtEnd()) return '\0';
    char c = src_[pos_++];
    if (c == '\n') {
      newLine();
    } else {
      ++column_;
    }
    return c;
  }
  SourceLocation currentLocation() const { return {line_, column_, static_cast<uint32_t>(pos_)}; }
  void emitError(SourceLocation loc, DiagnosticText message);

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
  const TokenList& tokens() const { return tokens_; }
  const DiagnosticList& diagnostics() const { return diagnostics_; }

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
  // After a newline byte: the next line starts at pos.
  void newLine();
  void init();
  // Appends a finished token to the list.
  void append(const Token& token);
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
  TokenList tokens_;
  DiagnosticList diagnostics_;
  std::string scratch_;  // the value of the literal being scanned (full level)
};

Lexer initLexer(std::string_view source, std::string_view filename);

// Identifier bytes are ASCII only: A-Z, a-z and _ start one, and digits may follow.
bool isIdentStart(char c);
bool isIdentChar(char c);

}  // namespace jix::JIX_NS

namespace jix::JIX_NS {

inline uint32_t TokenList::lineOf(uint32_t offset) const {
  // The line found last, or the one before or after it, answers most reads (a reader moves
  // forward, and looks back a little for where a construct began); anything else is searched.
  size_t h = lineHint_ < lineCount_ ? lineHint_ : lineCount_ - 1;
  const uint32_t* const starts = lineStarts_;
  if (starts[h] <= offset) {
    if (h + 1 < lineCount_ && starts[h + 1] <= offset) {
      ++h;
      if (h + 1 < lineCount_ && starts[h + 1] <= offset) {
        h = static_cast<size_t>(std::upper_bound(starts + h + 1, starts + lineCount_, offset) - starts) - 1;
      }
    }
  } else if (h > 0 && starts[h - 1] <= offset) {
    --h;
  } else {
    h = static_cast<size_t>(std::upper_bound(starts, starts + h, offset) - starts) - 1;
  }
  lineHint_ = h;
  return static_cast<uint32_t>(h + 1);
}

inline SourceLocation TokenList::loc(size_t i) const {
  const PackedToken& p = packed_[i];
  if ((p.kindAndLength >> 8) == PackedToken::kAside) [[unlikely]]
    return aside(i).loc;
  const uint32_t line = lineOf(p.offset);
  return SourceLocation{line, p.offset - lineStarts_[line - 1] + 1, p.offset};
}

inline std::string_view TokenList::text(size_t i) const {
  const PackedToken& p = packed_[i];
  const uint32_t length = p.kindAndLength >> 8;
  if (length != PackedToken::kAside) [[likely]]
    return {src_ + p.offset, length};
  return aside(i).text;
}

}  // namespace jix::JIX_NS
