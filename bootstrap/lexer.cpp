#include "lexer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace jix::JIX_NS {

// The lexer never looks further than three bytes past pos with peek (c16 or c32 and their quote
// seen from the c). The source text carries kSourcePadding NUL bytes after its end, so those peeks
// need no bounds test: pos never passes the end, and pos + 3 then stays inside the padding.
static_assert(kSourcePadding >= 4);

// Decoded literal texts go into blocks of this size; a text that would take more than a quarter of
// a block gets a block of its own, so little is wasted at the end of a block.
constexpr size_t kBlockSize = 16 * 1024;

// Measured on generated programs of the benchmark's shape: about 3.5 source bytes per token. The
// token list is reserved from a little more than that; a large reservation costs only the pages
// that are written, and a list that outgrows it is remapped, not copied.
constexpr int64_t kBytesPerTokenEstimate = 3;

struct TokenStorage {
  // The source text, followed by kSourcePadding NUL bytes.
  SourceText source;
  // The offset (low 32 bits) of the first byte of each line; the first line starts at 0.
  std::vector<uint32_t> lineStarts{0};
  // The tokens kept whole (PackedToken::kAside), with their indices, by index.
  std::vector<std::pair<size_t, Token>> aside;
  // Decoded literal texts. Blocks are never resized or released before the storage itself, so a
  // view into one stays valid however many literals follow.
  std::vector<std::unique_ptr<char[]>> blocks;
  char* blockCursor = nullptr;
  size_t blockRemaining = 0;

  char* allocate(size_t n) {
    if (n > blockRemaining) {
      if (n > kBlockSize / 4) {
        blocks.push_back(std::make_unique_for_overwrite<char[]>(n));
        return blocks.back().get();
      }
      blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
      blockCursor = blocks.back().get();
      blockRemaining = kBlockSize;
    }
    char* out = blockCursor;
    blockCursor += n;
    blockRemaining -= n;
    return out;
  }
};

namespace {

// Byte classes, one table lookup per test. Only ASCII bytes are identifier bytes or digits.
enum : uint8_t {
  kIdentStart = 1 << 0,
  kIdentChar = 1 << 1,
  kDecDigit = 1 << 2,
  kHexDigit = 1 << 3,
  kOctDigit = 1 << 4,
  kBinDigit = 1 << 5,
  // Bytes that end a plain run inside a double-quoted string.
  kStringStop = 1 << 6,
  // Blank, tab and carriage return: skipped between tokens.
  kBlank = 1 << 7,
};

constexpr std::array<uint8_t, 256> kByteClass = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 'a'; c <= 'z'; ++c) t[c] |= kIdentStart | kIdentChar;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] |= kIdentStart | kIdentChar;
  t['_'] |= kIdentStart | kIdentChar;
  for (int c = '0'; c <= '9'; ++c) t[c] |= kIdentChar | kDecDigit | kHexDigit;
  for (int c = 'a'; c <= 'f'; ++c) t[c] |= kHexDigit;
  for (int c = 'A'; c <= 'F'; ++c) t[c] |= kHexDigit;
  for (int c = '0'; c <= '7'; ++c) t[c] |= kOctDigit;
  t['0'] |= kBinDigit;
  t['1'] |= kBinDigit;
  t['"'] |= kStringStop;
  t['\\'] |= kStringStop;
  t['\n'] |= kStringStop;
  t[' '] |= kBlank;
  t['\t'] |= kBlank;
  t['\r'] |= kBlank;
  return t;
}();

// The length of the run of identifier bytes (or of blanks) at p, which the NUL padding ends at the
// latest; sixteen bytes at a time, so the padding covers every load.
inline int64_t identRunLength(const char* p) {
#if defined(__SSE2__)
  int64_t n = 0;
  for (;;) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n));
    const __m128i lower = _mm_sub_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    const __m128i letter = _mm_cmpeq_epi8(_mm_min_epu8(lower, _mm_set1_epi8(25)), lower);
    const __m128i digitOff = _mm_sub_epi8(v, _mm_set1_epi8('0'));
    const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(digitOff, _mm_set1_epi8(9)), digitOff);
    const __m128i underscore = _mm_cmpeq_epi8(v, _mm_set1_epi8('_'));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letter, digit), underscore)));
    if (mask != 0xFFFF) return n + __builtin_ctz(~mask);
    n += 16;
  }
