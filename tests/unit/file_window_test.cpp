/*
 * Checks the window of rows kept in memory while the user moves through a file, in text and in hex
 * of 24 or 80 bytes a row. A test sets the mode with UseMode, then Open writes the data, keeps a
 * copy and fills the window. The two Expect helpers work out the rows anew from that copy and
 * compare them with the window, end marker included. FollowToEnd walks the current row down and
 * repeats the check after each refill. Other tests pin fills and shifts in figures, or swap the
 * descriptor to bring on waiting reads and read errors.
 */
#include "windows/file_window.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/settings.h"
#include "display/screen_layout.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/terminal.h"
#include "unit/child_run.h"

namespace {

// This marker is not padded, since a text row stores its own length; the hex markers have to fill
// their rows of 24 and 80 bytes exactly.
const std::string AsciiMarker = std::string(28, ' ') + ">>>>> End of File <<<<<";
const std::string Hex24Marker = ">>>   Hex File End   <<<";
const std::string Hex80Marker =
    std::string(28, ' ') + ">>>   End Of File   <<<" + std::string(29, ' ');

// A text row as the fills should store it.
struct TextRow {
  std::string text;
  int64_t line;
};

// The rows of a text file: a line ends at CR, LF or CR LF; longer lines are split every 80.
std::vector<TextRow> TextRowsOf(const std::string& data) {
  std::vector<TextRow> rows;
  size_t i = 0;
  int64_t line = 1;
  // The loop runs at least once, so an empty file gives one empty row with line number 1; a line
  // end at the very end adds no row.
  do {
    size_t end = data.find_first_of("\r\n", i);
    if (end == std::string::npos) end = data.size();
    const std::string text = data.substr(i, end - i);
    size_t piece = 0;
    // An empty line still gives one row, and a line of 160 gives two, with no empty third.
    do {
      rows.push_back({text.substr(piece, 80), line});
      piece += 80;
    } while (piece < text.size());
    i = end;
    if (i < data.size())
      i += (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ? 2 : 1;
    ++line;
  } while (i < data.size());
  return rows;
}

std::string RowText(const FileWindow& w, int64_t row) {
  // A text row begins with its length in one byte, and the characters follow.
  const uint8_t* data = RowData(w, row);
  return std::string(reinterpret_cast<const char*>(data + 1), data[0]);
}

// Hex rows carry no length; the width is the current mode's, so the mode has to be the one the
// window was filled in.
std::string HexRowBytes(const FileWindow& w, int64_t row) {
  return std::string(reinterpret_cast<const char*>(RowData(w, row)), Modes.HexWidth);
}

class FileWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Headless = true;
    char pattern[] = "/tmp/mp-window-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = std::string(pattern) + "/";
    UseMode(true, 24);
    AttachStorage(window, storage);
  }
  void TearDown() override {
    CloseWindow(window);
    // These are globals; back at their defaults, they carry no mode or shift into the next test.
    Modes = {};
    Comparison = {};
    Console = {};
    const std::string command = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  // Call it before Open: the split into textRows and the fill go by the mode, and ShiftRows is
  // worked out from it once both fields are set.
  void UseMode(bool ascii, int width) {
    Modes.AsciiMode = ascii;
    Modes.HexWidth = width;
    Comparison.ShiftRows = ShiftRowsForMode();
  }
  std::string Write(const std::string& name, const std::string& data) {
    std::ofstream(dir + name, std::ios::binary) << data;
    return dir + name;
  }
  void Open(const std::string& data) {
    // The Expect helpers compare with this copy, so a test that changes the file afterwards has to
    // update contents and textRows itself.
    contents = data;
    textRows = Modes.AsciiMode ? TextRowsOf(data) : std::vector<TextRow>{};
    OpenWindow(window, Write("file", data), 1);
  }

  // Every row held equals the file's row; the marker and the blank rows follow at the end.
  void ExpectTextWindowMatchesFile() {
    const std::vector<TextRow>& rows = textRows;
    const auto dataRows = static_cast<int64_t>(rows.size());
    // A failed ASSERT leaves just this helper, not the test that called it, which is why
    // FollowToEnd asks HasFailure.
    ASSERT_LE(window.lastRow - window.firstRow + 1, AsciiRowsThatFit);
    for (int64_t r = window.firstRow; r <= window.lastRow; ++r) {
      if (r < dataRows) {
        ASSERT_EQ(RowText(window, r), rows[r].text) << "row " << r;
        ASSERT_EQ(RowLineOf(window, r), rows[r].line) << "row " << r;
      } else {
        ASSERT_TRUE(window.atEnd);
        ASSERT_EQ(r, dataRows) << "rows past the marker";
        ASSERT_EQ(RowText(window, r), AsciiMarker);
        ASSERT_EQ(RowLineOf(window, r), 0);
      }
    }
    // The window is at its end exactly when its last row is the marker, whose row number equals
    // the number of data rows.
    ASSERT_EQ(window.atEnd, window.lastRow == dataRows);
    for (int64_t i = window.lastRow - window.firstRow + 1; window.atEnd && i <= AsciiBlankLimit;
         ++i) {
      ASSERT_EQ(RowText(window, window.firstRow + i), std::string(80, ' '));
      ASSERT_EQ(window.rowLine[i], 0);
    }
  }

  void ExpectHexWindowMatchesFile() {
    // Rounds up, so 25 bytes at width 24 make (25 + 23) / 24 = 2 rows.
    const int64_t dataRows =
        (static_cast<int64_t>(contents.size()) + Modes.HexWidth - 1) / Modes.HexWidth;
    const std::string& marker = Modes.HexWidth == 24 ? Hex24Marker : Hex80Marker;
    for (int64_t r = window.firstRow; r <= window.lastRow; ++r) {
      if (r < dataRows) {
        std::string expected = contents.substr(r * Modes.HexWidth, Modes.HexWidth);
        expected.resize(Modes.HexWidth, '\0');
        ASSERT_EQ(HexRowBytes(window, r), expected) << "row " << r;
        ASSERT_EQ(RowLineOf(window, r), r + 1);
      } else {
        ASSERT_TRUE(window.atEnd);
        ASSERT_EQ(r, dataRows);
        ASSERT_EQ(HexRowBytes(window, r), marker);
        ASSERT_EQ(RowLineOf(window, r), 0);
      }
    }
    ASSERT_EQ(window.atEnd, window.lastRow == dataRows);
    // An empty file has no last byte, and its size less 1 would wrap round.
    if (window.atEnd && !contents.empty()) {
      ASSERT_EQ(window.lastByteIndex, static_cast<int>((contents.size() - 1) % Modes.HexWidth));
    }
    // Short of the end a hex window holds exactly one initial fill, after a shift too.
    if (!window.atEnd) {
      ASSERT_EQ(window.lastRow - window.firstRow + 1, InitialFillRows());
    }
  }

  // Moves the current row forward one row at a time to the end marker, refilling as the
  // scrolling does, and checks the window after every refill. Returns the number of refills.
  int FollowToEnd() {
    int refills = 0;
    int64_t firstRow = window.firstRow;
    // Both conditions are needed: the last row held is the marker only once the end has been read.
    while (!(window.atEnd && window.currentRow == window.lastRow)) {
      ++window.currentRow;
      ShiftThreshold(window);
      EXPECT_LE(window.firstRow, window.currentRow);
      EXPECT_LE(window.currentRow, window.lastRow);
      // A changed firstRow shows that ShiftThreshold refilled; each refill has to move it by
      // exactly ShiftRows.
      if (window.firstRow != firstRow) {
        ++refills;
        EXPECT_EQ(window.firstRow, firstRow + Comparison.ShiftRows);
        firstRow = window.firstRow;
        if (Modes.AsciiMode)
          ExpectTextWindowMatchesFile();
        else
          ExpectHexWindowMatchesFile();
        if (::testing::Test::HasFailure()) return refills;
      }
    }
    return refills;
  }

  std::string dir;
  std::string contents;
  std::vector<TextRow> textRows;  // the rows of `contents` in the text view
  WindowStorage storage;
  FileWindow window;
};

// A line of n characters that shows where each character came from.
std::string Line(size_t n, char first = 'a') {
  // Neither 24 nor 80 is a multiple of 26, so neighbouring hex rows start with different letters:
  // at width 24 row 0 starts with a and row 1 with y.
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>(first + i % 26);
  return s;
}

TEST_F(FileWindowTest, EmptyFile) {
  Open("");
  EXPECT_EQ(window.lastRow, 1);  // one empty row numbered 1, then the marker
  EXPECT_EQ(RowText(window, 0), "");
  EXPECT_EQ(RowLineOf(window, 0), 1);
  EXPECT_EQ(RowText(window, 1), AsciiMarker);
  EXPECT_TRUE(window.atEnd);
  EXPECT_EQ(window.currentRow, 0);
  ExpectTextWindowMatchesFile();

  UseMode(false, 24);
  Open("");
  EXPECT_EQ(window.lastRow, 0);  // only the marker
  EXPECT_EQ(HexRowBytes(window, 0), Hex24Marker);
  EXPECT_EQ(RowLineOf(window, 0), 0);
  EXPECT_TRUE(window.atEnd);
}

TEST_F(FileWindowTest, LongLinesAreSplitIntoRowsOf80WithNothingDropped) {
  struct Case {
    size_t length;
    std::vector<size_t> pieces;
  };
  const Case cases[] = {
      {0, {0}},
      {1, {1}},
      {80, {80}},
      {81, {80, 1}},
      {160, {80, 80}},
      {255, {80, 80, 80, 15}},
      {300, {80, 80, 80, 60}},  // characters past the 255th are kept
      {1000, {80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 40}},
  };
  for (const Case& c : cases) {
    const std::string line = Line(c.length);
    // The second line shows that all pieces of the first share line number 1 and that counting
    // goes on at 2.
    Open(line + "\r\nnext\r\n");
    SCOPED_TRACE(c.length);
    size_t at = 0;
    for (size_t k = 0; k < c.pieces.size(); ++k) {
      EXPECT_EQ(RowText(window, static_cast<int64_t>(k)), line.substr(at, c.pieces[k]));
      EXPECT_EQ(RowLineOf(window, static_cast<int64_t>(k)), 1);
      at += c.pieces[k];
    }
    const auto next = static_cast<int64_t>(c.pieces.size());
    EXPECT_EQ(RowText(window, next), "next");
    EXPECT_EQ(RowLineOf(window, next), 2);
    EXPECT_EQ(window.lastRow, next + 1);
    ExpectTextWindowMatchesFile();
  }
}

TEST_F(FileWindowTest, LineEndsAndControlCharacters) {
  struct Case {
    std::string data;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\n\rb", {"a", "", "b"}},  // only CR LF is one line end
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\n", {"a", ""}},
      {"\n", {""}},
      {"no end", {"no end"}},
      {"a\x1A"
       "b\nc",
       {"a\x1A"
        "b",
        "c"}},  // Ctrl-Z is an ordinary character
      {"\t\x01\xFF", {"\t\x01\xFF"}},
  };
  for (const Case& c : cases) {
    Open(c.data);
    SCOPED_TRACE(c.data);
    ASSERT_EQ(window.lastRow, static_cast<int64_t>(c.rows.size()));
    for (size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(RowText(window, static_cast<int64_t>(i)), c.rows[i]);
      EXPECT_EQ(RowLineOf(window, static_cast<int64_t>(i)), static_cast<int64_t>(i) + 1);
    }
    ExpectTextWindowMatchesFile();
  }
}

TEST_F(FileWindowTest, CtrlZShowsInHex) {
  UseMode(false, 24);
  // The literal is split because the hex escape would otherwise take in the b as a further digit.
  Open(
      "a\x1A"
      "b");
  EXPECT_EQ(HexRowBytes(window, 0), std::string("a\x1A"
                                                "b") +
                                        std::string(21, '\0'));
  EXPECT_EQ(window.lastByteIndex, 2);
}

TEST_F(FileWindowTest, InitialTextFillAroundThreeHundredLines) {
  struct Case {
    int lines;
    int64_t lastRow;
    bool atEnd;
  };
  // Up to 300 lines the marker fits behind the data, so the window can hold 301 rows; with 301
  // lines it stops at 300 rows without having reached the end.
  const Case cases[] = {
      {298, 298, true},  // the marker on row 298, row 299 blanked
      {299, 299, true},
      {300, 300, true},  // all 300 lines, the marker appended as row 300
      {301, 299, false},
  };
  for (const Case& c : cases) {
    std::string data;
    for (int i = 0; i < c.lines; ++i) data += "line " + std::to_string(i) + "\r\n";
    Open(data);
    SCOPED_TRACE(c.lines);
    EXPECT_EQ(window.lastRow, c.lastRow);
    EXPECT_EQ(window.atEnd, c.atEnd);
    ExpectTextWindowMatchesFile();
  }
}

TEST_F(FileWindowTest, HexRowsAndTheFinalShortRow) {
  struct Case {
    int width;
    size_t size;
    int64_t lastRow;
    int lastByteIndex;
  };
  // In the last case 1045 rows of 24 bytes are just the initial fill, and the marker still goes in
  // as row 1045.
  const Case cases[] = {
      {24, 25, 2, 0},   // 24 bytes, then one byte, then the marker
      {24, 24, 1, 23},  // an exact multiple: a full row directly followed by the marker
      {24, 48, 2, 23}, {80, 160, 2, 79},
      {80, 1, 1, 0},   {24, 1045 * 24, 1045, 23},  // the initial fill reads the whole file
  };
  for (const Case& c : cases) {
    UseMode(false, c.width);
    Open(Line(c.size, 'A'));
    SCOPED_TRACE(c.size);
    EXPECT_EQ(window.lastRow, c.lastRow);
    EXPECT_TRUE(window.atEnd);
    EXPECT_EQ(window.lastByteIndex, c.lastByteIndex);
    ExpectHexWindowMatchesFile();
  }
}

// The three shapes of a window, in figures: the rows of the initial fill, the row that first
// brings a refill (half a shift before the last row held) and where the refill leaves the window.
TEST_F(FileWindowTest, WindowShapesOfTheThreeViews) {
  const struct {
    bool ascii;
    int width;
    int initialRows, shiftRows;
    // Worked out for the three cases: 299 - 75 = 224, 1044 - 261 = 783 and 311 - 78 = 233.
    int64_t firstRefillRow;  // the lowest current row that refills
  } cases[] = {
      {true, 24, 300, 150, 224},
      {false, 24, 1045, 522, 783},
      {false, 80, 312, 156, 233},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ascii ? "text" : "hex " + std::to_string(c.width));
    UseMode(c.ascii, c.width);
    EXPECT_EQ(InitialFillRows(), c.initialRows);
    EXPECT_EQ(Comparison.ShiftRows, c.shiftRows);
    std::string lines;
    // Both files are longer than a fill and a shift together, so the window is full again after
    // the refill.
    for (int i = 1; i <= 2000; ++i) lines += "line " + std::to_string(i) + "\n";
    Open(c.ascii ? lines : Line(static_cast<size_t>(c.width) * 3000, 'h'));
    EXPECT_EQ(window.firstRow, 0);
    EXPECT_EQ(window.lastRow, c.initialRows - 1);
    window.currentRow = c.firstRefillRow - 1;
    ShiftThreshold(window);
    EXPECT_EQ(window.firstRow, 0);
    window.currentRow = c.firstRefillRow;
    ShiftThreshold(window);
    EXPECT_EQ(window.firstRow, c.shiftRows);
    EXPECT_EQ(window.lastRow, c.shiftRows + c.initialRows - 1);
    if (c.ascii)
      ExpectTextWindowMatchesFile();
    else
      ExpectHexWindowMatchesFile();
  }
}

