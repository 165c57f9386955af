// The lines a suite run prints, as the end-to-end tests expect them.
#pragma once

#include <string>
#include <string_view>

namespace jix::testing {

// The empty line and "[Suite] NAME"; with colour, the first part bright blue.
inline std::string suiteHeader(std::string_view suite, bool colour = false) {
  if (!colour) return "\n[Suite] " + std::string(suite) + "\n";
  return "\x1b[1m\x1b[34m\n[Suite] \x1b[0m" + std::string(suite) + "\x1b[0m\n";
}

// "  [OK] NAME" or "  [FAILED] NAME"; with colour, the status part bright green or red.
inline std::string resultLine(std::string_view name, bool failed, bool colour = false) {
  std::string status = failed ? "  [FAILED] " : "  [OK] ";
  if (!colour) return status + std::string(name) + "\n";
  return (failed ? "\x1b[1m\x1b[31m" : "\x1b[1m\x1b[32m") + status + "\x1b[0m" + std::string(name) +
         "\x1b[0m\n";
}

// The cases of ownership_suite, in their order.
inline constexpr const char* kBorrowCheckerCases[] = {
    "@[Checked] function with &mut allows mutation",
    "@[Checked] function rejects write through &T",
    "unchecked function allows write through raw pointer",
    "&T allows reading",
    "own T type parses and resolves",
    "@[Checked] rejects double mutable borrow in call",
    "@[Checked] rejects use after move",
    "@[Checked] allows reinitialization after move",
    "@[Checked] move in assignment",
    "@[Checked] move in return",
    "borrow &mut expr parses and type-checks",
    "@[Shared] attribute parses without errors",
    "borrow & expr with shared ref",
};

// The report of reading the first diagnostic of an empty list, as libstdc++ words the error.
inline constexpr std::string_view kEmptyListRead =
    "    Unhandled exception: vector::_M_range_check: __n (which is 0) >= this->size() (which is 0) "
    "[std::out_of_range]\n";

}  // namespace jix::testing
