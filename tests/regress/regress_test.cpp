// Every input file of this folder through the lexer and the parser at this build's level and, at
// the full level, through checkSource and through the analyser over whatever tree the parser built.
// Each run must end with its results in place; what the diagnostics say is not checked here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "lexer.h"
#include "parser.h"
#if JIX_FULL_LEVEL
#include "check_source.h"
#include "sema.h"
#endif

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

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file's stem with every byte outside [A-Za-z0-9] made '_', as a test name.
std::string testName(const ::testing::TestParamInfo<std::filesystem::path>& info) {
  std::string name = info.param.stem().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

#if JIX_FULL_LEVEL
#define REGRESSION_INPUT RegressionInput_Full
#else
#define REGRESSION_INPUT RegressionInput_Base
#endif

class REGRESSION_INPUT : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(REGRESSION_INPUT, EveryStageFinishes) {
  std::string source = readFile(GetParam());
  ASSERT_FALSE(source.empty()) << GetParam();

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

INSTANTIATE_TEST_SUITE_P(Files, REGRESSION_INPUT, ::testing::ValuesIn(regressionInputs()), testName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(REGRESSION_INPUT);

}  // namespace
}  // namespace jix::JIX_NS
