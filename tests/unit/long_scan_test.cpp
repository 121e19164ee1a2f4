// The long-scan driver on small files: where a comparison, a find and a count of lines stop, on
// the calling thread and on the workers alike; the rows a text scan records; the landing of a
// window from those rows, held to a twin window stepped one row at a time; and the schedule of
// the tries of a step-by-step walk.
#include "windows/long_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/settings.h"
#include "oracle_support.h"
#include "windows/file_window.h"
#include "windows/text_rows.h"

namespace {

TEST(ScanScheduleTest, TriesAgainAfterTwiceAsManyStepsUntilAScanPays) {
  struct Case {
    const char* what;
    ScanSchedule schedule;
    std::vector<int64_t> gains;  // what the scans pass, one after another (then 0)
    std::vector<int64_t> tried;  // the steps at which a scan is tried, from step 0
  } cases[] = {
      {"scans that pass little back off up to the longest wait",
       {4, 16, 10},
       {},
       {0, 5, 14, 31, 48}},
      {"a scan that pays is tried again on the next step",
       {4, 16, 10},
       {0, 0, 10},
       {0, 5, 14, 15, 20, 29}},
      {"one row short of paying", {4, 16, 10}, {9, 9}, {0, 5, 14, 31}},
      {"a longest wait no longer than the first", {3, 3, 5}, {}, {0, 4, 8, 12}},
      {"every scan pays", {4, 16, 1}, {1, 1, 1, 1}, {0, 1, 2, 3}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int64_t> tried;
    for (int64_t step = 0; step <= c.tried.back(); ++step) {
      if (!c.schedule.Due()) continue;
      const size_t n = tried.size();
      tried.push_back(step);
      c.schedule.Tried(n < c.gains.size() ? c.gains[n] : 0);
    }
    EXPECT_EQ(tried, c.tried);
  }
}

// A row as the fills make it: where it begins, its line, whether it ends the line.
std::vector<RowMark> ModelRows(const std::string& text) {
  std::vector<RowMark> rows;
  const auto size = static_cast<int64_t>(text.size());
  int64_t line = 1;
  for (int64_t start = 0; start < size;) {
    int64_t end = start;
    while (end < size && text[end] != '\r' && text[end] != '\n') ++end;
    const int64_t count = RowsOfLine(end - start);
    for (int64_t k = 0; k < count; ++k)
      rows.push_back({start + k * LineWidth, line, k == count - 1});
    const bool crLf = end + 1 < size && text[end] == '\r' && text[end + 1] == '\n';
    start = end < size ? end + (crLf ? 2 : 1) : size;
    ++line;
  }
  return rows;
}

// Text of lines 0 to 299 characters long (some of them exactly 80 or 160) ended by LF, CR LF or
// CR in turn.
std::string PlainText(int lines) {
  static const char* const Ends[] = {"\n", "\r\n", "\r"};
  std::string text;
  for (int i = 0; i < lines; ++i) {
    const int length = i % 17 == 0 ? 80 * (i % 3) : (i * 37) % 300;
    text.append(static_cast<size_t>(length), static_cast<char>('a' + i % 26));
    text += Ends[i % 3];
  }
  return text;
}

// A needle to find, for the Find scans.
int64_t FindNeedle(const uint8_t* bytes, int64_t limit, int64_t n, const void* context) {
  const std::string& needle = *static_cast<const std::string*>(context);
  const auto length = static_cast<int64_t>(needle.size());
  for (int64_t i = 0; i < limit && i + length <= n; ++i)
    if (std::memcmp(bytes + i, needle.data(), needle.size()) == 0) return i;
  return -1;
}

// How the scans are run: on the calling thread alone (the files are far shorter than one block
// of the program's own size), or handed to workers in small blocks, with small reads before.
struct Knobs {
  const char* what;
  ScanKnobs knobs;
};
const Knobs KnobsTried[] = {
    {"calling thread", {}},
    {"workers", {ScanBlockMinimum, 3, ScanChunkLimit}},
    {"workers after small reads", {ScanBlockMinimum * 2, 2, 300}},
};

WindowStorage ModelStorage;

class LongScanTest : public OracleTest {
 protected:
  LongScanTest() : OracleTest("mp-long-scan") {}
  void SetUp() override {
    OracleTest::SetUp();
    AttachStorage(model, ModelStorage);
  }
  void TearDown() override {
    CloseWindow(Comparison.WindowOne);
    CloseWindow(Comparison.WindowTwo);
    CloseWindow(model);
    OracleTest::TearDown();
  }
  // Opens a text window and its twin on `text`.
  void OpenText(const std::string& text) {
    Modes.AsciiMode = true;
    Comparison.ShiftRows = ShiftRowsForMode();
    std::ofstream(dir + "t", std::ios::binary) << text;
    OpenWindow(Comparison.WindowOne, dir + "t", 1);
    OpenWindow(model, dir + "t", 1);
  }
  // A comparison or a find from the offsets given, on the pair loaded in the hex view.
  LongScanResult Scan(ScanJobRecord job, int64_t from1, int64_t from2, const ScanKnobs& knobs) {
    LongScan scan;
    scan.job = job;
    scan.one = &Comparison.WindowOne;
    scan.two = &Comparison.WindowTwo;
    scan.from1 = from1;
    scan.from2 = from2;
    scan.knobs = knobs;
    return RunLongScan(scan);
  }
  FileWindow model;
};

// Bytes without a letter in them, so that a needle is found only where it was put.
std::string Bytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(128 + (i * 131 + i / 251) % 128);
  return bytes;
}

std::string With(std::string bytes, size_t at, char c) {
  bytes[at] = c;
  return bytes;
}

TEST_F(LongScanTest, AComparisonStopsOnTheFirstDifferenceOrWhereAFileEnds) {
  const std::string base = Bytes(20000);
  struct Case {
    const char* what;
    std::string one, two;
    int64_t from1, from2;
    int64_t hit;    // from from1, -1 for none
    int64_t clean;  // from from1
    bool ended;
  } cases[] = {
      {"alike to the end", base, base, 0, 0, -1, 20000, true},
      {"the first byte", base, With(base, 0, 'x'), 0, 0, 0, 0, false},
      {"the last byte of the first read", base, With(base, 4095, 'x'), 0, 0, 4095, 4095, false},
      {"the first byte of the second read", base, With(base, 4096, 'x'), 0, 0, 4096, 4096, false},
      {"on a block edge", base, With(base, 1024, 'x'), 0, 0, 1024, 1024, false},
      {"the last byte", base, With(base, 19999, 'x'), 0, 0, 19999, 19999, false},
      {"file 2 shorter", base, base.substr(0, 12345), 0, 0, -1, 12345, true},
      {"file 1 shorter", base.substr(0, 777), base, 0, 0, -1, 777, true},
      {"from places apart", base, "prefix" + With(base, 15000, 'x'), 1000, 1006, 14000, 14000,
       false},
      {"from places apart, alike to file 1's end", base, "12" + base + "tail", 300, 302, -1, 19700,
       true},
  };
  for (const Knobs& k : KnobsTried) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(k.what) + ": " + c.what);
      LoadPair(dir, c.one, c.two, false, 24);
      ScanJobRecord job;
      const LongScanResult result = Scan(job, c.from1, c.from2, k.knobs);
      EXPECT_EQ(result.hit, c.hit);
      EXPECT_EQ(result.clean, c.clean);
      EXPECT_EQ(result.ended, c.ended);
      EXPECT_EQ(result.compared, c.clean);  // nothing ignored: every byte before counts
      EXPECT_FALSE(result.interrupted);
    }
  }
}

