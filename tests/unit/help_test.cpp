#include "ui/help.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/settings.h"
#include "base/support_paths.h"
#include "platform/headless.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "shell/support_files.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "unit/bell_probe.h"
#include "unit/screen_probe.h"

namespace {

constexpr uint8_t PatternAttr = 0x5A;  // the attribute FillPattern leaves in every cell

// Character `column` (0-based) of line `line` of page `page` in the test page files: every page,
// line and column distinguishable.
char PageChar(int page, int line, int column) {
  return static_cast<char>('A' + (page * 7 + line * 3 + column) % 26);
}

// A page file of `pages` full records of `lines` x 80 characters, then `extra` bytes of the next.
std::string PageFile(int pages, int lines, int extra = 0) {
  std::string bytes;
  for (int p = 0; p <= pages; ++p)
    for (int l = 0; l < lines; ++l)
      for (int c = 0; c < 80; ++c)
        if (p < pages || static_cast<int>(bytes.size()) < pages * lines * 80 + extra)
          bytes += PageChar(p, l, c);
  return bytes;
}

std::string PageLine(int page, int line) {
  std::string s;
  for (int c = 0; c < 80; ++c) s += PageChar(page, line, c);
  return s;
}

// Whether row y holds text starting at column x.
bool TextAt(int x, int y, const std::string& text) {
  return RowText(y, x, x + static_cast<int>(text.size()) - 1) == text;
}

bool RowHas(int y, const std::string& text) {
  return RowText(y).find(text) != std::string::npos;
}

class HelpViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPatternScreen();
    char pattern[] = "/tmp/mp-help-XXXXXX";
    dir = std::string(mkdtemp(pattern)) + "/";
    Modes = {};
    Paths = {};
    Modes.BellOn = true;
    bellsBefore = BellsSoFar();
  }
  void TearDown() override {
    Modes = {};
    Paths = {};
    Console = {};
    std::filesystem::remove_all(dir);
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir + name, std::ios::binary) << bytes;
    return dir + name;
  }
  // Appends keys to the script; every test reads all of its keys.
  void Script(std::vector<KeyCode> keys) {
    for (KeyCode k : keys) HeadlessScript.push_back(ScriptStep{KeyEvent{k, 0}});
  }
  // The next key the code under test has left unread (Esc once the script is used up).
  KeyCode NextUnreadKey() { return GetKey(); }

  // Bells sounded since the test began; call it after every key of the script was read.
  long NewBells() { return BellsSoFar() - bellsBefore; }

  std::string dir;
  long bellsBefore = 0;
};

TEST_F(HelpViewer, ConfigurationHelpShowsItsRecordAndWaitsForOneKey) {
  Paths.HelpPath = Write("MirrPane.Hlp", PageFile(3, 20));
  Console.ConfigActive = true;
  Script({'x', 'y'});
  ShowHelp(1);
  // Page 1 is bytes 1600..3199: lines 0..18 on rows 2..20, side borders replaced.
  for (int line = 0; line < 19; ++line) EXPECT_EQ(RowText(2 + line), PageLine(1, line)) << line;
  // Row 21 is the page's last line with the prompt over columns 2..78.
  const std::string last = PageLine(1, 19);
  EXPECT_EQ(CharAt(1, 21), static_cast<uint8_t>(last[0]));
  EXPECT_TRUE(TextAt(2, 21, std::string(21, ' ') + "Press any key to continue . . ."));
  EXPECT_TRUE(TextAt(54, 21, std::string(25, ' ')));
  EXPECT_EQ(RowText(21, 79, 80), last.substr(78, 2));
  EXPECT_EQ(NextUnreadKey(), 'y');
  EXPECT_EQ(NewBells(), 0);
  // Left in the main colours with the window of columns 2..77, rows 2..25.
  EXPECT_EQ(WindowLeft(), 2);
  EXPECT_EQ(WindowTop(), 2);
  EXPECT_EQ(WindowRight(), 77);
  EXPECT_EQ(WindowBottom(), 25);
  EXPECT_EQ(TextAttr, static_cast<uint8_t>(MainFore() | (MainBack() << 4)));
}