TEST_F(FileWindowTest, HexShiftKeepsRowsAdjacent) {
  UseMode(false, 24);
  Open(Line(40000));
  EXPECT_EQ(window.lastRow, 1044);  // 1045 rows
  EXPECT_FALSE(window.atEnd);
  window.currentRow = window.lastRow - Comparison.ShiftRows / 2;
  ShiftThreshold(window);
  // Rows 522..1044 kept (523 of them), 522 read behind them.
  EXPECT_EQ(window.firstRow, 522);
  EXPECT_EQ(window.lastRow, 1566);
  // rowLine goes by buffer row: 522 is the last row kept, file row 1044 with number 1045, and 523
  // the first one read behind it.
  EXPECT_EQ(window.rowLine[522], 1045);
  EXPECT_EQ(window.rowLine[523], 1046);
  ExpectHexWindowMatchesFile();
  // 40000 bytes are 1667 rows, so the next shift, to row 1044, already reaches the marker at 1667;
  // the last data row holds 16 bytes.
  EXPECT_EQ(FollowToEnd(), 1);
  EXPECT_EQ(window.lastRow, 1667);
  EXPECT_EQ(window.lastByteIndex, 15);
}

TEST_F(FileWindowTest, TextShiftKeepsTheOvershootingRows) {
  // 298 short lines and a 255-character line: the initial fill overshoots 300 rows by 2.
  std::string data;
  for (int i = 0; i < 298; ++i) data += "l" + std::to_string(i) + "\r\n";
  const std::string longLine = Line(255);
  data += longLine + "\r\n";
  for (int i = 0; i < 400; ++i) data += "m" + std::to_string(i) + "\r\n";
  Open(data);
  // The 255 characters take rows 298 to 301: a line begun before the 300 rows are full may run
  // past them.
  ASSERT_EQ(window.lastRow, 301);
  window.currentRow = window.lastRow - Comparison.ShiftRows / 2;
  ShiftThreshold(window);
  EXPECT_EQ(window.firstRow, 150);
  EXPECT_EQ(RowText(window, 301), longLine.substr(240));  // buffer row 151, right after the rest
  EXPECT_EQ(window.rowLine[151], 299);
  EXPECT_EQ(RowText(window, 302), "m0");
  // 152 rows stay, 150 to 301, and 148 new ones bring the window back to 300.
  EXPECT_EQ(window.lastRow, 150 + 152 + 148 - 1);
  ExpectTextWindowMatchesFile();
  FollowToEnd();
}

