// The lexer: Jix source text to tokens and lexical diagnostics.
#pragma once

#include <memory>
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

}  // namespace jix::JIX_NS
