/*
 * Draws the random cases of the search oracles, models by hand how rows compare under the ignore
 * rules, and sets up the fixture and the file pairs. A case is a chain of draws from a generator
 * passed by reference, so a draw added, dropped or moved changes what the same seed gives from
 * there on; the case rules and the scan blocks use generators of their own to stay out of that
 * chain. The drawn settings land in the global Modes, which the model functions and SameWindow
 * read, so RandomView has to run before RandomCaseAndPatterns, and both before the model is asked.
 */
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

// n must not be 0, since the remainder would be undefined.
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
  // Each usual member ends up in the set in 56 per cent of the cases, 80 per cent of 70; the set
  // is drawn even when IgnoreChars came out false.
  if (Chance(random, 70))
    for (uint8_t c : defaults) SetIgnoreMember(c, Chance(random, 80));
  const size_t extra = Pick(random, 4);
  for (size_t k = 0; k < extra; ++k)
    SetIgnoreMember(
        static_cast<uint8_t>(Chance(random, likelyPercent) ? likely[Pick(random, likely.size())]
                                                           : random()),
        true);
}

namespace {

// The code page 437 letters with an upper and a lower form: upper, lower.
constexpr uint8_t ModelCasePairs[][2] = {{128, 135}, {154, 129}, {144, 130}, {142, 132},
                                         {143, 134}, {146, 145}, {153, 148}, {165, 164},
                                         {228, 229}, {232, 237}};

// A letter in its other case; any other byte as it is.
uint8_t OtherCase(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A' + 'a');
  for (const auto& pair : ModelCasePairs) {
    if (c == pair[0]) return pair[1];
    if (c == pair[1]) return pair[0];
  }
  return c;
}

bool IsLineEndByte(char c) {
  return c == '\r' || c == '\n';
}

// What \s takes in a byte pattern: tab, line feed, vertical tab, form feed, carriage return,
// blank.
bool IsPatternSpace(char c) {
  return (c >= 9 && c <= 13) || c == ' ';
}

}  // namespace

bool RandomCaseAndPatterns(uint64_t seed, Random& extra) {
  extra.seed(seed * 7919 + 13);
  Modes.IgnoreCase = false;
  Modes.IgnorePatterns.clear();
  if (Chance(extra, 50)) return false;
  Modes.IgnoreCase = Chance(extra, 60);
  if (Modes.AsciiMode) {
    // One bit for each pattern: 5 is binary 0101 and takes the first and the third, [0-9]+ and x+.
    // With 0 there are no patterns, so true can be returned with neither rule on.
    const size_t bits = Pick(extra, 16);
    for (size_t k = 0; k < std::size(OraclePatterns); ++k)
      if ((bits >> k & 1) != 0) Modes.IgnorePatterns.emplace_back(OraclePatterns[k]);
  }
  return true;
}

void EnrichForRules(Random& extra, std::string& data) {
  static const char cp437Letters[] = "\x80\x87\x8e\x84\x9a\x81\xa5\xa4";
  // Goes line by line; after a CR the LF of the same line end counts as an empty line, which is
  // left alone without a draw. Bytes are only overwritten, so the size stays the same.
  for (size_t at = 0; at < data.size();) {
    size_t end = at;
    while (end < data.size() && !IsLineEndByte(data[end])) ++end;
    const size_t length = end - at;
    if (length > 0 && Chance(extra, 35)) {
      char* line = data.data() + at;
      const size_t from = Pick(extra, length);
      switch (Pick(extra, 7)) {
        case 0:  // mixed case
          for (size_t i = 0; i < length; ++i)
            if (Chance(extra, 50)) line[i] = static_cast<char>(OtherCase(line[i]));
          break;
        case 1:  // a number inside
          // The bound is drawn again on every pass, giving 1 to 4 digits and seldom 4; a bound
          // drawn once ahead of the loop would change all later draws.
          for (size_t i = from; i < std::min(length, from + 1 + Pick(extra, 4)); ++i)
            line[i] = static_cast<char>('0' + Pick(extra, 10));
          break;
        case 2:  // a comment line
          line[0] = '#';
          break;
        case 3:  // a line of digits alone, or of x alone
        case 4: {
          const bool digits = Chance(extra, 50);
          for (size_t i = 0; i < length; ++i)
            line[i] = digits ? static_cast<char>('0' + Pick(extra, 10)) : 'x';
          break;
        }
        case 5:  // trailing blanks and tabs
          for (size_t i = from; i < length; ++i) line[i] = Chance(extra, 70) ? ' ' : '\t';
          break;
        default:  // a code page 437 letter
          // The 1 taken off keeps the literal's closing zero byte out of the draw.
          line[from] = cp437Letters[Pick(extra, std::size(cp437Letters) - 1)];
          break;
      }
    }
    at = end + 1;
  }
}