// With ignoring, the bytes compared end at the last one that is not ignored.
TEST_F(LongScanTest, IgnoredBytesBeforeADifferenceAreNotCompared) {
  std::string one = Bytes(9000);
  for (size_t i = 5000; i < 5100; ++i) one[i] = ' ';
  const std::string two = With(one, 5100, 'x');
  for (const Knobs& k : KnobsTried) {
    SCOPED_TRACE(k.what);
    LoadPair(dir, one, two, false, 24);
    ScanJobRecord job;
    job.ignoring = true;
    job.ignored.set(' ');
    const LongScanResult result = Scan(job, 0, 0, k.knobs);
    EXPECT_EQ(result.hit, 5100);
    EXPECT_EQ(result.compared, 5000);
  }
}

TEST_F(LongScanTest, AFindStopsOnTheFirstHit) {
  const std::string base = Bytes(30000);
  const std::string needle = "NEEDLE";
  const auto put = [&](std::initializer_list<size_t> places) {
    std::string bytes = base;
    for (size_t at : places) bytes.replace(at, needle.size(), needle);
    return bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
    int64_t from;
    int64_t hit;  // from `from`
  } cases[] = {
      {"none", base, 0, -1},
      {"at the start", put({0}), 0, 0},
      {"across the edge of the first read", put({4093}), 0, 4093},
      {"the first place whose hit the first read cannot hold", put({4096 - 6 + 1}), 0, 4091},
      {"across a block edge", put({1021}), 0, 1021},
      {"the first of two", put({9000, 20000}), 0, 9000},
      {"at the very end", put({30000 - 6}), 0, 30000 - 6},
      {"one behind the start is not seen", put({100, 25000}), 101, 25000 - 101},
  };
  for (const Knobs& k : KnobsTried) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(k.what) + ": " + c.what);
      LoadPair(dir, c.bytes, c.bytes, false, 24);
      ScanJobRecord job;
      job.kind = ScanJob::Find;
      job.matcher = FindNeedle;
      job.matcherContext = &needle;
      job.span = static_cast<int64_t>(needle.size());
      const LongScanResult result = Scan(job, c.from, c.from, k.knobs);
      EXPECT_EQ(result.hit, c.hit);
      EXPECT_EQ(result.ended, c.hit < 0);
      if (c.hit < 0) {
        EXPECT_EQ(result.clean, 30000 - c.from);
      }
    }
  }
}

