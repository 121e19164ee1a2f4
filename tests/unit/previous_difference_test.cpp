#include "display/previous_difference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/settings.h"
#include "display/mismatch_search.h"
#include "oracle_support.h"
#include "platform/headless.h"
#include "unit/bell_probe.h"
#include "windows/block_scan.h"
#include "windows/file_window.h"
#include "windows/pair_context.h"
#include "windows/window_landing.h"

namespace {

constexpr char NoneBefore[] = "No difference before this point...";

class PreviousDifferenceTest : public OracleTest {
 protected:
  PreviousDifferenceTest() : OracleTest("mp-previous") {}
  void Load(const std::string& one, const std::string& two, bool ascii = true, int width = 24) {
    LoadPair(dir, one, two, ascii, width);
  }
  // One search back (or forward); returns its message ("" for none).
  std::string Previous() {
    HeadlessBoxes.clear();
    PreviousMismatch(PairNow(knobs));
    EXPECT_LE(HeadlessBoxes.size(), 1u);
    return HeadlessBoxes.empty() ? "" : HeadlessBoxes[0];
  }
  std::string Next() {
    HeadlessBoxes.clear();
    NextMismatch(knobs);
    return HeadlessBoxes.empty() ? "" : HeadlessBoxes[0];
  }
  ScanKnobs knobs;
};

// Where both windows stand and what is marked.
struct Standing {
  int64_t row1, row2;
  int column1, column2;
  int mark;
  bool operator==(const Standing&) const = default;
};
Standing Now() {
  return Standing{Comparison.WindowOne.currentRow, Comparison.WindowTwo.currentRow,
                  Comparison.WindowOne.cursorColumn, Comparison.WindowTwo.cursorColumn,
                  Comparison.MarkOffset};
}
std::ostream& operator<<(std::ostream& out, const Standing& s) {
  return out << "rows " << s.row1 << "/" << s.row2 << " columns " << s.column1 << "/" << s.column2
             << " mark " << s.mark;
}

std::string Lines(int count, const std::string& prefix = "line ") {
  std::string text;
  for (int i = 0; i < count; ++i) text += prefix + std::to_string(i) + "\n";
  return text;
}

// The round trips a user makes: "*" three times then P twice lands on the first difference as
// "*" marked it; "*" after P goes on to the difference after it; P from the first one says
// there is none before and nothing moves.
TEST_F(PreviousDifferenceTest, GoesBackOverTheDifferencesTheSearchForwardFound) {
  std::string one = Lines(5000);
  std::string two = one;
  two[40] = 'X';     // line 5
  two[12000] = 'Y';  // far enough for the window to have been refilled
  two[30000] = 'Z';
  two.insert(30500, "  \t  ");  // alike with blanks left out
  struct Case {
    bool ascii;
    int width;
    bool ignore;
  };
  const Case cases[] = {{true, 24, false}, {true, 24, true}, {false, 24, false}, {false, 80, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ascii) + " " + std::to_string(c.width) + " " +
                 std::to_string(c.ignore));
    Modes.IgnoreChars = c.ignore;
    Load(one, two, c.ascii, c.width);
    std::vector<Standing> found;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(Next(), "");
      found.push_back(Now());
    }
    EXPECT_EQ(Previous(), "");
    EXPECT_EQ(Now(), found[1]);
    EXPECT_EQ(Previous(), "");
    EXPECT_EQ(Now(), found[0]);
    EXPECT_EQ(Next(), "");
    EXPECT_EQ(Now(), found[1]);
    EXPECT_EQ(Previous(), "");
    EXPECT_EQ(Previous(), NoneBefore);
    EXPECT_EQ(Now(), found[0]);
    EXPECT_EQ(Next(), "");
    EXPECT_EQ(Now(), found[1]);
  }
}

// Back from the ends of both files, or of one: the nearest differing pair, the end marker row of
// a shorter file included; an empty file's one row pairs with the other file's last.
TEST_F(PreviousDifferenceTest, FromTheEndsOfTheFiles) {
  struct Case {
    const char* one;
    const char* two;
    bool ascii;
    const char* message;
    Standing after;
  };
  const Case cases[] = {
      {"a\nb\nc\n", "a\nb\nc\n", true, NoneBefore, {3, 3, 0, 0, 0}},
      {"a\nb\nc\n", "a\nx\nc\n", true, "", {1, 1, 0, 0, 1}},
      {"a\nb\n", "a\nb\nc\n", true, "", {1, 2, 0, 0, 1}},  // the rows before the ends
      {"", "abc\n", true, "", {0, 0, 0, 0, 1}},
      {"", "", true, NoneBefore, {1, 1, 0, 0, 0}},
      {"abcdef", "abXdef", false, "", {0, 0, 2, 2, 1}},
      {"abcdef", "abcdef", false, NoneBefore, {1, 1, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.one) + " / " + c.two);
    Load(c.one, c.two, c.ascii);
    for (FileWindow* w : {&Comparison.WindowOne, &Comparison.WindowTwo})
      while (!(w->atEnd && w->currentRow == w->lastRow)) MoveForward(*w);
    EXPECT_EQ(Previous(), c.message);
    EXPECT_EQ(Now(), c.after);
    EXPECT_EQ(Comparison.HexDifferenceFound, !c.ascii && c.message[0] == 0);
  }
}

// Where line `k` of Lines() begins.
int64_t LineStart(int k) {
  int64_t at = 0;
  for (int i = 0; i < k; ++i)
    at += static_cast<int64_t>(("line " + std::to_string(i) + "\n").size());
  return at;
}

