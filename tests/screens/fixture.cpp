#include "screens/fixture.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Every test makes its own scratch root from this pattern, so that runs at the same time never
// share a directory. The root always has the same length (the program shows file names cut to
// the width of a title), and pictures show the mask in its place.
constexpr char ScratchPattern[] = "/tmp/mpXXXXXX";

}  // namespace

// Each test has a scratch root of its own holding a directory named after the test, so that the
// file names shown in the pictures are the same on every run once the root is masked.
void ScreenTest::SetUp() {
  char root[] = "/tmp/mpXXXXXX";
  static_assert(sizeof root == sizeof ScratchPattern);
  ASSERT_NE(mkdtemp(root), nullptr) << "cannot make a scratch directory";
  scratchRoot = root;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  dir = scratchRoot + "/" + info->test_suite_name() + "." + info->name();
  std::filesystem::create_directories(dir);
  SetPictureMask(scratchRoot);
}

void ScreenTest::TearDown() {
  SetPictureMask("");
  if (!scratchRoot.empty()) std::filesystem::remove_all(scratchRoot);
}

std::string ScreenTest::Write(const std::string& name, const std::string& content) {
  std::ofstream(dir + "/" + name, std::ios::binary) << content;
  return name;
}

Scenario ScreenTest::Run(std::vector<std::string> args, std::vector<ScriptStep> script, int rows) {
  Scenario s;
  s.args = std::move(args);
  s.script = std::move(script);
  s.rows = rows;
  s.cwd = dir;
  s.env = {{"MP", MP_SUPPORT_BUILD_DIR}, {"SHELL", "/bin/sh"}, {"HOME", dir}};
  return s;
}

ScenarioResult ScreenTest::Play(const Scenario& scenario) {
  ScenarioResult r = RunScenario(scenario);
  EXPECT_EQ(r.failure, "");
  return r;
}

std::string NumberedLines(const std::string& prefix, int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += prefix + " " + std::to_string(i) + "\n";
  return text;
}
