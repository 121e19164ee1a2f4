// The one driver of the long scans (the next-mismatch search and the string search; the count of
// the differences and the realignment will be jobs of it too). A scan starts from the windows'
// current places and reads ahead of them, on the calling thread at first and, once it has lasted
// a while, on the worker threads of the block scan, until it meets what its job looks for, the
// end of the data or a key. The client then lands its windows where the step-by-step walk of its
// rules would be at that place, and goes on step by step from there. docs/scan-design.md tells
// the whole story.
#pragma once
#include <cstdint>

#include "base/char_set.h"
#include "windows/block_scan.h"
#include "windows/file_window.h"

// What a scan looks for. A new kind of scan is a new job, not a new driver.
struct ScanJobRecord {
  ScanJob kind = ScanJob::Compare;
  // Find: where in bytes a hit may begin; run on the calling thread and on the workers alike, so
  // it reads nothing but its bytes and `matcherContext`.
  ScanMatcher matcher = nullptr;
  const void* matcherContext = nullptr;
  int64_t span = 1;  // Find: bytes from where a hit begins that it needs to see
  // Bytes of `ignored` are passed over by the walk, not compared (the hex view with IgnoreChars).
  bool ignoring = false;
  CharSet ignored;
  // The walk looks for a key only after it has compared a byte (the string search in the hex
  // view); otherwise a key stops the scan wherever it is.
  bool keyAfterCompare = false;
  // Lines: the line of file 1 whose first row the walk stops on (a text scan, greater than the
  // walk's line when it begins).
  int64_t line = 0;
};

// How far a scan has come: bytes of file 1 past its start, and in the text view the line number
// of file 1 there.
struct ScanPlace {
  int64_t done = 0;
  int64_t line = 0;
};
// Shows a scan's progress; `context` is the request's progressContext.
using ScanShow = void (*)(void* context, const ScanPlace& at);

// Paces the position fields of one search: they change faster than anyone can read them, so they
// are written about as often as the presenter sends frames (never in a headless run); the final
// values come from the closing redraw.
struct ScanPace {
  long long nextMs = 0;
  bool Due();
};

// The rows of file 1 a text scan has walked over, counted from the row it began on: where each
// of the newest RowWalkSlots of them begins. Every row recorded has the file going on behind it.
constexpr int RowWalkSlots = 1024;
struct RowWalk {
  RowMark ring[RowWalkSlots];
  int64_t count = 0;   // rows recorded
  int64_t offset = 0;  // file offset where the next row begins
  int64_t line = 0;    // its line number
};

// One scan: a job, the windows it reads, and where it begins in them.
struct LongScan {
  ScanJobRecord job;
  FileWindow* one = nullptr;
  FileWindow* two = nullptr;  // Compare only
  int64_t from1 = 0;          // file offsets where it begins (text: a row start in both files)
  int64_t from2 = 0;
  RowWalk* walk = nullptr;  // text view: file 1's rows are walked here (the landing needs them),
                            // from its offset and line on
  bool (*stopWanted)() = nullptr;  // a key waits
  ScanShow progress = nullptr;
  void* progressContext = nullptr;
  ScanPace* pace = nullptr;  // the search's pacing of its position fields
  ScanKnobs knobs;
};

// Where a scan stopped. Offsets count from its start in file 1.
struct LongScanResult {
  int64_t clean = 0;     // bytes known to hold no hit or difference (the walk's rows end before)
  int64_t hit = -1;      // where the first hit or difference lies (Lines: where the line
                         // begins), -1 when none was met
  int64_t compared = 0;  // bytes up to and including the last one compared (not ignored)
  bool ended = false;    // the data ended first: a file's end, or a read that came back short
  bool interrupted = false;  // a key stopped it
};

// Runs a scan from the request's offsets until its job is met, the data ends or a key waits.
// The windows are only read from (their sizes are noted when a read finds the end); landing them
// is the client's step.
LongScanResult RunLongScan(const LongScan& scan);

// How many of the rows a text scan walked it leaves to the step-by-step walk (see LandText).
// The landing rebuilds the window as the refills of the walk would have left it, and to replay a
// refill it must know where that fill's last line ends: a fill that holds rows from F on reads to
// the end of the line that reaches row F + AsciiInitialRows - 1, and at most to row
// F + AsciiDataRowLimit - 1. A refill the landing replays begins at least AsciiInitialRows - 1 -
// AsciiShiftRows - AsciiShiftRows / 2 = 74 rows before the row it lands on, so the landing may ask
// about rows up to 308 - 74 = 234 past it, and all of them must lie in what the walk recorded;
// 240 covers that with a few to spare. The oracles pass with fewer (down to 75 rows for the
// comparison, 76 for the string search, which may land one row past the last recorded), since
// most rows end their line and the search for a fill's end stops at the first that does; they
// fail at 74 and 75. Walking the held-back rows step by step costs nothing measurable.
constexpr int64_t RowsAskedPastLanding =
    (AsciiDataRowLimit - 1) - (AsciiInitialRows - 1 - AsciiShiftRows - AsciiShiftRows / 2);
constexpr int64_t RowsHeldBack = 240;

// Text: brings window `w`, whose current row was row `startRow` when the walk began, to row
// `target`, as forward moves one row at a time would (every refill included). The walk must have
// recorded the rows before it but one at the most (the text's last row, when the walk reached
// the end). For file 2 of a comparison the walked rows lie offsetDelta bytes and lineDelta lines
// further on.
void LandText(FileWindow& w, const RowWalk& walk, int64_t startRow, int64_t target,
              int64_t offsetDelta = 0, int64_t lineDelta = 0);

// How often a step-by-step walk tries a scan again: at once after one that passed at least
// `worthwhile` rows (bytes), otherwise after twice as many steps as the last time, up to `longest`.
struct ScanSchedule {
  int64_t first;
  int64_t longest;
  int64_t worthwhile;
  int64_t stepsLeft = 0;
  int64_t backoff = first;
  // Whether this step should try a scan first.
  bool Due() { return stepsLeft-- <= 0; }
  // After a scan that passed `gained` rows (bytes).
  void Tried(int64_t gained);
};
