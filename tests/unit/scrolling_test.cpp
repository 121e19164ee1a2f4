/*
 * Checks line, page and byte-cursor moves over two opened files by running them headless and
 * reading back the text screen, the window's row numbers and the bell count. The fixture writes
 * generated files once, and each test calls Load to put the global settings, both windows and the
 * screen into a known state. The main check copies the screen after a move, redraws it in full
 * from the same state and compares the cells, so a move that draws only part of the screen cannot
 * leave stale ones. Tests that assign a row or column directly redraw before they compare the
 * screen, because the assignment itself draws nothing.
 */
#include "display/scrolling.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/settings.h"
#include "base/support_paths.h"
#include "display/screen_layout.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "ui/screen.h"
#include "unit/bell_probe.h"
#include "unit/screen_probe.h"
#include "windows/file_window.h"

namespace fs = std::filesystem;

namespace {

// Text with lines of every length up to 200 (long ones are split into rows), tabs, control and
// high characters; `lines` lines.
std::string GeneratedText(unsigned seed, int lines) {
  // A fixed seed gives the same text on every run, so a failing row can be reproduced. The C++
  // standard fixes the output of mt19937, and plain remainders are used instead of library
  // distributions, whose results may differ between implementations.
  std::mt19937 random(seed);
  std::string text;
  for (int i = 1; i <= lines; ++i) {
    // About one line in seven may reach 199 characters, the others 59. The number prefix is
    // written regardless, so a drawn length of 0 still gives a line such as "12:".
    const int length = static_cast<int>(random() % 7 == 0 ? random() % 200 : random() % 60);
    std::string line = std::to_string(i) + ":";
    while (static_cast<int>(line.size()) < length) {
      const unsigned r = static_cast<unsigned>(random() % 40);
      line += r == 0 ? '\t' : r == 1 ? '\x01' : r == 2 ? '\xE9' : static_cast<char>('a' + r % 26);
    }
    text += line + "\r\n";
  }
  return text;
}

// Roughly a quarter of the bytes take any value from 0 to 255 and the rest are capital letters, so
// hex rows mix readable and unreadable bytes.
std::string GeneratedBytes(unsigned seed, size_t size) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& b : bytes)
    b = static_cast<char>(random() % 4 == 0 ? random() % 256 : 'A' + random() % 26);
  return bytes;
}

enum class View { Text, Hex24, Hex80 };
// Load turns these into settings: Parallel sets ParallelScroll, the two zoom values set Zoomed and
// pick ZoomFile, and Opposite leaves both flags off.
enum class Layout { Opposite, Parallel, ZoomOne, ZoomTwo };

const char* Name(View v) {
  return v == View::Text ? "text" : v == View::Hex24 ? "hex24" : "hex80";
}
const char* Name(Layout l) {
  switch (l) {
    case Layout::Opposite:
      return "opposite";
    case Layout::Parallel:
      return "parallel";
    case Layout::ZoomOne:
      return "zoomed on 1";
    default:
      return "zoomed on 2";
  }
}

class ScrollingTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. The tests share these files, so one that changed
  // a file would affect those after it.
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/mp-scrolling-XXXXXX";
    dir = mkdtemp(pattern);
    Write("text1", GeneratedText(1, 700));
    Write("text2", GeneratedText(2, 650));
    // 30011 leaves a final row of 11 bytes in both widths: 1250 * 24 + 11 and 375 * 80 + 11. Its
    // partner bytes2 ends on a full row instead.
    Write("bytes1", GeneratedBytes(3, 30011));
    Write("bytes2", GeneratedBytes(4, 26880));  // a multiple of 24 and of 80
    Write("small", GeneratedBytes(5, 10));
    Write("rows25", GeneratedBytes(6, 25 * 24 + 5));
    Write("short", "a\r\nb\r\nc\r\n");
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }
  static void Write(const std::string& name, const std::string& data) {
    std::ofstream(dir + "/" + name, std::ios::binary) << data;
  }
  static std::string Path(const std::string& name) { return dir + "/" + name; }

  void SetUp() override {
    Headless = true;
    // The reset comes before BellOn is set, as it would otherwise wipe the flag that the bell
    // counts rely on.
    Modes = {};
    Comparison = {};
    Modes.BellOn = true;
  }
  // The windows are closed first, because assigning an empty Comparison overwrites them.
  void TearDown() override {
    CloseWindow(Comparison.WindowOne);
    CloseWindow(Comparison.WindowTwo);
    Modes = {};
    Comparison = {};
    Console = {};
    Paths = {};
    SetTextMode(25);
  }

  // Opens both files in the given view, layout and screen size and draws the whole screen.
  void Load(View view, Layout layout, int rows, const std::string& one, const std::string& two) {
    // The modes and screen size are set before the windows are opened: neither OpenWindow nor
    // ShiftRowsForMode is handed the view or layout, so they can only find it in the global state.
    Modes.AsciiMode = view == View::Text;
    Modes.HexWidth = view == View::Hex80 ? 80 : 24;
    Modes.ParallelScroll = layout == Layout::Parallel;
    Comparison.Zoomed = layout == Layout::ZoomOne || layout == Layout::ZoomTwo;
    Comparison.ZoomFile = layout == Layout::ZoomTwo ? 2 : 1;
    Console.ScreenRows = rows;
    SetTextMode(rows);
    SetGeometry(80, rows);
    Comparison.ShiftRows = ShiftRowsForMode();
    Paths.Name1 = one;
    Paths.Name2 = two;
    OpenWindow(Comparison.WindowOne, Path(one), 1);
    OpenWindow(Comparison.WindowTwo, Path(two), 2);
    Comparison.WindowOne.cursorColumn = Comparison.WindowTwo.cursorColumn = 0;
    Comparison.MarkOffset = Modes.AsciiMode ? 0 : 1;
    RedrawScreen(true);
  }

  // The screen as it is must be what a full redraw of the same state draws.
  ::testing::AssertionResult ScreenMatchesRedraw() {
    // The copy must be taken first, since the redraw overwrites the same video memory. Afterwards
    // the screen holds the redrawn picture, from which the next move starts.
    const std::vector<uint8_t> shown(VideoMemory, VideoMemory + VideoBytes);
    RedrawScreen(true);
    for (int i = 0; i < Console.ScreenRows * 80; ++i)
      if (shown[2 * i] != VideoMemory[2 * i] || shown[2 * i + 1] != VideoMemory[2 * i + 1]) {
        // The cell is reported counting from 1, column first: index 85 is column 6 of row 2.
        return ::testing::AssertionFailure()
               << "cell " << i % 80 + 1 << "," << i / 80 + 1 << " shows " << int{shown[2 * i]}
               << "/" << int{shown[2 * i + 1]} << ", a redraw " << int{VideoMemory[2 * i]} << "/"
               << int{VideoMemory[2 * i + 1]};
      }
    return ::testing::AssertionSuccess();
  }

  // The windows that moves can act on in the current layout: both, or only the zoomed one. The
  // pointers lead into the global Comparison, so they stay usable across moves.
  std::vector<FileWindow*> Moved() {
    if (!Comparison.Zoomed) return {&Comparison.WindowOne, &Comparison.WindowTwo};
    return {Comparison.ZoomFile == 2 ? &Comparison.WindowTwo : &Comparison.WindowOne};
  }

  static std::string dir;
};

std::string ScrollingTest::dir;

