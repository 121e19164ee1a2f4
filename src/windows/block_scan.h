// Parallel scanning of long stretches of one or two files: the stretch is cut into blocks that a
// few worker threads read (each into buffers of its own) and examine, and the calling thread takes
// their results in file order while it keeps watching for a key and showing progress. The workers
// read only the request (copied before they start) and their own buffers, nothing global.
#pragma once
#include <cstdint>
#include <vector>

#include "base/char_set.h"
#include "windows/text_rows.h"

constexpr int64_t ScanBlockDefault = int64_t{1} << 20;
constexpr int64_t ScanBlockMinimum = 256;
constexpr int ScanWorkersLimit = 8;
// The largest read a scan makes at once on the calling thread (smaller values only make it read
// more often).
constexpr int64_t ScanChunkLimit = 256 * 1024;

// The settings of a scan that tests and benchmarks turn (to put differences and line ends on
// block edges, or to compare worker counts); the defaults are the program's own.
struct ScanKnobs {
  int64_t blockBytes = ScanBlockDefault;  // bytes of one block, never less than ScanBlockMinimum
  int workers = 0;  // most worker threads, at most ScanWorkersLimit; below 1: one per core
  int64_t chunkBytes = ScanChunkLimit;  // largest read on the calling thread (256..ScanChunkLimit)
};

// The block size the knobs ask for.
int64_t BlockBytesOf(const ScanKnobs& knobs);

// Whether a stretch of `length` bytes is long enough for the workers (a few blocks at least);
// shorter ones are better scanned on the calling thread alone.
bool ScanWorthwhile(int64_t length, const ScanKnobs& knobs);

// The bytes two files must hold alike after a difference before a walk hands the rest to the
// workers again: 64 KiB, fewer with small blocks, which pay sooner.
int64_t AlikeBeforePool(const ScanKnobs& knobs);

// What the workers look for in each block.
enum class ScanJob {
  Compare,  // the first byte where the two files differ
  Find,     // the first place in file 1 where the request's matcher reports a hit
  Lines,    // the block of file 1 in which its `stopLines`-th line end lies (counted on the way)
};

// Lines and rows of file 1 counted from a row start, split as the text fills split them: a line
// ends at CR, LF or CR LF, and a line longer than LineWidth makes several rows.
struct TextTally {
  int64_t rows = 0;    // rows of the lines ended so far
  int64_t lines = 0;   // line ends passed (a CR LF is one)
  int64_t column = 0;  // characters of the line not ended yet (-1: the LF of a CR LF comes next)
};

// The matcher of a Find scan: the first index below `limit` where a hit begins in bytes[0, n),
// or -1. The bytes from `limit` on (at least the request's overlap of them, unless the file ends)
// let it check a hit that begins shortly before the limit.
using ScanMatcher = int64_t (*)(const uint8_t* bytes, int64_t limit, int64_t n,
                                const void* context);

struct ScanResult;
// Shows how far a scan has come; `context` is the request's progressContext.
using ScanProgress = void (*)(void* context, const ScanResult& sofar);

