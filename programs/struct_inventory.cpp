// struct_inventory: lexes and parses ../_selfhost/src/ast.jix at the base language level and lists
// its structs: the number of top-level declarations, each top-level struct with its field count,
// and each top-level inner module with its item count followed by the structs declared directly in
// it. Deeper modules are only counted in their parent's items. Lexical and parse problems are
// neither shown nor counted (an unreadable declaration still counts as an item).
#include <iostream>
#include <memory>
#include <utility>

#include "lexer.h"
#include "parser.h"
#include "report_input.h"

namespace {

using namespace jix::JIX_NS;

// "Struct: NAME fields: N", after `indent`.
void printStruct(const char* indent, const Decl& decl) {
  std::cout << indent << "Struct: " << decl.declStructName() << " fields: " << decl.declStructFields().size()
            << '\n';
}

void inventory(jix::SourceText&& source) {
  // Only the tokens are used; the lexer's verdict is not asked for.
  auto lexed = std::make_unique<LexResult>(tokenize(std::move(source), "ast.jix"));
  auto parsed = std::make_unique<ParseResult>(parse(lexed->tokens, "ast.jix"));
  const Module& module = *parsed->module;

  std::cout << "Module items: " << module.items.size() << '\n';
  for (const Decl* decl : module.items) {
    if (decl->kind == dkStruct) {
      printStruct("", *decl);
    } else if (decl->kind == dkModule) {
      const List<Decl*>& items = decl->declModuleItems();
      std::cout << "Inner module: " << decl->declModuleName() << " items: " << items.size() << '\n';
      for (const Decl* item : items) {
        if (item->kind == dkStruct) printStruct("  ", *item);
      }
    }
  }
  jix::report::keepUntilExit(std::move(parsed));
  jix::report::keepUntilExit(std::move(lexed));
}

}  // namespace

int main() { return jix::report::runReport(jix::report::kInputPath, inventory); }
