// What the search oracles share: the random draws of their generated cases, the comparison of a
// window with its model twin, and the fixture both start from. Each oracle keeps its own model.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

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
// Draws the size of the reads ahead: mostly the largest, now and then a short one.
int64_t RandomChunkBytes(Random& random);
// Draws the block scan's block size and worker count from a generator of their own (seeded from
// `seed`), so that the rest of a case stays the same whatever is drawn here. Most cases go to the
// workers in small blocks, so that what the searches look for falls on and near block edges.
void RandomScanBlocks(uint64_t seed, ScanKnobs& knobs);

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

// A headless 80 x 25 screen with both panes, a scratch directory `dir` (memory-backed when the
// system has it: an oracle writes some hundred megabytes of files), and the settings the oracles
// vary put back afterwards.
class OracleTest : public ::testing::Test {
 protected:
  explicit OracleTest(const char* scratchName) : scratchName_(scratchName) {}
  void SetUp() override;
  void TearDown() override;

  std::string dir;

 private:
  const char* scratchName_;
};
