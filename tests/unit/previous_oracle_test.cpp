// The previous-difference search against a plain step-by-step model of its rules, on many
// generated file pairs: the model splits the files into rows (or takes their bytes), steps back
// from the windows' current pair one pair at a time and lands windows of its own, filled by the
// real FillWindow, as the Up key would among the rows held and as forward moves from the file's
// start would before them. Every window field, the mark and the flags must come out the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/settings.h"
#include "display/mismatch_search.h"
#include "display/previous_difference.h"
#include "oracle_support.h"
#include "platform/headless.h"
#include "windows/block_scan.h"
#include "windows/file_window.h"
#include "windows/pair_context.h"

namespace {

using namespace std::string_view_literals;

WindowStorage ModelStorageOne;
WindowStorage ModelStorageTwo;
FileWindow ModelOne;
FileWindow ModelTwo;

constexpr char NoneBeforeText[] = "No difference before this point...";

// The rows of a text as the fills split them: a line ends at CR, LF or CR LF, and a line of more
// than 80 characters makes rows of 80, the last one shorter.
std::vector<std::string> ModelRows(const std::string& text) {
  std::vector<std::string> rows;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = at;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    for (size_t k = 0; k == 0 || k < end - at; k += 80)
      rows.push_back(text.substr(at + k, std::min<size_t>(80, end - at - k)));
    at = end;
    if (at < text.size()) at += text.compare(at, 2, "\r\n") == 0 ? 2 : 1;
  }
  if (text.empty()) rows.emplace_back();  // an empty file shows one empty row
  return rows;
}

bool ModelBlankRowsIgnored() {
  return Modes.IgnoreChars && (InIgnoreSet(13) || InIgnoreSet(10));
}

std::string RowText(const FileWindow& w) {
  const uint8_t* row = RowData(w, w.currentRow);
  return std::string(reinterpret_cast<const char*>(row + 1), row[0]);
}

// The first differing characters of two rows, as the marker shows them.
void ModelFirstDifference(const std::string& a, const std::string& b) {
  Comparison.MarkOffset = 1;
  uint8_t& ca = ModelOne.cursorColumn;
  uint8_t& cb = ModelTwo.cursorColumn;
  ca = cb = 0;
  if (ModelMarkUnderRules(a, b, ca, cb)) return;
  const auto in = [](const std::string& s, int p) { return static_cast<uint8_t>(s[p - 1]); };
  const int la = static_cast<int>(a.size());
  const int lb = static_cast<int>(b.size());
  if (Modes.IgnoreChars) {
    for (;;) {
      while (ca + 1 < la && InIgnoreSet(in(a, ca + 1))) ++ca;
      while (cb + 1 < lb && InIgnoreSet(in(b, cb + 1))) ++cb;
      if (la == 0 || lb == 0 || ca + 1 > la || cb + 1 > lb || in(a, ca + 1) != in(b, cb + 1)) break;
      ++ca;
      ++cb;
    }
  } else {
    while (Comparison.MarkOffset <= la && Comparison.MarkOffset <= lb &&
           a[Comparison.MarkOffset - 1] == b[Comparison.MarkOffset - 1])
      ++Comparison.MarkOffset;
  }
}

// Brings a model window back to `row`: the Up key among the rows held, else the file opened
// again and moved forward one row at a time.
void ModelLand(FileWindow& w, int64_t row) {
  if (row >= w.firstRow) {
    w.currentRow = row;
    return;
  }
  OpenWindow(w, w.name, w.fileNumber);
  while (w.currentRow < row) {
    ++w.currentRow;
    ShiftThreshold(w);
  }
}

