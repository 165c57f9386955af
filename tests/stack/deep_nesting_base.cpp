// The base-level half of deep_nesting: this file is built at the base language level.
#include <string>

#include "lexer.h"
#include "parser.h"

namespace jix::base {

void runBaseLevel(const std::string& source) {
  LexResult lex = tokenize(source, "deep.jix");
  parse(lex.tokens, "deep.jix");
}

}  // namespace jix::base
