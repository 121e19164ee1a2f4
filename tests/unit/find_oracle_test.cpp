// The string search against a plain step-by-step model of its rules, on many generated files
// and patterns. The model works on a window of its own, filled by the real FillWindow, one row or
// one byte at a time; the real search must stop where the model stops and leave every window
// field, the found flag, the marker and the closing message as the model leaves them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/settings.h"
#include "commands/find_command.h"
#include "commands/loop_state.h"
#include "commands/search_file.h"
#include "commands/search_memory.h"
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

WindowStorage ModelStorage;
FileWindow Model;

uint8_t Fold(uint8_t c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c;
}

std::string ModelPattern(const std::string& raw, bool ignoreCase) {
  std::string out;
  for (char ch : raw) {
    const uint8_t c = ignoreCase ? Fold(static_cast<uint8_t>(ch)) : static_cast<uint8_t>(ch);
    if (Modes.IgnoreChars && (c == 9 || c == 32)) continue;
    out += static_cast<char>(c);
  }
  return out;
}

void ModelShiftThreshold(FileWindow& w) {
  if (!w.atEnd && w.currentRow >= w.lastRow - Comparison.ShiftRows / 2)
    FillWindow(w, Comparison.ShiftRows);
}

// Step 5 of the text search: the column of the first candidate from which the pattern matches.
int ModelPlaceHit(const std::string& text, const std::string& pattern) {
  for (size_t k = 0; k < text.size(); ++k) {
    const auto c = static_cast<uint8_t>(text[k]);
    if (text[k] != pattern[0] || (Modes.IgnoreChars && InIgnoreSet(c))) continue;
    size_t i = k, j = 0;
    for (; j < pattern.size(); ++j) {
      if (i >= text.size() || text[i] != pattern[j]) break;
      ++i;
      while (Modes.IgnoreChars && i < text.size() && InIgnoreSet(static_cast<uint8_t>(text[i])))
        ++i;
    }
    if (j == pattern.size()) return static_cast<int>(k) + 1;
  }
  return 0;
}

// stopAtRow >= 0: the walk is stopped by a key once it has advanced to that row.
void ModelTextSearch(const std::string& raw, bool ignoreCase, FileWindow& w, bool& found,
                     int64_t stopAtRow = -1) {
  const std::string pattern = ModelPattern(raw, ignoreCase);
  Comparison.MarkOffset = 0;
  int k = 0;
  for (;;) {
    if (found) {
      ++w.currentRow;
      found = false;
    }
    if (w.currentRow >= w.lastRow && w.atEnd) {
      w.currentRow = std::max<int64_t>(w.lastRow, 0);
      break;
    }
    ModelShiftThreshold(w);
    const uint8_t* row = RowData(w, w.currentRow);
    std::string text(reinterpret_cast<const char*>(row + 1), row[0]);
    if (ignoreCase)
      for (char& c : text) c = static_cast<char>(Fold(static_cast<uint8_t>(c)));
    std::string stripped;
    for (char c : text)
      if (!Modes.IgnoreChars || (c != 9 && c != 32)) stripped += c;
    if (pattern.empty() || stripped.find(pattern) == std::string::npos) {
      ++w.currentRow;
      if (w.currentRow == stopAtRow) break;
      continue;
    }
    k = ModelPlaceHit(text, pattern);
    if (k > 0) {
      found = true;
      break;
    }
    ++w.currentRow;
    if (w.currentRow == stopAtRow) break;
  }
  if (found) {
    w.cursorColumn = static_cast<uint8_t>(k - 1);
    Comparison.MarkOffset = 1;
  }
  w.currentRow = std::min(w.currentRow, w.lastRow);
}

