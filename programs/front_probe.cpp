// front_probe: lexes and parses ../_selfhost/src/ast.jix at the base language level and reports the
// token count, the lexer's verdict and one line per top-level declaration. No diagnostic text is
// shown: lexical errors show only as "Errors: true", parse problems only through the empty function
// declarations the parser leaves for unreadable declarations.
#include <iostream>
#include <memory>
#include <utility>

#include "lexer.h"
#include "parser.h"
#include "report_input.h"

namespace {

using namespace jix::JIX_NS;

void probe(jix::SourceText&& source) {
  auto lexed = std::make_unique<LexResult>(tokenize(std::move(source), "ast.jix"));
  std::cout << "Tokens: " << lexed->tokens.size() << '\n';
  std::cout << "Errors: " << (hasErrors(*lexed) ? "true" : "false") << '\n';

  // Parsed whatever the lexer reported; parsing never fails as a whole.
  auto parsed = std::make_unique<ParseResult>(parse(lexed->tokens, "ast.jix"));
  const Module& module = *parsed->module;
  std::cout << "Parsed OK, items: " << module.items.size() << '\n';
  for (size_t i = 0; i < module.items.size(); ++i) {
    const Decl* decl = module.items[i];
    std::cout << "Decl " << i << " kind=" << declKindName(decl->kind);
    if (decl->kind == dkFunc) std::cout << " name=" << decl->declFuncName();
    std::cout << '\n';
  }
  jix::report::keepUntilExit(std::move(parsed));
  jix::report::keepUntilExit(std::move(lexed));
}

}  // namespace

int main() { return jix::report::runReport(jix::report::kInputPath, probe); }
