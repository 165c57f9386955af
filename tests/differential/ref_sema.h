// The reference analyser: a second, independent implementation of the full-level semantic
// analysis, used to cross-check the production analyser. It analyses a freshly parsed module,
// writes its results back into the tree (folded constants, extend methods' type-parameter lists,
// inferred type arguments, bounds-check and async marks, #emit texts; new nodes in the module's
// arena) and returns the diagnostics in the order found.
#pragma once

#include <memory>
#include <vector>

#include "ast.h"
#include "token.h"

namespace jix::full::reference {

std::vector<Diagnostic> analyze(const std::shared_ptr<Module>& module);

}  // namespace jix::full::reference