// stopAt >= 0: the walk is stopped by a key once it is to look at file offset stopAt next.
void ModelHexSearch(const std::string& raw, bool ignoreCase, FileWindow& w, bool& found,
                    int64_t stopAt = -1) {
  const std::string pattern = ModelPattern(raw, ignoreCase);
  const int64_t width = Modes.HexWidth;
  found = false;
  int64_t p = width * (w.currentRow - w.firstRow) + w.cursorColumn;
  if (p != 0) ++p;
  for (;;) {
    for (bool again = true; again;) {
      again = false;
      const int64_t held = (w.lastRow - w.firstRow + 1) * width;
      if (Modes.IgnoreChars)
        while (p < held && InIgnoreSet(w.rowBuffer[p])) ++p;
      const bool ranOut = Modes.IgnoreChars && p >= held;
      w.currentRow = w.firstRow + p / width;
      if (w.currentRow >= w.lastRow - Comparison.ShiftRows / 2 && !w.atEnd) {
        w.cursorColumn = static_cast<uint8_t>(p % width);
        FillWindow(w, Comparison.ShiftRows);
        p = (w.currentRow - w.firstRow) * width + w.cursorColumn;
        again = ranOut;
      }
    }
    const uint8_t b = w.rowBuffer[p];
    const auto first = static_cast<uint8_t>(pattern.empty() ? 0 : pattern[0]);
    if (!pattern.empty() && (b == first || (ignoreCase && Fold(b) == first))) {
      const int64_t m = static_cast<int64_t>(pattern.size());
      bool all = w.firstRow * width + p + m <= w.fileSize;
      for (int64_t i = 0; all && i < m; ++i) {
        const uint8_t c = ignoreCase ? Fold(w.rowBuffer[p + i]) : w.rowBuffer[p + i];
        all = c == static_cast<uint8_t>(pattern[i]);
      }
      if (all) {
        found = true;
        break;
      }
    }
    ++p;
    if (w.atEnd && w.currentRow >= w.lastRow) break;
    if (w.firstRow * width + p == stopAt) break;
  }
  w.currentRow = std::min(w.firstRow + p / width, w.lastRow);
  Comparison.MarkOffset = 1;
  if (found) w.cursorColumn = static_cast<uint8_t>(p % width);
}

std::string ModelMessage(const FileWindow& w, bool found) {
  return w.atEnd && !found ? "Not found.  Reached end of the file, search stopped..." : "";
}

// ---------------------------------------------------------------------------------------------
// Generated files and patterns.

// Lines of the letters of one of two alphabets, a few of them about a whole number of rows long.
std::string TextData(Random& random, size_t size) {
  const TextStyle style = RandomTextStyle(random, {40, 200, 15, true});
  const char* alphabet = Chance(random, 50) ? "abcAB xy\t" : "abcdefghijklmnopqrstuvwxyz ABCXYZ,.";
  const size_t letters = std::strlen(alphabet);
  return RandomTextFile(random, size, style, [&](std::string& data, size_t length, int) {
    for (size_t i = 0; i < length; ++i) data += alphabet[Pick(random, letters)];
  });
}

std::string BinaryData(Random& random, size_t size) {
  return RandomBinaryFile(random, size, {"aAbB", "ab \t\r\nA\0"sv, 1});
}

// Offsets where a planted pattern tests a boundary: a row's end in text (column 78..82 of a
// line), a refill threshold or a window's end in hex (rows 230, 380, 1044 ... of 24 or 80 bytes).
size_t BoundaryOffset(Random& random, const std::string& data) {
  if (data.empty()) return 0;
  if (Modes.AsciiMode) {
    const size_t line = data.find('\n', Pick(random, data.size()));
    const size_t at = (line == std::string::npos ? 0 : line + 1) + 76 + Pick(random, 8);
    return std::min(at, data.size() - 1);
  }
  static const int rows[] = {0, 1, 230, 234, 447, 448, 755, 756, 1044, 1045, 1567, 1568};
  const size_t row = static_cast<size_t>(rows[Pick(random, std::size(rows))]);
  const size_t at =
      row * static_cast<size_t>(Modes.HexWidth) + Pick(random, 3) * (Modes.HexWidth - 1) / 2;
  return std::min(at + Pick(random, 3), data.size() - 1);
}

// A pattern: a piece of the file (perhaps with its case changed or blanks put in), or letters.
std::string MakePattern(Random& random, const std::string& data) {
  const size_t length = 1 + (Chance(random, 60) ? Pick(random, 6) : Pick(random, 30));
  std::string pattern;
  if (data.size() > length && Chance(random, 80)) {
    pattern = data.substr(Pick(random, data.size() - length), length);
  } else {
    for (size_t i = 0; i < length; ++i) pattern += "abcxyAB \t"[Pick(random, 9)];
  }
  if (Chance(random, 30))
    for (char& c : pattern)
      if (Chance(random, 30) && std::isalpha(static_cast<unsigned char>(c))) c ^= 32;
  if (Chance(random, 15)) pattern.insert(Pick(random, pattern.size() + 1), " ");
  return pattern;
}