#else
  int64_t n = 0;
  while (hasClass(p[n], kIdentChar)) ++n;
  return n;
#endif
}

inline int64_t blankRunLength(const char* p) {
#if defined(__SSE2__)
  int64_t n = 0;
  for (;;) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n));
    const __m128i blank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))),
                                       _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(blank));
    if (mask != 0xFFFF) return n + __builtin_ctz(~mask);
    n += 16;
  }
#else
  int64_t n = 0;
  while (hasClass(p[n], kBlank)) ++n;
  return n;
#endif
}

// The operator at p, as scanSymbol reads it (the longest listed form that the following bytes
// complete): its kind in `kind` and its length, or 0 when p holds no operator handled here ("/",
// which may open a comment, and "#" are not).
inline uint32_t operatorAt(const char* p, TokenKind& kind) {
  const char n = p[1];
  switch (p[0]) {
    case ':':
      return n == ':' ? (kind = tkColonColon, 2) : (kind = tkColon, 1);
    case '=':
      return n == '=' ? (kind = tkEqEq, 2) : n == '>' ? (kind = tkFatArrow, 2) : (kind = tkAssign, 1);
    case '!':
      return n == '=' ? (kind = tkBangEq, 2) : (kind = tkBang, 1);
    case '%':
      return n == '=' ? (kind = tkPercentEq, 2) : (kind = tkPercent, 1);
    case '^':
      return n == '=' ? (kind = tkCaretEq, 2) : (kind = tkCaret, 1);
    case '&':
      return n == '&' ? (kind = tkAmpAmp, 2) : n == '=' ? (kind = tkAmpEq, 2) : (kind = tkAmp, 1);
    case '|':
      return n == '|' ? (kind = tkPipePipe, 2) : n == '=' ? (kind = tkPipeEq, 2) : (kind = tkPipe, 1);
    case '*':
      return n == '*' ? (kind = tkStarStar, 2) : n == '=' ? (kind = tkStarEq, 2) : (kind = tkStar, 1);
    case '+':
      return n == '+' ? (kind = tkPlusPlus, 2) : n == '=' ? (kind = tkPlusEq, 2) : (kind = tkPlus, 1);
    case '-':
      return n == '>'   ? (kind = tkArrow, 2)
             : n == '-' ? (kind = tkMinusMinus, 2)
             : n == '=' ? (kind = tkMinusEq, 2)
                        : (kind = tkMinus, 1);
    case '.':
      if (n != '.') return kind = tkDot, 1;
      return p[2] == '.' ? (kind = tkDotDotDot, 3) : p[2] == '=' ? (kind = tkDotDotEq, 3) : (kind = tkDotDot, 2);
    case '<':
      if (n == '=') return kind = tkLtEq, 2;
      if (n == '<') return p[2] == '=' ? (kind = tkShlEq, 3) : (kind = tkShl, 2);
      return kind = tkLt, 1;
    case '>':
      if (n == '=') return kind = tkGtEq, 2;
      if (n == '>') return p[2] == '=' ? (kind = tkShrEq, 3) : (kind = tkShr, 2);
      return kind = tkGt, 1;
    default:
      return 0;
  }
}

// The marks that are always a token of their own, by byte; tkEof for every other byte.
constexpr std::array<TokenKind, 256> kSingleMark = [] {
  std::array<TokenKind, 256> t{};
  for (auto& k : t) k = tkEof;
  t['('] = tkLParen;
  t[')'] = tkRParen;
  t['{'] = tkLBrace;
  t['}'] = tkRBrace;
  t['['] = tkLBracket;
  t[']'] = tkRBracket;
  t[','] = tkComma;
  t[';'] = tkSemicolon;
  t['?'] = tkQuestion;
  t['@'] = tkAt;
  t['~'] = tkTilde;
  return t;
}();

inline bool hasClass(char c, uint8_t cls) {
  return (kByteClass[static_cast<unsigned char>(c)] & cls) != 0;
}
inline bool isDecDigit(char c) {
  return hasClass(c, kDecDigit);
}
inline bool isHexDigit(char c) {
  return hasClass(c, kHexDigit);
}

inline int hexValue(char c) {
  if (c <= '9') return c - '0';
  if (c <= 'F') return c - 'A' + 10;
  return c - 'a' + 10;
}

