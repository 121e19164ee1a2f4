/*
 * Checks how command line arguments become two file names plus mode switches, and how the first
 * bytes of two files decide between text and binary mode. The code under test leaves its answers
 * in the globals Paths, Modes and Comparison, so each test calls it and then reads those. The
 * fixture resets the modes around every test and makes a new scratch directory the current one, so
 * the relative names in the tests resolve there.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "base/support_paths.h"
#include "display/screen_layout.h"
#include "windows/file_window.h"

namespace {

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so this must be a writable array.
    char pattern[] = "/tmp/mp-cmdline-XXXXXX";
    dir = mkdtemp(pattern);
    previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    Modes = {};
    Comparison = {};
  }
  void TearDown() override {
    Modes = {};
    Comparison = {};
    Paths = {};
    // Leaves the scratch directory before deleting it, so that later tests do not start in a
    // directory that is gone.
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
  }
  void Write(const std::string& name, const std::string& content) {
    std::ofstream(name, std::ios::binary) << content;
  }
  std::string dir;
  std::filesystem::path previous;
};

TEST_F(CommandLine, SwitchesAnywhereAndGluedLeaveTheTwoNames) {
  struct Case {
    std::vector<std::string> args;
    std::string one, two;
    bool wordStar, ascii, single;
  };
  const Case cases[] = {
      {{"a.txt", "b.txt"}, "a.txt", "b.txt", false, true, false},
      {{"a.txt/w", "b.txt"}, "a.txt", "b.txt", true, true, false},
      {{"/w", "a.txt", "b.txt"}, "a.txt", "b.txt", true, true, false},
      {{"a.txt", "/w", "b.txt"}, "a.txt", "b.txt", true, true, false},
      {{"/w/x", "a", "b"}, "a", "b", true, false, false},
      {{"-w-x", "a", "b"}, "a", "b", true, false, false},
      {{"-x", "-W", "a", "b"}, "a", "b", true, false, false},
      {{"a.txt", "/1"}, "a.txt", "", false, true, true},
      {{"a.txt/1"}, "a.txt", "", false, true, true},
      // After "--" everything is a name.
      {{"--", "-x", "b"}, "-x", "b", false, true, false},
      // An unknown switch stays and may end up as a name.
      {{"-q", "b"}, "-q", "b", false, true, false},
      // Only the first six parameters are looked at.
      {{"1", "2", "3", "4", "5", "6", "-x"}, "1", "2", false, true, false},
  };
  for (const Case& c : cases) {
    // Switches of the previous case would otherwise carry over. Paths is not reset, so the parse
    // itself must empty the second name in the "/1" cases.
    Modes = {};
    Comparison = {};
    ParseCommandLine(c.args);
    const std::string shown = ::testing::PrintToString(c.args);
    EXPECT_EQ(Paths.Name1, c.one) << shown;
    EXPECT_EQ(Paths.Name2, c.two) << shown;
    EXPECT_EQ(Modes.WordStarMode, c.wordStar) << shown;
    EXPECT_EQ(Modes.AsciiMode, c.ascii) << shown;
    EXPECT_EQ(Comparison.SingleFile, c.single) << shown;
    EXPECT_EQ(Comparison.Zoomed, c.single) << shown;
  }
}

TEST_F(CommandLine, ExistingPathsAreAlwaysNames) {
  mkdir("x", 0755);
  // Without a file of this name, the argument would split into the name "x" and the switch "/w".
  Write("x/w", "file named like a glued switch");
  Write("-x", "file named like a switch");
  ParseCommandLine({"x/w", "-x"});
  EXPECT_EQ(Paths.Name1, "x/w");
  EXPECT_EQ(Paths.Name2, "-x");
  EXPECT_FALSE(Modes.WordStarMode);
  EXPECT_TRUE(Modes.AsciiMode);
  const std::string absolute = dir + "/x/w";
  ParseCommandLine({absolute, "/home/nobody/a.txt"});
  EXPECT_EQ(Paths.Name1, absolute);
  EXPECT_EQ(Paths.Name2, "/home/nobody/a.txt");
}

TEST_F(CommandLine, TextOrBinaryFromTheFirstBytes) {
  const std::string text30(30, 'a');
  // Puts the control bytes at offsets 0, 3, 6 and so on, so s needs more than 3 * (n - 1)
  // characters.
  auto withControls = [](std::string s, int n) {
    for (int i = 0; i < n; ++i) s[i * 3] = 1;
    return s;
  };
  struct Case {
    std::string one, two;
    bool ascii;
  };
  // The control byte rows fit a limit of a sixth of the bytes, rounded down: 30 / 6 allows 5, 29 /
  // 6 allows 4.
  const Case cases[] = {
      {"abcd", text30, false},                                 // fewer than 5 bytes: binary
      {withControls(text30, 5), text30, true},                 // 5 control bytes in 30: text
      {withControls(text30, 6), text30, false},                // 6: binary
      {text30, withControls(std::string(29, 'a'), 4), true},   // file 2: 29 bytes, 4 controls
      {text30, withControls(std::string(29, 'a'), 5), false},  // ... 5 is too many
      {std::string("\t\n\f\r") + std::string(26, 'a'), text30, true},  // these four are text
  };
  for (const Case& c : cases) {
    Write("one", c.one);
    Write("two", c.two);
    // An earlier binary case leaves this false.
    Modes.AsciiMode = true;
    Comparison.SingleFile = false;
    DetectTextOrBinary("one", "two");
    EXPECT_EQ(Modes.AsciiMode, c.ascii)
        << ::testing::PrintToString(c.one) << " " << ::testing::PrintToString(c.two);
  }
  // A file that cannot be read counts as binary.
  Modes.AsciiMode = true;
  // "two" still holds the plain text of the last case, so only the missing file can turn the mode
  // to binary.
  DetectTextOrBinary("missing", "two");
  EXPECT_FALSE(Modes.AsciiMode);
}

}  // namespace