// Among the rows a window holds it goes back as the Up key does; before them the window is
// rebuilt as forward moves from the file's start leave it.
TEST_F(PreviousDifferenceTest, LandsAsTheUpKeyOrAsForwardMovesFromTheStart) {
  const std::string one = Lines(20000);
  for (bool ascii : {true, false}) {
    SCOPED_TRACE(ascii);
    // A difference far behind the rows held, and one among them.
    for (const int64_t at : {LineStart(5) + 2, ascii ? LineStart(14990) + 2 : int64_t{191765}}) {
      std::string two = one;
      two[static_cast<size_t>(at)] = '#';
      Load(one, two, ascii);
      for (FileWindow* w : {&Comparison.WindowOne, &Comparison.WindowTwo})
        MoveForwardTo(*w, ascii ? 15000 : 8000);
      const FileWindow& w = Comparison.WindowOne;
      const int64_t firstBefore = w.firstRow;
      ASSERT_GT(firstBefore, 0);
      EXPECT_EQ(Previous(), "");
      EXPECT_EQ(w.firstRow, at < 100 ? 0 : firstBefore);
      if (ascii) {
        EXPECT_LE(w.rowOffset[w.currentRow - w.firstRow], at);
        EXPECT_GT(w.rowOffset[w.currentRow - w.firstRow] + LineWidth, at);
      } else {
        EXPECT_EQ(HexRowStart(w, w.currentRow) + w.cursorColumn, at);
      }
      EXPECT_EQ(Comparison.WindowTwo.currentRow, w.currentRow);
    }
  }
}

// Bytes before a hex row origin are on no row: the walk back ends at the first byte shown.
TEST_F(PreviousDifferenceTest, HexRowsThatBeginLaterHideTheBytesBefore) {
  Load("abcdefghijklmnop", "abXdefghijklmnop", false);
  RebaseRows(Comparison.WindowOne, 3, 10);
  RebaseRows(Comparison.WindowTwo, 3, 10);
  EXPECT_EQ(Previous(), NoneBefore);
  RebaseRows(Comparison.WindowOne, 0, 10);
  RebaseRows(Comparison.WindowTwo, 0, 10);
  EXPECT_EQ(Previous(), "");
  EXPECT_EQ(Comparison.WindowOne.cursorColumn, 2);
}

// A key stops a long walk back within the pool's stretches, in long runs of blank rows and of
// ignored bytes: nothing is said or marked, the key stays queued, and P again goes on from there
// to where one P lands.
TEST_F(PreviousDifferenceTest, AWaitingKeyStopsItAndPAgainGoesOn) {
  std::string big;
  for (int i = 0; i < 300000; ++i) big += "a line of the file " + std::to_string(i) + "\n";
  std::string bigChanged = big;
  bigChanged[5] = '#';
  const std::string blankLines = "a\nb\n" + std::string(500000, '\n') + "end\n";
  const std::string zeros = "ab" + std::string(8000000, '\0') + "z";
  struct Case {
    bool ascii, ignore;
    const std::string &one, &two;
    long pollsBefore;
  };
  const std::string tail = "a\nc\nend\n";
  const std::string shortTail = "acz";
  knobs.blockBytes = 64 * 1024;  // many turns of the workers, each with a look for the key
  const Case cases[] = {
      {true, false, big, bigChanged, 10},
      {false, false, big, bigChanged, 10},
      {true, true, blankLines, tail, 20},
      {false, true, zeros, shortTail, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ascii) + " " + std::to_string(c.ignore));
    Modes.IgnoreChars = c.ignore;
    SetIgnoreMember(0, c.ignore);
    // Where one P from the ends lands.
    Load(c.one, c.two, c.ascii);
    for (FileWindow* w : {&Comparison.WindowOne, &Comparison.WindowTwo})
      while (!(w->atEnd && w->currentRow == w->lastRow)) MoveForward(*w);
    ASSERT_EQ(Previous(), "");
    const Standing landing = Now();
    Load(c.one, c.two, c.ascii);
    for (FileWindow* w : {&Comparison.WindowOne, &Comparison.WindowTwo})
      while (!(w->atEnd && w->currentRow == w->lastRow)) MoveForward(*w);
    ScriptStep key;
    key.key = KeyEvent{'x', 0};
    key.typeahead = true;
    key.pollsBefore = c.pollsBefore;
    HeadlessScript.push_back(key);
    EXPECT_EQ(Previous(), "");
    EXPECT_NE(Now(), landing);
    EXPECT_EQ(Comparison.MarkOffset, c.ascii ? 0 : 1);  // nothing marked
    EXPECT_FALSE(Comparison.HexDifferenceFound);
    ASSERT_TRUE(HeadlessKeyWaiting());  // the key is still there for the command loop
    EXPECT_EQ(HeadlessReadKey().code, 'x');
    EXPECT_EQ(Previous(), "");
    EXPECT_EQ(Now(), landing);
  }
}

TEST_F(PreviousDifferenceTest, ZoomedOrSingleFileOnlyBeeps) {
  Modes.BellOn = true;
  Load("a\r\nb\r\n", "b\r\nb\r\n");
  MoveForward(Comparison.WindowOne);
  MoveForward(Comparison.WindowTwo);
  const long before = BellsSoFar();
  Comparison.Zoomed = true;
  EXPECT_EQ(Previous(), "");
  Comparison.Zoomed = false;
  Comparison.SingleFile = true;
  EXPECT_EQ(Previous(), "");
  Comparison.SingleFile = false;
  EXPECT_EQ(BellsSoFar(), before + 2);
  EXPECT_EQ(Comparison.WindowOne.currentRow, 1);
  EXPECT_FALSE(Comparison.CompareStarted);
}

}  // namespace
