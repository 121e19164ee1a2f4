#include "filesel/file_viewer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/headless.h"
#include "unit/bell_probe.h"
#include "unit/screen_probe.h"

namespace {

constexpr const char* EndMark = "                 =============> End of file <==========";
constexpr int ViewTop = 3;  // the view window's first screen row; lines start one row below

// A headless screen, a scratch file and a key script; what the viewer leaves on the screen.
class FileViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPatternScreen();
    char pattern[] = "/tmp/mp-viewer-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = std::string(pattern) + "/";
  }
  void TearDown() override {
    const std::string command = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  std::string Write(const std::string& content) {
    std::ofstream(dir + "f.txt", std::ios::binary) << content;
    return dir + "f.txt";
  }
  // Scripts the keys, then one that must stay unread.
  void Script(const std::vector<KeyCode>& keys) {
    for (KeyCode k : keys) HeadlessScript.push_back(ScriptStep{KeyEvent{k, 0}});
    HeadlessScript.push_back(ScriptStep{KeyEvent{'z', 0}});
  }
  // Row `n` of the view window (1-based), columns 3..77, without trailing blanks.
  static std::string ViewRow(int n) {
    std::string row = RowText(ViewTop + n - 1, 3, 77);
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }
  std::string dir;
};

std::string Lines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

TEST_F(FileViewerTest, ScreenfulsEndMarkAndClosingPrompt) {
  struct Case {
    const char* what;
    std::string content;
    std::vector<KeyCode> keys;      // every key the viewer reads
    std::vector<std::string> rows;  // rows 2.. of the view window as left at the end
    bool closingPrompt;
  };
  const std::string longLine(100, 'x');
  const Case cases[] = {
      {"empty file", "", {' '}, {EndMark}, true},
      {"two lines", "a\nb\n", {' '}, {"a", "b", EndMark}, true},
      {"no final line end", "a\nb", {' '}, {"a", "b", EndMark}, true},
      {"CR, CR LF and LF", "a\rb\r\nc\n\nd", {' '}, {"a", "b", "c", "", "d", EndMark}, true},
      {"exactly 15 lines: a key, then the mark alone", Lines(15), {' ', ' '}, {EndMark}, true},
      {"16 lines", Lines(16), {' ', ' '}, {"line 16", EndMark}, true},
      {"Esc at the first prompt", Lines(40), {KeyEsc}, {EndMark}, false},
      {"a long line is cut to 74",
       longLine + "\nnext\n",
       {' '},
       {std::string(74, 'x'), "next", EndMark},
       true},
      {"a line longer than a read block",
       std::string(static_cast<size_t>(TextLineBlockBytes) * 2 + 5, 'y') + "\nnext\n",
       {' '},
       {std::string(74, 'y'), "next", EndMark},
       true},
      {"control characters as glyphs",
       "a\tb\x07\x08\x1B\x0C|\n",
       {' '},
       {"a\tb\x07\x08\x1B\x0C|", EndMark},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FillPattern();
    const long bells = BellsSoFar();
    Script(c.keys);
    ViewTextFile(Write(c.content), 16);
    EXPECT_EQ(HeadlessReadKey().code, 'z');
    EXPECT_EQ(BellsSoFar(), bells);
    for (size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(ViewRow(2 + static_cast<int>(i)), c.rows[i]) << i;
    for (int n = 2 + static_cast<int>(c.rows.size()); n <= 17; ++n) EXPECT_EQ(ViewRow(n), "") << n;
    const std::string row22 = RowText(22, 1, 80);
    const std::string row23 = RowText(23, 1, 80);
    if (c.closingPrompt) {
      EXPECT_NE(row22.find("Finished viewing file,"), std::string::npos);
      EXPECT_NE(row23.find("Press any key to return to filenames . . ."), std::string::npos);
    } else {
      EXPECT_NE(row22.find("Viewing " + dir + "f.txt"), std::string::npos);
      EXPECT_NE(row23.find("Press [Esc] to Quit, any other key to continue . . ."),
                std::string::npos);
    }
  }
}

// A line with no end in sight (a disk image) is skipped a block at a time with a look for a key
// in between: a key ends the viewing as Esc at a page prompt does, and is taken.
TEST_F(FileViewerTest, AKeyEndsTheViewingWhileALongLineIsSkipped) {
  const std::string name = Write("disk image");
  ASSERT_EQ(truncate(name.c_str(), int64_t{1} << 32), 0);  // 4 GiB, the rest of it zeros
  FillPattern();
  HeadlessScript.push_back(ScriptStep{KeyEvent{'q', 0}, false, true, 2});
  Script({});
  ViewTextFile(name, 16);
  EXPECT_EQ(HeadlessReadKey().code, 'z');
  EXPECT_EQ(ViewRow(2).substr(0, 10), "disk image");
  EXPECT_EQ(ViewRow(3), EndMark);
  EXPECT_NE(RowText(22, 1, 80).find("Viewing " + name), std::string::npos);
  EXPECT_NE(RowText(23, 1, 80).find("Press [Esc] to Quit"), std::string::npos);
}

TEST_F(FileViewerTest, AFileThatCannotBeOpenedRingsAndWaitsForAKey) {
  const std::string longName = dir + std::string(100, 'n') + ".txt";
  struct Case {
    std::string name;
    std::string shown;  // a long name loses its beginning
  };
  const Case cases[] = {
      {dir + "missing.txt", dir + "missing.txt"},
      {dir, dir},
      {longName, "..." + longName.substr(longName.size() - 32)},
  };
  for (const Case& c : cases) {
    const std::string& name = c.name;
    SCOPED_TRACE(name);
    FillPattern();
    const long bells = BellsSoFar();
    Script({'q'});
    ViewTextFile(name, 16);
    EXPECT_EQ(HeadlessReadKey().code, 'z');
    EXPECT_EQ(BellsSoFar(), bells + 1);
    const std::string text = "[ Error reading " + c.shown + ", press any key . . . ]";
    const std::string row = RowText(22, 1, 80);
    // Centred with the bell character counted, which takes no column; never over column 1.
    const int x = std::max((76 - static_cast<int>(text.size()) - 1) / 2, 2);
    EXPECT_EQ(row.substr(static_cast<size_t>(x - 1), text.size()), text);
    EXPECT_NE(CharAt(3, ViewTop + 1), ' ') << "the view window is left alone";
  }
}

}  // namespace
