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

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
  }
  void Write(const std::string& name, const std::string& content) {
    std::ofstream(name, std::ios::binary) << content;
  }
  // Reads and applies a command line from the start-up modes; returns what was read.
  static CommandLine Parse(const std::vector<std::string>& args) {
    Modes = {};
    Comparison = {};
    const CommandLine line = ReadCommandLine(args);
    ParseCommandLine(line);
    return line;
  }
  std::string dir;
  std::filesystem::path previous;
};

TEST_F(CommandLineTest, SwitchesAnywhereCombinedAndGluedLeaveTheTwoNames) {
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
      // Short switches combine.
      {{"-wx", "a", "b"}, "a", "b", true, false, false},
      {{"a", "-xw1"}, "a", "", true, false, true},
      {{"a", "-x", "b", "-x"}, "a", "b", false, true, false},
      {{"a.txt", "/1"}, "a.txt", "", false, true, true},
      {{"a.txt/1"}, "a.txt", "", false, true, true},
      // After "--" everything is a name.
      {{"--", "-x", "/w"}, "-x", "/w", false, true, false},
      {{"-w", "--", "--", "b"}, "--", "b", true, true, false},
      // A lone "-" is a name.
      {{"-", "b"}, "-", "b", false, true, false},
      // Only the first six entries of the name table are looked at; a dash switch takes none.
      {{"1", "2", "3", "4", "5", "6", "/x"}, "1", "2", false, true, false},
      {{"1", "2", "3", "4", "5", "6", "-x"}, "1", "2", false, false, false},
      {{"-x", "-w", "-x", "-w", "-x", "-w", "a", "b"}, "a", "b", true, false, false},
  };
  for (const Case& c : cases) {
    const std::string shown = ::testing::PrintToString(c.args);
    const CommandLine line = Parse(c.args);
    EXPECT_EQ(line.refused, "") << shown;
    EXPECT_EQ(Paths.Name1, c.one) << shown;
    EXPECT_EQ(Paths.Name2, c.two) << shown;
    EXPECT_EQ(Modes.WordStarMode, c.wordStar) << shown;
    EXPECT_EQ(Modes.AsciiMode, c.ascii) << shown;
    EXPECT_EQ(Comparison.SingleFile, c.single) << shown;
    EXPECT_EQ(Comparison.Zoomed, c.single) << shown;
  }
}

// An argument that names an existing file or directory is a name, with a dash or a slash or
// not; the same argument naming nothing is a switch. A directory as file 2 stands for file 1's
// name in it.
TEST_F(CommandLineTest, LookAlikeFilesAreNames) {
  mkdir("x", 0755);
  Write("x/w", "a file named like a glued switch");
  Write("-x", "a file named like a switch");
  Write("--count", "a file named like a long switch");
  mkdir("-w", 0755);
  struct Case {
    std::vector<std::string> args;
    std::string one, two;
    bool ascii, wordStar, report;
  };
  const Case cases[] = {
      {{"-x", "a", "b"}, "-x", "a", true, false, false},
      {{"a", "-w", "b"}, "a", "-w/", true, false, false},
      {{"--count", "a", "b"}, "--count", "a", true, false, false},
      {{"-xw", "a", "b"}, "a", "b", false, true, false},
      {{"--", "-x", "--count"}, "-x", "--count", true, false, false},
      {{"x/w", "b"}, "x/w", "b", true, false, false},
      {{dir + "/x/w", "/home/nobody/a.txt"},
       dir + "/x/w",
       "/home/nobody/a.txt",
       true,
       false,
       false},
  };
  for (const Case& c : cases) {
    const std::string shown = ::testing::PrintToString(c.args);
    const CommandLine line = Parse(c.args);
    EXPECT_EQ(line.refused, "") << shown;
    EXPECT_EQ(Paths.Name1, c.one) << shown;
    EXPECT_EQ(Paths.Name2, c.two) << shown;
    EXPECT_EQ(Modes.AsciiMode, c.ascii) << shown;
    EXPECT_EQ(Modes.WordStarMode, c.wordStar) << shown;
    EXPECT_EQ(line.report, c.report) << shown;
  }
}