// The words after '#', tried in this order. None is a prefix of another, so the order decides
// nothing; it is kept as the list of kinds has it.
struct Directive {
  std::string_view word;
  TokenKind kind;
};
constexpr Directive kDirectives[] = {
    {"line", tkHashLine}, {"column", tkHashColumn}, {"file", tkHashFile},     {"function", tkHashFunction},
    {"date", tkHashDate}, {"time", tkHashTime},     {"module", tkHashModule}, {"emit", tkHashEmit},
};

}  // namespace

bool isIdentStart(char c) { return hasClass(c, kIdentStart); }
bool isIdentChar(char c) { return hasClass(c, kIdentChar); }

// ---------------------------------------------------------------------------------------------
// Token list

TokenList::TokenList() : storage_(std::make_shared<TokenStorage>()) {
  lineStarts_ = storage_->lineStarts.data();
  lineCount_ = storage_->lineStarts.size();
  sealEnd();
}

void TokenList::sealEnd() {
  packed_.reserve(packed_.size() + 1);
  packed_.data()[packed_.size()] = PackedToken{0, tkEof};
}

TokenList::TokenList(const std::vector<Token>& tokens) : storage_(std::make_shared<TokenStorage>()) {
  packed_.reserve(tokens.size());
  storage_->aside.reserve(tokens.size());
  for (const Token& t : tokens) {
    char* copy = storage_->allocate(t.text.size());
    if (!t.text.empty()) std::memcpy(copy, t.text.data(), t.text.size());
    storage_->aside.emplace_back(packed_.size(), Token{t.kind, std::string_view(copy, t.text.size()), t.loc});
    packed_.push_back(PackedToken{t.loc.offset, t.kind | (PackedToken::kAside << 8)});
  }
  lineStarts_ = storage_->lineStarts.data();
  lineCount_ = storage_->lineStarts.size();
  sealEnd();
}

TokenList::TokenList(const TokenList& other)
    : storage_(other.storage_),
      packed_(other.packed_),
      src_(other.src_),
      lineStarts_(other.lineStarts_),
      lineCount_(other.lineCount_) {
  sealEnd();
}

TokenList& TokenList::operator=(const TokenList& other) {
  if (this != &other) {
    TokenList copy(other);
    *this = std::move(copy);
  }
  return *this;
}
TokenList::TokenList(TokenList&&) noexcept = default;
TokenList& TokenList::operator=(TokenList&&) noexcept = default;
TokenList::~TokenList() = default;

Token TokenList::at(size_t i) const {
  if (i >= size()) throw std::out_of_range("token index " + std::to_string(i) + " out of range (size " +
                                           std::to_string(size()) + ")");
  return (*this)[i];
}

const Token& TokenList::aside(size_t i) const {
  static const Token kNone{};
  const auto& aside = storage_->aside;
  auto it = std::lower_bound(aside.begin(), aside.end(), i,
                             [](const std::pair<size_t, Token>& e, size_t index) { return e.first < index; });
  return it != aside.end() && it->first == i ? it->second : kNone;
}

// ---------------------------------------------------------------------------------------------
// State and cursor

Lexer::Lexer(std::string_view source, std::string_view filename) : Lexer(SourceText(source), filename) {}

Lexer::Lexer(SourceText&& source, std::string_view filename) : filename_(filename) {
  storage_ = tokens_.storage_;
  storage_->source = std::move(source);
  src_ = storage_->source.data();
  size_ = static_cast<int64_t>(storage_->source.size());
  tokens_.src_ = src_;
}

void Lexer::newLine() {
  ++line_;
  column_ = 1;
  storage_->lineStarts.push_back(static_cast<uint32_t>(pos_));
  tokens_.lineStarts_ = storage_->lineStarts.data();
  tokens_.lineCount_ = storage_->lineStarts.size();
}

void Lexer::append(const Token& token) {
  // In place when the text is the source slice at the token's offset and the offset reaches it;
  // otherwise the token is kept whole.
  const bool inPlace = size_ <= int64_t{UINT32_MAX} && token.text.size() < PackedToken::kAside &&
                       token.text.data() == src_ + token.loc.offset;
  uint32_t length = static_cast<uint32_t>(token.text.size());
  if (!inPlace) {
    storage_->aside.emplace_back(tokens_.packed_.size(), token);
    length = PackedToken::kAside;
  }
  tokens_.packed_.push_back(PackedToken{token.loc.offset, token.kind | (length << 8)});
}

