// Every input file of this folder through the lexer and the parser at this build's level and, at
// the full level, through checkSource and through the analyser over whatever tree the parser built.
// Each run must end with its results in place; what the diagnostics say is not checked here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "lexer.h"
#include "parser.h"
#if JIX_FULL_LEVEL
#include "check_source.h"
#include "sema.h"
#endif
#include "../text_file.h"

namespace jix::JIX_NS {
namespace {

std::vector<std::filesystem::path> regressionInputs() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(REGRESS_DIR)) {
    if (entry.path().extension() == ".jix") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

using ::jix::testing::readText;

#if JIX_FULL_LEVEL
#define REGRESSION_SUITE RegressionInputs_Full
#else
#define REGRESSION_SUITE RegressionInputs_Base
#endif

// One test over every file, so that a new file needs neither a rebuild nor a new test list.
TEST(REGRESSION_SUITE, EveryFileFinishesEveryStage) {
  std::vector<std::filesystem::path> files = regressionInputs();
  EXPECT_FALSE(files.empty());
  for (const std::filesystem::path& path : files) {
    SCOPED_TRACE(path.filename().string());
    std::string source = readText(path);
    ASSERT_FALSE(source.empty());

    LexResult lexed = tokenize(source, "regress.jix");
    ASSERT_FALSE(lexed.tokens.empty());
    EXPECT_EQ(lexed.tokens.back().kind, tkEof);
    ParseResult parsed = parse(lexed.tokens, "regress.jix");
    ASSERT_NE(parsed.module, nullptr);

#if JIX_FULL_LEVEL
    checkSource(source);
    AnalysisResult analysis = analyzeFull(std::move(parsed.module));
    EXPECT_EQ(analysis.diagnostics.size(), analysis.ctx.diagnostics.size());
#endif
  }
}

}  // namespace
}  // namespace jix::JIX_NS