// Moves the window forward by some rows as the scrolling does (and the model with it), in the
// hex view now and then to another column.
void MoveAlone(Random& random, FileWindow& w, FileWindow& model) {
  MoveRowsAlone(random, w, model);
  if (!Modes.AsciiMode && Chance(random, 50)) MoveColumnAlone(random, w, model);
}

class FindOracleTest : public OracleTest {
 protected:
  FindOracleTest() : OracleTest("mp-find-oracle") {}
  void SetUp() override {
    OracleTest::SetUp();
    AttachStorage(Model, ModelStorage);
    Search = {};
    Search.LastFileChoice = '1';
  }
  void TearDown() override {
    CloseWindow(Model);
    Search = {};
    OracleTest::TearDown();
  }

  // Writes the file and opens it in the window and in the model, in the view set.
  void OpenFile(const std::string& data) {
    std::ofstream(dir + "file", std::ios::binary) << data;
    Comparison.WindowOne.cursorColumn = Model.cursorColumn = 0;
    OpenWindow(Comparison.WindowOne, dir + "file", 1);
    OpenWindow(Model, dir + "file", 1);
  }

  // One generated file, searched several times; false after the first disagreement.
  bool RunCase(uint64_t seed) {
    Random random(seed);
    const int view = RandomView(random);
    RandomIgnoreSet(random, "axA\0z>"sv, 60);
    const ScanKnobs knobs = RandomKnobs(random, seed);
    size_t size = Chance(random, 50) ? Pick(random, 3000) : Pick(random, 60000);
    if (Chance(random, 10)) size = 60000 + Pick(random, 400000);
    std::string data = Chance(random, 70) ? TextData(random, size) : BinaryData(random, size);
    std::string pattern = MakePattern(random, data);
    // Plant the pattern where a boundary is tested, once or a few times.
    const size_t plants = Pick(random, 4);
    for (size_t k = 0; k < plants && !data.empty(); ++k) {
      const size_t at = BoundaryOffset(random, data);
      data.replace(at, std::min(pattern.size(), data.size() - at), pattern);
    }
    OpenFile(data);
    bool modelFound = false;
    Comparison.Found1 = false;
    Comparison.MarkOffset = Modes.AsciiMode ? 0 : 1;

    for (int search = 0; search < 8; ++search) {
      if (Chance(random, 15)) MoveAlone(random, Comparison.WindowOne, Model);
      if (Chance(random, 10)) Comparison.Found1 = modelFound = false;
      const bool ignoreCase = Chance(random, 50);
      // A key may stop the search. The model is stopped where the search had looked up to: in
      // the hex view on the byte it was to look at next, in the text view on the row it stopped
      // on, and every row it passed over must lie before that place.
      const bool key = Chance(random, 15);
      StartHeadlessScript({});
      if (key) {
        ScriptStep step;
        step.key = KeyEvent{'x', 0};
        step.typeahead = true;
        step.pollsBefore = static_cast<long>(Pick(random, 40));
        HeadlessScript.push_back(step);
      }
      const int markBefore = Comparison.MarkOffset;
      SearchFile(pattern, ignoreCase, Comparison.WindowOne, 1, Comparison.Found1, knobs);
      StartHeadlessScript({});
      const std::string message = SearchEndMessage();
      const int mark = Comparison.MarkOffset;
      Comparison.MarkOffset = markBefore;
      const bool stopped = key && !Comparison.Found1 &&
                           !(Comparison.WindowOne.atEnd &&
                             Comparison.WindowOne.currentRow == Comparison.WindowOne.lastRow);
      if (Modes.AsciiMode)
        ModelTextSearch(pattern, ignoreCase, Model, modelFound,
                        stopped ? Comparison.WindowOne.currentRow : -1);
      else
        ModelHexSearch(pattern, ignoreCase, Model, modelFound,
                       stopped ? Search.SearchLookedTo : -1);
      const std::string where =
          "seed " + std::to_string(seed) + ", search " + std::to_string(search) + ", view " +
          std::to_string(view) + ", ignore " + std::to_string(Modes.IgnoreChars) + ", case " +
          std::to_string(ignoreCase) + ", size " + std::to_string(data.size()) + ", key " +
          std::to_string(key) + ", pattern [" + pattern + "]";
      EXPECT_EQ(Comparison.Found1, modelFound) << where;
      EXPECT_EQ(mark, Comparison.MarkOffset) << where;
      EXPECT_EQ(message, ModelMessage(Model, modelFound)) << where;
      EXPECT_FALSE(stopped && modelFound) << where;
      EXPECT_FALSE(stopped && Search.SearchLookedTo < 0) << where;
      if (stopped && Modes.AsciiMode && Model.currentRow > Model.firstRow) {
        // The row before the one it stopped on was passed over: its text lies before that place.
        const int64_t before = Model.currentRow - 1 - Model.firstRow;
        EXPECT_LE(Model.rowOffset[before] + Model.rowBuffer[before * AsciiStride],
                  Search.SearchLookedTo)
            << where;
      }
      EXPECT_TRUE(SameWindow(Comparison.WindowOne, Model)) << where;
      if (::testing::Test::HasFailure()) return false;
      if (Model.atEnd && Model.currentRow == Model.lastRow && Chance(random, 60)) break;
      if (Chance(random, 20)) pattern = MakePattern(random, data);
    }
    return true;
  }
};

