// Files and runs shared by the screen scenarios.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/scenario.h"

// A scratch directory of its own holding the files of one scenario, removed afterwards.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a file into the scratch directory; returns its name (relative to it).
  std::string Write(const std::string& name, const std::string& content);
  // A run in the scratch directory with the built support files reachable through MP.
  Scenario Run(std::vector<std::string> args, std::vector<ScriptStep> script, int rows = 25);
  // Runs and fails the test when the run crashed or hung.
  ScenarioResult Play(const Scenario& scenario);

  std::string scratchRoot;  // the test's own root, masked in pictures
  std::string dir;          // scratchRoot/<Suite.Test>, the working directory of the runs
};

// Lines "prefix 1" .. "prefix n", each ended by "\n".
std::string NumberedLines(const std::string& prefix, int n);

// Expects a snapshot to match its checked-in picture.
#define EXPECT_PICTURE(shot, name) EXPECT_EQ(ComparePicture((shot), (name)), "")