TEST_F(HelpViewer, MainHelpOffersTheAboutScreenUnlessEsc) {
  struct Case {
    KeyCode key;
    bool about;
  };
  const Case cases[] = {{'x', true}, {KeyEnter, true}, {KeyF1, true}, {KeyEsc, false}};
  Paths.HelpPath = Write("MirrPane.Hlp", PageFile(2, 20));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    FillPattern();
    Script({c.key, 'z'});
    ShowHelp(0);
    if (c.about) {
      // The about screen fills the box interior, columns 2..79 of rows 2..21, and took 'z'.
      EXPECT_TRUE(TextAt(29, 5, "Mirrorpane Version 1.2"));
      EXPECT_TRUE(RowHas(18, "If you like Mirrorpane, please pass it on . . ."));
      EXPECT_TRUE(RowHas(20, "Press any key to return to Mirrorpane . . ."));
      EXPECT_EQ(RowText(2, 2, 79), std::string(78, ' '));
      EXPECT_EQ(NextUnreadKey(), KeyEsc);
    } else {
      EXPECT_EQ(RowText(5), PageLine(0, 3));
      EXPECT_TRUE(TextAt(11, 21, "Press any key to continue (Esc to skip commercial) . . ."));
      EXPECT_EQ(NextUnreadKey(), 'z');
    }
  }
}

TEST_F(HelpViewer, MissingHelpFileIsNotedWithoutWaitingForAKey) {
  for (const std::string& path : {dir + "MirrPane.Hlp", std::string()}) {
    SCOPED_TRACE(path);
    FillPattern();
    Paths.HelpPath = path;
    Script({'k'});
    ShowHelp(0);
    EXPECT_TRUE(RowHas(24, "Error reading:  " + path));
    // The box stays empty and no prompt is shown.
    for (int y = 2; y <= 21; ++y) EXPECT_EQ(RowText(y, 2, 79), std::string(78, ' ')) << y;
    EXPECT_EQ(NextUnreadKey(), 'k');
  }
  EXPECT_EQ(NewBells(), 2);
}

TEST_F(HelpViewer, UnreadableHelpFileIsNotedAndThePromptFollows) {
  // A FIFO exists under the name but is no file to read pages from (and would block a read).
  Paths.HelpPath = dir + "MirrPane.Hlp";
  ASSERT_EQ(mkfifo(Paths.HelpPath.c_str(), 0600), 0);
  Console.ConfigActive = true;
  Script({'k', 'm'});
  ShowHelp(1);
  EXPECT_TRUE(RowHas(24, "Error reading: " + Paths.HelpPath));
  EXPECT_FALSE(RowHas(24, "Error reading:  "));
  EXPECT_TRUE(RowHas(21, "Press any key to continue . . ."));
  EXPECT_EQ(NextUnreadKey(), 'm');
  EXPECT_EQ(NewBells(), 1);
}

TEST_F(HelpViewer, PartOfAPageMissingFromTheFileShowsBlankCells) {
  // One full page, then 100 bytes of page 1.
  Paths.HelpPath = Write("MirrPane.Hlp", PageFile(1, 20, 100));
  Console.ConfigActive = true;
  Script({'x'});
  ShowHelp(1);
  EXPECT_EQ(RowText(2), PageLine(1, 0));
  EXPECT_EQ(RowText(3), PageLine(1, 1).substr(0, 20) + std::string(60, ' '));
  for (int y = 4; y <= 20; ++y) EXPECT_EQ(RowText(y), std::string(80, ' ')) << y;

  FillPattern();
  Script({'x'});
  ShowHelp(5);  // beyond the end of the file
  for (int y = 2; y <= 20; ++y) EXPECT_EQ(RowText(y), std::string(80, ' ')) << y;
}

TEST_F(HelpViewer, ChartPageTwoIsTheThirdRecordAndKeepsTheColours) {
  const std::string chart = Write("MirrPane.ASC", PageFile(3, 19));
  ShowScreenPage(chart, 2);
  // Bytes 3040..4559 on rows 2..20; every attribute as it was; rows 1 and 21 untouched.
  for (int line = 0; line < 19; ++line) EXPECT_EQ(RowText(2 + line), PageLine(2, line)) << line;
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) ASSERT_EQ(AttrAt(x, y), PatternAttr) << x << "," << y;
  EXPECT_EQ(CharAt(1, 1), 'a');
  EXPECT_NE(RowText(21), std::string(80, ' '));
  EXPECT_EQ(TextAttr, static_cast<uint8_t>(MainFore() | (MainBack() << 4)));
}

TEST_F(HelpViewer, MissingChartFileIsNotedWithoutWaitingForAKey) {
  FillPattern();
  const std::string before = RowText(10);
  Script({'k'});
  ShowScreenPage(dir + "MirrPane.ASC", 0);
  EXPECT_TRUE(RowHas(24, "Error reading:  " + dir + "MirrPane.ASC"));
  EXPECT_EQ(RowText(10), before);
  EXPECT_EQ(NextUnreadKey(), 'k');
  EXPECT_EQ(NewBells(), 1);
}

}  // namespace
