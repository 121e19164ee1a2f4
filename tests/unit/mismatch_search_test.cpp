/*
 * Runs the mismatch search on generated file pairs and checks the message it shows, the row and
 * column the windows stop on, and the mark. A test sets the ignore settings, writes and opens its
 * pair through Load, then calls Search once for each stop it expects. The place of the last stop
 * lives in the global Comparison record, so a second Search goes on from the first one, while a
 * new Load starts over. An empty message means the search stopped without a box, on a difference
 * or for a waiting key.
 */
#include "display/mismatch_search.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/settings.h"
#include "display/screen_layout.h"
#include "oracle_support.h"
#include "platform/headless.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "unit/bell_probe.h"
#include "windows/block_scan.h"
#include "windows/file_window.h"

namespace {

class MismatchSearchTest : public OracleTest {
 protected:
  MismatchSearchTest() : OracleTest("mp-search") {}
  // Loads both files the way the command loop does.
  void Load(const std::string& one, const std::string& two, bool ascii = true, int width = 24) {
    LoadPair(dir, one, two, ascii, width);
  }
  // One search; returns its message ("" for none).
  std::string Search() {
    HeadlessBoxes.clear();
    NextMismatch(knobs);
    EXPECT_LE(HeadlessBoxes.size(), 1u);
    return HeadlessBoxes.empty() ? "" : HeadlessBoxes[0];
  }
  ScanKnobs knobs;
};

// Rows are numbered and end in CR LF, so Lines(500) is byte for byte the beginning of Lines(501);
// the prefix test rests on that.
std::string Lines(int count, const std::string& prefix = "line ") {
  std::string text;
  for (int i = 0; i < count; ++i) text += prefix + std::to_string(i) + "\r\n";
  return text;
}

TEST_F(MismatchSearchTest, IdenticalFilesAndTheSearchRepeatedAtTheirEnd) {
  struct Case {
    bool ascii;
    int width;
    bool ignore;
    const char* first;
  };
  const Case cases[] = {
      {true, 24, false, "Files are identical..."},
      {true, 24, true, "Files are identical (ignoring some characters) ..."},
      {false, 24, false, "Files are identical..."},
      {false, 80, true, "Files are identical (ignoring some characters) ..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ascii) + " " + std::to_string(c.width));
    Modes.IgnoreChars = c.ignore;
    const std::string text = Lines(2000);
    Load(text, text, c.ascii, c.width);
    EXPECT_EQ(Search(), c.first);
    EXPECT_TRUE(Comparison.WindowOne.atEnd &&
                Comparison.WindowOne.currentRow == Comparison.WindowOne.lastRow);
    EXPECT_TRUE(Comparison.WindowTwo.atEnd &&
                Comparison.WindowTwo.currentRow == Comparison.WindowTwo.lastRow);
    EXPECT_EQ(Comparison.MarkOffset, 0);
    EXPECT_EQ(Search(), "From start of this comparison, files are alike...");
  }
}

// File 1 cut short after it was opened, file 2 going on with zero bytes: the read that finds
// nothing where file 1's size promised more ends it there, and the search stops on the pair of
// its end marker and file 2's next row (or byte). A key typed long after the search should have
// ended stops it if it spins instead.
TEST_F(MismatchSearchTest, AFileCutShortAfterOpeningEndsAtItsNewEnd) {
  constexpr int64_t Cut = 3 << 20;
  const std::string text = Lines(400000).substr(0, Cut);
  for (bool ascii : {true, false}) {
    SCOPED_TRACE(ascii ? "text" : "hex");
    Load(text, text, ascii);
    for (const char* name : {"one", "two"})
      ASSERT_EQ(truncate((dir + name).c_str(), int64_t{64} << 20), 0);
    OpenWindow(Comparison.WindowOne, dir + "one", 1);  // opened at 64 MB
    OpenWindow(Comparison.WindowTwo, dir + "two", 2);
    ASSERT_EQ(truncate((dir + "one").c_str(), Cut), 0);
    HeadlessScript = {ScriptStep{KeyEvent{'x', 0}, false, true, 2000000}};  // the late key
    EXPECT_EQ(Search(), "");
    StartHeadlessScript({});
    EXPECT_TRUE(Comparison.WindowOne.atEnd &&
                Comparison.WindowOne.currentRow == Comparison.WindowOne.lastRow);
    EXPECT_EQ(Comparison.WindowOne.readOffset, Cut);
    const FileWindow& w2 = Comparison.WindowTwo;
    // rowOffset is indexed from firstRow, not from the start of the file; in hex the position is
    // worked out from row and column.
    EXPECT_EQ(ascii ? w2.rowOffset[w2.currentRow - w2.firstRow]
                    : w2.currentRow * Modes.HexWidth + w2.cursorColumn,
              Cut);
  }
}

TEST_F(MismatchSearchTest, DifferentFirstLinesStopOnRowZero) {
  Load("abc\r\nsame\r\n", "abd\r\nsame\r\n");
  EXPECT_EQ(Search(), "");
  EXPECT_EQ(Comparison.WindowOne.currentRow, 0);
  EXPECT_EQ(Comparison.WindowTwo.currentRow, 0);
  // The rows first differ at column 2, c against d, and the mark counts from 1, which leaves 0 for
  // no mark.
  EXPECT_EQ(Comparison.MarkOffset, 3);
  EXPECT_TRUE(Comparison.CompareStarted);
  // The next search steps past the pair on row 0.
  EXPECT_EQ(Search(), "From start of this comparison, files are alike...");
  EXPECT_EQ(Comparison.WindowOne.currentRow, 2);
}

TEST_F(MismatchSearchTest, FileOneAPrefixOfFileTwo) {
  Load(Lines(500), Lines(501));
  EXPECT_EQ(Search(), "");
  EXPECT_EQ(Comparison.WindowOne.currentRow, Comparison.WindowOne.lastRow);
  EXPECT_TRUE(Comparison.WindowOne.atEnd);
  EXPECT_EQ(Comparison.WindowTwo.currentRow, 500);
  EXPECT_EQ(Comparison.MarkOffset, 0);

  // Hex: the shorter file ends on its marker row whether its final row is full or not, and the
  // longer one stands on the byte after it; nothing is marked.
  for (size_t size : {size_t{30}, size_t{48}}) {
    SCOPED_TRACE(size);
    Load(std::string(size, 'x'), std::string(100, 'x'), false, 24);
    EXPECT_EQ(Search(), "");
    EXPECT_EQ(Comparison.WindowOne.currentRow, Comparison.WindowOne.lastRow);
    // Size 30 ends inside a row, so file 2 stands on row 1, column 6; size 48 fills two rows, so
    // it stands on row 2, column 0.
    EXPECT_EQ(Comparison.WindowTwo.currentRow * 24 + Comparison.WindowTwo.cursorColumn,
              static_cast<int64_t>(size));
    EXPECT_TRUE(Comparison.HexDifferenceFound);
    EXPECT_EQ(Comparison.MarkOffset, 0);
  }
}

TEST_F(MismatchSearchTest, AZeroByteIsNotThePaddingOfAShorterFile) {
  // The length is given because a plain C string would end at the zero. File 2 is thus 3 bytes
  // long, and its third byte must count as a difference though file 1 has nothing there to compare
  // it with.
  Load(std::string("AB"), std::string("AB\0", 3), false, 24);
  EXPECT_EQ(Search(), "");
  EXPECT_TRUE(Comparison.HexDifferenceFound);
  EXPECT_EQ(Comparison.WindowOne.currentRow, Comparison.WindowOne.lastRow);
  EXPECT_EQ(Comparison.WindowTwo.cursorColumn, 2);
  EXPECT_EQ(Comparison.MarkOffset, 0);
}

TEST_F(MismatchSearchTest, BlankLinesIgnored) {
  Modes.IgnoreChars = true;
  struct Case {
    bool carriageReturn, lineFeed;
    const char* message;
  };
  const Case cases[] = {
      {true, false, "Files are identical (ignoring some characters) ..."},
      {false, true, "Files are identical (ignoring some characters) ..."},
      {false, false, ""},
  };
  for (const Case& c : cases) {
    SetIgnoreMember(13, c.carriageReturn);
    SetIgnoreMember(10, c.lineFeed);
    // Without the blank rows both files come down to a, b, c. Carriage return or line feed in the
    // set is enough for that; with neither, the empty second row of file 1 meets b and the search
    // stops without a message.
    Load("a\r\n\r\n  \r\nb\r\n\t\r\nc\r\n", "a\r\nb\r\n\r\n\r\nc\r\n \r\n");
    EXPECT_EQ(Search(), c.message);
  }
}

TEST_F(MismatchSearchTest, EveryOtherLineDiffering) {
  std::string one, two;
  for (int i = 0; i < 1000; ++i) {
    one += "row " + std::to_string(i) + "\r\n";
    two += (i % 2 ? "other " : "row ") + std::to_string(i) + "\r\n";
  }
  Load(one, two);
  // Odd rows differ from their first character, so there are 500 stops, on rows 1 to 999, and each
  // search has to step past the row marked before.
  for (int64_t expected = 1; expected < 1000; expected += 2) {
    ASSERT_EQ(Search(), "");
    ASSERT_EQ(Comparison.WindowOne.currentRow, expected);
    ASSERT_EQ(Comparison.WindowTwo.currentRow, expected);
    ASSERT_EQ(Comparison.MarkOffset, 1);
  }
  EXPECT_EQ(Search(), "From start of this comparison, files are alike...");
}

TEST_F(MismatchSearchTest, HexRestartsAfterTheMarkedByte) {
  std::string one(200, 'a'), two(200, 'a');
  two[5] = 'b';
  two[6] = 'b';
  two[130] = 'c';
  Load(one, two, false, 24);
  // Bytes 5 and 6 are neighbours, which shows that the search restarts at the next byte and not at
  // the next row. Byte 130 is row 5, column 10.
  const int64_t stops[] = {5, 6, 130};
  for (const int64_t at : stops) {
    ASSERT_EQ(Search(), "");
    EXPECT_EQ(Comparison.WindowOne.currentRow, at / 24);
    EXPECT_EQ(Comparison.WindowOne.cursorColumn, at % 24);
    EXPECT_EQ(Comparison.WindowTwo.cursorColumn, at % 24);
    EXPECT_EQ(Comparison.MarkOffset, 1);
  }
  EXPECT_EQ(Search(), "From start of this comparison, files are alike...");
}

TEST_F(MismatchSearchTest, AWaitingKeyStopsALongSearchAndStaysQueued) {
  std::string big;
  for (int i = 0; i < 300000; ++i) big += "a line of the file " + std::to_string(i) + "\n";
  // Long runs that only one file has: blank lines skipped, ignored bytes passed over.
  const std::string blankLines = "a\n" + std::string(500000, '\n') + "end\n";
  const std::string zeros = "a" + std::string(8000000, '\0') + "b";
  struct Case {
    bool ascii, ignore;
    const std::string &one, &two;
    long pollsBefore;
  };
  const std::string tail = "a\nend\n";
  const std::string shortTail = "ab";
  // Blocks small enough that the workers take many turns, each with a look for the key.
  knobs.blockBytes = 64 * 1024;
  // The big pair is alike, so nothing but the key can stop it before the end. In the last two
  // cases file 1 has a long run to pass over while file 2 is already at its next line or byte.
  const Case cases[] = {
      {true, false, big, big, 0},         {true, false, big, big, 40},
      {false, false, big, big, 0},        {false, false, big, big, 40},
      {true, true, blankLines, tail, 20}, {false, true, zeros, shortTail, 20},
  };
  for (const Case& c : cases) {
    Modes.IgnoreChars = c.ignore;
    SetIgnoreMember(0, c.ignore);
    Load(c.one, c.two, c.ascii);
    ScriptStep key;
    key.key = KeyEvent{'x', 0};
    key.typeahead = true;
    key.pollsBefore = c.pollsBefore;
    HeadlessScript.push_back(key);
    EXPECT_EQ(Search(), "");
    EXPECT_FALSE(Comparison.WindowOne.atEnd &&
                 Comparison.WindowOne.currentRow == Comparison.WindowOne.lastRow);
    EXPECT_LE(Comparison.WindowOne.firstRow, Comparison.WindowOne.currentRow);
    EXPECT_LE(Comparison.WindowOne.currentRow, Comparison.WindowOne.lastRow);
    // These are the values LoadPair sets, so the 1 in hex is no sign of a find.
    EXPECT_EQ(Comparison.MarkOffset, c.ascii ? 0 : 1);  // nothing marked
    // Asserted, so that the read below is not tried without a key; that read also takes the key
    // out before the next case.
    ASSERT_TRUE(HeadlessKeyWaiting());  // the key is still there for the command loop
    EXPECT_EQ(HeadlessReadKey().code, 'x');
  }
}

TEST_F(MismatchSearchTest, ZoomedOrSingleFileOnlyBeeps) {
  Modes.BellOn = true;
  Load("a\r\n", "b\r\n");
  const long before = BellsSoFar();
  Comparison.Zoomed = true;
  Search();
  Comparison.Zoomed = false;
  Comparison.SingleFile = true;
  Search();
  Comparison.SingleFile = false;
  EXPECT_EQ(BellsSoFar(), before + 2);
  // The files differ on row 0, where a real search would stop too, so the row alone proves little;
  // CompareStarted still being false shows that no comparison began.
  EXPECT_EQ(Comparison.WindowOne.currentRow, 0);
  EXPECT_FALSE(Comparison.CompareStarted);
}

}  // namespace
