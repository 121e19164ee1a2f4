#include "windows/window_landing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "oracle_support.h"
#include "windows/file_stream.h"

namespace {

WindowStorage TwinStorage;

// Where each row of a file begins, by a forward split.
std::vector<Row> RowsOf(int fd) {
  std::vector<Row> rows;
  RowReader reader(fd, 1 << 20);
  Row r;
  while (reader.Next(r, false)) rows.push_back(r);
  return rows;
}

// Lines of every length around the row width and the window's fills, with every kind of end.
std::string RandomLines(Random& random, int lines) {
  static const char* const Ends[] = {"\n", "\r\n", "\r"};
  std::string text;
  for (int i = 0; i < lines; ++i) {
    const size_t length =
        Chance(random, 5) ? 80 * (1 + Pick(random, 4)) + Pick(random, 3) : Pick(random, 90);
    text.append(length, static_cast<char>('a' + i % 26));
    text += Ends[Pick(random, 3)];
  }
  return text;
}

class WindowLandingTest : public OracleTest {
 protected:
  WindowLandingTest() : OracleTest("mp-landing") {}
  void SetUp() override {
    OracleTest::SetUp();
    AttachStorage(twin, TwinStorage);
  }
  void TearDown() override {
    CloseWindow(Comparison.WindowOne);
    CloseWindow(Comparison.WindowTwo);
    CloseWindow(twin);
    OracleTest::TearDown();
  }
  FileWindow twin = ReservedWindow(1);
};

// Landing on a row from its place alone leaves the window as forward moves one row at a time
// do, from the top or from a row already reached, near the file's end too, the rows before it
// read by stepping back.
TEST_F(WindowLandingTest, LandingOnARowLeavesTheWindowAsTheForwardMovesDo) {
  Random random(20270106);
  for (int c = 0; c < 60; ++c) {
    SCOPED_TRACE("case " + std::to_string(c));
    const std::string text =
        RandomLines(random, c % 10 == 0 ? 6000 : 200 + static_cast<int>(Pick(random, 2500)));
    LoadPair(dir, text, "", true, 24);
    FileWindow& w = Comparison.WindowOne;
    OpenWindow(twin, dir + "one", 1);
    const std::vector<Row> rows = RowsOf(w.fd);
    ASSERT_FALSE(rows.empty());
    // Now and then from a row already reached.
    const auto first = static_cast<int64_t>(Chance(random, 30) ? Pick(random, rows.size()) : 0);
    MoveForwardTo(w, first);
    MoveForwardTo(twin, first);
    const auto target = static_cast<int64_t>(first + Pick(random, rows.size() - first));
    const Row& at = rows[static_cast<size_t>(target)];
    LandOnRow(w, target, at.offset, at.line);
    MoveForwardTo(twin, target);
    ASSERT_TRUE(SameWindow(w, twin)) << "from row " << first << " to row " << target;
    // And from the file's start again, as the count's Enter lands.
    LandFromStart(w, at.offset, target, at.line);
    ASSERT_TRUE(SameWindow(w, twin)) << "from the start to row " << target;
    CloseWindow(twin);
  }
}

bool KeyAlways() {
  return true;
}

// A key stops the count of the lines ahead: the window stays where it was, and no line is said
// to be missing.
TEST_F(WindowLandingTest, AKeyStopsGoingToAFarLine) {
  std::string text;
  for (int i = 0; i < 400000; ++i) text += "line " + std::to_string(i) + "\n";
  LoadPair(dir, text, "", true, 24);
  FileWindow& w = Comparison.WindowOne;
  MoveForwardTo(w, 10);
  const int64_t firstRow = w.firstRow;
  ScanKnobs knobs;
  knobs.blockBytes = 4096;
  knobs.chunkBytes = 4096;
  bool stopped = false;
  EXPECT_FALSE(GoToLine(w, 399000, knobs, KeyAlways, &stopped));
  EXPECT_TRUE(stopped);
  EXPECT_EQ(w.currentRow, 10);
  EXPECT_EQ(w.firstRow, firstRow);
  stopped = false;
  EXPECT_TRUE(GoToLine(w, 399000, knobs, nullptr, &stopped));
  EXPECT_FALSE(stopped);
  EXPECT_EQ(RowLineOf(w, w.currentRow), 399000);
}

}  // namespace