// The step-by-step search back; returns its message.
std::string ModelPrevious(const std::string& one, const std::string& two) {
  if (Modes.AsciiMode) {
    const std::vector<std::string> rows1 = ModelRows(one);
    const std::vector<std::string> rows2 = ModelRows(two);
    const auto back = [](const std::vector<std::string>& rows, int64_t j) {
      while (--j >= 0 && ModelBlankRowsIgnored() && ModelCompared(rows[j]).empty()) {
      }
      return j;
    };
    for (int64_t p1 = ModelOne.currentRow, p2 = ModelTwo.currentRow;;) {
      p1 = back(rows1, p1);
      p2 = back(rows2, p2);
      if (p1 < 0 || p2 < 0) return NoneBeforeText;
      if (ModelCompared(rows1[p1]) == ModelCompared(rows2[p2])) continue;
      ModelLand(ModelOne, p1);
      ModelLand(ModelTwo, p2);
      Comparison.CompareStarted = true;
      ModelFirstDifference(RowText(ModelOne), RowText(ModelTwo));
      return "";
    }
  }
  const int64_t width = Modes.HexWidth;
  const auto cursor = [&](const FileWindow& w, const std::string& data) {
    if (w.atEnd && w.currentRow == w.lastRow) return static_cast<int64_t>(data.size());
    // The cursor is drawn on the final data row's last byte at most.
    int column = w.cursorColumn;
    if (w.atEnd && w.currentRow == w.lastRow - 1) column = std::min(column, w.lastByteIndex);
    return w.currentRow * width + column;
  };
  const auto back = [](const std::string& data, int64_t p) {
    while (--p >= 0 && Modes.IgnoreChars && InIgnoreSet(static_cast<uint8_t>(data[p]))) {
    }
    return p;
  };
  for (int64_t p1 = cursor(ModelOne, one), p2 = cursor(ModelTwo, two);;) {
    p1 = back(one, p1);
    p2 = back(two, p2);
    if (p1 < 0 || p2 < 0) return NoneBeforeText;
    if (ModelAlike(static_cast<uint8_t>(one[p1]), static_cast<uint8_t>(two[p2]))) continue;
    ModelLand(ModelOne, p1 / width);
    ModelLand(ModelTwo, p2 / width);
    ModelOne.cursorColumn = static_cast<uint8_t>(p1 % width);
    ModelTwo.cursorColumn = static_cast<uint8_t>(p2 % width);
    Comparison.MarkOffset = 1;
    Comparison.HexDifferenceFound = true;
    return "";
  }
}

// Makes a model window the twin of a real one (its own buffers and file descriptor kept).
void CopyWindow(FileWindow& to, const FileWindow& from) {
  uint8_t* rows = to.rowBuffer;
  uint8_t* cache = to.readCache;
  const int fd = to.fd;
  to = from;
  to.rowBuffer = rows;
  to.readCache = cache;
  to.fd = fd;
  std::memcpy(rows, from.rowBuffer, WindowBytes);
  std::memcpy(cache, from.readCache, ReadCacheBytes);
}

// Lengths near the places where windows fill, shift and end.
size_t BoundarySize(Random& random) {
  static const size_t around[] = {0,     1,     24,    80,    1000,  12000, 18720,
                                  25104, 37440, 50136, 62400, 75000, 140000};
  const size_t base = around[Pick(random, std::size(around))];
  const size_t delta = Pick(random, 50);
  return Chance(random, 50) ? base + delta : (base > delta ? base - delta : 0);
}

// Lines of a few letters and blanks; lines of kind 90 and up hold only blanks and tabs.
std::string TextData(Random& random, size_t size) {
  const TextStyle style = RandomTextStyle(random, {30, 400, 20, false});
  return RandomTextFile(random, size, style, [&](std::string& data, size_t length, int kind) {
    for (size_t i = 0; i < length; ++i) {
      const unsigned r = random() & 15;
      data += kind >= 90 ? (r < 4 ? '\t' : ' ') : r < 2 ? ' ' : static_cast<char>('a' + r % 6);
    }
  });
}

