#include "commands/realign_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "base/geometry.h"
#include "base/settings.h"
#include "commands/goto_command.h"
#include "commands/search_file.h"
#include "commands/view_commands.h"
#include "display/mismatch_search.h"
#include "display/screen_layout.h"
#include "oracle_support.h"
#include "platform/headless.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "unit/bell_probe.h"
#include "windows/file_window.h"

namespace {

class RealignCommandTest : public OracleTest {
 protected:
  RealignCommandTest() : OracleTest("mp-realign") {}
  void SetUp() override {
    OracleTest::SetUp();
    Modes.BellOn = true;
  }
  // Loads both files the way the command loop does.
  void Load(const std::string& one, const std::string& two, bool ascii = true, int width = 24) {
    LoadPair(dir, one, two, ascii, width);
  }
  // One command; returns its message ("" for none).
  template <typename Command>
  std::string Run(Command command) {
    HeadlessBoxes.clear();
    command();
    EXPECT_LE(HeadlessBoxes.size(), 1u);
    return HeadlessBoxes.empty() ? "" : HeadlessBoxes[0];
  }
  std::string Realign() {
    return Run([] { RealignCommand(PairNow()); });
  }
  std::string Next() {
    return Run([] { NextMismatch(); });
  }
  // The current rows of both windows (text) or the file offsets of their cursor bytes (hex).
  std::pair<int64_t, int64_t> Where() const {
    const FileWindow& a = Comparison.WindowOne;
    const FileWindow& b = Comparison.WindowTwo;
    if (Modes.AsciiMode) return {a.currentRow, b.currentRow};
    return {HexRowStart(a, a.currentRow) + a.cursorColumn,
            HexRowStart(b, b.currentRow) + b.cursorColumn};
  }
};

using Place = std::pair<int64_t, int64_t>;

std::string Line(int i, const std::string& prefix = "line ") {
  return prefix + std::to_string(i) + "\r\n";
}

std::string Lines(int from, int to, const std::string& prefix = "line ") {
  std::string text;
  for (int i = from; i < to; ++i) text += Line(i, prefix);
  return text;
}

// Random bytes that hold no run of one value long enough to pass for filler.
std::string Noise(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xff);
  return bytes;
}

// An insertion into either file, short or long enough to take the windows through refills: the
// realigned pair stands on the first rows after it, and "*" then finds the next real difference.
TEST_F(RealignCommandTest, TextInsertionInEitherFileThenTheNextDifferenceInStep) {
  struct Case {
    int inserted;
    bool intoTwo;
  };
  for (const Case& c :
       {Case{5, true}, Case{5, false}, Case{1, true}, Case{700, true}, Case{2500, false}}) {
    SCOPED_TRACE(std::to_string(c.inserted) + (c.intoTwo ? " into file 2" : " into file 1"));
    const std::string tail = Lines(3000, 3400) + "changed\r\n" + Lines(3401, 3600);
    const std::string plain = Lines(0, 3000) + Lines(3000, 3600);
    const std::string grown = Lines(0, 3000) + Lines(0, c.inserted, "new ") + tail;
    // Before the difference: a few rows moved forward in both files alike.
    Load(c.intoTwo ? plain : grown, c.intoTwo ? grown : plain);
    EXPECT_EQ(Next(), "");
    EXPECT_EQ(Where(), Place(3000, 3000));
    EXPECT_EQ(Realign(), "");
    const int64_t one = c.intoTwo ? 3000 : 3000 + c.inserted;
    const int64_t two = c.intoTwo ? 3000 + c.inserted : 3000;
    EXPECT_EQ(Where(), Place(one, two));
    EXPECT_EQ(Comparison.MarkOffset, 0);
    EXPECT_EQ(Next(), "");
    EXPECT_EQ(Where(), Place(one + 400, two + 400));
  }
}

