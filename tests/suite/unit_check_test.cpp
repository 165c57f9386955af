// The runner's rules that need no run: case filters, output-level values and the principal token
// of a condition.
#include "unit_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace jix::unit {
namespace {

struct FilterCase {
  const char* filter;
  const char* caseName;
  bool matches;
};

TEST(UnitCheckFilter, NamesPatternsAndSuiteQualifiedFilters) {
  const FilterCase cases[] = {
      {"", "anything", true},
      {"&T allows reading", "&T allows reading", true},
      {"&T allows readin", "&T allows reading", false},
      {"&T*", "&T allows reading", true},
      {"*reading", "&T allows reading", true},
      {"&T*reading", "&T allows reading", true},
      {"*", "", true},
      // At least as long as the pattern without its star: "ab" and "ba" may not overlap.
      {"ab*ba", "aba", false},
      {"ab*ba", "abba", true},
      // Only the first star is a wildcard.
      {"*move*", "@[Checked] move in return", false},
      {"*move*", "a move*", true},
      {"Borrow Checker::&T allows reading", "&T allows reading", true},
      {"Borrow*::&T*", "&T allows reading", true},
      {"::&T allows reading", "&T allows reading", true},
      {"Borrow Checker::", "&T allows reading", true},
      {"Other::&T allows reading", "&T allows reading", false},
      {"borrow checker::&T allows reading", "&T allows reading", false},
      // Split at the first "::"; a filter equal to the name matches before any split.
      {"Borrow Checker::a::b", "a::b", true},
      {"a::b", "a::b", true},
      {"a::b", "b", false},
  };
  for (const FilterCase& c : cases) {
    EXPECT_EQ(matchesFilter(c.filter, "Borrow Checker", c.caseName), c.matches)
        << "filter \"" << c.filter << "\", case \"" << c.caseName << "\"";
  }
}

TEST(UnitCheckOutputLevel, NormalisedValues) {
  const std::pair<const char*, std::optional<OutputLevel>> cases[] = {
      {"PRINT_ALL", olPrintAll},
      {"Printall", olPrintAll},
      {"P_R_I_N_T_A_L_L", olPrintAll},
      {"PRINT_FAILURES", olPrintFailures},
      {"PrintFailures", olPrintFailures},
      {"Print_failures", olPrintFailures},
      {"PRINT_NONE", olPrintNone},
      {"print_failures", std::nullopt},
      {"_PRINT_ALL", std::nullopt},
      {"PRINT_ALL ", std::nullopt},
      {"PRINT-ALL", std::nullopt},
      {"PRINT_EVERYTHING", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [value, level] : cases) EXPECT_EQ(parseOutputLevel(value), level) << '"' << value << '"';
}

TEST(UnitCheckPosition, PrincipalTokenOfACondition) {
  const std::pair<const char*, size_t> cases[] = {
      {"not res.hasErrors", 0},
      {"!res.hasErrors", 0},
      {"res.hasErrors", 3},
      {"res.diagnostics[0].message.contains(\"moved\")", 35},
      {"res.diagnostics[0].message.contains(\"a.b (c\")", 35},
      {"list[3]", 4},
      {"p->ok", 1},
      {"ok", 0},
      {"a.size() == 2", 0},
  };
  for (const auto& [condition, offset] : cases)
    EXPECT_EQ(principalTokenOffset(condition), offset) << condition;
}

}  // namespace
}  // namespace jix::unit