void PerturbForRules(Random& extra, std::string& data, bool text) {
  const bool dense = Chance(extra, 30);
  // The step is drawn after each visit, 1 to 6 bytes when dense and 1 to 300 otherwise, and the
  // size is read afresh because an insertion lengthens the data.
  for (size_t i = 0; i < data.size(); i += dense ? 1 + Pick(extra, 6) : 1 + Pick(extra, 300)) {
    const auto c = static_cast<uint8_t>(data[i]);
    if (OtherCase(c) != c) {
      data[i] = static_cast<char>(OtherCase(c));
    } else if (c >= '0' && c <= '9') {
      data[i] = static_cast<char>('0' + Pick(extra, 10));
    } else if (text && Chance(extra, 10)) {
      // Inserted only in text, where patterns can cover it; in hex it would move every later byte
      // out of step.
      data.insert(i, Chance(extra, 50) ? "7" : "xx");
    } else if (text && c == '#' && i + 1 < data.size() && !IsLineEndByte(data[i + 1])) {
      data[i + 1] = 'Q';  // what follows a comment's mark
    }
  }
}

uint8_t ModelFold(uint8_t c) {
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A' + 'a');
  // Only the upper form is looked up: 154 becomes 129, and 129 stays.
  for (const auto& pair : ModelCasePairs)
    if (c == pair[0]) return pair[1];
  return c;
}

bool ModelAlike(uint8_t a, uint8_t b) {
  return a == b || (Modes.IgnoreCase && ModelFold(a) == ModelFold(b));
}

std::vector<bool> ModelCovered(const std::string& row) {
  std::vector<bool> covered(row.size(), false);
  if (!Modes.AsciiMode) return covered;
  const size_t n = row.size();
  for (const std::string& pattern : Modes.IgnorePatterns) {
    // Every entry of OraclePatterns needs a branch here, or the last one fails the test. For
    // [0-9]+ and x+ it is enough to mark single characters, since a run of one already matches.
    if (pattern == "[0-9]+") {
      for (size_t i = 0; i < n; ++i)
        if (row[i] >= '0' && row[i] <= '9') covered[i] = true;
    } else if (pattern == "^#.*") {
      // A dot takes any byte but a line feed.
      if (n > 0 && row[0] == '#')
        for (size_t i = 0; i < n && row[i] != '\n'; ++i) covered[i] = true;
    } else if (pattern == "x+") {
      for (size_t i = 0; i < n; ++i)
        if (row[i] == 'x') covered[i] = true;
    } else if (pattern == "\\s+$") {
      // Walks back from the end until something else turns up: in "a b " only the last blank is
      // covered, while a row of blanks is covered whole.
      for (size_t i = n; i > 0 && IsPatternSpace(row[i - 1]); --i) covered[i - 1] = true;
    } else {
      ADD_FAILURE() << "the model has no reading of the pattern " << pattern;
    }
  }
  return covered;
}

std::string ModelCompared(const std::string& row) {
  // The patterns are matched before any folding, so x+ does not take an X even when the case is
  // ignored.
  const std::vector<bool> covered = ModelCovered(row);
  std::string kept;
  for (size_t i = 0; i < row.size(); ++i) {
    const char c = row[i];
    if (covered[i] || (Modes.IgnoreChars && (c == ' ' || c == '\t'))) continue;
    kept += Modes.IgnoreCase ? static_cast<char>(ModelFold(static_cast<uint8_t>(c))) : c;
  }
  return kept;
}