// The newest rows the walk recorded are the model's rows from `startRow` on.
::testing::AssertionResult WalkedAsTheModel(const RowWalk& walk, const std::vector<RowMark>& rows,
                                            int64_t startRow, int64_t newest) {
  for (int64_t j = std::max<int64_t>(0, walk.count - newest); j < walk.count; ++j) {
    const RowMark& got = walk.ring[j % RowWalkSlots];
    const RowMark& want = rows[static_cast<size_t>(startRow + j)];
    if (got.offset != want.offset || got.line != want.line || got.endsLine != want.endsLine)
      return ::testing::AssertionFailure()
             << "row " << startRow + j << ": offset " << got.offset << " line " << got.line
             << ", the model has offset " << want.offset << " line " << want.line;
  }
  return ::testing::AssertionSuccess();
}

// A count of lines stops on the first row of its line, having recorded every row before it.
TEST_F(LongScanTest, ALineCountStopsOnTheLinesFirstRowAndRecordsTheRowsBefore) {
  const std::string text = PlainText(3000);
  const std::vector<RowMark> rows = ModelRows(text);
  const auto firstRowOf = [&](int64_t line) {
    int64_t row = 0;
    while (rows[static_cast<size_t>(row)].line < line) ++row;
    return row;
  };
  struct Case {
    const char* what;
    int64_t startRow;  // a row start the walk begins on
    int64_t line;      // the line it looks for; past the end: none
  } cases[] = {
      {"the next line", 0, 2},
      {"a line a few reads on", 0, 700},
      {"from a row inside a long line", 31, 1500},
      {"the last line", 0, 3000},
      {"past the end", 0, 3001},
  };
  for (const Knobs& k : KnobsTried) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(k.what) + ": " + c.what);
      OpenText(text);
      const RowMark& start = rows[static_cast<size_t>(c.startRow)];
      if (c.startRow > 0) {
        EXPECT_EQ(rows[static_cast<size_t>(c.startRow - 1)].line == start.line,
                  std::string(c.what).find("inside") != std::string::npos);
      }
      RowWalk walk;
      walk.offset = start.offset;
      walk.line = start.line;
      LongScan scan;
      scan.job.kind = ScanJob::Lines;
      scan.job.line = c.line;
      scan.one = &Comparison.WindowOne;
      scan.from1 = start.offset;
      scan.walk = &walk;
      scan.knobs = k.knobs;
      const LongScanResult result = RunLongScan(scan);
      // The workers leave a few hundred rows before their stop to be walked again; on the
      // calling thread alone the ring holds the newest RowWalkSlots rows.
      const int64_t newest = k.knobs.blockBytes == ScanBlockDefault ? RowWalkSlots : 600;
      EXPECT_TRUE(WalkedAsTheModel(walk, rows, c.startRow, newest));
      if (c.line > rows.back().line) {
        EXPECT_TRUE(result.ended);
        EXPECT_EQ(result.hit, -1);
        continue;
      }
      const int64_t row = firstRowOf(c.line);
      EXPECT_EQ(walk.count, row - c.startRow);
      EXPECT_EQ(walk.line, c.line);
      EXPECT_EQ(walk.offset, rows[static_cast<size_t>(row)].offset);
      EXPECT_EQ(result.hit, rows[static_cast<size_t>(row)].offset - start.offset);
      EXPECT_FALSE(result.ended);
    }
  }
}