TEST_F(FileWindowTest, LineLongerThanTheWindowGoesOnAtTheNextFill) {
  std::string data;
  for (int i = 0; i < 10; ++i) data += "short\n";
  data += Line(30000) + "\n";  // 375 rows, more than a window holds
  for (int i = 0; i < 500; ++i) data += "after " + std::to_string(i) + "\n";
  Open(data);
  EXPECT_EQ(window.lastRow, AsciiDataRowLimit - 1);  // full, the marker would still fit
  EXPECT_FALSE(window.atEnd);
  // The ten short lines are done, and the long line keeps number 11 until its end has been read.
  EXPECT_EQ(window.nextLineNumber, 11);
  ExpectTextWindowMatchesFile();
  EXPECT_GT(FollowToEnd(), 3);
}

TEST_F(FileWindowTest, FilesBeyond32767RowsAreFollowedToTheirEnd) {
  std::string data;
  // Every third line ends in CR LF, the others in LF, and the row numbers go past what a signed
  // 16-bit number holds.
  for (int i = 0; i < 40000; ++i) data += std::to_string(i) + (i % 3 ? "\n" : "\r\n");
  Open(data);
  FollowToEnd();
  EXPECT_EQ(window.lastRow, 40000);
  EXPECT_EQ(RowText(window, 39999), "39999");

  UseMode(false, 80);
  // The 7 bytes beyond 40000 full rows make row 40000, so the marker is row 40001 and the last
  // byte has index 6.
  Open(Line(40000 * 80 + 7));
  FollowToEnd();
  EXPECT_EQ(window.lastRow, 40001);
  EXPECT_EQ(window.lastByteIndex, 6);
}