bool ModelMarkUnderRules(const std::string& a, const std::string& b, uint8_t& columnA,
                         uint8_t& columnB) {
  const bool patterns = Modes.AsciiMode && !Modes.IgnorePatterns.empty();
  if (!patterns && !Modes.IgnoreCase) return false;
  const std::vector<bool> coveredA = ModelCovered(a);
  const std::vector<bool> coveredB = ModelCovered(b);
  // While ignoring, the ignore set leaves a row's last character in, but a pattern may still take
  // it.
  const auto leftOut = [](const std::string& s, const std::vector<bool>& covered, size_t i) {
    return covered[i] ||
           (Modes.IgnoreChars && i + 1 < s.size() && InIgnoreSet(static_cast<uint8_t>(s[i])));
  };
  size_t i = 0;
  size_t j = 0;
  // Each side skips on its own, so the two columns can differ. With [0-9]+ on, ab12c against ab7d
  // passes a and b, skips to columns 4 and 3, and stops there at c against d. A row that runs out
  // gives its length as its column.
  for (;; ++i, ++j) {
    while (i < a.size() && leftOut(a, coveredA, i)) ++i;
    while (j < b.size() && leftOut(b, coveredB, j)) ++j;
    if (i >= a.size() || j >= b.size() ||
        !ModelAlike(static_cast<uint8_t>(a[i]), static_cast<uint8_t>(b[j])))
      break;
  }
  // A column has to fit in one byte, so the rows passed in may have at most 255 characters.
  columnA = static_cast<uint8_t>(i);
  columnB = static_cast<uint8_t>(j);
  return true;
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
    // The kinds are stacked on one number. With 30 per cent long and 3 huge, 0 to 7 is empty, 8 to
    // 37 long, 38 to 40 huge and the rest short, save 92 and up under wholeRows: one to three rows
    // of 80, give or take one character, so that line ends fall on both sides of a row's edge.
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
  // One draw of 64 bits is used up a byte at a time from the low end, so bytesPerDraw must lie in
  // 1 to 8; past the eighth byte only zeros would be left.
  for (size_t i = 0; i < size; ++i, bits >>= 8) {
    if (i % perDraw == 0) bits = random();
    const auto r = static_cast<unsigned>(bits & 255);
    // In style 1, 100 of the 256 values give a zero, 50 a blank and 106 one of the letters.
    // Neither letters nor few may be empty when its style is drawn.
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
  // Only w is asked about the end, so both windows must start alike; the model takes the same
  // steps.
  for (size_t k = 0; k < rows && !(w.atEnd && w.currentRow >= w.lastRow); ++k) {
    ++w.currentRow;
    ShiftThreshold(w);
    ++model.currentRow;
    ShiftThreshold(model);
  }
}

void MoveColumnAlone(Random& random, FileWindow& w, FileWindow& model) {
  int column = static_cast<int>(Pick(random, Modes.HexWidth));
  // The row before the end marker is the last with data and may be partly filled, so the column is
  // held to its last byte.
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
  // Compared in text only; in hex a row's offset follows from its number and the width.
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
  // The temporary stream closes at the end of the statement, so both files are complete before
  // they are opened below.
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
  // A value that is set but is no number gives 0, not the fallback.
  return value == nullptr ? fallback : std::strtoull(value, nullptr, 10);
}

void OracleTest::SetUp() {
  Headless = true;
  HeadlessBoxes.clear();
  StartHeadlessScript({});
  std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  pattern += "/" + std::string(scratchName_) + "-XXXXXX";
  // mkdtemp writes the chosen name over the six X in place, so dir is built from pattern
  // afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  dir = pattern + "/";
  Modes = {};
  Comparison = {};
  Console = {};
  SetTextMode(25);
}

void OracleTest::TearDown() {
  StartHeadlessScript({});
  // Closed before Comparison is reset, because the reset would wipe the records the closing works
  // on.
  CloseWindow(Comparison.WindowOne);
  CloseWindow(Comparison.WindowTwo);
  Modes = {};
  Comparison = {};
  Console = {};
  const std::string command = "rm -rf '" + dir + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
}
