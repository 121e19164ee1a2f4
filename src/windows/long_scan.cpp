#include "windows/long_scan.h"

#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "windows/text_rows.h"

namespace {

constexpr int ProgressIntervalMs = 30;

// The reads on the calling thread: small at first (most runs are short), then four times larger
// each time up to the knobs' largest read.
constexpr int64_t ChunkMinimum = 256;
constexpr int64_t FirstChunkBytes = 4096;

// The read buffers of the calling thread, with room behind the bytes read for the scanners'
// whole 16- and 64-byte loads, and in front of file 1's for the part of a row that the text walk
// carries over from the read before (less than RowBytesNeeded).
constexpr int ChunkPadding = 64;
constexpr int TailRoom = 128;
static_assert(TailRoom >= RowBytesNeeded);
alignas(64) uint8_t ChunkOneRoom[TailRoom + ScanChunkLimit + ChunkPadding];
uint8_t* const ChunkOne = ChunkOneRoom + TailRoom;
alignas(64) uint8_t ChunkTwo[ScanChunkLimit + ChunkPadding];

static_assert(RowsHeldBack > RowsAskedPastLanding);

// Rows walked again on the calling thread before where the workers stopped, so that the rows
// the landing asks about were recorded: it also rebuilds the window from the first row of the
// fill it lands in, up to 234 rows before its place, so it asks about rows from
// RowsHeldBack + 234 before the last one recorded on.
constexpr int64_t RowsWalkedAgain = 640;
static_assert(RowsWalkedAgain > RowsHeldBack + RowsAskedPastLanding &&
              RowsWalkedAgain < RowWalkSlots);

// Reads of both files, or of file 1 alone, at a place of the scan.
struct Reader {
  const LongScan& scan;
  bool compare;
  int64_t delta;  // file 2's offset minus file 1's

  // Reads up to `count` bytes at file 1 offset `at` (and the same place of file 2); returns how
  // many were read from each (fewer only where a file ended).
  int64_t Read(int64_t at, int64_t count) const {
    int64_t n = ReadAhead(*scan.one, at, ChunkOne, count);
    std::memset(ChunkOne + n, 0, ChunkPadding);
    if (compare) {
      const int64_t n2 = ReadAhead(*scan.two, at + delta, ChunkTwo, count);
      std::memset(ChunkTwo + n2, 0, ChunkPadding);
      n = std::min(n, n2);
    }
    return n;
  }
};

// Records the next walked row, beginning at file offset `offset`.
void RecordRow(RowWalk& walk, int64_t offset, bool endsLine) {
  walk.ring[walk.count % RowWalkSlots] = RowMark{offset, walk.line, endsLine};
  ++walk.count;
  if (endsLine) ++walk.line;
}

// Splits the bytes of file 1 before ChunkOne[n] (from offset `base` at ChunkOne[0]; the walk's
// place may lie before it, in the tail carried over) into rows from the walk's place on, exactly
// as the fills split them, recording every row whose end and successor lie inside the bytes. A
// `stopLine` above 0 stops it on the first row of that line.
void WalkRows(RowWalk& walk, int64_t base, int64_t n, int64_t stopLine = 0) {
  const uint8_t* bytes = ChunkOne - (base - walk.offset);
  n += base - walk.offset;
  base = walk.offset;
  int64_t s = 0;
  for (;;) {
    if (stopLine > 0 && walk.line >= stopLine) break;
    const TextRow row = SplitRow(bytes + s, n - s);
    if (s + row.next >= n) break;  // what follows is not known yet
    RecordRow(walk, base + s, row.endsLine);
    s += row.next;
  }
  walk.offset = base + s;
}

// What the workers' progress is shown as: where they began.
struct WorkerProgress {
  const LongScan* scan;
  int64_t done;
  int64_t line;
};

void ShowWorkerProgress(void* context, const ScanResult& sofar) {
  const auto& at = *static_cast<const WorkerProgress*>(context);
  if (at.scan->pace != nullptr && !at.scan->pace->Due()) return;
  at.scan->progress(at.scan->progressContext,
                    ScanPlace{at.done + sofar.clean, at.line + sofar.tally.lines});
}

// Hands `left` bytes from file 1 offset `at` (`done` bytes past the start) to the workers.
ScanResult OnWorkers(const LongScan& scan, int64_t at, int64_t done, int64_t left) {
  const ScanJobRecord& job = scan.job;
  ScanRequest request;
  request.job = job.kind;
  request.fd1 = scan.one->fd;
  request.from1 = at;
  request.length = left;
  if (job.kind == ScanJob::Compare) {
    request.fd2 = scan.two->fd;
    request.from2 = at + scan.from2 - scan.from1;
  }
  request.ignoring = job.ignoring;
  request.ignored = job.ignored;
  request.matcher = job.matcher;
  request.context = job.matcherContext;
  request.overlap = job.span - 1;
  request.knobs = scan.knobs;
  request.stopWanted = scan.stopWanted;
  if (scan.walk != nullptr) {
    request.countText = true;  // from a row start: column 0
    request.keepRows = RowsWalkedAgain;
    request.stopLines = job.line - scan.walk->line;
  }
  WorkerProgress progress{&scan, done, scan.walk != nullptr ? scan.walk->line : 0};
  if (scan.progress != nullptr) {
    request.progress = ShowWorkerProgress;
    request.progressContext = &progress;
  }
  const ScanResult result = RunScan(request);
  if (result.failedFile != 0) EndOnReadError(result.failedFile == 1 ? *scan.one : *scan.two);
  return result;
}

// Bytes up to and including the last one of bytes[0, n) that the walk compares, or 0.
int64_t ComparedIn(const ScanJobRecord& job, const uint8_t* bytes, int64_t n) {
  if (!job.ignoring) return n;
  for (int64_t k = n; k > 0; --k)
    if (!job.ignored.test(bytes[k - 1])) return k;
  return 0;
}

}  // namespace

