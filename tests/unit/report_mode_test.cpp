// The report for scripts as a command line asks for it: which command lines ask for one, the exit
// status, what goes to standard output and the one line on standard error. Each report runs in a
// child process of its own, in a scratch directory, with its standard output and error in files.
#include "shell/report_mode.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "base/support_paths.h"
#include "unit/child_run.h"
#include "unit/scratch_file.h"
#include "windows/file_window.h"

namespace fs = std::filesystem;

namespace {

const char* const Five = "one\ntwo\nthree\nfour\nfive\n";
const char* const FiveChanged = "one\nTWO\nthree\nfour\nfive\n";

// A configuration of the text view with blanks and tabs ignored, whose video speed line holds no
// valid value.
const char* const IgnoringConfig =
    "7\r\n1\r\n0\r\n7\r\n0\r\n7\r\nFalse\r\nASCII\r\n24\r\nTrue\r\n09 20\r\nFalse\r\nTurbo\r\n"
    "F\r\nP\r\nTrue\r\n";

class ReportModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::canonical(ScratchDir("mp-report-")).string() + "/";
    Write("a.txt", Five);
    Write("b.txt", FiveChanged);
    Write("same.txt", Five);
    Write("blanks.txt", "one  two\nthree\tfour\n");
    Write("words.txt", "one two\nthree four\n");
    fs::create_directory(dir + "sub");
    Write("sub/a.txt", FiveChanged);
  }
  void TearDown() override { fs::remove_all(dir); }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir + name, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Runs `work` in a child process in the scratch directory, with the environment pointing at no
  // configuration but one there, and every record as the program starts.
  std::string InScratch(const std::function<std::string()>& work) {
    return RunInChild([&]() -> std::string {
      if (chdir(dir.c_str()) != 0) return "no directory";
      setenv("HOME", dir.c_str(), 1);
      setenv("XDG_CONFIG_HOME", (dir + "config").c_str(), 1);
      setenv("MP", (dir + "mp").c_str(), 1);
      setenv("PATH", (dir + "bin").c_str(), 1);
      Modes = {};
      Comparison = {};
      Paths = {};
      return work();
    });
  }
  // The report of `args` (after the program's name): its exit status, standard output and
  // standard error as "status|output|error". Standard output goes to `output` when one is given.
  std::string Report(const std::vector<std::string>& args, const std::string& output = "") {
    return InScratch([&]() -> std::string {
      const std::string out = output.empty() ? dir + "out" : output;
      const std::string err = dir + "err";
      std::fflush(stdout);
      std::fflush(stderr);
      const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (outFd < 0 || errFd < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0) return "no files";
      std::vector<std::string> words = {"mirrorpane"};
      words.insert(words.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      const int status = RunReport(static_cast<int>(words.size()), argv.data());
      std::fflush(stdout);
      std::fflush(stderr);
      return std::to_string(status) + "|" + (output.empty() ? Read(out) : "") + "|" + Read(err);
    });
  }
  std::string dir;  // ends with "/"
};

// --report and --count ask for a report before any "--", whatever files there are.
TEST_F(ReportModeTest, WhichCommandLinesAskForAReport) {
  Write("--count", Five);
  const struct {
    std::vector<std::string> args;
    bool wanted;
  } cases[] = {
      {{"a.txt", "b.txt"}, false},
      {{"--report", "a.txt", "b.txt"}, true},
      {{"a.txt", "b.txt", "--report"}, true},
      {{"-x", "--realign", "a.txt", "b.txt"}, false},
      {{"--", "--report", "a.txt"}, false},
      {{"-x", "--report", "--", "a.txt", "b.txt"}, true},
      {{"--count", "a.txt"}, false},  // a file of that name is a name
  };
  std::string expected;
  for (const auto& c : cases) expected += c.wanted ? '1' : '0';
  const std::string answer = InScratch([&] {
    std::string wanted;
    for (const auto& c : cases) {
      std::vector<std::string> words = {"mirrorpane"};
      words.insert(words.end(), c.args.begin(), c.args.end());
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      wanted += WantsReport(static_cast<int>(words.size()), argv.data()) ? '1' : '0';
    }
    return wanted;
  });
  EXPECT_EQ(answer, expected);
}

