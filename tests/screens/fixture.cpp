#include "screens/fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

// Each test has a directory of its own with a fixed name, so that the file names shown in the
// pictures are the same on every run.
void ScreenTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  dir = std::string("/tmp/mp-screens/") + info->test_suite_name() + "." + info->name();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
}

void ScreenTest::TearDown() {
  std::filesystem::remove_all(dir);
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