// Landing from a walk the model recorded leaves the window as stepping one row at a time does:
// a short way or a long one, from the start or from a window moved on, up to the end, and for a
// file whose rows lie further on than the walk's.
TEST_F(LongScanTest, LandingLeavesTheWindowAsRowByRowSteps) {
  const std::string text = PlainText(4000);
  const std::string prefix = PlainText(7);              // file 2's extra lines before the text
  const std::vector<RowMark> walked = ModelRows(text);  // file 1's rows, from its row 0
  const auto textRows = static_cast<int64_t>(walked.size());
  constexpr int64_t ToLastRow = -1;    // a distance: to the text's last row
  constexpr int64_t ToEndMarker = -2;  // to the end marker row, the last row not recorded
  struct Case {
    const char* what;
    bool second;       // the walk is file 1's, the window file 2's (with `prefix` before)
    int64_t moved;     // rows the window is stepped on before the walk
    int64_t distance;  // rows it lands ahead
  } cases[] = {
      {"nowhere", false, 0, 0},
      {"one row", false, 0, 1},
      {"a hundred and twenty rows", false, 0, 120},
      {"as many rows as are held back", false, 0, RowsHeldBack},
      {"one row more", false, 0, RowsHeldBack + 1},
      {"a few refills", false, 0, 700},
      {"more rows than the walk holds", false, 0, 5000},
      {"from a window moved on", false, 457, 3000},
      {"to the last row", false, 100, ToLastRow},
      {"to the end marker", false, 100, ToEndMarker},
      {"file 2, a short way", true, 0, 40},
      {"file 2, a long way", true, 0, 2500},
      {"file 2 moved on", true, 333, 1234},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto extraRows = static_cast<int64_t>(ModelRows(prefix).size());
    const int64_t extraLines = c.second ? 7 : 0;
    const auto offsetDelta = static_cast<int64_t>(c.second ? prefix.size() : 0);
    OpenText(c.second ? prefix + text : text);
    FileWindow& w = Comparison.WindowOne;
    const int64_t first = c.second ? extraRows : 0;  // the window's row where file 1's row 0 is
    for (int64_t k = 0; k < first + c.moved; ++k) {
      ++w.currentRow;
      ShiftThreshold(w);
      ++model.currentRow;
      ShiftThreshold(model);
    }
    const int64_t distance = c.distance == ToLastRow     ? textRows - 1 - c.moved
                             : c.distance == ToEndMarker ? textRows - c.moved
                                                         : c.distance;
    const int64_t recorded = c.distance == ToEndMarker ? distance - 1 : distance;
    RowWalk walk;
    for (int64_t row = c.moved; row < c.moved + recorded; ++row) {
      walk.ring[walk.count % RowWalkSlots] = walked[static_cast<size_t>(row)];
      ++walk.count;
    }
    const int64_t startRow = w.currentRow;
    LandText(w, walk, startRow, startRow + distance, offsetDelta, extraLines);
    for (int64_t k = 0; k < distance; ++k) {
      ++model.currentRow;
      ShiftThreshold(model);
    }
    EXPECT_EQ(w.currentRow, startRow + distance);
    EXPECT_TRUE(SameWindow(w, model));
    if (c.distance == ToEndMarker) {
      EXPECT_TRUE(w.atEnd && w.currentRow == w.lastRow);
    }
  }
}

}  // namespace
