// Going to a line or a byte: reading the entry, and the moves, held to a model window that only
// steps forward one row at a time (reopened from the start for a place behind its rows).
#include "commands/goto_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>

#include "base/settings.h"
#include "oracle_support.h"
#include "windows/file_window.h"

namespace {

TEST(GoToEntryTest, ReadsNumbersAndRefusesTheRest) {
  constexpr int64_t Most = std::numeric_limits<int64_t>::max();
  struct Case {
    const char* text;
    bool offsets;
    GoToEntry entry;
    int64_t value;
  } cases[] = {
      {"", false, GoToEntry::Empty, 0},
      {"   ", true, GoToEntry::Empty, 0},
      {"42", false, GoToEntry::Number, 42},
      {"  42  ", false, GoToEntry::Number, 42},
      {"0", false, GoToEntry::Junk, 0},  // lines count from 1
      {"0", true, GoToEntry::Number, 0},
      {"$ff", true, GoToEntry::Number, 255},
      {"0x1A", true, GoToEntry::Number, 26},
      {"0X10", true, GoToEntry::Number, 16},
      {"$ff", false, GoToEntry::Junk, 0},  // no hex for line numbers
      {"0x10", false, GoToEntry::Junk, 0},
      {"$", true, GoToEntry::Junk, 0},
      {"0x", true, GoToEntry::Junk, 0},
      {"12a", false, GoToEntry::Junk, 0},
      {"1 2", false, GoToEntry::Junk, 0},
      {"-3", true, GoToEntry::Junk, 0},
      {"$g1", true, GoToEntry::Junk, 0},
      {"99999999999999999999999", false, GoToEntry::Number, Most},
      {"$ffffffffffffffffffff", true, GoToEntry::Number, Most},
  };
  for (const Case& c : cases) {
    int64_t value = 0;
    EXPECT_EQ(ParseGoToEntry(c.text, c.offsets, value), c.entry) << c.text;
    if (c.entry == GoToEntry::Number) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

WindowStorage ModelStorage;

class GoToTest : public OracleTest {
 protected:
  GoToTest() : OracleTest("mp-goto") {}
  void SetUp() override {
    OracleTest::SetUp();
    AttachStorage(model, ModelStorage);
  }
  void TearDown() override {
    CloseWindow(Comparison.WindowOne);
    CloseWindow(model);
    OracleTest::TearDown();
  }
  void Open(const std::string& content, int view) {
    Modes.AsciiMode = view == 0;
    Modes.HexWidth = view == 2 ? 80 : 24;
    Comparison.ShiftRows = ShiftRowsForMode();
    std::ofstream(dir + "f", std::ios::binary) << content;
    Comparison.WindowOne.cursorColumn = 0;
    model.cursorColumn = 0;
    OpenWindow(Comparison.WindowOne, dir + "f", 1);
    OpenWindow(model, dir + "f", 1);
  }
  // The model of a move to the first row of `line`: back inside the rows held, or forward one
  // row at a time (from the start when the line lies before the rows held).
  bool ModelLine(int64_t line) {
    for (int64_t row = model.firstRow; row <= model.currentRow; ++row)
      if (RowLineOf(model, row) == line &&
          (row == 0 || (row > model.firstRow && RowLineOf(model, row - 1) != line))) {
        model.currentRow = row;
        return true;
      }
    if (line <= RowLineOf(model, model.firstRow)) OpenWindow(model, model.name, 1);
    while (RowLineOf(model, model.currentRow) != line) {
      if (model.atEnd && model.currentRow >= model.lastRow) return false;
      ++model.currentRow;
      ShiftThreshold(model);
    }
    return true;
  }
  bool ModelByte(int64_t offset) {
    const int64_t width = Modes.HexWidth;
    const bool past = offset >= model.fileSize;
    const int64_t row = past ? (model.fileSize + width - 1) / width : offset / width;
    if (row < model.firstRow) OpenWindow(model, model.name, 1);
    if (row <= model.currentRow) {
      model.currentRow = row;
    } else {
      while (model.currentRow < row && !(model.atEnd && model.currentRow >= model.lastRow)) {
        ++model.currentRow;
        ShiftThreshold(model);
      }
    }
    model.cursorColumn = static_cast<uint8_t>(past ? 0 : offset % width);
    return !past;
  }
  FileWindow model;
};

// Text of `lines` lines of every kind of length (empty, short, over a row, very long) and line
// end (CR, LF, CR LF), sometimes without a last line end.
std::string RandomText(Random& random, int lines) {
  static const char* const Ends[] = {"\n", "\r\n", "\r"};
  std::string text;
  for (int i = 0; i < lines; ++i) {
    size_t length = Pick(random, 100) < 85 ? Pick(random, 60) : Pick(random, 400);
    text.append(length, static_cast<char>('a' + Pick(random, 26)));
    text += Ends[Chance(random, 80) ? 0 : Pick(random, 3)];
  }
  if (Chance(random, 30)) text += "tail";
  return text;
}

TEST_F(GoToTest, TextMovesAheadBehindAndPastTheEnd) {
  std::string text;
  for (int i = 1; i <= 5000; ++i) text += "line " + std::to_string(i) + "\n";
  Open(text, 0);
  struct Step {
    int64_t line;
    bool reached;
  } steps[] = {{3, true},  {2, true},         {4000, true}, {4001, true},
               {1, true},  {4999, true},      {5000, true}, {5001, false},
               {20, true}, {1u << 30, false}, {5000, true}, {4990, true}};
  for (const Step& s : steps) {
    EXPECT_EQ(GoToLine(Comparison.WindowOne, s.line), s.reached) << s.line;
    EXPECT_EQ(ModelLine(s.line), s.reached) << s.line;
    EXPECT_TRUE(SameWindow(Comparison.WindowOne, model)) << s.line;
    if (s.reached) {
      EXPECT_EQ(RowLineOf(Comparison.WindowOne, Comparison.WindowOne.currentRow), s.line);
    }
  }
}

TEST_F(GoToTest, HexMovesAheadBehindAndPastTheEnd) {
  for (int view : {1, 2}) {
    std::string bytes(200000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    Open(bytes, view);
    const int64_t offsets[] = {5,      0, 123456,           123455, 199999,
                               200000, 1, int64_t{1} << 40, 60000,  190000};
    for (int64_t b : offsets) {
      const bool inside = b < 200000;
      EXPECT_EQ(GoToByte(Comparison.WindowOne, b), inside) << b;
      EXPECT_EQ(ModelByte(b), inside) << b;
      EXPECT_TRUE(SameWindow(Comparison.WindowOne, model)) << view << " " << b;
      const FileWindow& w = Comparison.WindowOne;
      if (inside) {
        EXPECT_EQ(w.currentRow * Modes.HexWidth + w.cursorColumn, b);
      } else {
        EXPECT_TRUE(w.atEnd && w.currentRow == w.lastRow);
      }
    }
  }
}

// A line longer than the window holds leaves the window's first held row inside it: going to
// that line reloads from the start and lands on its first row, wherever the current row stands.
TEST_F(GoToTest, ReachesTheFirstRowOfALineTheWindowHoldsOnlyTheRestOf) {
  const std::string longLine(80 * 800, 'a');  // rows 1 to 800 when a short line comes first
  const std::string odd(80 * 700 + 17, 'b');  // 701 rows, the last one short
  struct Case {
    const char* what;
    std::string text;
    int64_t stepTo;  // the current row before G
    int64_t line;
    int64_t row;  // where G lands
  } cases[] = {
      {"first line, current row in it", longLine + "\nz\n", 500, 1, 0},
      {"second line, current row in it", "x\n" + longLine + "\ny\n", 500, 2, 1},
      {"second line, current row on the line after it", "x\n" + longLine + "\ny\n", 801, 2, 1},
      {"CR LF ends, current row after it", "x\r\n" + longLine + "\r\ny\r\n", 801, 2, 1},
      {"CR ends, a short last row", "x\r" + odd + "\ry\r", 650, 2, 1},
      {"no line end after it", "x\n" + odd, 690, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(c.text, 0);
    FileWindow& w = Comparison.WindowOne;
    while (w.currentRow < c.stepTo) {
      ++w.currentRow;
      ShiftThreshold(w);
      ++model.currentRow;
      ShiftThreshold(model);
    }
    ASSERT_EQ(RowLineOf(w, w.firstRow), c.line);  // the line's first row is no longer held
    ASSERT_GT(w.firstRow, c.row);
    EXPECT_TRUE(GoToLine(w, c.line));
    EXPECT_EQ(w.currentRow, c.row);
    EXPECT_EQ(RowLineOf(w, w.currentRow), c.line);
    EXPECT_TRUE(ModelLine(c.line));
    EXPECT_TRUE(SameWindow(w, model));
  }
}

// The landing after the workers counted the lines is the window the row-by-row walk makes, over
// random texts and block sizes.
TEST_F(GoToTest, LandsWhereTheRowByRowWalkLands) {
  const uint64_t seed = EnvNumber("MP_ORACLE_SEED", 20261225);
  const uint64_t cases = EnvNumber("MP_GOTO_CASES", 60);
  for (uint64_t c = 0; c < cases; ++c) {
    Random random(seed + c);
    const std::string text = RandomText(random, static_cast<int>(200 + Pick(random, 30000)));
    Open(text, 0);
    ScanKnobs knobs;
    RandomScanBlocks(seed + c, knobs);
    knobs.chunkBytes = RandomChunkBytes(random);
    for (int move = 0; move < 4; ++move) {
      const int64_t line = 1 + static_cast<int64_t>(Pick(random, 32000));
      const bool reached = GoToLine(Comparison.WindowOne, line, knobs);
      ASSERT_EQ(ModelLine(line), reached) << "case " << seed + c << " line " << line;
      ASSERT_TRUE(SameWindow(Comparison.WindowOne, model))
          << "case " << seed + c << " line " << line;
    }
  }
}

}  // namespace
