#include "config/config_file.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "base/support_paths.h"
#include "config/ignore_list.h"
#include "platform/files.h"
#include "unit/child_run.h"
#include "unit/screen_probe.h"

namespace {

namespace fs = std::filesystem;

// The lines of a valid file whose every value differs from the built-in one: the sixteen of the
// stored settings, then the later ones.
const std::vector<std::string> ValidLines = {
    "12",   "1",      "15",      "3",    "14", "2", "True", "ASCII", "80",
    "True", "41 42",  "True",    "Fast", "N",  "P", "True", "False", "True",
    "True", "[0-9]+", "id=\\w+", "",     "",   "",  "",     "",      "",
};
// The sixteen lines alone, as a file of an older version has them.
const std::vector<std::string> SixteenLines(ValidLines.begin(), ValidLines.begin() + 16);

// The settings as the program has them before a file is read, saved and put back around
// every test.
class ConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memcpy(savedBlock, SettingsBlock, sizeof savedBlock);
    Modes = {};
    Modes.HiliteMode = 2;
    StartPatternScreen();
    char pattern[] = "/tmp/mp-config-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = std::string(pattern) + "/";
  }
  void TearDown() override {
    std::memcpy(SettingsBlock, savedBlock, sizeof savedBlock);
    Modes = {};
    Paths = {};
    fs::remove_all(dir);
  }

  // Writes `text` as the file `name` in the scratch directory; returns its path.
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir + name, std::ios::binary) << text;
    return dir + name;
  }
  // The lines joined with `end` after each.
  static std::string Join(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
  }
  // Reads `text` as a configuration file; the lines reported.
  std::vector<int> Read(const std::string& text) {
    std::vector<int> bad;
    EXPECT_EQ(ReadConfigFile(Write("MirrPane.cnf", text), bad), FileOk);
    return bad;
  }
  static std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Names of the entries in the scratch directory.
  std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  SettingsEntry savedBlock[SettingsEntryCount];
  std::string dir;
};

// What a line set, in a short form: a colour as its number; a letter line as the stored letter
// (none for a later line, which has no entry) and its working value; the ignore list as its text.
std::string Setting(int line) {
  const SettingRow& row = ConfigLineRow(line);
  const auto& value = SettingsBlock[row.entry == NoEntry ? 0 : row.entry].value;
  switch (row.kind) {
    case SettingKind::Colour:
      return std::to_string(value[0]);
    case SettingKind::Toggle:
      if (row.entry == NoEntry) return *row.flag ? "+" : "-";
      return std::string(1, static_cast<char>(value[0])) + (*row.flag ? "+" : "-");
    case SettingKind::Width:
      return std::string{static_cast<char>(value[0]), static_cast<char>(value[1]), ':'} +
             std::to_string(Modes.HexWidth);
    case SettingKind::Choice:
      return static_cast<char>(value[0]) + std::to_string(Modes.HiliteMode);
    case SettingKind::IgnoreList:
      return FormatIgnoreSet(Modes.IgnoreSet);
    case SettingKind::Pattern: {
      const auto place = static_cast<size_t>(row.maxValue);
      return place < Modes.IgnorePatterns.size() ? Modes.IgnorePatterns[place] : "";
    }
  }
  return "";
}