TEST_F(ScrollingTest, EveryMoveLeavesWhatAFullRedrawDraws) {
  const struct {
    View view;
    const char* one;
    const char* two;
  } files[] = {
      {View::Text, "text1", "text2"},
      {View::Hex24, "bytes1", "bytes2"},
      {View::Hex80, "bytes1", "bytes2"},
  };
  for (const auto& f : files)
    for (Layout layout : {Layout::Opposite, Layout::Parallel, Layout::ZoomOne, Layout::ZoomTwo})
      for (int rows : {25, 49}) {
        SCOPED_TRACE(::testing::Message() << Name(f.view) << ", " << Name(layout) << ", " << rows);
        Load(f.view, layout, rows, f.one, f.two);
        // Load is not repeated between the files, so the second one is moved while the first
        // stands where its own pass left it.
        for (FileWindow* w : Moved()) {
          SCOPED_TRACE(w == &Comparison.WindowOne ? "file 1" : "file 2");
          // Forward to the end marker row, through every refill of the window.
          int64_t previous = -1;
          // Ends when a forward move no longer changes the row. Starting from -1 lets the first
          // pass in, as rows count from 0.
          while (w->currentRow != previous) {
            previous = w->currentRow;
            LineForward(*w);
            ASSERT_TRUE(ScreenMatchesRedraw()) << "forward to row " << w->currentRow;
          }
          ASSERT_TRUE(w->atEnd);
          ASSERT_EQ(w->currentRow, w->lastRow);
          // A first row above 0 means the start of the file is no longer held, so the walk did
          // cross a refill.
          ASSERT_GT(w->firstRow, 0);
          // Back to the first row held.
          while (w->currentRow > w->firstRow) {
            LineBack(*w);
            ASSERT_TRUE(ScreenMatchesRedraw()) << "back to row " << w->currentRow;
          }
          // Pages forward (the caller redraws the panes), each followed by a line move.
          while (w->currentRow < w->lastRow) {
            // The line back and line forward cancel out, so the loop advances by whole pages until
            // a page ends on the marker.
            PageForward(*w);
            RedrawScreen(false);
            LineBack(*w);
            ASSERT_TRUE(ScreenMatchesRedraw()) << "line back at row " << w->currentRow;
            LineForward(*w);
            ASSERT_TRUE(ScreenMatchesRedraw()) << "line forward at row " << w->currentRow;
          }
          if (f.view == View::Text) continue;
          // The byte cursor over the last rows and back, wrapping at every row end.
          for (int k = 0; k < 3; ++k) LineBack(*w);
          // One row width of steps moves the cursor one row. From three rows above the marker, 72
          // steps left at width 24 go up three rows, and the 120 steps right below come down five,
          // to the row before the marker.
          for (int i = 0; i < 3 * Modes.HexWidth; ++i) {
            CursorLeft(*w);
            ASSERT_TRUE(ScreenMatchesRedraw()) << "cursor left at " << w->cursorColumn;
          }
          for (int i = 0; i < 5 * Modes.HexWidth; ++i) {
            CursorRight(*w);
            ASSERT_TRUE(ScreenMatchesRedraw()) << "cursor right at " << w->cursorColumn;
          }
        }
      }
}

TEST_F(ScrollingTest, LineMovesStopAtTheFirstRowHeldAndAtTheEndMarker) {
  for (Layout layout : {Layout::Opposite, Layout::ZoomOne}) {
    SCOPED_TRACE(Name(layout));
    Load(View::Text, layout, 25, "text1", "text2");
    FileWindow& w = Comparison.WindowOne;
    while (!w.atEnd) LineForward(w);
    const int64_t first = w.firstRow;
    ASSERT_GT(first, 0);
    // The row is set by hand, so the screen is redrawn before it is copied. The refused move must
    // then leave all of video memory untouched, apart from ringing once.
    w.currentRow = first;
    RedrawScreen(false);
    const std::vector<uint8_t> before(VideoMemory, VideoMemory + VideoBytes);
    long bells = BellsSoFar();
    LineBack(w);
    EXPECT_EQ(BellsSoFar() - bells, 1);
    EXPECT_EQ(w.currentRow, first);
    EXPECT_EQ(std::memcmp(VideoMemory, before.data(), VideoBytes), 0);

    // One row before the marker, the first move reaches it silently and the second is refused with
    // a bell. The count is not restarted between them, so the final 1 covers both moves.
    w.currentRow = w.lastRow - 1;
    RedrawScreen(false);
    bells = BellsSoFar();
    LineForward(w);
    EXPECT_EQ(w.currentRow, w.lastRow);
    EXPECT_EQ(BellsSoFar() - bells, 0);
    LineForward(w);
    EXPECT_EQ(w.currentRow, w.lastRow);
    EXPECT_EQ(BellsSoFar() - bells, 1);
  }
}

