// The next-mismatch search against a plain step-by-step model of its rules, on many generated
// file pairs. The model works on windows of its own, filled by the real FillWindow, one row or
// one byte at a time; the real search must stop where the model stops and leave every window
// field as the model leaves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/settings.h"
#include "display/mismatch_search.h"
#include "display/screen_layout.h"
#include "oracle_support.h"
#include "platform/headless.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "windows/block_scan.h"
#include "windows/file_window.h"

namespace {

using namespace std::string_view_literals;

// ---------------------------------------------------------------------------------------------
// The model.

WindowStorage ModelStorageOne;
WindowStorage ModelStorageTwo;
// Twins of Comparison.WindowOne and WindowTwo. They open the same files and make the same moves,
// so after every search the fields of each pair can be compared.
FileWindow ModelOne;
FileWindow ModelTwo;
// The model's counterparts of Comparison.CompareStarted and HexDifferenceFound. MarkOffset has no
// counterpart: the model writes the shared Comparison field, so a caller must save the real
// search's result before running the model.
bool ModelCompareStarted = false;
bool ModelHexDifferenceFound = false;

// A row is stored with its length in byte 0 and its characters after it.
std::string ModelRowText(const FileWindow& w) {
  const uint8_t* row = RowData(w, w.currentRow);
  return std::string(reinterpret_cast<const char*>(row + 1), row[0]);
}

bool ModelBlankRowsIgnored() {
  return Modes.IgnoreChars && (InIgnoreSet(13) || InIgnoreSet(10));
}

void ModelSkipBlankRows(FileWindow& w) {
  while (ModelCompared(ModelRowText(w)).empty() && w.currentRow < w.lastRow) {
    ++w.currentRow;
    ShiftThreshold(w);
  }
}

void ModelFirstDifference(const std::string& a, const std::string& b) {
  Comparison.MarkOffset = 1;
  ModelOne.cursorColumn = 0;
  ModelTwo.cursorColumn = 0;
  uint8_t& ca = ModelOne.cursorColumn;
  uint8_t& cb = ModelTwo.cursorColumn;
  if (ModelMarkUnderRules(a, b, ca, cb)) return;
  const auto in = [](const std::string& s, int p) { return static_cast<uint8_t>(s[p - 1]); };
  if (Modes.IgnoreChars) {
    for (;;) {
      while (ca + 1 < static_cast<int>(a.size()) && InIgnoreSet(in(a, ca + 1))) ++ca;
      while (cb + 1 < static_cast<int>(b.size()) && InIgnoreSet(in(b, cb + 1))) ++cb;
      if (a.empty() || b.empty() || ca + 1 > static_cast<int>(a.size()) ||
          cb + 1 > static_cast<int>(b.size()))
        break;
      if (in(a, ca + 1) != in(b, cb + 1)) break;
      ++ca;
      ++cb;
    }
  } else {
    while (Comparison.MarkOffset <= static_cast<int>(a.size()) &&
           Comparison.MarkOffset <= static_cast<int>(b.size()) &&
           a[Comparison.MarkOffset - 1] == b[Comparison.MarkOffset - 1])
      ++Comparison.MarkOffset;
  }
}

std::string ModelMessage(bool end1, bool end2, bool fromStart) {
  if (end1 && end2) {
    if (!fromStart) return "From start of this comparison, files are alike...";
    const bool ignoring =
        Modes.IgnoreChars || Modes.IgnoreCase || (Modes.AsciiMode && !Modes.IgnorePatterns.empty());
    return ignoring ? "Files are identical (ignoring some characters) ..."
                    : "Files are identical...";
  }
  return end1 ? "Stopped search because reached end of File 1..."
              : "Stopped search because reached end of File 2...";
}

std::string ModelTextSearch() {
  FileWindow& w1 = ModelOne;
  FileWindow& w2 = ModelTwo;
  Comparison.MarkOffset = 0;
  bool end1 = false, end2 = false, stop = false;
  const bool fromStart = w1.currentRow == 0 && w2.currentRow == 0 && !ModelCompareStarted;
  if (fromStart) {
    ModelCompareStarted = true;
  } else if (w1.currentRow < w1.lastRow && w2.currentRow < w2.lastRow) {
    ++w1.currentRow;
    ++w2.currentRow;
  } else {
    end1 = w1.currentRow >= w1.lastRow && w1.atEnd;
    end2 = w2.currentRow >= w2.lastRow && w2.atEnd;
  }
  if (end1 || end2) stop = true;
  if (ModelBlankRowsIgnored()) {
    ModelSkipBlankRows(w1);
    ModelSkipBlankRows(w2);
  }
  bool equal = ModelCompared(ModelRowText(w1)) == ModelCompared(ModelRowText(w2));
  while (equal && !stop) {
    FileWindow* windows[] = {&w1, &w2};
    bool* ends[] = {&end1, &end2};
    for (int i = 0; i < 2; ++i) {
      FileWindow& w = *windows[i];
      if (ModelBlankRowsIgnored()) ModelSkipBlankRows(w);
      if (w.currentRow >= w.lastRow && w.atEnd) {
        *ends[i] = true;
        w.currentRow = std::max<int64_t>(w.lastRow, 0);
        stop = true;
      } else {
        ShiftThreshold(w);
      }
    }
    equal = ModelCompared(ModelRowText(w1)) == ModelCompared(ModelRowText(w2));
    if (equal) {
      ++w1.currentRow;
      ++w2.currentRow;
    }
  }
  w1.currentRow = std::min(w1.currentRow, w1.lastRow);
  w2.currentRow = std::min(w2.currentRow, w2.lastRow);
  std::string message;
  if (end1 || end2) {
    if (equal) message = ModelMessage(end1, end2, fromStart);
  } else if (!equal) {
    ModelFirstDifference(ModelRowText(w1), ModelRowText(w2));
  } else {
    Comparison.MarkOffset = 0;
    w1.cursorColumn = 0;
    w2.cursorColumn = 0;
  }
  return message;
}

// A position holds a file byte when it lies before the file's end.
bool ModelFileByte(const FileWindow& w, int64_t p) {
  return w.firstRow * Modes.HexWidth + p < w.fileSize;
}

std::string ModelHexSearch() {
  FileWindow& w1 = ModelOne;
  FileWindow& w2 = ModelTwo;
  const int64_t w = Modes.HexWidth;
  // From the start only when both begin on their first byte, not after a difference found.
  const auto atFirstByte = [](const FileWindow& f) {
    return f.currentRow == 0 && (f.cursorColumn == 0 || f.currentRow == f.lastRow);
  };
  const bool fromStart =
      atFirstByte(w1) && atFirstByte(w2) && !ModelCompareStarted && !ModelHexDifferenceFound;
  int64_t p1 = (w1.currentRow - w1.firstRow) * w + w1.cursorColumn;
  int64_t p2 = (w2.currentRow - w2.firstRow) * w + w2.cursorColumn;
  if (ModelHexDifferenceFound) {
    ++p1;
    ++p2;
  }
  bool differ = false;
  for (;;) {
    FileWindow* windows[] = {&w1, &w2};
    int64_t* positions[] = {&p1, &p2};
    for (int i = 0; i < 2; ++i) {
      FileWindow& win = *windows[i];
      int64_t& p = *positions[i];
      for (bool again = true; again;) {
        again = false;
        const int64_t held = (win.lastRow - win.firstRow + 1) * w;
        if (Modes.IgnoreChars)
          while (p < held && InIgnoreSet(win.rowBuffer[p])) ++p;
        const bool ranOut = Modes.IgnoreChars && p >= held;
        win.currentRow = p / w + win.firstRow;
        if (win.currentRow >= win.lastRow - Comparison.ShiftRows / 2 && !win.atEnd) {
          win.cursorColumn = static_cast<uint8_t>(p % w);
          FillWindow(win, Comparison.ShiftRows);
          p = (win.currentRow - win.firstRow) * w + win.cursorColumn;
          again = ranOut;  // a run of ignored bytes goes on in the rows just read
        }
      }
    }
    differ = !ModelAlike(w1.rowBuffer[p1], w2.rowBuffer[p2]) ||
             ModelFileByte(w1, p1) != ModelFileByte(w2, p2);
    if (differ || p1 >= (w1.lastRow - w1.firstRow + 1) * w ||
        p2 >= (w2.lastRow - w2.firstRow + 1) * w || p1 >= 25104 || p2 >= 25104)
      break;
    ++p1;
    ++p2;
  }
  w1.currentRow = p1 / w + w1.firstRow;
  w2.currentRow = p2 / w + w2.firstRow;
  // A file whose final row is short ends there: a difference in its padding puts it on its
  // marker row, as a file ending with a full row is when the other goes on.
  for (FileWindow* win : {&w1, &w2})
    if (differ && win->atEnd && win->currentRow == win->lastRow - 1 &&
        (win == &w1 ? p1 : p2) % w > win->lastByteIndex)
      win->currentRow = win->lastRow;
  const bool end1 = w1.atEnd && w1.currentRow >= w1.lastRow;
  const bool end2 = w2.atEnd && w2.currentRow >= w2.lastRow;
  w1.currentRow = std::min(w1.currentRow, w1.lastRow);
  w2.currentRow = std::min(w2.currentRow, w2.lastRow);
  ModelHexDifferenceFound = differ;
  std::string message;
  if (!differ && (end1 || end2)) message = ModelMessage(end1, end2, fromStart);
  if (end1 || end2) {
    Comparison.MarkOffset = 0;
    // The file that goes on stands on the byte after the other file's end.
    if (differ && end1 != end2) {
      FileWindow& on = end1 ? w2 : w1;
      int column = static_cast<int>((end1 ? p2 : p1) % w);
      if (on.atEnd && on.currentRow == on.lastRow - 1) column = std::min(column, on.lastByteIndex);
      on.cursorColumn = static_cast<uint8_t>(column);
    }
  } else {
    Comparison.MarkOffset = 1;
    FileWindow* windows[] = {&w1, &w2};
    const int64_t positions[] = {p1, p2};
    for (int i = 0; i < 2; ++i) {
      FileWindow& win = *windows[i];
      int column = static_cast<int>(positions[i] % w);
      if (win.atEnd && win.currentRow == win.lastRow - 1)
        column = std::min(column, win.lastByteIndex);
      win.cursorColumn = static_cast<uint8_t>(column);
    }
  }
  return message;
}

// ---------------------------------------------------------------------------------------------
// Generated pairs.

// Lengths near the places where windows fill, shift and end.
size_t BoundarySize(Random& random) {
  static const size_t around[] = {0,     1,     24,    25,    80,    81,     1000,
                                  6000,  12000, 18816, 18720, 25080, 25104,  24960,
                                  37608, 37440, 50136, 62400, 75000, 100000, 140000};
  const size_t base = around[Pick(random, std::size(around))];
  const size_t delta = Pick(random, 50);
  // Up to 49 bytes to either side of the chosen length. A step down that would pass zero gives an
  // empty file: 24 less 30 becomes 0.
  return Chance(random, 50) ? base + delta : (base > delta ? base - delta : 0);
}

// Lines of a few letters and blanks; lines of kind 90 and up hold only blanks and tabs.
std::string TextData(Random& random, size_t size) {
  const TextStyle style = RandomTextStyle(random, {30, 400, 20, false});
  return RandomTextFile(random, size, style, [&](std::string& data, size_t length, int kind) {
    const bool blanks = kind >= 90;
    uint64_t bits = 0;
    for (size_t i = 0; i < length; ++i, bits >>= 4) {
      if (i % 16 == 0) bits = random();
      const unsigned r = bits & 15;  // 1 in 8 a blank (or a tab among blanks), else a letter
      data += blanks ? (r < 4 ? '\t' : ' ') : r < 2 ? ' ' : static_cast<char>('a' + r % 6);
    }
  });
}

// Inserts a long run of one byte (blanks, tabs, zeros, line ends): runs of ignored bytes and of
// blank lines longer than a window holds.
void InsertLongRun(Random& random, std::string& data) {
  // The extra 1 lets the run also go after the last byte.
  const size_t at = Pick(random, data.size() + 1);
  const char c = " \t\0\n"[Pick(random, 4)];
  data.insert(at, std::string(5000 + Pick(random, 40000), c));
}

std::string BinaryData(Random& random, size_t size) {
  return RandomBinaryFile(random, size, {"x", "ab \t\r\n\0"sv, 8});
}

// The second file from the first: the same, changed in a few places, cut, lengthened, ...
std::string Derived(Random& random, const std::string& a) {
  std::string b = a;
  const int kind = static_cast<int>(Pick(random, 100));
  // Nearly a third of the places fall within the last 200 positions, where the end-of-file rules
  // apply. Callers pass the size plus one, so the place can be the end itself.
  const auto place = [&](size_t n) {
    if (n == 0) return size_t{0};
    return Chance(random, 30) ? n - 1 - Pick(random, std::min<size_t>(n, 200)) : Pick(random, n);
  };
  if (kind < 25) return b;
  if (kind < 55) {
    const size_t changes = 1 + Pick(random, 4);
    for (size_t k = 0; k < changes; ++k) {
      const size_t at = place(b.size() + 1);
      // A replacement or removal drawn at the very end has no byte to act on. It falls through to
      // the last branch, which appends one to three blanks or line feeds.
      const int how = static_cast<int>(Pick(random, 4));
      const char c = "x \t\r\n\0z"[Pick(random, 7)];
      if (how == 0 && at < b.size())
        b[at] = c;
      else if (how == 1)
        b.insert(at, 1, c);
      else if (how == 2 && at < b.size())
        b.erase(at, 1);
      else
        b.insert(at, std::string(1 + Pick(random, 3), Chance(random, 50) ? ' ' : '\n'));
    }
    return b;
  }
  if (kind < 65) return b.substr(0, place(b.size() + 1));
  if (kind < 75)
    return b + std::string(a.substr(0, Pick(random, std::min<size_t>(a.size(), 3000) + 1)));
  if (kind < 80) return "";
  if (kind < 85) return std::string(a.size(), 'q');
  // Equal for a long stretch, then different for the rest.
  const size_t at = place(b.size() + 1);
  return b.substr(0, at) + TextData(random, Pick(random, 2000));
}

// Moves a window forward by some rows the way the scrolling does (and its model twin with it),
// in the hex view to another column.
void MoveAlone(Random& random, FileWindow& w, FileWindow& model) {
  MoveRowsAlone(random, w, model);
  if (!Modes.AsciiMode) MoveColumnAlone(random, w, model);
}

class MismatchOracleTest : public OracleTest {
 protected:
  MismatchOracleTest() : OracleTest("mp-oracle") {}
  void SetUp() override {
    OracleTest::SetUp();
    AttachStorage(ModelOne, ModelStorageOne);
    AttachStorage(ModelTwo, ModelStorageTwo);
  }
  void TearDown() override {
    CloseWindow(ModelOne);
    CloseWindow(ModelTwo);
    OracleTest::TearDown();
  }