TEST_F(ConfigFileTest, EachLineTakesItsValidAndOddValuesAndReportsTheRest) {
  const std::string longIgnoreLine = std::string(254, ' ') + "41 42";
  const std::string overlongIgnoreLine = "41 42" + std::string(2000, ' ') + "43";
  struct Case {
    int line;
    const char* text;
    bool reported;
    const char* setting;  // what the line's setting is afterwards
  };
  const Case cases[] = {
      // Number lines: the low 8 bits count; blanks and a comment around the number are skipped.
      {1, "263", false, "7"},
      {1, "-1", true, "7"},
      {1, "15      Main Screen foreground color (0-15)", false, "15"},
      {1, "16", true, "7"},
      {1, " \t 9  ", false, "9"},
      {1, "$0F", false, "15"},
      {1, "$107", false, "7"},
      {1, "+3", false, "3"},
      {1, "9x", true, "7"},
      {1, "abc", true, "7"},
      {1, "-", true, "7"},
      {1, "65536", true, "7"},
      {1, "123456789012345678901234567890", true, "7"},
      {2, "7", false, "7"},
      {2, "8", true, "0"},
      {2, "263", false, "7"},
      {3, "15", false, "15"},
      {4, "8", true, "7"},
      {5, "31", false, "31"},
      {5, "32", true, "0"},
      {6, "7", false, "7"},
      {6, "-7", true, "7"},
      // Letter lines: the very first character, either case.
      {7, "True    WordStar(tm) Mode Selected", false, "T+"},
      {7, "t", false, "T+"},
      {7, "f", false, "F-"},
      {7, " True", true, "F-"},
      {7, "", true, "F-"},
      {7, "X", true, "F-"},
      {8, "Hex", false, "H-"},
      {8, "a", false, "A+"},
      {8, "T", true, "T+"},
      {9, "8", false, "80:80"},
      {9, "24", false, "24:24"},
      {9, "80      Characters to Display", false, "80:80"},
      {9, "16", true, "24:24"},
      {9, " 80", true, "24:24"},
      {10, "t", false, "T+"},
      {10, "False", false, "F-"},
      {10, "y", true, "T-"},
      {12, "t", false, "T+"},
      {12, "F", false, "F-"},
      {12, "1", true, "T-"},
      {13, "s", false, "S+"},
      {13, "Fast", false, "F-"},
      {13, "T", true, "S-"},
      {14, "R", false, "R1"},
      {14, "n", false, "N2"},
      {14, "X", true, "R2"},
      {15, "p", false, "P+"},
      {15, "O", false, "O-"},
      {15, "Q", true, "O-"},
      {16, "t", false, "T+"},
      {16, "False", false, "F-"},
      {16, "", true, "T-"},
      // The mouse line, after the sixteenth: a letter line like the others.
      {17, "True    Use the Mouse Wheel and Clicks (T/F)", false, "+"},
      {17, "f", false, "-"},
      {17, "False", false, "-"},
      {17, "X", true, "+"},
      {17, " False", true, "+"},
      // The case line; a pattern line holds one pattern, and one that does not compile is
      // reported and left out.
      {19, "f", false, "-"},
      {19, "q", true, "-"},
      {20, "^\\d\\d:\\d\\d", false, "^\\d\\d:\\d\\d"},
      {20, "(unclosed", true, "id=\\w+"},
      {20, "", false, "id=\\w+"},
      {22, "(?i)x+", false, "(?i)x+"},
      // The ignore list: text that gives no code is refused; an empty line is the empty set.
      {11, "0..1f 7f", false, "00..1F 7F "},
      {11, "", false, ""},
      {11, "ZZ 123", true, "09 0A 0D 20 "},
      {11, "0D..0A", true, "09 0A 0D 20 "},
      // The whole line counts, also past 255 characters.
      {11, longIgnoreLine.c_str(), false, "41 42 "},
      // Past the longest text a set can have, the rest of the line is passed over.
      {11, overlongIgnoreLine.c_str(), false, "41 42 "},
  };
  const CharSet defaultSet = Modes.IgnoreSet;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": \"" << c.text << '"');
    std::memcpy(SettingsBlock, savedBlock, sizeof savedBlock);
    Modes = {};
    Modes.IgnoreSet = defaultSet;
    Modes.HiliteMode = 2;
    std::vector<std::string> lines = ValidLines;
    lines[static_cast<size_t>(c.line - 1)] = c.text;
    const std::vector<int> bad = Read(Join(lines));
    EXPECT_EQ(bad, c.reported ? std::vector<int>{c.line} : std::vector<int>{});
    EXPECT_EQ(Setting(c.line), c.setting);
  }
}

TEST_F(ConfigFileTest, AValidFileSetsEverySettingAtOnce) {
  EXPECT_EQ(Read(Join(ValidLines)), std::vector<int>{});
  // The pattern lines: the list holds the patterns of the lines that have one, in order.
  const char* expected[] = {"12", "1",      "15",      "3",  "14", "2",  "T+", "A+", "80:80",
                            "T+", "41 42 ", "T+",      "F-", "N2", "P+", "T+", "-",  "+",
                            "+",  "[0-9]+", "id=\\w+", "",   "",   "",   "",   "",   ""};
  for (int line = 1; line <= AllConfigLineCount; ++line)
    EXPECT_EQ(Setting(line), expected[line - 1]) << "line " << line;
  // The ignore text is rebuilt by the configuration screen, not here.
  EXPECT_EQ(Modes.IgnoreText, "");
}