// Lines "line <from>" .. "line <to>", each ended by CR LF.
std::string NumberedText(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

TEST_F(FileWindowTest, AFileThatSaysItIsEmptyIsReadToWhereItEnds) {
  // /proc files report a size of 0 and hold text all the same.
  struct stat st {};
  ASSERT_EQ(stat("/proc/self/status", &st), 0);
  ASSERT_EQ(st.st_size, 0);
  // Width 0 stands for the text view here.
  for (int width : {0, 24, 80}) {
    SCOPED_TRACE(width);
    UseMode(width == 0, width == 0 ? 24 : width);
    OpenWindow(window, "/proc/self/status", 1);
    ASSERT_TRUE(window.atEnd);
    EXPECT_GT(window.lastRow, 3);
    const std::string first =
        Modes.AsciiMode ? RowText(window, 0) : HexRowBytes(window, 0).substr(0, 5);
    EXPECT_EQ(first.substr(0, 5), "Name:");
  }
}

TEST_F(FileWindowTest, AFileThatGrowsAfterOpeningIsReadToItsNewEnd) {
  for (int width : {0, 24, 80}) {
    SCOPED_TRACE(width);
    UseMode(width == 0, width == 0 ? 24 : width);
    const std::string start = width == 0 ? NumberedText(1, 1000) : Line(40000);
    const std::string more = width == 0 ? NumberedText(1001, 1500) : Line(5000, 'A');
    Open(start);
    // The end must not have been met yet, or the window would already hold a marker when the file
    // grows.
    ASSERT_FALSE(window.atEnd);
    std::ofstream(dir + "file", std::ios::binary | std::ios::app) << more;
    contents = start + more;
    textRows = Modes.AsciiMode ? TextRowsOf(contents) : std::vector<TextRow>{};
    FollowToEnd();
    if (Modes.AsciiMode) {
      EXPECT_EQ(window.lastRow, static_cast<int64_t>(textRows.size()));
    } else {
      EXPECT_EQ(window.lastRow, (45000 + Modes.HexWidth - 1) / Modes.HexWidth);
      EXPECT_EQ(window.lastByteIndex, (45000 - 1) % Modes.HexWidth);
    }
  }
}

// A file whose read would wait for data (a silent FIFO in place of /proc/kmsg, which also says
// it is empty) fills the window with what has arrived and ends there, in every view.
TEST_F(FileWindowTest, AFileWhoseReadWouldWaitEndsWhereItsDataEnds) {
  ASSERT_EQ(mkfifo((dir + "kmsg").c_str(), 0644), 0);
  const std::string arrived = "<6>one\n<6>two\n";
  for (int width : {0, 24, 80}) {
    SCOPED_TRACE(width);
    UseMode(width == 0, width == 0 ? 24 : width);
    const std::string answer = RunInChild([&] {
      Open("");
      // A plain open of the reading end would wait for a writer, so it is opened with O_NONBLOCK
      // first; the writer's open then finds a reader and does not wait either.
      const int fd = open((dir + "kmsg").c_str(), O_RDONLY | O_NONBLOCK);
      const int writer = open((dir + "kmsg").c_str(), O_WRONLY);
      if (write(writer, arrived.data(), arrived.size()) < 0) return std::string("!");
      // From here a read beyond the 14 bytes would wait, because the writer stays open and the
      // FIFO gives no end of file.
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      CloseFile(window.fd);
      window.fd = fd;
      RebuildWindow(window, 0, 0, 1);
      std::string rows = window.atEnd ? "end;" : "open;";
      for (int64_t r = 0; r < window.lastRow; ++r)
        rows += (Modes.AsciiMode ? RowText(window, r) : HexRowBytes(window, r)) + ";";
      return rows;
    });
    std::string expected = "end;";
    if (Modes.AsciiMode) {
      expected += "<6>one;<6>two;";
    } else {
      // The 14 bytes fit into one row at both widths, line ends included, and zeros fill the rest.
      std::string row = arrived;
      row.resize(static_cast<size_t>(Modes.HexWidth), '\0');
      expected += row + ";";
    }
    EXPECT_EQ(answer, expected);
  }
}

TEST_F(FileWindowTest, AFileThatCannotBeOpenedEndsTheProgramWithItsMessage) {
  ASSERT_EQ(mkdir((dir + "folder").c_str(), 0755), 0);
  const std::string names[] = {dir + "missing", dir + "folder"};
  for (const std::string& name : names) {
    // Set to 1 so that the 0 expected at the end proves the failed open puts it back.
    Console.PrintScreenStatus = 1;
    SetExitMessage("");
    try {
      // In headless runs the end of the program arrives as an exception, so the test can go on to
      // look at the message; the 2 is the file number it names.
      OpenWindow(window, name, 2);
      ADD_FAILURE() << "the program went on after " << name;
    } catch (const HeadlessProgramEnded& ended) {
      EXPECT_EQ(ended.status, 1);
    }
    EXPECT_EQ(ExitMessage(), "[ File Error ]\nError opening File 2:  " + name + " . . .");
    EXPECT_EQ(Console.PrintScreenStatus, 0);
  }
}

TEST_F(FileWindowTest, AReadErrorEndsTheProgramWithItsMessage) {
  UseMode(false, 24);
  Open(Line(40000));
  // The window keeps its name and number from Open and just changes its descriptor; putting the
  // current row on the last one held then forces a refill, which has to read.
  CloseFile(window.fd);
  window.fd = open((dir + "file").c_str(), O_WRONLY);  // reads from it fail
  window.currentRow = window.lastRow;
  SetExitMessage("");
  EXPECT_THROW(ShiftThreshold(window), HeadlessProgramEnded);
  EXPECT_EQ(ExitMessage(), "[ File Error ]\nError reading File 1:  " + dir + "file . . .");
}

}  // namespace