TEST_F(RealignCommandTest, TextDeletionAndAgreementUnderTheIgnoreRules) {
  // Lines 10..14 gone from file 2; file 2 spaces its words differently and has blank lines.
  std::string two = Lines(0, 10);
  for (int i = 15; i < 40; ++i)
    two += (i % 4 == 0 ? "\r\n" : "") + std::string("line  ") + std::to_string(i) + "\r\n";
  Modes.IgnoreChars = true;
  Modes.IgnoreSet.set(' ');
  Modes.IgnoreSet.set('\r');
  Modes.IgnoreSet.set('\n');
  Load(Lines(0, 40), two);
  EXPECT_EQ(Next(), "");
  EXPECT_EQ(Where(), Place(10, 10));
  EXPECT_EQ(Realign(), "");
  // Row 10 of file 2 is line 15; the blank row before line 16 is passed over by the search.
  EXPECT_EQ(Where(), Place(15, 10));
}

// Rows that agree already, and two files that never agree again within the look-ahead: a beep or
// a box, and nothing moves.
TEST_F(RealignCommandTest, NothingMovesWhenTheRowsAgreeOrNoAgreementIsNear) {
  struct Case {
    bool ascii;
    int width;
    std::string one, two;
    std::string message;  // "" for a beep
  };
  const std::string noise = Noise(5000, 1);
  const Case cases[] = {
      {true, 24, Lines(0, 50), Lines(0, 50), ""},
      {true, 24, Lines(0, 50), Lines(0, 12000, "other "),
       "No realignment found within 10000 lines..."},
      {true, 24, "", "", ""},
      {false, 24, noise, noise, ""},
      {false, 80, noise, Noise(5000, 2), "No realignment found within 1 MiB..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message + (c.ascii ? " text" : " hex"));
    Load(c.one, c.two, c.ascii, c.width);
    FileWindow& w = Comparison.WindowOne;
    w.currentRow = 2;  // inside both files' first fill, or their end marker
    Comparison.WindowTwo.currentRow = c.one.empty() ? 0 : 2;
    if (c.one.empty()) w.currentRow = 0;
    const Place before = Where();
    const long bells = BellsSoFar();
    EXPECT_EQ(Realign(), c.message);
    EXPECT_EQ(Where(), before);
    EXPECT_EQ(BellsSoFar() - bells, c.message.empty() ? 1 : 0);
  }
}

// Hex: bytes inserted into either file after a difference "*" marked; the cursors go to the first
// agreeing bytes and "*" finds the next real difference of the realigned pair.
TEST_F(RealignCommandTest, HexInsertionThenTheNextDifferenceInStep) {
  struct Case {
    int width;
    int inserted;
    bool intoTwo;
  };
  for (const Case& c :
       {Case{24, 7, true}, Case{80, 7, false}, Case{24, 100000, true}, Case{80, 48, true}}) {
    SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.inserted));
    const std::string base = Noise(300000, 3);
    std::string changed = base;
    changed[250000] ^= 0x55;
    const std::string grown = base.substr(0, 1000) + Noise(c.inserted, 4) + changed.substr(1000);
    const std::string& one = c.intoTwo ? base : grown;
    const std::string& two = c.intoTwo ? grown : base;
    Load(one, two, false, c.width);
    EXPECT_EQ(Next(), "");
    const Place marked = Where();
    ASSERT_TRUE(Comparison.HexDifferenceFound);
    ASSERT_EQ(one.substr(0, static_cast<size_t>(marked.first)),
              two.substr(0, static_cast<size_t>(marked.second)));
    EXPECT_EQ(Realign(), "");
    const Place realigned = Where();
    // The search starts behind the marked byte: the inserted bytes may begin like the ones after.
    EXPECT_EQ(one.substr(static_cast<size_t>(realigned.first), 64),
              two.substr(static_cast<size_t>(realigned.second), 64));
    EXPECT_EQ(realigned.second - realigned.first, c.intoTwo ? c.inserted : -c.inserted);
    EXPECT_LE(realigned.first, 1001 + (c.intoTwo ? 0 : c.inserted));
    EXPECT_EQ(Comparison.WindowOne.cursorColumn, Comparison.WindowTwo.cursorColumn);
    EXPECT_FALSE(Comparison.HexDifferenceFound);
    EXPECT_EQ(Next(), "");
    const int64_t at = c.intoTwo ? 250000 : 250000 + c.inserted;
    EXPECT_EQ(Where(), Place(at, at + (c.intoTwo ? c.inserted : -c.inserted)));
    EXPECT_EQ(Comparison.WindowOne.cursorColumn, Comparison.WindowTwo.cursorColumn);
    EXPECT_TRUE(Comparison.HexDifferenceFound);
  }
}

