// Parallel scanning of long stretches of one or two files: the stretch is cut into blocks that a
// few worker threads read (each into buffers of its own) and examine, and the calling thread takes
// their results in file order while it keeps watching for a key and showing progress.
#pragma once
#include <cstdint>

#include "base/char_set.h"

// Bytes of one block (settable so that tests can put differences and line ends on block edges);
// never less than ScanBlockMinimum.
constexpr int64_t ScanBlockDefault = int64_t{1} << 20;
constexpr int64_t ScanBlockMinimum = 256;
extern int64_t ScanBlockBytes;

// Most worker threads of one scan; ScanWorkers below 1 means as many as the machine has cores.
constexpr int ScanWorkersLimit = 8;
extern int ScanWorkers;

// Whether a stretch of `length` bytes is long enough for the workers (a few blocks at least);
// shorter ones are better scanned on the calling thread alone.
bool ScanWorthwhile(int64_t length);

// What the workers look for in each block.
enum class ScanJob {
  Compare,  // the first byte where the two files differ
  Find,     // the first place in file 1 where the request's matcher reports a hit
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

// One scan: the stretch [from1, from1 + length) of file 1 (and the same length from from2 of
// file 2 for a comparison).
struct ScanRequest {
  ScanJob job = ScanJob::Compare;
  int fd1 = -1;
  int fd2 = -1;
  int64_t from1 = 0;
  int64_t from2 = 0;
  int64_t length = 0;
  const CharSet* ignored = nullptr;  // bytes that do not count as compared (see `compared`)
  bool countText = false;            // count the lines and rows of file 1 on the way
  int64_t column = 0;    // countText: characters of the line going on at from1 (a row start at
                         // from1 - column + a multiple of LineWidth); the byte before is no CR
  int64_t keepRows = 0;  // countText: row starts the restart point lies at least before the stop
  ScanMatcher matcher = nullptr;   // Find
  const void* context = nullptr;   // Find: handed to the matcher
  int64_t overlap = 0;             // Find: bytes past a block the matcher may need to see
  bool (*stopWanted)() = nullptr;  // asked about every millisecond
  void (*progress)(const ScanResult& sofar) = nullptr;  // about every 30 ms
};

// What a scan found. Offsets count from the start of the stretch.
struct ScanResult {
  int64_t clean = 0;  // bytes known to hold no difference or hit: whole blocks, in file order
  int64_t hit = -1;   // the first difference or hit, -1 when none was found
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
};

// Runs a scan on the worker threads; returns once it found what it looks for, reached the end of
// the stretch, was stopped, or a read failed.
ScanResult RunScan(const ScanRequest& request);

// Rows a line of `length` characters makes.
int64_t RowsOfLine(int64_t length);

// The CR and LF bits of the 64 bytes at p, one bit per byte.
uint64_t LineEndBits(const uint8_t* p);

// The length of the common beginning of a and b (n bytes each).
int64_t CommonPrefix(const uint8_t* a, const uint8_t* b, int64_t n);

// The reads a search makes on the calling thread before a run goes to the workers: small at first
// (a run is often short), then four times larger each time up to the cap, the settable largest
// read `bytes` kept between ChunkMinimum and the buffers' size `limit`.
constexpr int64_t ChunkMinimum = 256;
constexpr int64_t FirstChunkBytes = 4096;
int64_t ChunkCap(int64_t bytes, int64_t limit);
int64_t FirstChunk(int64_t cap);
int64_t NextChunk(int64_t chunk, int64_t cap);

// Whether a run read for `done` bytes with `left` still ahead goes to the workers: once it has
// lasted a block (most runs end sooner) and enough is left for several.
bool WorkersWanted(int64_t done, int64_t left);
