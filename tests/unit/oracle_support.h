// What the search oracles share: the random draws of their generated cases, the comparison of a
// window with its model twin, and the fixture both start from. Each oracle keeps its own model.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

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
// The fixed patterns the oracles leave out of text rows; the model matches them by hand.
inline constexpr const char* OraclePatterns[] = {"[0-9]+", "^#.*", "x+", "\\s+$"};

// Draws the case rule (both views) and, in the text view, some of `OraclePatterns` into the
// settings, from a generator of their own (seeded from `seed`) that is left in `extra` for the
// case's other draws of the new rules. Returns false (and sets neither) for about half the
// cases, which then stay what they were before these rules came.
bool RandomCaseAndPatterns(uint64_t seed, Random& extra);
// Changes a file in place with `extra` so that the case rule and the patterns have something to
// act on: mixed-case letters (code page 437 ones too), digits, runs of x, lines that begin with
// #, trailing blanks, and lines that a pattern leaves empty. Line ends are kept.
void EnrichForRules(Random& extra, std::string& data);
// Changes the second file of a pair with `extra` by what the rules may pass over: letters in the
// other case, other digits, digits and x put in; now and then densely, so that long stretches
// differ byte for byte and are alike under the rules.
void PerturbForRules(Random& extra, std::string& data, bool text);

// The model's own reading of the case rule and the patterns of the settings.
// A letter without its case: ASCII and the code page 437 letters with two forms.
uint8_t ModelFold(uint8_t c);
// Whether two bytes compare equal under the settings' case rule.
bool ModelAlike(uint8_t a, uint8_t b);
// Which characters of a text row the settings' patterns match (text view only).
std::vector<bool> ModelCovered(const std::string& row);
// A text row as it is compared: without what the patterns match, tabs and blanks out when
// ignoring, letters folded when the case is ignored. Empty for a row passed over as blank.
std::string ModelCompared(const std::string& row);
// The place of the mark for two differing rows while the case rule or the patterns are on:
// each row's column of the first characters that differ once what the rules leave out (and
// the ignore set, short of a row's last character) is passed over; false when neither rule is
// on, and the plain placing holds.
bool ModelMarkUnderRules(const std::string& a, const std::string& b, uint8_t& columnA,
                         uint8_t& columnB);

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
