#include "oracle_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "base/geometry.h"
#include "base/settings.h"
#include "display/screen_layout.h"
#include "platform/headless.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "windows/file_window.h"

namespace {

// The first index where two arrays differ (only asked once they are known to differ).
template <typename T>
[[gnu::noinline]] int64_t FirstDifferent(const T* a, const T* b, int64_t n) {
  return std::mismatch(a, a + n, b).first - a;
}

}  // namespace

size_t Pick(Random& random, size_t n) {
  return static_cast<size_t>(random() % n);
}

bool Chance(Random& random, int percent) {
  return static_cast<int>(random() % 100) < percent;
}

int RandomView(Random& random) {
  const int view = static_cast<int>(Pick(random, 3));
  Modes.AsciiMode = view == 0;
  Modes.HexWidth = view == 2 ? 80 : 24;
  Comparison.ShiftRows = ShiftRowsForMode();
  return view;
}

void RandomIgnoreSet(Random& random, std::string_view likely, int likelyPercent) {
  Modes.IgnoreChars = Chance(random, 40);
  Modes.IgnoreSet.reset();
  const uint8_t defaults[] = {9, 10, 13, 32};
  if (Chance(random, 70))
    for (uint8_t c : defaults) SetIgnoreMember(c, Chance(random, 80));
  const size_t extra = Pick(random, 4);
  for (size_t k = 0; k < extra; ++k)
    SetIgnoreMember(
        static_cast<uint8_t>(Chance(random, likelyPercent) ? likely[Pick(random, likely.size())]
                                                           : random()),
        true);
}

int64_t RandomChunkBytes(Random& random) {
  return Chance(random, 30) ? 256 + static_cast<int64_t>(Pick(random, 20000)) : ScanChunkLimit;
}

void RandomScanBlocks(uint64_t seed, ScanKnobs& knobs) {
  Random blocks(seed * 31 + 7);
  knobs.blockBytes = Chance(blocks, 80)
                         ? ScanBlockMinimum + static_cast<int64_t>(Pick(blocks, 3000))
                         : ScanBlockDefault;
  knobs.workers = 1 + static_cast<int>(Pick(blocks, ScanWorkersLimit));
}

ScanKnobs RandomKnobs(Random& random, uint64_t seed) {
  ScanKnobs knobs;
  knobs.chunkBytes = RandomChunkBytes(random);
  RandomScanBlocks(seed, knobs);
  return knobs;
}

TextStyle RandomTextStyle(Random& random, const TextShape& shape) {
  TextStyle style;
  style.shape = shape;
  style.ends = static_cast<int>(Pick(random, 4));
  style.longLines = static_cast<int>(Pick(random, 3)) * 15;
  style.hugeLines = Chance(random, shape.hugePercent) ? 3 : 0;
  return style;
}

std::string RandomTextFile(Random& random, size_t size, const TextStyle& style,
                           const LineFill& fill) {
  static const char* const ends[] = {"\n", "\r\n", "\r"};
  const TextShape& shape = style.shape;
  std::string data;
  while (data.size() < size) {
    size_t length = Pick(random, shape.shortLength);
    const int kind = static_cast<int>(Pick(random, 100));
    if (kind < 8)
      length = 0;
    else if (kind < 8 + style.longLines)
      length = 70 + Pick(random, shape.longLength);
    else if (kind < 8 + style.longLines + style.hugeLines)
      length = 1000 + Pick(random, 30000);
    else if (shape.wholeRows && kind >= 92)
      length = 80 * (1 + Pick(random, 3)) + Pick(random, 3) - 1;
    fill(data, length, kind);
    data += ends[style.ends < 3 ? style.ends : Pick(random, 3)];
  }
  data.resize(size);
  return data;
}

std::string RandomBinaryFile(Random& random, size_t size, const BinaryShape& shape) {
  std::string data(size, '\0');
  const int style = static_cast<int>(Pick(random, 3));
  const auto perDraw = static_cast<size_t>(shape.bytesPerDraw);
  uint64_t bits = 0;
  for (size_t i = 0; i < size; ++i, bits >>= 8) {
    if (i % perDraw == 0) bits = random();
    const auto r = static_cast<unsigned>(bits & 255);
    if (style == 0)
      data[i] = static_cast<char>(r);
    else if (style == 1)
      data[i] = r < 100 ? '\0' : r < 150 ? ' ' : shape.letters[r % shape.letters.size()];
    else
      data[i] = shape.few[r % shape.few.size()];
  }
  return data;
}