// Files whose search once left the window elsewhere than the model, searched from a given row.
struct DirectedCase {
  const char* what;
  std::string data;
  int64_t chunkBytes;  // reads ahead of the walk
  int workers;         // 0: one per core
  int64_t fromRow;
  const char* pattern;
};

TEST_F(FindOracleTest, DirectedCasesStopWhereTheModelStops) {
  // One line without a line end, longer than a window holds: the landing rebuilds the window
  // from a row some 460 rows back, which short reads ahead once had no recorded place for.
  const std::string oneLine(84730, 'a');
  const DirectedCase cases[] = {
      {"one long line, short reads", oneLine, 256, 0, 140, "zz"},
      {"one long line, short reads, workers", oneLine, 256, 2, 140, "zz"},
      {"one long line, long reads", oneLine, ScanChunkLimit, 0, 140, "zz"},
  };
  Modes.AsciiMode = true;
  Comparison.ShiftRows = ShiftRowsForMode();
  for (const DirectedCase& c : cases) {
    ScanKnobs knobs;
    knobs.blockBytes = ScanBlockMinimum;
    knobs.chunkBytes = c.chunkBytes;
    knobs.workers = c.workers;
    OpenFile(c.data);
    for (int64_t row = 0; row < c.fromRow; ++row) {
      ++Comparison.WindowOne.currentRow;
      ShiftThreshold(Comparison.WindowOne);
      ++Model.currentRow;
      ShiftThreshold(Model);
    }
    Comparison.Found1 = false;
    bool modelFound = false;
    SearchFile(c.pattern, false, Comparison.WindowOne, 1, Comparison.Found1, knobs);
    ModelTextSearch(c.pattern, false, Model, modelFound);
    EXPECT_EQ(Comparison.Found1, modelFound) << c.what;
    EXPECT_TRUE(SameWindow(Comparison.WindowOne, Model)) << c.what;
  }
  // Generated cases that found faults: the long line above, and a hex search for blanks only
  // (nothing left to look for once IgnoreChars strips them) stopped by a key.
  for (uint64_t seed : {27762, 401062}) EXPECT_TRUE(RunCase(seed)) << seed;
}

TEST_F(FindOracleTest, SearchStopsWhereTheStepByStepRulesStop) {
  // MP_ORACLE_SEED and MP_ORACLE_CASES let a longer run try other cases.
  const uint64_t base = EnvNumber("MP_ORACLE_SEED", 20261222);
  const uint64_t cases = EnvNumber("MP_ORACLE_CASES", 10000);
  for (uint64_t i = 0; i < cases; ++i)
    if (!RunCase(base + i)) break;
}

}  // namespace