// One scan: the stretch [from1, from1 + length) of file 1 (and the same length from from2 of
// file 2 for a comparison).
struct ScanRequest {
  ScanJob job = ScanJob::Compare;
  int fd1 = -1;
  int fd2 = -1;
  int64_t from1 = 0;
  int64_t from2 = 0;
  int64_t length = 0;
  bool ignoring = false;  // the bytes of `ignored` do not count as compared (see `compared`)
  CharSet ignored;
  bool countText = false;  // count the lines and rows of file 1 on the way
  int64_t column = 0;      // countText: characters of the line going on at from1 (a row start at
                           // from1 - column + a multiple of LineWidth); the byte before is no CR
  int64_t keepRows = 0;    // countText: row starts the restart point lies at least before the stop
  const int64_t* marks = nullptr;  // countText or ignoring: offsets in the stretch (ascending,
  int markCount = 0;               // inside it) at which the result tells how many row starts
                                   // (or bytes not ignored) lie before
  // countText: the rows of file 1 the comparison passes over (a blank row), told apart in the
  // result; null: none. Called on the worker threads with `rowContext`, which they only read.
  bool (*rowPassedOver)(const void* context, const uint8_t* row, int64_t length) = nullptr;
  const void* rowContext = nullptr;
  ScanMatcher matcher = nullptr;  // Find; called on the worker threads
  const void* context = nullptr;  // Find: handed to the matcher (read-only while the scan runs)
  int64_t overlap = 0;            // Find: bytes past a block the matcher may need to see
  int64_t stopLines = 0;          // Lines (with countText): line ends after which the scan stops
  // Compare: from the stretch's end back to its start, for the last byte in which the files
  // differ; the blocks are handed out from the end (countText: file 1's line ends after that
  // byte are tallied, in backTally; no marks).
  bool backward = false;
  ScanKnobs knobs;
  bool (*stopWanted)() = nullptr;   // asked about every millisecond, on the calling thread
  ScanProgress progress = nullptr;  // about every 30 ms, on the calling thread
  void* progressContext = nullptr;  // handed to `progress`
};

// What a scan found. Offsets count from the start of the stretch.
struct ScanResult {
  int64_t clean = 0;  // bytes known to hold no difference or hit: whole blocks, in file order
                      // (backward: from the stretch's end back)
  int64_t hit = -1;   // the first difference or hit, -1 when none was found (Lines: the start
                      // of the block holding the stopLines-th line end; backward: the last
                      // difference)
  bool ran = true;    // false when no worker thread could be started: nothing scanned
  bool interrupted = false;  // stopWanted stopped it
  bool cut = false;          // a file delivered less than its size promised (it ends at clean or
                             // inside the block after it)
  int failedFile = 0;        // 1 or 2 when a read of that file failed
  int64_t compared = 0;      // bytes up to and including the last one not ignored before the
                             // hit (or before clean)
  TextTally tally;           // countText: the lines and rows of [0, clean)
  // countText: a row start at least keepRows row starts before clean (or the last one at or
  // before the start): its offset, and how many rows and line ends lie before it.
  int64_t restartOffset = 0;
  int64_t restartRows = 0;
  int64_t restartLines = 0;
  int64_t restartLineStart = 0;  // where the restart row's line begins (from1 - column when no
                                 // line end lies before it)
  // countText with marks: for each mark up to clean, the row starts before it (counted as
  // `tally.rows` counts them).
  std::vector<int64_t> rowStartsBeforeMarks;
  // countText with rowPassedOver: how many of the rows before the restart row, and of those
  // before each mark, the comparison passes over.
  int64_t restartPassed = 0;
  std::vector<int64_t> passedBeforeMarks;
  // ignoring: the bytes of file 1 not ignored before the hit (or in the `clean` bytes; backward:
  // in what was found alike at the stretch's end), and before each mark up to there.
  int64_t keptBytes = 0;
  std::vector<int64_t> keptBeforeMarks;
  // backward with countText: the line ends of file 1 in what the scan found alike at the
  // stretch's end (from the byte after the hit, or the last `clean` bytes), indexes from there.
  LineTally backTally;
};

// The request of a comparison of `length` bytes of file 1 from `from1` with as many bytes of
// file 2 from `from2`.
ScanRequest CompareRequest(int fd1, int fd2, int64_t from1, int64_t from2, int64_t length,
                           const ScanKnobs& knobs);

// Runs a scan on the worker threads; returns once it found what it looks for, reached the end of
// the stretch, was stopped, or a read failed.
ScanResult RunScan(const ScanRequest& request);

// The length of the common beginning of a and b (n bytes each).
int64_t CommonPrefix(const uint8_t* a, const uint8_t* b, int64_t n);
// The length of the common end of a and b (n bytes each).
int64_t CommonSuffix(const uint8_t* a, const uint8_t* b, int64_t n);