void MoveRowsAlone(Random& random, FileWindow& w, FileWindow& model) {
  const size_t rows = Chance(random, 70) ? Pick(random, 5) : Pick(random, 700);
  for (size_t k = 0; k < rows && !(w.atEnd && w.currentRow >= w.lastRow); ++k) {
    ++w.currentRow;
    ShiftThreshold(w);
    ++model.currentRow;
    ShiftThreshold(model);
  }
}

void MoveColumnAlone(Random& random, FileWindow& w, FileWindow& model) {
  int column = static_cast<int>(Pick(random, Modes.HexWidth));
  if (w.atEnd && w.currentRow == w.lastRow - 1) column = std::min(column, w.lastByteIndex);
  w.cursorColumn = model.cursorColumn = static_cast<uint8_t>(column);
}

::testing::AssertionResult SameWindow(const FileWindow& real, const FileWindow& model) {
  const auto fail = [](const char* what, int64_t a, int64_t b) {
    return ::testing::AssertionFailure() << what << ": search " << a << ", model " << b;
  };
  if (real.currentRow != model.currentRow)
    return fail("currentRow", real.currentRow, model.currentRow);
  if (real.cursorColumn != model.cursorColumn)
    return fail("cursorColumn", real.cursorColumn, model.cursorColumn);
  if (real.firstRow != model.firstRow) return fail("firstRow", real.firstRow, model.firstRow);
  if (real.lastRow != model.lastRow) return fail("lastRow", real.lastRow, model.lastRow);
  if (real.atEnd != model.atEnd) return fail("atEnd", real.atEnd, model.atEnd);
  if (real.lastByteIndex != model.lastByteIndex)
    return fail("lastByteIndex", real.lastByteIndex, model.lastByteIndex);
  if (real.nextLineNumber != model.nextLineNumber)
    return fail("nextLineNumber", real.nextLineNumber, model.nextLineNumber);
  if (real.readOffset != model.readOffset)
    return fail("readOffset", real.readOffset, model.readOffset);
  if (std::memcmp(real.rowLine, model.rowLine, sizeof real.rowLine) != 0)
    return fail("rowLine differs at", FirstDifferent(real.rowLine, model.rowLine, RowLineSlots), 0);
  if (Modes.AsciiMode && std::memcmp(real.rowOffset, model.rowOffset, sizeof real.rowOffset) != 0)
    return fail("rowOffset differs at",
                FirstDifferent(real.rowOffset, model.rowOffset, RowLineSlots), 0);
  if (std::memcmp(real.rowBuffer, model.rowBuffer, WindowBytes) != 0)
    return fail("rowBuffer differs at",
                FirstDifferent(real.rowBuffer, model.rowBuffer, WindowBytes), 0);
  return ::testing::AssertionSuccess();
}

void LoadPair(const std::string& dir, const std::string& one, const std::string& two, bool ascii,
              int width) {
  Modes.AsciiMode = ascii;
  Modes.HexWidth = width;
  Comparison.ShiftRows = ShiftRowsForMode();
  std::ofstream(dir + "one", std::ios::binary) << one;
  std::ofstream(dir + "two", std::ios::binary) << two;
  Comparison.WindowOne.cursorColumn = 0;
  Comparison.WindowTwo.cursorColumn = 0;
  OpenWindow(Comparison.WindowOne, dir + "one", 1);
  OpenWindow(Comparison.WindowTwo, dir + "two", 2);
  Comparison.CompareStarted = false;
  Comparison.HexDifferenceFound = false;
  Comparison.MarkOffset = ascii ? 0 : 1;
}

uint64_t EnvNumber(const char* name, uint64_t fallback) {
  const char* value = std::getenv(name);
  return value == nullptr ? fallback : std::strtoull(value, nullptr, 10);
}

void OracleTest::SetUp() {
  Headless = true;
  HeadlessBoxes.clear();
  StartHeadlessScript({});
  std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  pattern += "/" + std::string(scratchName_) + "-XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  dir = pattern + "/";
  Modes = {};
  Comparison = {};
  Console = {};
  SetTextMode(25);
}

void OracleTest::TearDown() {
  StartHeadlessScript({});
  CloseWindow(Comparison.WindowOne);
  CloseWindow(Comparison.WindowTwo);
  Modes = {};
  Comparison = {};
  Console = {};
  const std::string command = "rm -rf '" + dir + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
}