// A file of sixteen or seventeen lines (an older version's), or one whose later lines are empty,
// gives the later settings their built-in choice without a report; a bad later line is reported
// and leaves its setting as it was.
TEST_F(ConfigFileTest, TheLinesAfterTheSixteenthAreBuiltInWhereTheFileHasNone) {
  const std::string seventeenLines = Join(SixteenLines) + "False\r\n";
  const struct {
    const char* name;
    std::string text;
    std::vector<int> reported;
    bool mouse;  // the mouse setting afterwards, from off before the read
    bool marks;  // the difference marks afterwards, from on before the read
  } cases[] = {
      {"sixteen lines", Join(SixteenLines), {}, true, false},
      {"sixteen lines ended by line feeds", Join(SixteenLines, "\n"), {}, true, false},
      {"sixteen lines, the last without its end",
       Join(SixteenLines).substr(0, Join(SixteenLines).size() - 2),
       {},
       true,
       false},
      {"an empty seventeenth line", Join(SixteenLines) + "\r\n", {}, true, false},
      {"a seventeenth line with no valid letter",
       Join(SixteenLines) + "Yes\r\n",
       {17},
       false,
       false},
      {"the seventeenth line on", Join(SixteenLines) + "t\r\n", {}, true, false},
      {"seventeen lines", seventeenLines, {}, false, false},
      {"an eighteenth line with no valid letter", seventeenLines + "Yes\r\n", {18}, false, true},
      {"the eighteenth line on", seventeenLines + "t", {}, false, true},
      {"lines after the last the program knows",
       Join(ValidLines) + "x\r\n\r\nF\r\n",
       {},
       false,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Modes.MouseReports = false;
    Modes.DifferenceMarks = true;
    EXPECT_EQ(Read(c.text), c.reported);
    EXPECT_EQ(Modes.MouseReports, c.mouse);
    EXPECT_EQ(Modes.DifferenceMarks, c.marks);
    EXPECT_TRUE(Modes.BellOn);  // the sixteenth line was read all the same
  }
}

TEST_F(ConfigFileTest, FlashingHighlightSetsTheFlashingBitOfTheForegroundRead) {
  struct Case {
    const char* fore;
    const char* mode;
    int hiliteFore;
  };
  const Case cases[] = {{"14", "F", 30}, {"14", "f", 30}, {"20", "F", 20},
                        {"14", "R", 14}, {"14", "N", 14}, {"20", "N", 20}};
  for (const Case& c : cases) {
    std::vector<std::string> lines = ValidLines;
    lines[4] = c.fore;
    lines[13] = c.mode;
    EXPECT_EQ(Read(Join(lines)), std::vector<int>{});
    EXPECT_EQ(HiliteFore(), c.hiliteFore) << c.fore << " " << c.mode;
  }
  EXPECT_EQ(Modes.HiliteMode, 2);
}

TEST_F(ConfigFileTest, LinesEndedByLineFeedOrCarriageReturnReadTheSame) {
  for (const char* end : {"\r\n", "\n", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(end));
    std::memcpy(SettingsBlock, savedBlock, sizeof savedBlock);
    EXPECT_EQ(Read(Join(ValidLines, end)), std::vector<int>{});
    EXPECT_EQ(MainFore(), 12);
    EXPECT_EQ(Modes.HexWidth, 80);
    EXPECT_EQ(FormatIgnoreSet(Modes.IgnoreSet), "41 42 ");
    EXPECT_TRUE(Modes.BellOn);
  }
  // The last line needs no line end.
  std::string text = Join(ValidLines);
  text.resize(text.size() - 2);
  Modes.BellOn = false;
  EXPECT_EQ(Read(text), std::vector<int>{});
  EXPECT_TRUE(Modes.BellOn);
}

TEST_F(ConfigFileTest, AFileThatEndsEarlyReadsZeroColoursAndReportsTheOtherLines) {
  // Three lines: the other colours read as 0; every letter line and the ignore list are missing.
  EXPECT_EQ(Read("12\r\n1\r\n15\r\n"), (std::vector<int>{7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
  EXPECT_EQ(MainFore(), 12);
  EXPECT_EQ(HelpFore(), 15);
  EXPECT_EQ(HelpBack(), 0);
  EXPECT_EQ(HiliteFore(), 0);
  EXPECT_EQ(HiliteBack(), 0);
  EXPECT_EQ(SettingsBlock[WordStarEntry].value[0], 'F');

  EXPECT_EQ(Read(""), (std::vector<int>{7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
  EXPECT_EQ(MainFore(), 0);
  EXPECT_EQ(FormatIgnoreSet(Modes.IgnoreSet), "09 0A 0D 20 ");
}

TEST_F(ConfigFileTest, ANumberLineLooksForItsNumberPastEmptyLines) {
  // The empty first line is passed over: 7 is the main foreground, 2 the background.
  std::vector<std::string> lines = ValidLines;
  lines[0] = "";
  lines.insert(lines.begin() + 1, "7");
  lines[2] = "2";
  Read(Join(lines));
  EXPECT_EQ(MainFore(), 7);
  EXPECT_EQ(MainBack(), 2);
}

// A file of a gigabyte (sparse: nothing written but its lines) is read as its lines say, in
// memory that does not grow with it: a long line is passed over, and after the last line the
// program knows nothing more is looked at.
TEST_F(ConfigFileTest, AHugeFileIsReadLineByLineInBoundedMemory) {
  constexpr off_t Gigabyte = off_t{1} << 30;
  const std::string rest = Join(std::vector<std::string>(ValidLines.begin() + 1, ValidLines.end()));
  const struct {
    const char* name;
    std::string head;  // written at the start, then a hole of a gigabyte of zero bytes
    std::string tail;  // written after the hole
    std::vector<int> reported;
  } cases[] = {
      {"a gigabyte of comment on line 1", "12      Main Screen ", "\r\n" + rest, {}},
      {"a gigabyte after every line", Join(ValidLines), "", {}},
      {"a gigabyte of comment on the last line", Join(SixteenLines) + "False   ", "", {}},
      {"a gigabyte alone, one line of zero bytes",
       "",
       "",
       {1, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::memcpy(SettingsBlock, savedBlock, sizeof savedBlock);
    Modes.BellOn = false;
    const std::string path = Write("MirrPane.cnf", c.head);
    fs::resize_file(path, static_cast<uintmax_t>(Gigabyte));
    if (!c.tail.empty()) std::ofstream(path, std::ios::binary | std::ios::app) << c.tail;
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    std::vector<int> bad;
    EXPECT_EQ(ReadConfigFile(path, bad), FileOk);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kilobytes more at the peak";
    EXPECT_EQ(bad, c.reported);
    EXPECT_EQ(MainFore(), c.reported.empty() ? 12 : 7);
    EXPECT_EQ(Modes.BellOn, c.reported.empty());
  }
}

TEST_F(ConfigFileTest, AFileThatCannotBeOpenedChangesNothingAndSaysSo) {
  std::vector<int> bad;
  EXPECT_NE(ReadConfigFile(dir + "none.cnf", bad), FileOk);
  fs::create_directory(dir + "adir");
  EXPECT_NE(ReadConfigFile(dir + "adir", bad), FileOk);
  EXPECT_TRUE(bad.empty());
  EXPECT_EQ(MainFore(), 7);

  // The report follows the box's text, wraps, and its line end scrolls the box up by one row.
  EXPECT_NE(LoadConfig(dir + "none.cnf"), FileOk);
  EXPECT_EQ(RowText(10, 28, 74), "Loading MirrPane.Cnf ...Error reading config fi");
  EXPECT_EQ(RowText(11, 6, 14), "le . . . ");
}

TEST_F(ConfigFileTest, TheLoadingBoxListsTheReportsInTheMainColours) {
  std::vector<std::string> lines = ValidLines;
  lines[0] = "99";
  lines[7] = "X";
  SetColourEntry(MainBackEntry, 4);
  SetColourEntry(HelpBackEntry, 3);
  LoadConfig(Write("MirrPane.cnf", Join(lines)));
  // The first report follows the box's text and wraps; each line end scrolls the box up a row.
  EXPECT_EQ(RowText(10, 6, 31), " Color, nothing changed...");
  EXPECT_EQ(RowText(11, 6, 74),
            "Error reading ASCII Mode, nothing changed..." + std::string(25, ' '));
  EXPECT_EQ(RowText(12, 6, 74), std::string(69, ' '));
  // In the main colours the box opened with (7 on 4), although line 2 changed the background.
  EXPECT_EQ(AttrAt(6, 11), 0x47);
  EXPECT_EQ(MainBack(), 1);
}

TEST_F(ConfigFileTest, TheWriterWritesEveryLineByteForByte) {
  struct Case {
    const char* file;
    void (*set)();
  };
  const Case cases[] = {
      {"MirrPane_defaults.cnf",
       [] {
         DeriveModes(0);
         Modes.AsciiMode = false;
       }},
      {"MirrPane_changed.cnf",
       [] {
         const int colours[] = {15, 1, 14, 4, 30, 2};
         for (int i = 0; i < 6; ++i)
           SetColourEntry(static_cast<SettingsIndex>(MainForeEntry + i), colours[i]);
         Modes.WordStarMode = Modes.AsciiMode = Modes.IgnoreChars = Modes.ShowSpecialChars =
             Modes.ParallelScroll = Modes.BellOn = true;
         Modes.SlowVideo = Modes.MouseReports = false;
         Modes.DifferenceMarks = Modes.IgnoreCase = true;
         Modes.IgnorePatterns = {"^[0-9:.]+ ", "0x[0-9a-f]+"};
         Modes.HexWidth = 80;
         Modes.HiliteMode = 0;
         Modes.IgnoreSet.reset();
         for (int c = 0; c < 32; ++c) Modes.IgnoreSet.set(static_cast<size_t>(c));
         Modes.IgnoreSet.set(127);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    c.set();
    const std::string expected = FileText(std::string(MP_UNIT_DATA_DIR) + "/" + c.file);
    ASSERT_EQ(expected.size() > 0, true);
    EXPECT_EQ(ConfigFileText(), expected);
    Paths.ConfigPath = dir + "MirrPane.cnf";
    WriteConfig();
    EXPECT_EQ(FileText(Paths.ConfigPath), expected);
  }
  // The old file was replaced, and no temporary file is left beside it.
  EXPECT_EQ(Entries(), std::vector<std::string>{"MirrPane.cnf"});
}

TEST_F(ConfigFileTest, TheHighlightLineNamesEachMode) {
  const char* expected[] = {
      "F       Flashing Mismatched line Selected (Flashing/Reverse/Normal)",
      "R       Reversed Mismatched line Selected (Flashing/Reverse/Normal)",
      "N       Normal Mismatched line Selected (Flashing/Reverse/Normal)",
  };
  for (int mode = 0; mode < 3; ++mode) {
    Modes.HiliteMode = mode;
    std::istringstream text(ConfigFileText());
    std::string line;
    for (int i = 0; i < 14; ++i) std::getline(text, line);
    EXPECT_EQ(line, std::string(expected[mode]) + "\r");
  }
}

TEST_F(ConfigFileTest, AFailedWriteLeavesWhatIsThereAsItWas) {
  Write("old.cnf", "old contents\r\n");
  fs::create_directory(dir + "adir");
  struct Case {
    std::string path;
  };
  const Case cases[] = {
      {dir + "missing/MirrPane.cnf"},  // no such directory
      {dir + "old.cnf/MirrPane.cnf"},  // the directory is a file
      {dir + "adir"},                  // the path is a directory
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Paths.ConfigPath = c.path;
    WriteConfig();
    EXPECT_EQ(FileText(dir + "old.cnf"), "old contents\r\n");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"adir", "old.cnf"}));
    EXPECT_TRUE(fs::is_empty(dir + "adir"));
  }
}

// A configuration file its owner made read-only is left as it is, although its directory would
// let it be replaced. Root may write any file, so as root the writer runs in a child process that
// has given up root for an unprivileged user who owns the directory and the file.
TEST_F(ConfigFileTest, AWriteProtectedFileStaysAsItWas) {
  constexpr uid_t Nobody = 65534;
  const std::string path = dir + "MirrPane.cnf";
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(dir.c_str(), Nobody, Nobody), 0);
  }
  const std::string answer = RunInChild([&]() -> std::string {
    if (root && (setgroups(0, nullptr) != 0 || setresgid(Nobody, Nobody, Nobody) != 0 ||
                 setresuid(Nobody, Nobody, Nobody) != 0))
      return "cannot give up root";
    Write("MirrPane.cnf", "old contents\r\n");
    if (chmod(path.c_str(), 0444) != 0) return "cannot protect the file";
    Paths.ConfigPath = path;
    WriteConfig();
    return "written";
  });
  ASSERT_EQ(answer, "written");
  EXPECT_EQ(FileText(path), "old contents\r\n");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_EQ(Entries(), std::vector<std::string>{"MirrPane.cnf"});  // no temporary file left
}

TEST_F(ConfigFileTest, AWriteThroughALinkReplacesTheFileItNamesOrNothing) {
  // A name so long that no temporary name fits beside it: the write cannot begin.
  const std::string longName(250, 'c');
  for (const std::string& name : {std::string("target.cnf"), longName}) {
    SCOPED_TRACE(name.size());
    Write(name, "old\r\n");
    fs::remove(dir + "MirrPane.cnf");
    fs::create_symlink(dir + name, dir + "MirrPane.cnf");
    Paths.ConfigPath = dir + "MirrPane.cnf";
    WriteConfig();
    EXPECT_TRUE(fs::is_symlink(dir + "MirrPane.cnf"));
    EXPECT_EQ(FileText(dir + name), name == longName ? "old\r\n" : ConfigFileText());
    fs::remove(dir + name);
    EXPECT_EQ(Entries(), std::vector<std::string>{"MirrPane.cnf"});
  }
}

// For random settings, what the writer writes the reader reads back as the same settings with
// no report. A flashing highlight always has its flashing bit (every way into that mode sets it).
// The first rounds take the empty ignore set and one whose text is longer than 255 characters.
TEST_F(ConfigFileTest, WhatIsWrittenReadsBackTheSame) {
  std::mt19937 random(20261222);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  Paths.ConfigPath = dir + "MirrPane.cnf";
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const int maxima[] = {15, 7, 15, 7, 31, 7};
    for (int i = 0; i < 6; ++i)
      SetColourEntry(static_cast<SettingsIndex>(MainForeEntry + i), pick(maxima[i] + 1));
    for (bool* flag : {&Modes.WordStarMode, &Modes.AsciiMode, &Modes.IgnoreChars,
                       &Modes.ShowSpecialChars, &Modes.SlowVideo, &Modes.ParallelScroll,
                       &Modes.BellOn, &Modes.MouseReports, &Modes.DifferenceMarks})
      *flag = pick(2) == 1;
    Modes.HexWidth = HexWidths[pick(2)];
    Modes.HiliteMode = pick(3);
    if (Modes.HiliteMode == 0) SetColourEntry(HiliteForeEntry, HiliteFore() | 16);
    CharSet set;
    const int members = round < 2 ? 0 : 1 + pick(pick(2) ? 8 : 256);
    for (int i = 0; i < members; ++i) set.set(static_cast<size_t>(pick(256)));
    if (round == 1)
      for (int c = 1; c < 256; c += 2) set.set(static_cast<size_t>(c));
    Modes.IgnoreSet = set;

    WriteConfig();
    SettingsEntry written[SettingsEntryCount];
    std::memcpy(written, SettingsBlock, sizeof written);
    const std::string text = ConfigFileText();
    // Everything else before the read, so that the read must set every value.
    for (int i = 0; i < 6; ++i)
      SetColourEntry(static_cast<SettingsIndex>(MainForeEntry + i), maxima[i] == 31 ? 1 : 5);
    Modes.WordStarMode = !Modes.WordStarMode, Modes.AsciiMode = !Modes.AsciiMode,
    Modes.IgnoreChars = !Modes.IgnoreChars;
    Modes.ShowSpecialChars = !Modes.ShowSpecialChars, Modes.SlowVideo = !Modes.SlowVideo;
    Modes.ParallelScroll = !Modes.ParallelScroll, Modes.BellOn = !Modes.BellOn;
    Modes.MouseReports = !Modes.MouseReports;
    Modes.DifferenceMarks = !Modes.DifferenceMarks;
    Modes.HexWidth = Modes.HexWidth == 24 ? 80 : 24;
    Modes.HiliteMode = (Modes.HiliteMode + 1) % 3;
    Modes.IgnoreSet.reset();
    Modes.IgnoreSet.set(1);

    std::vector<int> bad;
    ASSERT_EQ(ReadConfigFile(Paths.ConfigPath, bad), FileOk);
    EXPECT_EQ(bad, std::vector<int>{});
    EXPECT_EQ(ConfigFileText(), text);
    EXPECT_EQ(Modes.IgnoreSet, set);
    for (int i = MainForeEntry; i <= HiliteBackEntry; ++i)
      EXPECT_EQ(SettingsBlock[i].value[0], written[i].value[0]) << i;
    // Start-up derives the modes from the letters read: they must give the same again.
    DeriveModes(0);
    EXPECT_EQ(ConfigFileText(), text);
  }
}

}  // namespace