bool ScanPace::Due() {
  return IntervalDue(nextMs, ProgressIntervalMs);
}

void ScanSchedule::Tried(int64_t gained) {
  if (gained >= worthwhile) {
    backoff = first;
    stepsLeft = 0;
  } else {
    stepsLeft = backoff;
    backoff = std::min(backoff * 2, longest);
  }
}

LongScanResult RunLongScan(const LongScan& scan) {
  const ScanJobRecord& job = scan.job;
  const bool compare = job.kind == ScanJob::Compare;
  const bool lines = job.kind == ScanJob::Lines;
  const Reader reader{scan, compare, scan.from2 - scan.from1};
  RowWalk* walk = scan.walk;
  int64_t length = scan.one->fileSize - scan.from1;
  if (compare) length = std::min(length, scan.two->fileSize - scan.from2);
  const int64_t cap = std::clamp(scan.knobs.chunkBytes, ChunkMinimum, ScanChunkLimit);
  int64_t chunk = std::min(FirstChunkBytes, cap);
  int64_t done = 0;         // bytes past the start where the next read begins
  int64_t lastThrough = 0;  // where in ChunkOne the last read ended being known clean
  bool workersTried = false;
  int64_t mustReach = 0;  // the walk goes on at least to this file offset, whatever keys wait
  LongScanResult result;
  for (;;) {
    if (!workersTried && done >= BlockBytesOf(scan.knobs) &&
        ScanWorthwhile(length - done, scan.knobs)) {
      workersTried = true;
      // A text walk hands over from the row start it is at; the workers count rows from there.
      if (walk != nullptr) done = walk->offset - scan.from1;
      const int64_t at = scan.from1 + done;
      const ScanResult found = OnWorkers(scan, at, done, length - done);
      if (found.ran) {
        chunk = cap;
        const int64_t stop = found.hit >= 0 ? found.hit : found.clean;
        if (walk != nullptr) {
          // The walk goes back to a row start shortly before where the workers stopped and
          // records the rows from there on; it meets their hit again.
          mustReach = at + stop;
          walk->offset = at + found.restartOffset;
          walk->line += found.restartLines;
          walk->count += found.restartRows;
          done = walk->offset - scan.from1;
          continue;
        }
        if (found.compared > 0) result.compared = done + found.compared;
        done += stop;
        if (found.hit >= 0) {
          result.hit = result.clean = done;
          return result;
        }
        if (found.interrupted && (!job.keyAfterCompare || result.compared > 0)) {
          result.clean = done;
          result.interrupted = true;
          return result;
        }
        continue;  // the end, or a file that ended early: the reads below find where
      }
    }
    const int64_t at = scan.from1 + done;
    const int64_t count = std::min(chunk, length - done);
    if (count <= 0) {
      result.clean = done;
      result.ended = true;
      return result;
    }
    if (walk != nullptr) {
      // The row the walk is in goes on in this read: its first part moves in front of it.
      const int64_t tail = at - walk->offset;
      std::memmove(ChunkOne - tail, ChunkOne + (lastThrough - tail), static_cast<size_t>(tail));
    }
    const int64_t n = reader.Read(at, count);
    const bool lastRead = n < count || done + n >= length;
    int64_t hit = -1;
    int64_t through = 0;  // bytes of this read known to begin no hit
    if (compare) {
      through = CommonPrefix(ChunkOne, ChunkTwo, n);
      if (through < n) hit = through;
    } else if (lines) {
      through = n;
    } else {
      hit = job.matcher(ChunkOne, n, n, job.matcherContext);
      through = hit >= 0 ? hit : lastRead ? n : std::max<int64_t>(n - job.span + 1, 0);
    }
    const int64_t compared = ComparedIn(job, ChunkOne, through);
    if (compared > 0) result.compared = done + compared;
    // A hit of a find never begins on a line end, so the row that holds it is the next one.
    if (lines) {
      WalkRows(*walk, at, through, job.line);
      if (walk->line >= job.line) {
        result.hit = result.clean = walk->offset - scan.from1;
        return result;
      }
    } else if (walk != nullptr) {
      WalkRows(*walk, at, through + (hit >= 0 && !compare ? 1 : 0));
    }
    result.clean = done + through;
    if (hit >= 0) {
      result.hit = done + hit;
      return result;
    }
    if (lastRead) {
      result.ended = true;
      return result;
    }
    done += through;
    lastThrough = through;
    if (at + through >= mustReach && (!job.keyAfterCompare || result.compared > 0) &&
        scan.stopWanted != nullptr && scan.stopWanted()) {
      result.interrupted = true;
      return result;
    }
    if (scan.progress != nullptr && (scan.pace == nullptr || scan.pace->Due()))
      scan.progress(scan.progressContext,
                    ScanPlace{result.clean, walk != nullptr ? walk->line : 0});
    chunk = std::min(chunk * 4, cap);
  }
}

void LandText(FileWindow& w, const RowWalk& walk, int64_t startRow, int64_t target,
              int64_t offsetDelta, int64_t lineDelta) {
  if (target - RowsHeldBack > w.currentRow) {
    const auto walked = [&walk, startRow, offsetDelta, lineDelta](int64_t row) {
      RowMark mark = walk.ring[(row - startRow) % RowWalkSlots];
      mark.offset += offsetDelta;
      mark.line += lineDelta;
      return mark;
    };
    FastForwardText(w, target - RowsHeldBack, walked);
  }
  for (; w.currentRow < target; ++w.currentRow) ShiftThreshold(w);
}