// In the hex view the realigned pair stands byte for byte: file 2's rows are re-based so that its
// agreeing byte is in the column of file 1's, the offsets stay the true ones, "*" goes on in step,
// and the next load ("T", or "X" there and back) starts both files' rows at byte 0 again.
TEST_F(RealignCommandTest, HexRowsAreLinedUpByteForByte) {
  struct Case {
    int width;
    bool intoTwo;
  };
  for (const Case& c : {Case{24, true}, Case{24, false}, Case{80, true}, Case{80, false}}) {
    SCOPED_TRACE(std::to_string(c.width) + (c.intoTwo ? " into 2" : " into 1"));
    const std::string base = Noise(20000, 5);
    std::string changed = base;
    changed[9000] ^= 0x55;
    const std::string grown = base.substr(0, 1000) + "12345" + changed.substr(1000);
    const std::string& one = c.intoTwo ? base : grown;
    const std::string& two = c.intoTwo ? grown : base;
    for (bool top : {true, false}) {
      Load(one, two, false, c.width);
      EXPECT_EQ(Next(), "");
      EXPECT_EQ(Realign(), "");
      const FileWindow& w1 = Comparison.WindowOne;
      const FileWindow& w2 = Comparison.WindowTwo;
      const Place realigned = Where();
      EXPECT_EQ(realigned.second - realigned.first, c.intoTwo ? 5 : -5);
      EXPECT_EQ(one.substr(static_cast<size_t>(realigned.first), 64),
                two.substr(static_cast<size_t>(realigned.second), 64));
      EXPECT_EQ(w1.cursorColumn, w2.cursorColumn);
      EXPECT_EQ(w1.rowOrigin, 0);
      EXPECT_EQ(w2.rowOrigin, ((realigned.second - realigned.first) % c.width + c.width) % c.width);
      // From the agreeing bytes on, the current rows hold the same bytes column for column.
      const size_t from = w1.cursorColumn;
      const size_t rest = static_cast<size_t>(c.width) - from;
      EXPECT_EQ(
          std::string(reinterpret_cast<const char*>(RowData(w1, w1.currentRow)) + from, rest),
          std::string(reinterpret_cast<const char*>(RowData(w2, w2.currentRow)) + from, rest));
      EXPECT_EQ(Next(), "");
      const int64_t at = c.intoTwo ? 9000 : 9005;
      EXPECT_EQ(Where(), Place(at, at + (c.intoTwo ? 5 : -5)));
      EXPECT_EQ(w1.cursorColumn, w2.cursorColumn);
      EXPECT_TRUE(Comparison.HexDifferenceFound);
      if (top) {
        TopCommand();
      } else {
        HexWidthCommand();
        HexWidthCommand();
      }
      EXPECT_TRUE(Comparison.ReloadRequested);
      Comparison.ReloadRequested = false;
      // The load cycle reopens both files.
      OpenWindow(Comparison.WindowOne, dir + "one", 1);
      OpenWindow(Comparison.WindowTwo, dir + "two", 2);
      EXPECT_EQ(w1.rowOrigin, 0);
      EXPECT_EQ(w2.rowOrigin, 0);
      EXPECT_EQ(Where(), Place(0, 0));
    }
  }
}