TEST_F(ScrollingTest, HoldingLineForwardRefillsNearTheLastRowHeld) {
  Load(View::Text, Layout::Parallel, 25, "text1", "text2");
  FileWindow& w = Comparison.WindowOne;
  int refills = 0;
  while (w.currentRow < w.lastRow) {
    const int64_t first = w.firstRow;
    LineForward(w);
    if (w.firstRow != first) ++refills;
    // Until the end of the file is loaded, lastRow is only the last row held. The current row must
    // stay more than half of ShiftRows before it, which shows that the refill comes before the
    // rows run out.
    if (!w.atEnd) {
      ASSERT_LT(w.currentRow, w.lastRow - Comparison.ShiftRows / 2);
    }
  }
  EXPECT_GE(refills, 3);
  // Parallel layout: rows 2 .. PaneRows show the rows after the current one, none missing.
  for (int k = 0; k < 5; ++k) LineBack(w);
  // Screen row 1 + k shows file row currentRow + k. After five moves back from the marker, k = 5
  // is the marker row, and larger k lie past it and must be blank.
  for (int k = 1; k <= Console.PaneRows - 1; ++k) {
    std::string text;
    if (w.currentRow + k <= w.lastRow) {
      // The first byte of a row is its length and the text follows it.
      const uint8_t* row = RowData(w, w.currentRow + k);
      text.assign(reinterpret_cast<const char*>(row + 1), row[0]);
    }
    EXPECT_EQ(RowText(1 + k), text + std::string(80 - text.size(), ' ')) << "row " << 1 + k;
  }
}

TEST_F(ScrollingTest, PageForwardLandsOnTheEndMarker) {
  for (Layout layout : {Layout::Opposite, Layout::ZoomTwo}) {
    SCOPED_TRACE(Name(layout));
    Load(View::Text, layout, 25, "text1", "text2");
    FileWindow& w = layout == Layout::ZoomTwo ? Comparison.WindowTwo : Comparison.WindowOne;
    EXPECT_EQ(PageRows(), layout == Layout::ZoomTwo ? 20 : 9);
    while (!w.atEnd) PageForward(w);
    struct Case {
      int before;  // rows before the marker
      long bells;
    };
    // A page that lands exactly on the marker is silent. One row nearer, a full page would
    // overshoot by one row, so the move stops at the marker and rings.
    for (const Case& c : {Case{PageRows(), 0}, Case{PageRows() - 1, 1}, Case{1, 1}}) {
      w.currentRow = w.lastRow - c.before;
      const long bells = BellsSoFar();
      PageForward(w);
      EXPECT_EQ(w.currentRow, w.lastRow) << c.before;
      EXPECT_EQ(BellsSoFar() - bells, c.bells) << c.before;
    }
    // Only three rows remain above, fewer than either page size, so the page back is cut short at
    // the first row held and rings.
    w.currentRow = w.firstRow + 3;
    long bells = BellsSoFar();
    PageBack(w);
    EXPECT_EQ(w.currentRow, w.firstRow);
    EXPECT_EQ(BellsSoFar() - bells, 1);
  }
}