// Status 0 when the files agree, 1 when they differ, 2 on trouble with one line on standard error
// and nothing on standard output.
TEST_F(ReportModeTest, TheStatusTheReportAndTheTrouble) {
  const std::string hunk = "2c2\n< two\n---\n> TWO\n";
  const std::string trouble = "2||mirrorpane: ";
  const struct {
    std::vector<std::string> args;
    std::string said;  // status|output|error
  } cases[] = {
      {{"--report", "-x", "a.txt", "b.txt"}, "1|" + hunk + "|"},
      {{"--report", "-x", "a.txt", "same.txt"}, "0||"},
      {{"--report", "a.txt", "b.txt"}, "1|00000004 00000004 3 74776f 54574f\n|"},  // hex
      {{"--report", "-x", "a.txt", "sub/"}, "1|" + hunk + "|"},                    // sub/a.txt
      {{"--count", "-x", "a.txt", "b.txt"}, "1|1 differing line in 1 run\n|"},
      {{"--count", "-x", "a.txt", "same.txt"}, "0|0 differing lines in 0 runs\n|"},
      {{"--report", "--count", "a.txt", "b.txt"}, "1|3 differing bytes in 1 run\n|"},
      {{"--report", "-q", "a.txt", "b.txt"},
       trouble + "unknown switch: -q\nTry 'mirrorpane --help' for the switches.\n"},
      {{"--count", "a.txt"}, trouble + "--count needs two file names\n"},
      {{"--report", "a.txt", "b.txt", "same.txt"}, trouble + "--report needs two file names\n"},
      {{"--report", "-1", "a.txt", "b.txt"}, trouble + "--report needs two file names\n"},
      {{"--report", "-x", "none.txt", "b.txt"}, trouble + "none.txt: No such file or directory\n"},
      {{"--report", "-x", "a.txt", "none.txt"}, trouble + "none.txt: No such file or directory\n"},
      {{"--report", "-x", "sub", "a.txt"}, "1|2c2\n< TWO\n---\n> two\n|"},  // sub/a.txt
      {{"--report", "-x", "a.txt", "sub"}, "1|" + hunk + "|"},
      {{"--report", "-x", "b.txt", "sub"}, trouble + "sub/b.txt: No such file or directory\n"},
      {{"--report", "sub", "."}, trouble + "sub and . are directories\n"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) line += " " + arg;
    SCOPED_TRACE(line);
    EXPECT_EQ(Report(c.args), c.said);
  }
}

// The view and the ignoring come from the configuration file as at the interactive start, and a
// line of it that holds no valid value is said on standard error without stopping the report.
TEST_F(ReportModeTest, TheConfigurationSetsTheViewAndTheIgnoring) {
  Write("MirrPane.cnf", IgnoringConfig);
  EXPECT_EQ(
      Report({"--report", "words.txt", "blanks.txt"}),
      "0||mirrorpane: " + dir + "MirrPane.cnf: Error reading Video Speed, nothing changed...\n");
  // -x switches the configuration's text view to hex, where the blanks and tabs stay ignored.
  EXPECT_EQ(Report({"--count", "-x", "words.txt", "blanks.txt"}),
            "0|0 differing bytes in 0 runs\n|mirrorpane: " + dir +
                "MirrPane.cnf: Error reading Video Speed, nothing changed...\n");
}

// The switches that set the view or the ignoring outright, and the ones that choose the
// configuration file, against a configuration that says otherwise.
TEST_F(ReportModeTest, SwitchesOverTheConfiguration) {
  Write("MirrPane.cnf", IgnoringConfig);
  // The hex view with nothing ignored, and no line in error.
  std::string hexConfig = IgnoringConfig;
  hexConfig.replace(hexConfig.find("ASCII"), 5, "Hex");
  hexConfig.replace(hexConfig.find("True\r\n09"), 4, "False");
  hexConfig.replace(hexConfig.find("Turbo"), 5, "Fast");
  Write("hex.cnf", hexConfig);
  const std::string configLine =
      "mirrorpane: " + dir + "MirrPane.cnf: Error reading Video Speed, nothing changed...\n";
  const std::string hunk = "1,2c1,2\n< one two\n< three four\n---\n> one  two\n> three\tfour\n";
  const struct {
    std::vector<std::string> args;
    std::string said;  // status|output|error
  } cases[] = {
      {{"--report", "--no-ignore", "words.txt", "blanks.txt"}, "1|" + hunk + "|" + configLine},
      {{"--count", "--hex", "words.txt", "blanks.txt"},
       "0|0 differing bytes in 0 runs\n|" + configLine},
      {{"--count", "-x", "--text", "words.txt", "blanks.txt"},
       "0|0 differing lines in 0 runs\n|" + configLine},
      // The built-in settings: the hex view, which -x toggles, with nothing ignored; the file's
      // faulty line is not read.
      {{"--report", "--no-config", "-x", "words.txt", "blanks.txt"}, "1|" + hunk + "|"},
      {{"--report", "--config", "hex.cnf", "-x", "words.txt", "blanks.txt"}, "1|" + hunk + "|"},
      {{"--count", "--config=hex.cnf", "--ignore", "--text", "words.txt", "blanks.txt"},
       "0|0 differing lines in 0 runs\n|"},
      {{"--count", "--config", "none.cnf", "words.txt", "blanks.txt"},
       "2||mirrorpane: none.cnf: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) line += " " + arg;
    SCOPED_TRACE(line);
    EXPECT_EQ(Report(c.args), c.said);
  }
}

// A report that cannot be written is trouble, not a difference.
TEST_F(ReportModeTest, AFullStandardOutputIsTrouble) {
  for (const char* asked : {"--report", "--count"}) {
    SCOPED_TRACE(asked);
    EXPECT_EQ(Report({asked, "-x", "a.txt", "b.txt"}, "/dev/full"),
              "2||mirrorpane: standard output: write error\n");
  }
}

}  // namespace