Lexer::Lexer(Lexer&&) noexcept = default;
Lexer& Lexer::operator=(Lexer&&) noexcept = default;
Lexer::~Lexer() = default;

Lexer initLexer(std::string_view source, std::string_view filename) {
  return Lexer(source, filename);
}

void Lexer::emitError(SourceLocation loc, DiagnosticText message) {
  diagnostics_.push_back(Diagnostic{sevError, loc, message});
}

// ---------------------------------------------------------------------------------------------
// Blanks and comments

void Lexer::skipLineComment() {
  // The end test, not a NUL test: a NUL byte inside a comment is part of it.
  const void* nl = std::memchr(src_ + pos_, '\n', static_cast<size_t>(size_ - pos_));
  int64_t end = nl ? static_cast<const char*>(nl) - src_ : size_;
  advanceRun(end - pos_);
}

void Lexer::skipBlockComment() {
  const SourceLocation loc = currentLocation();  // first byte after the opening "/*"
  int64_t depth = 1;
  while (!isAtEnd() && depth > 0) {
    // "/*" is tested first, so slash-star-slash opens a level rather than closing one.
    if (peek(0) == '/' && peek(1) == '*') {
      advanceRun(2);
      ++depth;
    } else if (peek(0) == '*' && peek(1) == '/') {
      advanceRun(2);
      --depth;
    } else {
      advance();
    }
  }
  if (depth > 0) emitError(loc, "unterminated block comment");
}

