// The string search of one window on small files: the edge cases of its rules, one table each
// for the text and the hex view.
#include "commands/search_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "base/geometry.h"
#include "base/settings.h"
#include "commands/search_memory.h"
#include "display/screen_layout.h"
#include "oracle_support.h"
#include "platform/headless.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "windows/file_window.h"

namespace {

class SearchFileTest : public OracleTest {
 protected:
  SearchFileTest() : OracleTest("mp-search-file") {}
  void Open(const std::string& content, bool ascii) {
    Modes.AsciiMode = ascii;
    Comparison.ShiftRows = ShiftRowsForMode();
    std::ofstream(dir + "f", std::ios::binary) << content;
    Comparison.WindowOne.cursorColumn = 0;
    OpenWindow(Comparison.WindowOne, dir + "f", 1);
  }
};

struct TextCase {
  std::string content;
  const char* pattern;
  bool ignoreCase;
  bool ignoreChars;
  int64_t row;  // where the search stops (the end marker row when nothing is found)
  int column;   // the marked column (1-based), 0 for none
};

const TextCase TextCases[] = {
    {"ax ab\n", "ab", false, false, 0, 4},  // not at column 1
    {"one\ntwo\nthree\n", "w", false, false, 1, 2},
    {"zz ab\nza b\n", "a b", false, true, 0, 4},  // stripped: "ab" finds "ab" ...
    {"zz\nza b\n", "a b", false, true, 1, 2},     // ... and "a b"
    {"abc\n", "ABC", true, false, 0, 1},
    {"xaBc\n", "ABC", true, false, 0, 2},
    {"ABC\n", "abc", false, false, 1, 0},           // case as typed
    {"[\\]\n", "{|}", true, false, 1, 0},           // only A..Z fold
    {"\x8E\x84\n", "\x84\x84", true, false, 1, 0},  // nor do code page 437 letters
    // A string running past column 80 of a long line (split into two rows) is not found.
    {std::string(78, 'x') + "ab\n", "ab", false, false, 0, 79},
    {std::string(79, 'x') + "ab\n", "ab", false, false, 2, 0},
    {"a\tb\n", "ab", false, false, 1, 0},  // tabs stay without IgnoreChars
    {" \t \n", " ", false, true, 1, 0},    // a pattern of blanks only finds nothing
};

TEST_F(SearchFileTest, TextView) {
  for (const TextCase& c : TextCases) {
    Modes.IgnoreChars = c.ignoreChars;
    Open(c.content, true);
    bool found = false;
    SearchFile(c.pattern, c.ignoreCase, Comparison.WindowOne, 1, found);
    const std::string where = "content [" + c.content + "] pattern [" + c.pattern + "]";
    EXPECT_EQ(found, c.column > 0) << where;
    EXPECT_EQ(Comparison.WindowOne.currentRow, c.row) << where;
    EXPECT_EQ(Comparison.MarkOffset, c.column > 0 ? 1 : 0) << where;
    if (c.column > 0) {
      EXPECT_EQ(Comparison.WindowOne.cursorColumn + Comparison.MarkOffset, c.column) << where;
    }
  }
}

TEST_F(SearchFileTest, TextViewSearchingAgainAfterAHitStartsOnTheNextRow) {
  Open("ab\nab\nno\nab\n", true);
  bool found = false;
  const int64_t rows[] = {0, 1, 3, 4};  // row 4 is the end marker row
  for (int64_t row : rows) {
    SearchFile("ab", false, Comparison.WindowOne, 1, found);
    EXPECT_EQ(Comparison.WindowOne.currentRow, row);
    EXPECT_EQ(found, row != 4);
  }
}

struct HexCase {
  std::string content;
  const char* pattern;
  bool ignoreCase;
  int64_t offset;  // the byte the cursor stops on, -1 when nothing is found
};

const HexCase HexCases[] = {
    {std::string(23, 'x') + "AB", "AB", false, 23},  // across the row boundary
    {"xxAbxx", "ab", true, 2},
    {"xxAbxx", "ab", false, -1},
    {"ab", "abc", false, -1},  // the bytes after the file's end never take part
};

TEST_F(SearchFileTest, HexView) {
  for (const HexCase& c : HexCases) {
    Open(c.content, false);
    bool found = false;
    SearchFile(c.pattern, c.ignoreCase, Comparison.WindowOne, 1, found);
    EXPECT_EQ(found, c.offset >= 0) << c.pattern;
    EXPECT_EQ(Comparison.MarkOffset, 1);
    if (c.offset >= 0) {
      EXPECT_EQ(
          Comparison.WindowOne.currentRow * Modes.HexWidth + Comparison.WindowOne.cursorColumn,
          c.offset)
          << c.pattern;
    } else {
      EXPECT_EQ(Comparison.WindowOne.currentRow, Comparison.WindowOne.lastRow) << c.pattern;
    }
  }
}

TEST_F(SearchFileTest, AFileThatGrewAfterOpeningIsSearchedToItsNewEnd) {
  for (bool ascii : {true, false}) {
    SCOPED_TRACE(ascii ? "text" : "hex");
    std::string lines;
    for (int i = 0; i < 3000; ++i) lines += "line " + std::to_string(i) + "\n";
    Open(lines, ascii);
    ASSERT_FALSE(Comparison.WindowOne.atEnd);
    std::ofstream(dir + "f", std::ios::binary | std::ios::app) << "needle\n";
    bool found = false;
    SearchFile("needle", false, Comparison.WindowOne, 1, found);
    EXPECT_TRUE(found);
    EXPECT_NE(Comparison.WindowOne.currentRow, Comparison.WindowOne.lastRow);
  }
}

// A file cut short after it was opened (as a 64 GB image cut to 100 MB while the search runs):
// the read that finds nothing where the size promised more is the file's end for the search
// too. A key typed long after the search should have ended stops it if it spins instead.
TEST_F(SearchFileTest, AFileCutShortAfterOpeningIsSearchedToItsNewEnd) {
  constexpr int64_t Cut = 3 << 20;
  for (bool ascii : {true, false}) {
    SCOPED_TRACE(ascii ? "text" : "hex");
    std::string lines;
    for (int i = 0; static_cast<int64_t>(lines.size()) < Cut; ++i)
      lines += "line " + std::to_string(i) + "\n";
    lines.resize(Cut);
    Open(lines, ascii);
    ASSERT_EQ(truncate((dir + "f").c_str(), int64_t{64} << 20), 0);
    CloseWindow(Comparison.WindowOne);
    OpenWindow(Comparison.WindowOne, dir + "f", 1);  // opened at 64 MB
    ASSERT_EQ(truncate((dir + "f").c_str(), Cut), 0);
    HeadlessScript = {ScriptStep{KeyEvent{'x', 0}, false, true, 2000000}};  // the late key
    bool found = false;
    const auto begin = std::chrono::steady_clock::now();
    SearchFile("\xDE\xAD", false, Comparison.WindowOne, 1, found);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
    EXPECT_EQ(Search.SearchLookedTo, -1);  // no key stopped it
    EXPECT_FALSE(found);
    EXPECT_TRUE(Comparison.WindowOne.atEnd);
    EXPECT_EQ(Comparison.WindowOne.currentRow, Comparison.WindowOne.lastRow);
    EXPECT_EQ(Comparison.WindowOne.readOffset, Cut);
    StartHeadlessScript({});
  }
}

TEST_F(SearchFileTest, HexViewStartsAfterTheCursorByteUnlessOnTheWindowsFirstByte) {
  Open("abxab", false);
  bool found = false;
  SearchFile("ab", false, Comparison.WindowOne, 1,
             found);  // the cursor on byte 0: byte 0 is looked at
  EXPECT_TRUE(found);
  EXPECT_EQ(Comparison.WindowOne.cursorColumn, 0);
  SearchFile("ab", false, Comparison.WindowOne, 1, found);  // again from byte 0: the same hit
  EXPECT_EQ(Comparison.WindowOne.cursorColumn, 0);
  Comparison.WindowOne.cursorColumn = 1;
  SearchFile("ab", false, Comparison.WindowOne, 1, found);  // from byte 2 on
  EXPECT_TRUE(found);
  EXPECT_EQ(Comparison.WindowOne.cursorColumn, 3);
}

}  // namespace