// A command line that cannot run says why; --help and --version answer instead, when they come
// before the fault.
TEST_F(CommandLineTest, RefusalsAndAnswers) {
  mkdir("old", 0755);
  mkdir("new", 0755);
  Write("a.txt", "alpha\n");
  struct Case {
    std::vector<std::string> args;
    std::string refused;
    bool helpHint;
    InformationSwitch information;
  };
  constexpr InformationSwitch None = InformationSwitch::None;
  const Case cases[] = {
      {{"--bogus", "a", "b"}, "unknown switch: --bogus", true, None},
      {{"a", "b", "-q"}, "unknown switch: -q", true, None},
      {{"-wq", "a", "b"}, "unknown switch: -wq", true, None},
      {{"-w-", "a", "b"}, "unknown switch: -w-", true, None},
      {{"-w--x", "a", "b"}, "unknown switch: -w--x", true, None},
      {{"--report=x", "a", "b"}, "unknown switch: --report=x", true, None},
      {{"--config"}, "--config needs a file name", true, None},
      {{"--config=", "a", "b"}, "--config needs a file name", true, None},
      {{"--config", "none.cnf", "a", "b"}, "none.cnf: No such file or directory", false, None},
      {{"--config", "old", "a", "b"}, "old: Is a directory", false, None},
      {{"--realign", "a", "b"}, "--realign needs --report or --count", true, None},
      {{"--bogus", "--help"}, "unknown switch: --bogus", true, None},
      {{"--help", "--bogus"}, "", false, InformationSwitch::Help},
      {{"old", "new", "--version"}, "", false, InformationSwitch::Version},
      {{"--", "--bogus", "-q"}, "", false, None},
      // Two directories; one of them on either side is paired (see below).
      {{"old", "new"}, "old and new are directories", false, None},
      {{"--report", "old/", "new"}, "old/ and new are directories", false, None},
      {{"old", "a.txt"}, "", false, None},
      {{"a", "b", "--ignore-pattern"}, "--ignore-pattern needs a pattern", true, None},
      {{"--ignore-pattern=", "a", "b"}, "--ignore-pattern needs a pattern", true, None},
      {{"--ignore-pattern=x(", "a", "b"},
       "--ignore-pattern x(: missing closing parenthesis at offset 2",
       false,
       None},
      {{"--ignore-pattern=1", "--ignore-pattern=2", "--ignore-pattern=3", "--ignore-pattern=4",
        "--ignore-pattern=5", "--ignore-pattern=6", "--ignore-pattern=7", "--ignore-pattern=8",
        "--ignore-pattern=9", "a", "b"},
       "--ignore-pattern: at most 8 patterns",
       true,
       None},
  };
  for (const Case& c : cases) {
    const std::string shown = ::testing::PrintToString(c.args);
    const CommandLine line = ReadCommandLine(c.args);
    EXPECT_EQ(line.refused, c.refused) << shown;
    EXPECT_EQ(line.helpHint, c.helpHint) << shown;
    EXPECT_EQ(line.information, c.information) << shown;
  }
}

// A directory on one side stands for the file of the other side's name in it: file 2 becomes
// the directory with its "/", which file 1 completes, and file 1 takes file 2's name.
TEST_F(CommandLineTest, ADirectoryOnEitherSide) {
  mkdir("old", 0755);
  mkdir("sub", 0755);
  symlink("old", "link");
  struct Case {
    std::vector<std::string> args;
    std::string one, two;
  };
  const Case cases[] = {
      {{"a.txt", "old"}, "a.txt", "old/"},
      {{"a.txt", "old/"}, "a.txt", "old/"},
      {{"a.txt", "link"}, "a.txt", "link/"},
      {{"old", "a.txt"}, "old/a.txt", "a.txt"},
      {{"old/", "sub/b.txt"}, "old/b.txt", "sub/b.txt"},
      {{dir + "/old", "/elsewhere/c.txt"}, dir + "/old/c.txt", "/elsewhere/c.txt"},
      // Without file 2 there is nothing to pair.
      {{"old"}, "old", ""},
      {{"-1", "old", "a.txt"}, "old", "a.txt"},
      {{"a.txt", "nothere"}, "a.txt", "nothere"},
  };
  for (const Case& c : cases) {
    const std::string shown = ::testing::PrintToString(c.args);
    const CommandLine line = Parse(c.args);
    EXPECT_EQ(line.refused, "") << shown;
    EXPECT_EQ(Paths.Name1, c.one) << shown;
    EXPECT_EQ(Paths.Name2, c.two) << shown;
  }
}

// --text, --hex, --hex80, --ignore and --no-ignore set their mode whatever the configuration
// gave and the toggles did; of several, the last counts.
TEST_F(CommandLineTest, SwitchesThatSetAModeOutright) {
  struct Case {
    std::vector<std::string> args;
    bool configAscii, configIgnore;  // what the configuration gave
    bool ascii;
    int width;
    bool ignore;
  };
  const Case cases[] = {
      {{"a", "b"}, true, true, true, 80, true},
      {{"--hex", "a", "b"}, true, false, false, 24, false},
      {{"--hex80", "a", "b"}, true, false, false, 80, false},
      {{"--text", "a", "b"}, false, false, true, 80, false},
      {{"--text", "-x", "a", "b"}, false, false, true, 80, false},
      {{"/x", "a", "b", "--hex"}, true, false, false, 24, false},
      {{"--text", "--hex80", "--hex", "a", "b"}, true, false, false, 24, false},
      {{"--no-ignore", "a", "b"}, true, true, true, 80, false},
      {{"--ignore", "a", "b"}, true, false, true, 80, true},
      {{"--ignore", "--no-ignore", "a", "b"}, true, true, true, 80, false},
  };
  for (const Case& c : cases) {
    const std::string shown = ::testing::PrintToString(c.args);
    Modes = {};
    Comparison = {};
    Modes.AsciiMode = c.configAscii;
    Modes.IgnoreChars = c.configIgnore;
    Modes.HexWidth = 80;
    const CommandLine line = ReadCommandLine(c.args);
    ASSERT_EQ(line.refused, "") << shown;
    ParseCommandLine(line);
    EXPECT_EQ(Modes.AsciiMode, c.ascii) << shown;
    EXPECT_EQ(Modes.HexWidth, c.width) << shown;
    EXPECT_EQ(Modes.IgnoreChars, c.ignore) << shown;
    EXPECT_EQ(Paths.Name1, "a") << shown;
    EXPECT_EQ(Paths.Name2, "b") << shown;
  }
}