// The second file from the first: the same, changed in a few places (which leaves long alike
// stretches for the pool between them), cut, lengthened, or of other bytes altogether.
std::string Derived(Random& random, const std::string& a) {
  std::string b = a;
  const int kind = static_cast<int>(Pick(random, 100));
  if (kind < 15) return b;
  if (kind < 75) {
    const size_t changes = 1 + Pick(random, 4);
    for (size_t k = 0; k < changes; ++k) {
      const size_t at = Pick(random, b.size() + 1);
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
  if (kind < 85) return b.substr(0, Pick(random, b.size() + 1));
  if (kind < 92)
    return std::string(a.substr(0, Pick(random, std::min<size_t>(a.size(), 3000) + 1))) + b;
  return TextData(random, Pick(random, 2000));
}

// A long run of one byte: runs of ignored bytes and of blank lines longer than a window holds.
void InsertLongRun(Random& random, std::string& data) {
  const size_t at = Pick(random, data.size() + 1);
  data.insert(at, std::string(5000 + Pick(random, 40000), " \t\0\n"[Pick(random, 4)]));
}

class PreviousOracleTest : public OracleTest {
 protected:
  PreviousOracleTest() : OracleTest("mp-previous") {}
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

  // The model windows, flags and mark become what the real ones are.
  void Twin() {
    CopyWindow(ModelOne, Comparison.WindowOne);
    CopyWindow(ModelTwo, Comparison.WindowTwo);
  }

  // Moves both windows (each alone, or both) to their end marker rows.
  static void ToTheEnd(FileWindow& w) {
    while (!(w.atEnd && w.currentRow == w.lastRow)) {
      ++w.currentRow;
      ShiftThreshold(w);
    }
  }

  // One generated pair, searched back (and forward) several times; false after the first
  // disagreement.
  bool RunPair(uint64_t seed) {
    Random random(seed);
    const int view = RandomView(random);
    RandomIgnoreSet(random, "ax\0z"sv, 50);
    const ScanKnobs knobs = RandomKnobs(random, seed);
    Random extra;
    const bool rich = RandomCaseAndPatterns(seed, extra);
    size_t size = Chance(random, 55) ? Pick(random, 3000) : BoundarySize(random);
    if (Chance(random, 15)) size = 20000 + Pick(random, 120000);
    std::string a = Chance(random, 75) ? TextData(random, size)
                                       : RandomBinaryFile(random, size, {"x", "ab \t\r\n\0"sv, 8});
    if (Chance(random, 8)) InsertLongRun(random, a);
    if (rich) EnrichForRules(extra, a);
    std::string b = Derived(random, a);
    if (rich && Chance(extra, 60)) PerturbForRules(extra, b, Modes.AsciiMode);
    if (Chance(random, 50)) std::swap(a, b);
    LoadPair(dir, a, b, Modes.AsciiMode, Modes.HexWidth);
    OpenWindow(ModelOne, dir + "one", 1);
    OpenWindow(ModelTwo, dir + "two", 2);
    if (Chance(random, 40)) {
      ToTheEnd(Comparison.WindowOne);
      ToTheEnd(Comparison.WindowTwo);
    }
    Twin();
    for (int step = 0; step < 10; ++step) {
      const int what = static_cast<int>(Pick(random, 100));
      if (what < 20) {
        // Each window moved alone, as the scrolling moves it.
        if (Chance(random, 50)) MoveRowsAlone(random, Comparison.WindowOne, ModelOne);
        if (Chance(random, 50)) MoveRowsAlone(random, Comparison.WindowTwo, ModelTwo);
        if (!Modes.AsciiMode && Chance(random, 50))
          MoveColumnAlone(random, Comparison.WindowOne, ModelOne);
        continue;
      }
      if (what < 40) {
        HeadlessBoxes.clear();
        NextMismatch(knobs);
        Twin();
        continue;
      }
      const int markBefore = Comparison.MarkOffset;
      const bool startedBefore = Comparison.CompareStarted;
      const bool foundBefore = Comparison.HexDifferenceFound;
      HeadlessBoxes.clear();
      PreviousMismatch(PairNow(knobs));
      const std::string message = HeadlessBoxes.empty() ? "" : HeadlessBoxes.back();
      const int mark = Comparison.MarkOffset;
      const bool started = Comparison.CompareStarted;
      const bool found = Comparison.HexDifferenceFound;
      Comparison.MarkOffset = markBefore;
      Comparison.CompareStarted = startedBefore;
      Comparison.HexDifferenceFound = foundBefore;
      const std::string expected = ModelPrevious(a, b);
      const std::string where = "seed " + std::to_string(seed) + ", step " + std::to_string(step) +
                                ", view " + std::to_string(view) + ", ignore " +
                                std::to_string(Modes.IgnoreChars) + ", case " +
                                std::to_string(Modes.IgnoreCase) + ", patterns " +
                                std::to_string(Modes.IgnorePatterns.size()) + ", sizes " +
                                std::to_string(a.size()) + "/" + std::to_string(b.size());
      EXPECT_LE(HeadlessBoxes.size(), 1u) << where;
      EXPECT_EQ(message, expected) << where;
      EXPECT_EQ(mark, Comparison.MarkOffset) << where;
      EXPECT_EQ(started, Comparison.CompareStarted) << where;
      EXPECT_EQ(found, Comparison.HexDifferenceFound) << where;
      EXPECT_TRUE(SameWindow(Comparison.WindowOne, ModelOne)) << "file 1, " << where;
      EXPECT_TRUE(SameWindow(Comparison.WindowTwo, ModelTwo)) << "file 2, " << where;
      if (::testing::Test::HasFailure()) return false;
      Comparison.MarkOffset = mark;
      Comparison.CompareStarted = started;
      Comparison.HexDifferenceFound = found;
      Twin();
    }
    return true;
  }
};

TEST_F(PreviousOracleTest, SearchStopsWhereTheStepByStepRulesStop) {
  // MP_ORACLE_SEED and MP_ORACLE_PAIRS let a longer run try other pairs.
  const uint64_t base = EnvNumber("MP_ORACLE_SEED", 20270110);
  const uint64_t pairs = EnvNumber("MP_ORACLE_PAIRS", 3000);
  for (uint64_t i = 0; i < pairs; ++i)
    if (!RunPair(base + i)) break;
}

}  // namespace
