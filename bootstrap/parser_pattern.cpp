// Match patterns.
// PLACEHOLDER: returns a wildcard.
#include "parser.h"

namespace jix::JIX_NS {

Pattern* Parser::parsePattern() { return parsePrimaryPattern(); }
Pattern* Parser::parsePrimaryPattern() { return arena.newPattern(pkWildcard, currentLoc()); }

}  // namespace jix::JIX_NS