// Bytes inserted at file 1's very start, any count that is no multiple of the row width: R from
// the top lines both files up on their agreeing bytes, file 2 on its byte 0 (a row cannot begin
// before a file's first byte, so file 1's rows are the ones re-based then).
TEST_F(RealignCommandTest, HexBytesInsertedAtTheStartOfFileOne) {
  const std::string base = Noise(20000, 9);
  for (const int width : {24, 80}) {
    for (const int inserted : {1, 5, 23, 25, 47, 79}) {
      SCOPED_TRACE(std::to_string(width) + " wide, " + std::to_string(inserted) + " inserted");
      Load(Noise(static_cast<size_t>(inserted), 3) + base, base, false, width);
      EXPECT_EQ(Realign(), "");
      const FileWindow& w1 = Comparison.WindowOne;
      const FileWindow& w2 = Comparison.WindowTwo;
      EXPECT_EQ(Where(), Place(inserted, 0));
      EXPECT_EQ(w1.cursorColumn, w2.cursorColumn);
      for (const FileWindow* w : {&w1, &w2}) {
        EXPECT_GE(w->rowOrigin, 0);
        EXPECT_LT(w->rowOrigin, width);
        EXPECT_LE(w->rowOrigin, HexRowStart(*w, w->currentRow) + w->cursorColumn);
      }
      const size_t from = w1.cursorColumn;
      const size_t rest = static_cast<size_t>(width) - from;
      EXPECT_EQ(
          std::string(reinterpret_cast<const char*>(RowData(w1, w1.currentRow)) + from, rest),
          std::string(reinterpret_cast<const char*>(RowData(w2, w2.currentRow)) + from, rest));
    }
  }
}

// After R has re-based file 2's rows, G and the find still land on true file offsets; a byte
// before the origin is on no row, so G takes the rows back to byte 0 for it.
TEST_F(RealignCommandTest, GoAndFindCountFromTheRowOrigin) {
  for (int width : {24, 80}) {
    SCOPED_TRACE(width);
    const std::string base = Noise(20000, 6);
    std::string two = base.substr(0, 1000) + "12345" + base.substr(1000);
    two.replace(15003, 6, "needle");
    Load(base, two, false, width);
    EXPECT_EQ(Next(), "");
    EXPECT_EQ(Realign(), "");
    FileWindow& w2 = Comparison.WindowTwo;
    ASSERT_EQ(w2.rowOrigin, 5);
    EXPECT_TRUE(GoToByte(w2, 12345));
    EXPECT_EQ(Where().second, 12345);
    bool found = false;
    SearchFile("needle", false, w2, 1, found, {});
    EXPECT_TRUE(found);
    EXPECT_EQ(Where().second, 15003);
    EXPECT_TRUE(GoToByte(w2, 3));
    EXPECT_EQ(w2.rowOrigin, 0);
    EXPECT_EQ(Where().second, 3);
  }
}

// A key waiting before the look-ahead is read stops the search: nothing moves. Without the key
// the same pair is realigned.
TEST_F(RealignCommandTest, AWaitingKeyStopsTheSearch) {
  for (bool ascii : {true, false}) {
    SCOPED_TRACE(ascii ? "text" : "hex");
    const std::string base = ascii ? Lines(0, 60000) : Noise(900000, 5);
    const std::string two = base.substr(0, 500000) + "inserted\r\n" + base.substr(500000);
    for (bool key : {true, false}) {
      Load(base, two, ascii);
      for (int i = 0; i < 3 && Next().empty() && Where().first < 1000; ++i) {
      }
      const Place before = Where();
      StartHeadlessScript({});
      if (key) {
        ScriptStep step;
        step.key = KeyEvent{'x', 0};
        step.typeahead = true;
        HeadlessScript.push_back(step);
      }
      const long bells = BellsSoFar();
      EXPECT_EQ(Realign(), "");
      StartHeadlessScript({});
      EXPECT_EQ(BellsSoFar(), bells);
      if (key)
        EXPECT_EQ(Where(), before);
      else
        EXPECT_NE(Where(), before);
    }
  }
}

TEST_F(RealignCommandTest, ZoomedOrSingleFileBeeps) {
  Load(Lines(0, 20), Lines(0, 3) + Lines(5, 20));
  Comparison.WindowOne.currentRow = Comparison.WindowTwo.currentRow = 3;
  for (bool zoomed : {true, false}) {
    Comparison.Zoomed = zoomed;
    Comparison.SingleFile = !zoomed;
    const long bells = BellsSoFar();
    EXPECT_EQ(Realign(), "");
    EXPECT_EQ(BellsSoFar(), bells + 1);
    EXPECT_EQ(Where(), Place(3, 3));
  }
}

}  // namespace