  // Loads the pair in the view set as the command loop does, and the models alike, not compared
  // yet.
  void LoadPairAndModels(const std::string& one, const std::string& two) {
    LoadPair(dir, one, two, Modes.AsciiMode, Modes.HexWidth);
    ModelOne.cursorColumn = ModelTwo.cursorColumn = 0;
    OpenWindow(ModelOne, dir + "one", 1);
    OpenWindow(ModelTwo, dir + "two", 2);
    ModelCompareStarted = ModelHexDifferenceFound = false;
  }

  // One generated pair, searched several times; false after the first disagreement.
  bool RunPair(uint64_t seed) {
    Random random(seed);
    const int view = RandomView(random);
    RandomIgnoreSet(random, "ax\0z>"sv, 50);
    const ScanKnobs knobs = RandomKnobs(random, seed);
    Random extra;
    const bool rich = RandomCaseAndPatterns(seed, extra);
    size_t size = Chance(random, 60) ? Pick(random, 3000) : BoundarySize(random);
    if (Chance(random, 10)) size = 20000 + Pick(random, 120000);
    std::string a = Chance(random, 75) ? TextData(random, size) : BinaryData(random, size);
    if (Chance(random, 8)) InsertLongRun(random, a);
    if (rich) EnrichForRules(extra, a);
    std::string b = Derived(random, a);
    if (rich && Chance(extra, 60)) PerturbForRules(extra, b, Modes.AsciiMode);
    const bool swap = Chance(random, 50);
    LoadPairAndModels(swap ? b : a, swap ? a : b);

    for (int search = 0; search < 8; ++search) {
      if (Chance(random, 20)) MoveAlone(random, Comparison.WindowOne, ModelOne);
      if (Chance(random, 20)) MoveAlone(random, Comparison.WindowTwo, ModelTwo);
      const int markBefore = Comparison.MarkOffset;
      HeadlessBoxes.clear();
      NextMismatch(knobs);
      const std::string message = HeadlessBoxes.empty() ? "" : HeadlessBoxes.back();
      const int mark = Comparison.MarkOffset;
      Comparison.MarkOffset = markBefore;
      const std::string expected = Modes.AsciiMode ? ModelTextSearch() : ModelHexSearch();
      const std::string where = "seed " + std::to_string(seed) + ", search " +
                                std::to_string(search) + ", view " + std::to_string(view) +
                                ", ignore " + std::to_string(Modes.IgnoreChars) + ", case " +
                                std::to_string(Modes.IgnoreCase) + ", patterns " +
                                std::to_string(Modes.IgnorePatterns.size()) + ", sizes " +
                                std::to_string(a.size()) + "/" + std::to_string(b.size());
      EXPECT_LE(HeadlessBoxes.size(), 1u) << where;
      EXPECT_EQ(message, expected) << where;
      EXPECT_EQ(mark, Comparison.MarkOffset) << where;
      EXPECT_EQ(Comparison.CompareStarted, ModelCompareStarted) << where;
      EXPECT_EQ(Comparison.HexDifferenceFound, ModelHexDifferenceFound) << where;
      EXPECT_TRUE(SameWindow(Comparison.WindowOne, ModelOne)) << "file 1, " << where;
      EXPECT_TRUE(SameWindow(Comparison.WindowTwo, ModelTwo)) << "file 2, " << where;
      if (::testing::Test::HasFailure()) return false;
      const bool bothEnded = Comparison.WindowOne.atEnd &&
                             Comparison.WindowOne.currentRow == Comparison.WindowOne.lastRow &&
                             Comparison.WindowTwo.atEnd &&
                             Comparison.WindowTwo.currentRow == Comparison.WindowTwo.lastRow;
      if (bothEnded && Chance(random, 60)) break;
    }
    return true;
  }
};

TEST_F(MismatchOracleTest, AShorterFileStopsOnItsEndMarkerWhateverItsLastRowHolds) {
  for (int width : {24, 80}) {
    for (size_t size : {size_t{10000}, size_t{10008}, size_t{10001}, size_t{10079}}) {
      const std::string where = std::to_string(width) + "-byte rows, " + std::to_string(size);
      Modes.AsciiMode = false;
      Modes.HexWidth = width;
      Modes.IgnoreChars = false;
      std::string a(size, ' ');
      for (size_t i = 0; i < size; ++i) a[i] = static_cast<char>(1 + i % 251);
      LoadPairAndModels(a, a + std::string(500, 'z'));
      HeadlessBoxes.clear();
      NextMismatch();
      const int mark = Comparison.MarkOffset;
      Comparison.MarkOffset = 1;
      EXPECT_EQ(ModelHexSearch(), "") << where;
      EXPECT_TRUE(HeadlessBoxes.empty()) << where;
      EXPECT_EQ(mark, 0) << where;
      EXPECT_EQ(Comparison.MarkOffset, 0) << where;
      EXPECT_EQ(Comparison.WindowOne.currentRow, Comparison.WindowOne.lastRow)
          << where;  // "FilEnd"
      // File 2 on the byte after file 1's last.
      EXPECT_EQ(Comparison.WindowTwo.currentRow * width + Comparison.WindowTwo.cursorColumn,
                static_cast<int64_t>(size))
          << where;
      EXPECT_TRUE(SameWindow(Comparison.WindowOne, ModelOne)) << "file 1, " << where;
      EXPECT_TRUE(SameWindow(Comparison.WindowTwo, ModelTwo)) << "file 2, " << where;
    }
  }
}

// A row that a pattern leaves empty is blank, and blank rows are passed over: where the search
// begins and where its walk lands when a file runs out.
TEST_F(MismatchOracleTest, RowsThatAPatternLeavesEmptyArePassedOverAsBlank) {
  struct Case {
    const char* one;
    const char* two;
  };
  const Case cases[] = {
      {"123\na\n", "a\n"},      // before the first pair
      {"a\n123\n", "a\n"},      // after the last pair
      {"a\n", "a\n#b\n"},       // in file 2, by another pattern
      {"a\n12\nb\n3", "a\nB"},  // after the last pair, which the walk lands on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.one) + " / " + ::testing::PrintToString(c.two));
    Modes.AsciiMode = true;
    Modes.IgnoreChars = true;
    Modes.IgnoreSet.reset();
    for (int m : {9, 10, 13, 32}) SetIgnoreMember(static_cast<uint8_t>(m), true);
    Modes.IgnoreCase = true;
    Modes.IgnorePatterns = {"[0-9]+", "^#.*"};
    LoadPairAndModels(c.one, c.two);
    HeadlessBoxes.clear();
    NextMismatch();
    const int mark = Comparison.MarkOffset;
    const std::string identical = "Files are identical (ignoring some characters) ...";
    EXPECT_EQ(ModelTextSearch(), identical);
    EXPECT_EQ(HeadlessBoxes, std::vector<std::string>{identical});
    EXPECT_EQ(mark, Comparison.MarkOffset);
    EXPECT_TRUE(SameWindow(Comparison.WindowOne, ModelOne)) << "file 1";
    EXPECT_TRUE(SameWindow(Comparison.WindowTwo, ModelTwo)) << "file 2";
  }
}

// Files alike only without their case or what the patterns match are not called identical
// outright.
TEST_F(MismatchOracleTest, FilesAlikeUnderTheCaseRuleOrThePatternsAreIdenticalIgnoring) {
  struct Case {
    bool ascii;
    bool ignoreCase;
    std::vector<std::string> patterns;
    const char* one;
    const char* two;
    const char* message;
  };
  const Case cases[] = {
      {true, true, {}, "Abc\n", "aBC\n", "Files are identical (ignoring some characters) ..."},
      {false, true, {}, "Abc\n", "aBC\n", "Files are identical (ignoring some characters) ..."},
      {true,
       false,
       {"[0-9]+"},
       "a1\n",
       "a22\n",
       "Files are identical (ignoring some characters) ..."},
      // Patterns leave nothing out of the hex view.
      {false, false, {"[0-9]+"}, "a1\n", "a1\n", "Files are identical..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.one) + " / " + ::testing::PrintToString(c.two));
    Modes.AsciiMode = c.ascii;
    Modes.HexWidth = 24;
    Modes.IgnoreCase = c.ignoreCase;
    Modes.IgnorePatterns = c.patterns;
    LoadPairAndModels(c.one, c.two);
    HeadlessBoxes.clear();
    NextMismatch();
    EXPECT_EQ(HeadlessBoxes, std::vector<std::string>{c.message});
    EXPECT_EQ(c.ascii ? ModelTextSearch() : ModelHexSearch(), c.message);
  }
}

TEST_F(MismatchOracleTest, SearchStopsWhereTheStepByStepRulesStop) {
  // MP_ORACLE_SEED and MP_ORACLE_PAIRS let a longer run try other pairs.
  const uint64_t base = EnvNumber("MP_ORACLE_SEED", 20240601);
  // Pair i uses seed base + i, and a failure prints its seed. Setting MP_ORACLE_SEED to that
  // number and MP_ORACLE_PAIRS to 1 repeats just that pair.
  const uint64_t pairs = EnvNumber("MP_ORACLE_PAIRS", 10000);
  for (uint64_t i = 0; i < pairs; ++i)
    if (!RunPair(base + i)) break;
}

}  // namespace