void Lexer::skipWhitespace() {
  while (!isAtEnd()) {
    char c = peek(0);
    if (hasClass(c, kBlank)) {
      // A run of blanks at once; the NUL padding ends it at the end of the input.
      int64_t end = pos_ + 1;
      while (hasClass(src_[end], kBlank)) ++end;
      advanceRun(end - pos_);
    } else if (c == '/' && peek(1) == '/') {
      skipLineComment();
    } else if (c == '/' && peek(1) == '*') {
      advanceRun(2);
      skipBlockComment();
    } else {
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Dispatch and driver

Token Lexer::nextToken() {
  skipWhitespace();
  const SourceLocation startLoc = currentLocation();
  const int64_t startOffset = pos_;
  if (isAtEnd()) return Token{tkEof, sourceSlice(pos_, pos_), startLoc};  // empty text

  const char c = peek(0);
  switch (c) {
    case '\n':
      advance();
      return makeToken(tkNewline, startLoc, startOffset);
    case '"':
      return scanString(startLoc, 0);
    case '`':
#if JIX_FULL_LEVEL
      advanceRun(1);
      return scanBacktickString(startLoc);
#else
      // No backtick strings at the base level: the byte is an unexpected character.
      return scanSymbol(startLoc);
#endif
    case '\'':
      // A quote, an identifier-start byte and anything but a quote or the end is a lifetime; so
      // 'a' is a char literal and 'ab' is the lifetime 'ab followed by a quote.
      if (isIdentStart(peek(1)) && peek(2) != '\'' && peek(2) != '\0') {
        advanceRun(1);
        int64_t end = pos_;
        while (isIdentChar(src_[end])) ++end;  // the NUL padding stops the loop at the end
        advanceRun(end - pos_);
        return makeToken(tkLifetime, startLoc, startOffset);
      }
      return scanChar(startLoc, 0);
    case 'c': {
      // Literal prefixes c8, c16 and c32, seen up to three bytes past the c; any other c starts
      // an identifier.
      int prefixLength = 0;
      if (peek(1) == '8') {
        prefixLength = 2;
      } else if ((peek(1) == '1' && peek(2) == '6') || (peek(1) == '3' && peek(2) == '2')) {
        prefixLength = 3;
      }
      if (prefixLength != 0) {
        const char quote = peek(prefixLength);
        if (quote == '"' || quote == '\'') {
          advanceRun(prefixLength);
          return quote == '"' ? scanString(startLoc, prefixLength) : scanChar(startLoc, prefixLength);
        }
      }
      return scanIdent(startLoc);
    }
    default:
      if (isIdentStart(c)) return scanIdent(startLoc);
      if (isDecDigit(c)) return scanNumber(startLoc);
      return scanSymbol(startLoc);
  }
}

// Flattened so that nextToken and the scanners are inlined into the loop and each token is built
// in place rather than returned through memory; the public nextToken stays a separate function.
[[gnu::flatten]] LexResult Lexer::tokenize() {
  tokens_.packed_.reserve(static_cast<size_t>((size_ - pos_) / kBytesPerTokenEstimate + 16));
  // The commonest tokens (identifiers and keywords, newlines, punctuation and the operators other
  // than "/", plain decimal integers) and the blanks before them are read right here and stored in
  // place; everything else goes through nextToken, which makes
  // the same tokens. The cursor lives in locals meanwhile, written back for nextToken.
  const bool inPlaceOffsets = size_ <= int64_t{UINT32_MAX};
  GrowArray<PackedToken>& out = tokens_.packed_;
  for (;;) {
    if (inPlaceOffsets) {
      int64_t pos = pos_;
      uint32_t column = column_;
      bool handled = true;
      TokenKind mark2 = tkEof;
      // The tokens are written through a local cursor, stored back when the loop ends.
      PackedToken* w = out.data() + out.size();
      PackedToken* room = out.data() + out.capacity();
      while (handled) {
        if (w == room) [[unlikely]] {
          out.setSize(static_cast<size_t>(w - out.data()));
          out.reserve(out.capacity() * 2 + 16);
          w = out.data() + out.size();
          room = out.data() + out.capacity();
        }
        char c = src_[pos];
        if (hasClass(c, kBlank)) {
          const int64_t end = pos + blankRunLength(src_ + pos);
          column += static_cast<uint32_t>(end - pos);
          pos = end;
          c = src_[pos];
        }
        const uint32_t offset = static_cast<uint32_t>(pos);
        // A c followed by a digit may be a literal prefix (c8, c16, c32): left to nextToken.
        if (hasClass(c, kIdentStart) && (c != 'c' || !isDecDigit(src_[pos + 1]))) {
          const int64_t length = identRunLength(src_ + pos);
          if (length >= PackedToken::kAside) [[unlikely]] {
            handled = false;
            break;
          }
          const TokenKind kind = length == 1 && c == '_' ? tkUnderscore : keywordKindPadded(src_ + pos, static_cast<size_t>(length));
          *w++ = PackedToken{offset, kind | static_cast<uint32_t>(length << 8)};
          pos += length;
          column += static_cast<uint32_t>(length);
        } else if (const TokenKind mark = kSingleMark[static_cast<unsigned char>(c)]; mark != tkEof) {
          *w++ = PackedToken{offset, mark | (1u << 8)};
          ++pos;
          ++column;
        } else if (const uint32_t length = operatorAt(src_ + pos, mark2); length != 0) {
          *w++ = PackedToken{offset, mark2 | (length << 8)};
          pos += length;
          column += length;
        } else if (isDecDigit(c)) {
          // A plain decimal integer: digits not followed by a fraction, an exponent, a suffix or
          // (after a leading 0) a base letter. Anything else is scanNumber's.
          int64_t end = pos + 1;
          while (isDecDigit(src_[end])) ++end;
          const char after = src_[end];
          const bool basePrefix = c == '0' && end == pos + 1 &&
                                  (after == 'x' || after == 'X' || after == 'b' || after == 'B' || after == 'o' || after == 'O');
          if (basePrefix || after == '.' || after == 'e' || after == 'E' || after == 'i' || after == 'u' || after == 'f' ||
              end - pos >= PackedToken::kAside) {
            handled = false;
            break;
          }
          *w++ = PackedToken{offset, tkIntLit | static_cast<uint32_t>((end - pos) << 8)};
          column += static_cast<uint32_t>(end - pos);
          pos = end;
        } else {
          handled = false;
        }
      }
      out.setSize(static_cast<size_t>(w - out.data()));
      pos_ = pos;
      column_ = column;
      if (src_[pos_] == '\n') {
        // A newline token; the line count moves on, so the locals are read again.
        out.appendUnchecked(PackedToken{static_cast<uint32_t>(pos_), tkNewline | (1u << 8)});
        ++pos_;
        newLine();
        continue;
      }
    }
    Token token = nextToken();
    append(token);
    if (token.kind == tkEof) break;
  }
  tokens_.sealEnd();
  diagnostics_.shrink_to_fit();
  return LexResult{std::move(tokens_), std::move(diagnostics_)};
}

LexResult tokenize(std::string_view source, std::string_view filename) {
  Lexer lexer(source, filename);
  return lexer.tokenize();
}

LexResult tokenize(SourceText&& source, std::string_view filename) {
  Lexer lexer(std::move(source), filename);
  return lexer.tokenize();
}

bool hasErrors(const LexResult& result) {
  return std::any_of(result.diagnostics.begin(), result.diagnostics.end(),
                     [](const Diagnostic& d) { return d.severity == sevError; });
}

// ---------------------------------------------------------------------------------------------
// Scanners

Token Lexer::makeToken(TokenKind kind, SourceLocation startLoc, int64_t startOffset) const {
  return Token{kind, sourceSlice(startOffset, pos_), startLoc};
}

int Lexer::scanEscapeSequence() {
  if (isAtEnd()) return -1;  // the literal's own "unterminated" diagnostic covers this
  const char c = advance();
  switch (c) {
    case '\\':
      return '\\';
    case '"':
      return '"';
    case '\'':
      return '\'';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    case '0':
      return 0;
    case 'x': {
      int value = 0;
      for (int i = 0; i < 2; ++i) {
        if (!isHexDigit(peek(0))) {  // the NUL padding is no hex digit, so this covers the end
          emitError(currentLocation(), "expected two hex digits after \\x");
          return -1;
        }
        value = value * 16 + hexValue(advance());
      }
      return value;
    }
    default:
      // Located just after the byte: for a newline that is column 1 of the next line.
      emitError(currentLocation(), std::string("unknown escape sequence \\\\") + c);
      return static_cast<unsigned char>(c);
  }
}

std::string_view Lexer::keepDecoded(int64_t startOffset, int prefixLength, char quote) {
  const size_t prefix = static_cast<size_t>(prefixLength);
  const size_t n = prefix + scratch_.size() + 2;
  char* out = storage_->allocate(n);
  std::memcpy(out, src_ + startOffset, prefix);
  out[prefix] = quote;
  if (!scratch_.empty()) std::memcpy(out + prefix + 1, scratch_.data(), scratch_.size());
  out[n - 1] = quote;
  return {out, n};
}

Token Lexer::scanString(SourceLocation startLoc, int prefixLength) {
  const int64_t startOffset = pos_ - prefixLength;
  if (peek(0) == '"') advanceRun(1);
  scratch_.clear();
  bool sawEscape = false;
  while (!isAtEnd() && peek(0) != '"') {
    const char c = peek(0);
    if (c == '\n') {
      emitError(currentLocation(), "unterminated string literal");
      break;
    }
    if (c == '\\') {
      advanceRun(1);
      const int value = scanEscapeSequence();
      sawEscape = true;
      if constexpr (kFullLevel) {
        if (value >= 0) scratch_.push_back(static_cast<char>(value));
      }
      continue;
    }
    // A run of plain bytes: no newline among them, so one column each. The end test is explicit
    // because a NUL byte inside a string is an ordinary byte.
    int64_t end = pos_ + 1;
    while (end < size_ && !hasClass(src_[end], kStringStop)) ++end;
    if constexpr (kFullLevel) scratch_.append(src_ + pos_, static_cast<size_t>(end - pos_));
    advanceRun(end - pos_);
  }
  bool closedByQuote = false;
  if (isAtEnd()) {
    emitError(startLoc, "unterminated string literal");
  } else {
    // The closing quote, or the newline that cut the string off: no newline token follows it.
    closedByQuote = peek(0) == '"';
    advance();
  }
  if constexpr (kFullLevel) {
    // Without escapes and with its closing quote the decoded text is the source text itself.
    if (!sawEscape && closedByQuote) return makeToken(tkStringLit, startLoc, startOffset);
    return Token{tkStringLit, keepDecoded(startOffset, prefixLength, '"'), startLoc};
  } else {
    (void)closedByQuote;
    return makeToken(tkStringLit, startLoc, startOffset);
  }
}

#if JIX_FULL_LEVEL
Token Lexer::scanBacktickString(SourceLocation startLoc) {
  const int64_t startOffset = pos_ - 1;
  // Newlines are ordinary bytes here and backslashes mean nothing.
  while (!isAtEnd() && peek(0) != '`') advance();
  if (isAtEnd()) {
    emitError(startLoc, "unterminated backtick string literal");
  } else {
    advanceRun(1);
  }
  return makeToken(tkStringLit, startLoc, startOffset);
}
#endif

Token Lexer::scanChar(SourceLocation startLoc, int prefixLength) {
  const int64_t startOffset = pos_ - prefixLength;
  if (peek(0) == '\'') advanceRun(1);
  int value = -1;
  bool sawEscape = false;
  if (isAtEnd()) {
    emitError(startLoc, "unterminated char literal");
    // The base level stops at this one diagnostic; the full level also reports the missing quote.
    if constexpr (!kFullLevel) return makeToken(tkCharLit, startLoc, startOffset);
  } else if (peek(0) == '\n') {
    // The newline stays in the input and becomes a newline token.
    emitError(currentLocation(), "newline in char literal");
  } else if (peek(0) == '\\') {
    advanceRun(1);
    value = scanEscapeSequence();
    sawEscape = true;
  } else {
    value = static_cast<unsigned char>(advance());
  }
  bool closed = false;
  if (isAtEnd() || peek(0) != '\'') {
    emitError(currentLocation(), "expected closing ' for char literal");
  } else {
    advanceRun(1);
    closed = true;
  }
  if constexpr (kFullLevel) {
    if (!sawEscape && value >= 0 && closed) return makeToken(tkCharLit, startLoc, startOffset);
    scratch_.clear();
    if (value >= 0) scratch_.push_back(static_cast<char>(value));
    return Token{tkCharLit, keepDecoded(startOffset, prefixLength, '\''), startLoc};
  } else {
    (void)sawEscape;
    (void)closed;
    return makeToken(tkCharLit, startLoc, startOffset);
  }
}

Token Lexer::scanIdent(SourceLocation startLoc) {
  const int64_t startOffset = pos_;
  int64_t end = pos_;
  while (isIdentChar(src_[end])) ++end;  // stops at the NUL padding at the latest
  advanceRun(end - pos_);
  const std::string_view text = sourceSlice(startOffset, pos_);
  const TokenKind kind = text.size() == 1 && text[0] == '_' ? tkUnderscore : keywordKindPadded(text.data(), text.size());
  return Token{kind, text, startLoc};
}

// The digit runs stop at the NUL padding at the latest, which belongs to no class.
void Lexer::scanDecDigits() {
  int64_t end = pos_;
  while (hasClass(src_[end], kDecDigit)) ++end;
  advanceRun(end - pos_);
}

void Lexer::scanHexDigits() {
  int64_t end = pos_;
  while (hasClass(src_[end], kHexDigit)) ++end;
  advanceRun(end - pos_);
}

void Lexer::scanOctDigits() {
  int64_t end = pos_;
  while (hasClass(src_[end], kOctDigit)) ++end;
  advanceRun(end - pos_);
}

void Lexer::scanBinDigits() {
  int64_t end = pos_;
  while (hasClass(src_[end], kBinDigit)) ++end;
  advanceRun(end - pos_);
}

void Lexer::scanIntSuffix() {
  const char c = peek(0);
  if (c == 'i' || c == 'u' || c == 'f') {
    advanceRun(1);
    scanDecDigits();
  }
}

Token Lexer::scanNumber(SourceLocation startLoc) {
  const int64_t startOffset = pos_;
  if (peek(0) == '0') {
    // A base prefix takes its digit run as far as it goes (possibly empty) and never reports: a
    // digit outside the base simply starts the next token.
    switch (peek(1)) {
      case 'x':
      case 'X':
        advanceRun(2);
        scanHexDigits();
        scanIntSuffix();
        return makeToken(tkIntLit, startLoc, startOffset);
      case 'b':
      case 'B':
        advanceRun(2);
        scanBinDigits();
        scanIntSuffix();
        return makeToken(tkIntLit, startLoc, startOffset);
      case 'o':
      case 'O':
        advanceRun(2);
        scanOctDigits();
        scanIntSuffix();
        return makeToken(tkIntLit, startLoc, startOffset);
      default:
        break;
    }
  }
  scanDecDigits();
  bool isFloat = false;
  // A fraction needs a digit after the dot: 1..2 is a range and 1.x a field access.
  if (peek(0) == '.' && isDecDigit(peek(1))) {
    isFloat = true;
    advanceRun(1);
    scanDecDigits();
  }
  // Any e starts an exponent, so 1else is the float 1e (with a diagnostic) and the word lse.
  if (peek(0) == 'e' || peek(0) == 'E') {
    isFloat = true;
    advanceRun(1);
    if (peek(0) == '+' || peek(0) == '-') advanceRun(1);
    if (!isDecDigit(peek(0))) {
      emitError(currentLocation(), "expected digits in exponent");
    } else {
      scanDecDigits();
    }
  }
  if (isFloat) {
    if (peek(0) == 'f' && (peek(1) == '3' || peek(1) == '6')) {
      advanceRun(1);
      scanDecDigits();
    }
  } else {
    scanIntSuffix();
  }
  return makeToken(isFloat ? tkFloatLit : tkIntLit, startLoc, startOffset);
}

bool Lexer::matchStr(std::string_view word) {
  // Bounded by the real end rather than the padding: the words are longer than the padding.
  if (size_ - pos_ < static_cast<int64_t>(word.size())) return false;
  if (std::memcmp(src_ + pos_, word.data(), word.size()) != 0) return false;
  advanceRun(static_cast<int64_t>(word.size()));  // no word holds a newline
  return true;
}

Token Lexer::scanSymbol(SourceLocation startLoc) {
  const int64_t startOffset = pos_;
  const char c = advance();
  // Consumes the next byte when it is `next`.
  auto follows = [this](char next) {
    if (peek(0) != next) return false;
    advanceRun(1);
    return true;
  };
  TokenKind kind;
  switch (c) {
    case '!':
      kind = follows('=') ? tkBangEq : tkBang;
      break;
    case '%':
      kind = follows('=') ? tkPercentEq : tkPercent;
      break;
    case '&':
      kind = follows('&') ? tkAmpAmp : follows('=') ? tkAmpEq : tkAmp;
      break;
    case '*':
      kind = follows('*') ? tkStarStar : follows('=') ? tkStarEq : tkStar;
      break;
    case '+':
      kind = follows('+') ? tkPlusPlus : follows('=') ? tkPlusEq : tkPlus;
      break;
    case '-':
      kind = follows('>') ? tkArrow : follows('-') ? tkMinusMinus : follows('=') ? tkMinusEq : tkMinus;
      break;
    case '.':
      if (follows('.')) {
        kind = follows('.') ? tkDotDotDot : follows('=') ? tkDotDotEq : tkDotDot;
      } else {
        kind = tkDot;
      }
      break;
    case '/':
      kind = follows('=') ? tkSlashEq : tkSlash;
      break;
    case ':':
      kind = follows(':') ? tkColonColon : tkColon;
      break;
    case '<':
      if (follows('=')) {
        kind = tkLtEq;
      } else if (follows('<')) {
        kind = follows('=') ? tkShlEq : tkShl;
      } else {
        kind = tkLt;
      }
      break;
    case '=':
      kind = follows('=') ? tkEqEq : follows('>') ? tkFatArrow : tkAssign;
      break;
    case '>':
      if (follows('=')) {
        kind = tkGtEq;
      } else if (follows('>')) {
        kind = follows('=') ? tkShrEq : tkShr;
      } else {
        kind = tkGt;
      }
      break;
    case '^':
      kind = follows('=') ? tkCaretEq : tkCaret;
      break;
    case '|':
      kind = follows('|') ? tkPipePipe : follows('=') ? tkPipeEq : tkPipe;
      break;
    case '(':
      kind = tkLParen;
      break;
    case ')':
      kind = tkRParen;
      break;
    case '{':
      kind = tkLBrace;
      break;
    case '}':
      kind = tkRBrace;
      break;
    case '[':
      kind = tkLBracket;
      break;
    case ']':
      kind = tkRBracket;
      break;
    case ',':
      kind = tkComma;
      break;
    case ';':
      kind = tkSemicolon;
      break;
    case '?':
      kind = tkQuestion;
      break;
    case '@':
      kind = tkAt;
      break;
    case '~':
      kind = tkTilde;
      break;
    case '#':
      // The word is taken without looking at the byte after it: #lineX is #line and X.
      kind = tkHash;
      for (const Directive& d : kDirectives) {
        if (matchStr(d.word)) {
          kind = d.kind;
          break;
        }
      }
      break;
    default:
      emitError(startLoc, std::string("unexpected character '") + c + "'");
      kind = tkUnknown;
      break;
  }
  return makeToken(kind, startLoc, startOffset);
}

}  // namespace jix::JIX_NS
