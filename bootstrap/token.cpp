#include "token.h"

#include <array>
#include <cstring>

namespace jix::JIX_NS {
namespace {

constexpr std::array<std::string_view, kTokenKindCount> kDisplayTexts = {
#define JIX_TOKEN(name, display) display,
#define JIX_KEYWORD(name, spelling) "'" spelling "'",
#define JIX_PUNCT(name, spelling) "'" spelling "'",
#define JIX_DIRECTIVE(name, spelling) "'" spelling "'",
#include "token_kinds.def"
};

struct KeywordEntry {
  std::string_view text;
  TokenKind kind;
};

constexpr KeywordEntry kKeywords[] = {
#define JIX_KEYWORD(name, spelling) {spelling, name},
#include "token_kinds.def"
    {"true", tkBoolLit},
    {"false", tkBoolLit},
};

// Keyword lookup: a small open-addressing table keyed by a hash of the length and two bytes, built
// at compile time; one probe sequence and one compare per identifier.
constexpr size_t kTableSize = 256;

constexpr size_t keywordHash(std::string_view s) {
  return (s.size() * 37u + static_cast<unsigned char>(s[0]) * 7u +
          static_cast<unsigned char>(s[s.size() - 1]) * 3u + static_cast<unsigned char>(s[1])) %
         kTableSize;
}

struct KeywordTable {
  std::array<int16_t, kTableSize> slot{};  // index into kKeywords, -1 when empty
  int maxProbe = 0;
};

constexpr KeywordTable buildKeywordTable() {
  KeywordTable t;
  for (auto& s : t.slot) s = -1;
  for (size_t i = 0; i < std::size(kKeywords); ++i) {
    size_t h = keywordHash(kKeywords[i].text);
    int probe = 0;
    while (t.slot[h] != -1) {
      h = (h + 1) % kTableSize;
      ++probe;
    }
    t.slot[h] = static_cast<int16_t>(i);
    if (probe > t.maxProbe) t.maxProbe = probe;
  }
  return t;
}

constexpr KeywordTable kKeywordTable = buildKeywordTable();
static_assert(kKeywordTable.maxProbe <= 2, "keyword hash clusters too much; adjust keywordHash");

constexpr size_t kMinKeywordLength = 2;   // "if", "do", "in", "as", "is"
constexpr size_t kMaxKeywordLength = 13;  // "static_assert"

// For each length, the first bytes that some word of the table of that length starts with (all
// are lower-case letters): most identifiers are turned away by this one test.
constexpr std::array<uint32_t, kMaxKeywordLength + 1> kFirstLetters = [] {
  std::array<uint32_t, kMaxKeywordLength + 1> t{};
  for (const KeywordEntry& k : kKeywords) t[k.text.size()] |= uint32_t{1} << (k.text[0] - 'a');
  return t;
}();

// Each word of the table in 16 bytes, NUL-filled, for the compare in keywordKindPadded.
struct PaddedWord {
  alignas(16) char bytes[16];
};
constexpr std::array<PaddedWord, std::size(kKeywords)> kPaddedWords = [] {
  std::array<PaddedWord, std::size(kKeywords)> t{};
  for (size_t i = 0; i < std::size(kKeywords); ++i) {
    for (size_t j = 0; j < kKeywords[i].text.size(); ++j) t[i].bytes[j] = kKeywords[i].text[j];
  }
  return t;
}();

}  // namespace

TokenKind keywordKindPadded(const char* text, size_t length) {
  if (length < kMinKeywordLength || length > kMaxKeywordLength) return tkIdent;
  const unsigned first = static_cast<unsigned char>(text[0]) - 'a';
  if (first >= 26 || (kFirstLetters[length] & (uint32_t{1} << first)) == 0) return tkIdent;
  // The 16 bytes at text, those past the word cleared, against the word of each probed slot.
  uint64_t lo = 0;
  uint64_t hi = 0;
  std::memcpy(&lo, text, 8);
  std::memcpy(&hi, text + 8, 8);
  if (length < 8) {
    lo &= (uint64_t{1} << (8 * length)) - 1;
    hi = 0;
  } else {
    hi &= length == 8 ? 0 : (uint64_t{1} << (8 * (length - 8))) - 1;
  }
  size_t h = keywordHash(std::string_view(text, length));
  for (int probe = 0; probe <= kKeywordTable.maxProbe; ++probe) {
    int16_t i = kKeywordTable.slot[h];
    if (i < 0) return tkIdent;
    uint64_t wordLo = 0;
    uint64_t wordHi = 0;
    std::memcpy(&wordLo, kPaddedWords[i].bytes, 8);
    std::memcpy(&wordHi, kPaddedWords[i].bytes + 8, 8);
    if (lo == wordLo && hi == wordHi) return kKeywords[i].kind;
    h = (h + 1) % kTableSize;
  }
  return tkIdent;
}

TokenKind keywordKind(std::string_view text) {
  if (text.size() < kMinKeywordLength || text.size() > kMaxKeywordLength) return tkIdent;
  const unsigned first = static_cast<unsigned char>(text[0]) - 'a';
  if (first >= 26 || (kFirstLetters[text.size()] & (uint32_t{1} << first)) == 0) return tkIdent;
  size_t h = keywordHash(text);
  for (int probe = 0; probe <= kKeywordTable.maxProbe; ++probe) {
    int16_t i = kKeywordTable.slot[h];
    if (i < 0) return tkIdent;
    if (kKeywords[i].text == text) return kKeywords[i].kind;
    h = (h + 1) % kTableSize;
  }
  return tkIdent;
}

std::string_view tokenKindName(TokenKind kind) {
  if (kind >= kTokenKindCount) return "";
  return kDisplayTexts[kind];
}

}  // namespace jix::JIX_NS
