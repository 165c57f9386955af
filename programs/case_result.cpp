/*
 * Hands out a stored diagnostic as its location and an uncopied message view.
 */
#include "case_result.h"

namespace jix::full {

CaseDiagnostic CaseDiagnostics::operator[](size_t i) const {
  const Diagnostic& d = list_.at(i);
  return CaseDiagnostic{d.loc, MessageText{d.message}};
}

}  // namespace jix::full