TEST_F(ScrollingTest, TheByteCursorWrapsAtRowEnds) {
  Load(View::Hex24, Layout::Opposite, 25, "rows25", "small");
  // rows25: rows 0..24 full, row 25 holds 5 bytes, row 26 is the marker.
  FileWindow& w = Comparison.WindowOne;
  // The file has 605 bytes, 25 * 24 + 5. The marker follows the short row 25, and lastByteIndex is
  // the position of the final byte within its row, counted from 0.
  ASSERT_EQ(w.lastRow, 26);
  ASSERT_EQ(w.lastByteIndex, 4);
  struct Case {
    const char* name;
    bool right;
    int64_t row;
    int column;
    int64_t rowAfter;
    int columnAfter;
    long bells;
  };
  // At either end of the file the cursor wraps within its row without a bell. On the marker row,
  // which holds no bytes, it stays put and rings.
  const Case cases[] = {
      {"right within a row", true, 3, 5, 3, 6, 0},
      {"right off the row end", true, 3, 23, 4, 0, 0},
      {"right at the final row's last byte", true, 25, 4, 25, 0, 0},
      {"right on the marker row", true, 26, 0, 26, 0, 1},
      {"left within a row", false, 3, 5, 3, 4, 0},
      {"left off the row start", false, 3, 0, 2, 23, 0},
      {"left off the final row's start", false, 25, 0, 24, 23, 0},
      {"left on the first row wraps in place", false, 0, 0, 0, 23, 0},
      {"left on the marker row", false, 26, 2, 26, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.currentRow = c.row;
    w.cursorColumn = static_cast<uint8_t>(c.column);
    RedrawScreen(false);
    const long bells = BellsSoFar();
    if (c.right)
      CursorRight(w);
    else
      CursorLeft(w);
    EXPECT_EQ(w.currentRow, c.rowAfter);
    EXPECT_EQ(w.cursorColumn, c.columnAfter);
    EXPECT_EQ(BellsSoFar() - bells, c.bells);
    EXPECT_TRUE(ScreenMatchesRedraw());
  }
  // A file of one short row: left from byte 0 wraps to its last byte.
  FileWindow& s = Comparison.WindowTwo;
  // The file has 10 bytes, so its only row ends at column 9 and not at column 23.
  s.cursorColumn = 0;
  CursorLeft(s);
  EXPECT_EQ(s.cursorColumn, 9);
  CursorRight(s);
  EXPECT_EQ(s.cursorColumn, 0);
  EXPECT_EQ(s.currentRow, 0);
}

TEST_F(ScrollingTest, TheFinalRowKeepsTheCursorOnItsBytes) {
  Load(View::Hex24, Layout::Opposite, 25, "rows25", "small");
  FileWindow& w = Comparison.WindowOne;
  // Onto the short final row by a line move and by a page move: the cursor stays on its bytes
  // and the position shows the byte under the cursor.
  w.currentRow = 24;
  // Column 20 exists in the full row 24, but row 25 has only columns 0 to 4, so the move must pull
  // the cursor back to 4.
  w.cursorColumn = 20;
  RedrawScreen(false);
  LineForward(w);
  EXPECT_EQ(w.cursorColumn, 4);
  EXPECT_TRUE(ScreenMatchesRedraw());
  // Exactly one page above the final data row, so the page move ends on row 25 and not on the
  // marker.
  w.currentRow = 25 - PageRows();
  w.cursorColumn = 20;
  PageForward(w);
  EXPECT_EQ(w.currentRow, 25);
  EXPECT_EQ(w.cursorColumn, 4);
  RedrawScreen(false);
  // The offset counts from 0: 25 * 24 + 4 = 604, right-aligned in six columns.
  EXPECT_EQ(RowText(1, 9, 14), "   604");
}

TEST_F(ScrollingTest, ZoomedCursorMovesActOnTheZoomedFile) {
  Load(View::Hex24, Layout::ZoomTwo, 25, "rows25", "bytes2");
  // The first window is passed on purpose: while zoomed on file 2, both steps must go to the
  // second window and leave the first at column 0.
  CursorRight(Comparison.WindowOne);
  CursorRight(Comparison.WindowOne);
  EXPECT_EQ(Comparison.WindowTwo.cursorColumn, 2);
  EXPECT_EQ(Comparison.WindowOne.cursorColumn, 0);
  EXPECT_TRUE(ScreenMatchesRedraw());
}

}  // namespace
