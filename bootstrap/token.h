// Token vocabulary: source locations, diagnostics, token kinds and the token record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "diagnostic.h"
#include "level.h"


namespace jix::JIX_NS {

enum TokenKind : uint8_t {
#define JIX_TOKEN(name, display) name,
#define JIX_KEYWORD(name, spelling) name,
#define JIX_PUNCT(name, spelling) name,
#define JIX_DIRECTIVE(name, spelling) name,
#include "token_kinds.def"
  kTokenKindCount
};
static_assert(sizeof(TokenKind) == 1);
static_assert(kTokenKindCount == (kFullLevel ? 113 : 112));

// A token is a small trivially copyable value. Its text views storage owned with the token list
// (the source for most tokens, a side buffer for decoded literals), which a syntax tree parsed
// from the list keeps alive (Module::tokenTexts), or the module's arena.
struct Token {
  TokenKind kind = tkIntLit;  // the first member, like every field left unset
  std::string_view text;
  SourceLocation loc;
};

// The kind of a complete identifier text: a keyword's kind, tkBoolLit for "true" and "false",
// otherwise tkIdent. Exact and case-sensitive.
TokenKind keywordKind(std::string_view text);
// The same for the `length` bytes at `text`, which must be followed by at least 16 - length
// readable bytes (as in the lexer's padded source); no byte past the word decides anything.
TokenKind keywordKindPadded(const char* text, size_t length);

// The display text of a kind as messages quote it ("integer literal", "'if'", "end of file"); ""
// for a value outside the enumeration.
std::string_view tokenKindName(TokenKind kind);

}  // namespace jix::JIX_NS
