// The count and map of the differences of two files as they stand aligned: every pair of rows
// (text) or bytes (hex) from a common start on to the first end, compared by the rules of the
// next-mismatch search, without windows or screen of its own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "windows/block_scan.h"
#include "windows/file_window.h"
#include "windows/pair_walker.h"

// Where the count begins: file offsets of a row start (text) or of a byte (hex) in each file,
// and the line number of file 1's first row.
struct CountStart {
  int fd1 = -1;
  int fd2 = -1;
  int64_t from1 = 0;
  int64_t from2 = 0;
  int64_t line1 = 1;
  int64_t row1 = 0;  // absolute rows (text) where the count begins in each file
  int64_t row2 = 0;
  int64_t span = 0;  // bytes of file 1 from from1 that the map's slices divide
  int slices = 1;
  int64_t line2 = 1;  // the line number of file 2's first row
};

// One differing pair: where it lies in each file.
using CountPair = PairPlace;

struct DifferenceCount {
  int64_t differing = 0;  // bytes (hex) that differ; text: lines, each run counting the lines it
                          // spans in the file that has more of them
  int64_t runs = 0;  // runs of differing pairs (text: up to a pair where both files begin a line)
  CountPair first;   // the first and last differing pairs (offset1 -1 when none)
  CountPair last;
  int endedFirst = 0;    // 1 or 2: that file ended while the other still had more to compare
  bool stopped = false;  // a key stopped the count
  int failedFile = 0;    // 1 or 2: a read of that file failed (the count is not whole)
  int64_t stopLine = 0;  // where it stopped: file 1's line (text) or offset (hex)
  std::vector<int64_t> differingIn;  // per slice: differing pairs
  std::vector<int64_t> comparedIn;   // per slice: pairs compared
};

// How often the position is shown, and the key test (both may be null).
using CountWatch = PairWatch;

// Counts the differences from the start on.
DifferenceCount CountDifferences(const CountStart& start, const CompareRules& rules,
                                 const CountWatch& watch, const ScanKnobs& knobs = ScanKnobs{});

// The first differing pair whose file 1 offset lies at or after `from1` (with the same start and
// rules as the count), or a pair with offset1 -1 when there is none, a key stopped the search
// (`stopped` then says so) or a read failed (`failedFile` then says which file).
CountPair FirstDifferenceFrom(const CountStart& start, const CompareRules& rules, int64_t from1,
                              const ScanKnobs& knobs = ScanKnobs{},
                              const CountWatch& watch = CountWatch{}, bool* stopped = nullptr,
                              int* failedFile = nullptr);

// Whether alike pairs end a run of differing pairs: in the hex view every alike pair does; in
// the text view, as a hunk of the report, one where both files begin a line (and rows the pool
// passed over, of which it cannot tell).
bool AlikeEndsRun(bool text, const PairEvent& event);

// The slice of the map a file 1 offset falls in.
int SliceOf(const CountStart& start, int64_t offset1);
// The first file 1 offset of slice `slice`.
int64_t SliceBegin(const CountStart& start, int slice);

// The totals as the count's box and the report give them: "n differing lines in m runs" (text)
// or "n differing bytes in m runs".
std::string DifferenceTotals(int64_t differing, int64_t runs, bool text);

// The shade of a slice: 0 none, 1..4 as the share of differing pairs grows (quarters; any
// difference at all is at least 1).
int SliceShade(int64_t differing, int64_t compared);
