// What the search oracles share: the random draws of their generated cases, the comparison of a
// window with its model twin, and the fixture both start from. Each oracle keeps its own model.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>

#include "base/char_set.h"
#include "windows/block_scan.h"
#include "windows/file_window.h"

using Random = std::mt19937_64;

// A number in [0, n).
size_t Pick(Random& random, size_t n);
// True `percent` times in a hundred.
bool Chance(Random& random, int percent);

// Draws the view (0 text, 1 hex of 24-byte rows, 2 hex of 80) and sets the settings for it.
int RandomView(Random& random);
// Draws the ignore switch and set: the usual four members, each now and then, and a few others,
// each one of `likely` `likelyPercent` times in a hundred and any byte otherwise.
void RandomIgnoreSet(Random& random, std::string_view likely, int likelyPercent);
// Draws the size of the reads ahead: mostly the largest, now and then a short one.
int64_t RandomChunkBytes(Random& random);
// Draws the block scan's block size and worker count from a generator of their own (seeded from
// `seed`), so that the rest of a case stays the same whatever is drawn here. Most cases go to the
// workers in small blocks, so that what the searches look for falls on and near block edges.
void RandomScanBlocks(uint64_t seed, ScanKnobs& knobs);
// The knobs of a case's scans: the reads ahead from `random`, the blocks from `seed`.
ScanKnobs RandomKnobs(Random& random, uint64_t seed);

// What the lines of an oracle's generated texts are made of.
struct TextShape {
  size_t shortLength;  // a short line has 0 .. shortLength - 1 characters
  size_t longLength;   // a long one 70 .. 69 + longLength, a row of 80 and more
  int hugePercent;     // the chance that a file has lines longer than a window holds
  bool wholeRows;      // lines of kind 92 and up are about a whole number of rows long
};
// One file's draw of its lines: one line end throughout or mixed, and how often a line is long.
struct TextStyle {
  TextShape shape;
  int ends = 0;       // 0 "\n", 1 "\r\n", 2 "\r" throughout; 3 each line its own
  int longLines = 0;  // per cent of long lines
  int hugeLines = 0;  // per cent of lines longer than a window holds
};
TextStyle RandomTextStyle(Random& random, const TextShape& shape);
// Appends the `length` characters of a line of kind `kind` (0 .. 99; an empty line under 8).
using LineFill = std::function<void(std::string& data, size_t length, int kind)>;
// A text of `size` bytes in lines of `style`, each filled by `fill`; the last may be cut short.
std::string RandomTextFile(Random& random, size_t size, const TextStyle& style,
                           const LineFill& fill);

// What an oracle's generated binary files are made of, in one of three styles drawn per file: any
// bytes; zeros and blanks among the bytes of `letters`; only the bytes of `few`.
struct BinaryShape {
  std::string_view letters;
  std::string_view few;
  int bytesPerDraw;  // 1 or 8: the bytes taken from one draw of the generator
};
std::string RandomBinaryFile(Random& random, size_t size, const BinaryShape& shape);

// Moves a window forward by some rows the way the scrolling does (and its model twin with it).
void MoveRowsAlone(Random& random, FileWindow& w, FileWindow& model);
// Puts a hex window's cursor (and its model twin's) on a random column of the current row.
void MoveColumnAlone(Random& random, FileWindow& w, FileWindow& model);

// Writes `one` and `two` as the files "one" and "two" of `dir` and loads them into both windows the
// way the command loop does, in the text view or the hex view of `width`-byte rows.
void LoadPair(const std::string& dir, const std::string& one, const std::string& two, bool ascii,
              int width);

// Every field of the two windows agrees, buffers included.
::testing::AssertionResult SameWindow(const FileWindow& real, const FileWindow& model);

// A number from the environment, `fallback` when it is not set.
uint64_t EnvNumber(const char* name, uint64_t fallback);

// The fixture of the oracles and of the commands on the pair: a headless 80 x 25 screen with both
// panes, an empty key script, a scratch directory `dir` (memory-backed when the system has it: an
// oracle writes some hundred megabytes of files), and afterwards both windows closed and every
// record put back to its start values.
class OracleTest : public ::testing::Test {
 protected:
  explicit OracleTest(const char* scratchName) : scratchName_(scratchName) {}
  void SetUp() override;
  void TearDown() override;

  std::string dir;

 private:
  const char* scratchName_;
};