// The patterns of the switches stand for those of the configuration file, in their order; the
// next argument is a pattern whatever it looks like. --ignore-case turns the case rule on.
TEST_F(CommandLineTest, SwitchesOfTheComparisonRules) {
  Write("a", "");
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> patterns;
    bool ignoreCase;
  };
  const std::vector<std::string> configured{"configured"};
  const Case cases[] = {
      {{"x", "y"}, configured, false},
      {{"--ignore-pattern", "-x", "x", "--ignore-pattern=[0-9]+", "y"}, {"-x", "[0-9]+"}, false},
      {{"--ignore-pattern", "a", "x", "y"}, {"a"}, false},
      {{"--ignore-case", "x", "y"}, configured, true},
      {{"x", "--ignore-case", "--ignore-pattern=q", "y"}, {"q"}, true},
  };
  for (const Case& c : cases) {
    const std::string shown = ::testing::PrintToString(c.args);
    Modes = {};
    Comparison = {};
    Modes.IgnorePatterns = configured;
    const CommandLine line = ReadCommandLine(c.args);
    ASSERT_EQ(line.refused, "") << shown;
    ParseCommandLine(line);
    EXPECT_EQ(Modes.IgnorePatterns, c.patterns) << shown;
    EXPECT_EQ(Modes.IgnoreCase, c.ignoreCase) << shown;
    EXPECT_EQ(Paths.Name1, "x") << shown;
    EXPECT_EQ(Paths.Name2, "y") << shown;
  }
}

// --config takes the next argument whatever it looks like, or the one after "="; --no-config
// and --config undo each other, the last counting. The report switches read anywhere.
TEST_F(CommandLineTest, ConfigurationAndReportSwitches) {
  Write("my.cnf", "");
  Write("-x", "");
  struct Case {
    std::vector<std::string> args;
    std::string configFile;
    bool noConfig, report, countOnly;
    std::string asked, one, two;
  };
  const Case cases[] = {
      {{"--config", "my.cnf", "a", "b"}, "my.cnf", false, false, false, "", "a", "b"},
      {{"a", "--config=my.cnf", "b"}, "my.cnf", false, false, false, "", "a", "b"},
      {{"--config", "-x", "a", "b"}, "-x", false, false, false, "", "a", "b"},
      {{"--config", "my.cnf", "--no-config", "a", "b"}, "", true, false, false, "", "a", "b"},
      {{"--no-config", "--config", "my.cnf", "a", "b"},
       "my.cnf",
       false,
       false,
       false,
       "",
       "a",
       "b"},
      {{"a", "b", "--report"}, "", false, true, false, "--report", "a", "b"},
      {{"--count", "a", "--report", "b"}, "", false, true, true, "--count", "a", "b"},
      {{"--report", "--count", "a", "b"}, "", false, true, true, "--count", "a", "b"},
  };
  for (const Case& c : cases) {
    const std::string shown = ::testing::PrintToString(c.args);
    const CommandLine line = ReadCommandLine(c.args);
    EXPECT_EQ(line.refused, "") << shown;
    EXPECT_EQ(line.configFile, c.configFile) << shown;
    EXPECT_EQ(line.noConfig, c.noConfig) << shown;
    EXPECT_EQ(line.report, c.report) << shown;
    EXPECT_EQ(line.countOnly, c.countOnly) << shown;
    EXPECT_EQ(line.asked, c.asked) << shown;
    EXPECT_EQ(line.name1, c.one) << shown;
    EXPECT_EQ(line.name2, c.two) << shown;
  }
}

TEST_F(CommandLineTest, TextOrBinaryFromTheFirstBytes) {
  const std::string text30(30, 'a');
  auto withControls = [](std::string s, int n) {
    for (int i = 0; i < n; ++i) s[i * 3] = 1;
    return s;
  };
  struct Case {
    std::string one, two;
    bool ascii;
  };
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
    Modes.AsciiMode = true;
    Comparison.SingleFile = false;
    DetectTextOrBinary("one", "two");
    EXPECT_EQ(Modes.AsciiMode, c.ascii)
        << ::testing::PrintToString(c.one) << " " << ::testing::PrintToString(c.two);
  }
  // A file that cannot be read counts as binary.
  Modes.AsciiMode = true;
  DetectTextOrBinary("missing", "two");
  EXPECT_FALSE(Modes.AsciiMode);
}

}  // namespace
