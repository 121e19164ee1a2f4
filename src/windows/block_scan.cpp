#include "windows/block_scan.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/worker_signals.h"

namespace {

// A worker reads its block in pieces of this size, so that all buffers together stay small.
constexpr int64_t PieceBytes = 128 * 1024;
// Line ends are looked for 64 bytes at a time; the buffers have room for a last partial group.
constexpr int64_t GroupPadding = 64;
// Blocks a worker may run ahead of the calling thread, per worker.
constexpr int64_t AheadPerWorker = 4;
constexpr auto StopTestInterval = std::chrono::milliseconds(1);
constexpr auto ProgressInterval = std::chrono::milliseconds(30);
constexpr int64_t NoBlock = std::numeric_limits<int64_t>::max();

// Worker threads for a scan of `blocks` blocks.
int WorkerCount(int64_t blocks, const ScanKnobs& knobs) {
  int cores =
      knobs.workers > 0 ? knobs.workers : static_cast<int>(std::thread::hardware_concurrency());
  cores = std::clamp(cores, 1, ScanWorkersLimit);
  return static_cast<int>(std::min<int64_t>(cores, blocks));
}

// What a worker found in one block.
struct BlockOutcome {
  int64_t block = -1;  // the block it belongs to (-1: not yet delivered)
  int64_t hit = -1;    // index of the difference or hit in the block
  bool cut = false;    // a file delivered fewer bytes than the block holds
  int failedFile = 0;
  int64_t compared = 0;  // index after the last byte not ignored before the hit or the block's end
  LineTally tally;
  std::vector<LineTally> atMarks;  // the tally up to each of the request's marks in the block
  // rowPassedOver: the rows that begin after the block's first line end (those before it are
  // the calling thread's, which knows where their line began): how many are passed over, before
  // each mark and in all, and whether the last one is.
  std::vector<int64_t> passedAtMarks;
  int64_t passedRows = 0;
  bool anyRow = false;
  bool lastRowPassed = false;
  // A comparison ignoring bytes: the bytes of file 1 not ignored before the hit or the block's
  // end (backward: in its alike end), and before each mark.
  int64_t keptBytes = 0;
  std::vector<int64_t> keptAtMarks;
};

// What the workers and the calling thread share during one scan.
struct Scan {
  const ScanRequest* request = nullptr;
  int64_t blockBytes = 0;
  int64_t blocks = 0;
  int64_t ahead = 0;  // slots of the ring of outcomes
  bool ignoredByte[256] = {};
  uint8_t ignoredCodes[6] = {};  // the ignored codes, when there are no more than these
  int ignoredCount = 0;          // how many codes are ignored
  std::atomic<int64_t> nextBlock{0};
  std::atomic<int64_t> firstStop{NoBlock};  // the first block known to end the scan
  std::atomic<bool> stop{false};
  std::mutex lock;
  std::condition_variable delivered;  // a worker stored an outcome
  std::condition_variable room;       // the calling thread took outcomes, or the scan stops
  int64_t taken = 0;                  // blocks the calling thread has taken (under lock)
  int waiting = 0;                    // workers waiting for room (under lock)
  std::vector<BlockOutcome> ring;     // outcome of block b in slot b % ahead (under lock)
};

// A worker's own buffers.
struct WorkerBuffers {
  std::vector<uint8_t> one;
  std::vector<uint8_t> two;
};

// Whether the worker should give up its block: the scan stops, or ends before it.
bool Abandoned(const Scan& scan, int64_t block) {
  return scan.stop.load(std::memory_order_relaxed) ||
         block > scan.firstStop.load(std::memory_order_relaxed);
}

// The bytes of bytes[0, n) not in the ignored set.
int64_t KeptBytes(const Scan& scan, const uint8_t* bytes, int64_t n) {
  int64_t kept = n;
  int64_t i = 0;
#if defined(__SSE2__)
  // Most ignore sets are a few codes: those are compared 16 bytes at a time.
  if (scan.ignoredCount <= static_cast<int>(std::size(scan.ignoredCodes))) {
    __m128i codes[std::size(scan.ignoredCodes)];
    for (int k = 0; k < scan.ignoredCount; ++k)
      codes[k] = _mm_set1_epi8(static_cast<char>(scan.ignoredCodes[k]));
    for (; i + 16 <= n; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
      __m128i hits = _mm_setzero_si128();
      for (int k = 0; k < scan.ignoredCount; ++k)
        hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v, codes[k]));
      kept -= __builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(hits)));
    }
  }
#endif
  for (; i < n; ++i)
    if (scan.ignoredByte[bytes[i]]) --kept;
  return kept;
}

// Counts the bytes not ignored of bytes[0, n), which lie at block index `base`, into the
// outcome, and the count before each mark among them (`mark`: the next mark's index).
void CountKept(const Scan& scan, const uint8_t* bytes, int64_t n, int64_t blockStart, int64_t base,
               int& mark, BlockOutcome& outcome) {
  const ScanRequest& request = *scan.request;
  int64_t from = 0;
  for (; mark < request.markCount && request.marks[mark] - blockStart < base + n; ++mark) {
    const int64_t k = std::max(request.marks[mark] - blockStart - base, from);
    outcome.keptBytes += KeptBytes(scan, bytes + from, k - from);
    outcome.keptAtMarks.push_back(outcome.keptBytes);
    from = k;
  }
  outcome.keptBytes += KeptBytes(scan, bytes + from, n - from);
}

// Where a worker stands among the rows of its block that begin after the block's first line
// end: the next one to look at (a block index; -1 until that line end is met) and the next mark.
struct RowPass {
  int64_t next = -1;
  int mark = 0;
};

// Looks at the rows that begin in a piece of a block (bytes[0, got) at block index `base`, with
// `held` bytes known from bytes on: the file's end, or a row's length and its line end past the
// piece) and counts those the comparison passes over.
void PassRows(const ScanRequest& request, const uint8_t* bytes, int64_t got, int64_t held,
              int64_t base, int64_t blockStart, const LineTally& tally, RowPass& pass,
              BlockOutcome& outcome) {
  if (pass.next < 0) {
    if (tally.firstEnd < 0) return;
    // The first line end lies in this piece: the rows after it begin where its line does.
    const int64_t i = tally.firstEnd - base;
    pass.next = tally.firstEnd + (i + 1 < held && IsCrLf(bytes + i) ? 2 : 1);
  }
  const auto noteMarks = [&](int64_t upTo) {
    for (; pass.mark < request.markCount && request.marks[pass.mark] - blockStart <= upTo;
         ++pass.mark)
      outcome.passedAtMarks.push_back(outcome.passedRows);
  };
  while (pass.next < base + got) {
    noteMarks(pass.next);
    const int64_t i = pass.next - base;
    const TextRow row = SplitRow(bytes + i, held - i);
    const bool passed = request.rowPassedOver(request.rowContext, bytes + i, row.length);
    outcome.passedRows += passed ? 1 : 0;
    outcome.anyRow = true;
    outcome.lastRowPassed = passed;
    pass.next += row.next;
  }
}

// Examines one block piece by piece: compares it with file 2 or runs the matcher over it, notes
// the last byte not ignored before what was found, and counts its text rows.
BlockOutcome ScanBlock(Scan& scan, int64_t block, WorkerBuffers& buffers) {
  const ScanRequest& request = *scan.request;
  const bool find = request.job == ScanJob::Find;
  const bool compare = request.job == ScanJob::Compare;
  const bool text = request.countText;
  const int64_t start = block * scan.blockBytes;
  const int64_t length = std::min(scan.blockBytes, request.length - start);
  const bool passing = text && request.rowPassedOver != nullptr;
  const bool keeping = compare && request.ignoring;
  BlockOutcome outcome;
  int64_t lineStart = 0;
  const int firstMark = static_cast<int>(
      std::lower_bound(request.marks, request.marks + request.markCount, start) - request.marks);
  int mark = firstMark;
  int keptMark = firstMark;
  RowPass pass{-1, firstMark};
  for (int64_t done = 0; done < length; done += PieceBytes) {
    if (Abandoned(scan, block)) break;
    const int64_t want = std::min(PieceBytes, length - done);
    const int64_t at1 = request.from1 + start + done;
    // Text: a byte either side too, for a CR LF across a piece's edges (a row and its line end
    // when rows are looked at); a find: what a hit that begins near the piece's end runs on into.
    const int64_t lead = text && at1 > 0 ? 1 : 0;
    const int64_t trail =
        std::max<int64_t>(find ? request.overlap : 0, passing ? RowBytesNeeded : (text ? 1 : 0));
    const int64_t read1 =
        ReadFileAt(request.fd1, at1 - lead, buffers.one.data(), want + lead + trail);
    if (read1 < 0) {
      outcome.failedFile = 1;
      break;
    }
    const uint8_t* bytes1 = buffers.one.data() + lead;
    const int64_t held1 = std::max<int64_t>(read1 - lead, 0);
    int64_t got = std::min(held1, want);
    int64_t same = got;  // bytes before the difference or the hit
    if (find) {
      const int64_t found = request.matcher(bytes1, got, held1, request.context);
      if (found >= 0) same = found;
    } else if (compare) {
      const int64_t read2 =
          ReadFileAt(request.fd2, request.from2 + start + done, buffers.two.data(), want);
      if (read2 < 0) {
        outcome.failedFile = 2;
        break;
      }
      got = std::clamp<int64_t>(read2, 0, got);
      same = CommonPrefix(bytes1, buffers.two.data(), got);
    }
    if (same < got) outcome.hit = done + same;
    if (same < want && outcome.hit < 0) outcome.cut = true;
    if (keeping) CountKept(scan, bytes1, same, start, done, keptMark, outcome);
    if (request.ignoring) {
      for (int64_t k = same; k > 0; --k)
        if (!scan.ignoredByte[bytes1[k - 1]]) {
          outcome.compared = done + k;
          break;
        }
    } else {
      outcome.compared = done + same;
    }
    if (outcome.hit >= 0 || outcome.cut) break;
    if (text) {
      // Up to each mark in the piece, then the rest.
      int64_t from = 0;
      for (; mark < request.markCount && request.marks[mark] < start + done + got; ++mark) {
        const int64_t k = request.marks[mark] - start - done;
        if (k > from)
          TallyLines(bytes1 + from, k - from, done + from, from > 0 || lead > 0, true,
                     outcome.tally, lineStart);
        outcome.atMarks.push_back(outcome.tally);
        outcome.atMarks.back().tailStart = lineStart;
        from = std::max(from, k);
      }
      TallyLines(bytes1 + from, got - from, done + from, from > 0 || lead > 0, held1 > want,
                 outcome.tally, lineStart);
      if (passing) PassRows(request, bytes1, got, held1, done, start, outcome.tally, pass, outcome);
    }
  }
  outcome.tally.tailStart = lineStart;
  if (passing)  // the marks after the block's last row start
    for (; pass.mark < request.markCount && request.marks[pass.mark] < start + length; ++pass.mark)
      outcome.passedAtMarks.push_back(outcome.passedRows);
  return outcome;
}

// The first and one past the last index of a block in the stretch: blocks count from the
// stretch's start, or from its end going back.
struct BlockSpan {
  int64_t start;
  int64_t end;
};
// Where block `block` of the scan lies in its stretch.
BlockSpan SpanOf(const Scan& scan, int64_t block) {
  const int64_t length = scan.request->length;
  if (!scan.request->backward)
    return {block * scan.blockBytes, std::min((block + 1) * scan.blockBytes, length)};
  const int64_t end = length - block * scan.blockBytes;
  return {std::max<int64_t>(end - scan.blockBytes, 0), end};
}

// Examines one block of a backward comparison piece by piece from its end: the last byte in
// which the files differ, and in the text view the line ends of file 1 after it.
BlockOutcome ScanBlockBack(Scan& scan, int64_t block, WorkerBuffers& buffers) {
  const ScanRequest& request = *scan.request;
  const bool text = request.countText;
  const BlockSpan span = SpanOf(scan, block);
  BlockOutcome outcome;
  for (int64_t pieceEnd = span.end; pieceEnd > span.start; pieceEnd -= PieceBytes) {
    if (Abandoned(scan, block)) break;
    const int64_t pieceStart = std::max(pieceEnd - PieceBytes, span.start);
    const int64_t want = pieceEnd - pieceStart;
    const int64_t at1 = request.from1 + pieceStart;
    // Text: a byte either side too, for a CR LF across a piece's edges.
    const int64_t lead = text && at1 > 0 ? 1 : 0;
    const int64_t trail = text ? 1 : 0;
    const int64_t read1 =
        ReadFileAt(request.fd1, at1 - lead, buffers.one.data(), want + lead + trail);
    if (read1 < 0) {
      outcome.failedFile = 1;
      break;
    }
    const int64_t read2 =
        ReadFileAt(request.fd2, request.from2 + pieceStart, buffers.two.data(), want);
    if (read2 < 0) {
      outcome.failedFile = 2;
      break;
    }
    // The stretch lies before where the walk stands: a file shorter than that was cut since.
    if (read1 - lead < want || read2 < want) {
      outcome.cut = true;
      break;
    }
    const uint8_t* bytes1 = buffers.one.data() + lead;
    const int64_t same = CommonSuffix(bytes1, buffers.two.data(), want);
    const int64_t from = want - same;  // where the alike end of the piece begins
    if (request.ignoring) outcome.keptBytes += KeptBytes(scan, bytes1 + from, same);
    if (text) {
      // After a difference the line ends are counted afresh: what the byte before was in file 1
      // does not matter to the rows both files split alike.
      LineTally piece;
      int64_t lineStart = 0;
      TallyLines(bytes1 + from, same, 0, from == 0 && lead > 0, read1 > lead + want, piece,
                 lineStart);
      piece.tailStart = lineStart;
      outcome.tally = JoinTally(piece, same, outcome.tally);
    }
    if (from > 0) {
      outcome.hit = pieceStart + from - 1 - span.start;
      break;
    }
  }
  return outcome;
}

// Whether an outcome ends the scan at its block.
bool EndsScan(const BlockOutcome& outcome) {
  return outcome.hit >= 0 || outcome.cut || outcome.failedFile != 0;
}

// Lowers firstStop to `block` unless it is lower already.
void MarkStop(Scan& scan, int64_t block) {
  int64_t seen = scan.firstStop.load();
  while (block < seen && !scan.firstStop.compare_exchange_weak(seen, block)) {
  }
}

// A worker: takes the next block, examines it and delivers its outcome, until none is left.
void Worker(Scan& scan, WorkerBuffers& buffers) {
  for (;;) {
    const int64_t block = scan.nextBlock.fetch_add(1);
    if (block >= scan.blocks || Abandoned(scan, block)) return;
    {
      std::unique_lock<std::mutex> hold(scan.lock);
      const auto roomFor = [&] { return scan.stop.load() || block < scan.taken + scan.ahead; };
      if (!roomFor()) {
        ++scan.waiting;
        scan.room.wait(hold, roomFor);
        --scan.waiting;
      }
      if (scan.stop.load()) return;
    }
    BlockOutcome outcome = scan.request->backward ? ScanBlockBack(scan, block, buffers)
                                                  : ScanBlock(scan, block, buffers);
    outcome.block = block;
    if (EndsScan(outcome)) MarkStop(scan, block);
    {
      std::lock_guard<std::mutex> hold(scan.lock);
      scan.ring[static_cast<size_t>(block % scan.ahead)] = outcome;
    }
    scan.delivered.notify_one();
  }
}

// Joins a block's counts to the counts of everything before it.
void AddTally(TextTally& tally, const LineTally& block, int64_t blockLength) {
  if (block.firstEnd < 0) {
    tally.column += blockLength;
    return;
  }
  tally.rows += RowsOfLine(tally.column + block.firstEnd) + block.innerRows;
  tally.lines += block.lineEnds;
  tally.column = blockLength - block.tailStart;
}

// The last row start a tally at `at` knows of, and the rows before it.
struct RowStart {
  int64_t offset = 0;
  int64_t rows = 0;
  int64_t lines = 0;
  int64_t lineStart = 0;  // where the row's line begins
  int64_t passed = 0;     // rows before it the comparison passes over
};
RowStart LastRowStart(int64_t at, const TextTally& tally) {
  const int64_t within = tally.column > 0 ? (tally.column - 1) / LineWidth : 0;
  return RowStart{at - tally.column + within * LineWidth, tally.rows + within, tally.lines,
                  at - tally.column};
}

// Takes a backward block's outcome into the result; returns whether the scan ends with it.
bool TakeOutcomeBack(const Scan& scan, const BlockOutcome& outcome, ScanResult& result) {
  const BlockSpan span = SpanOf(scan, outcome.block);
  if (outcome.failedFile != 0 || outcome.cut) {
    result.cut = outcome.cut;
    result.failedFile = outcome.failedFile;
    return true;
  }
  const int64_t alikeFrom = outcome.hit >= 0 ? span.start + outcome.hit + 1 : span.start;
  result.backTally = JoinTally(outcome.tally, span.end - alikeFrom, result.backTally);
  result.keptBytes += outcome.keptBytes;
  if (outcome.hit >= 0) {
    result.hit = span.start + outcome.hit;
    return true;
  }
  result.clean += span.end - span.start;
  return false;
}

// The rows the comparison passes over among those of a block that begin before its first line
// end, the rest of a line begun `column` characters before the block (-1: the LF of a CR LF
// comes first): how many begin before block index `limit`, and whether the last of them is
// passed over. The calling thread reads them again; they are a row or two unless the line is
// longer than a block.
struct HeadRows {
  int64_t passed = 0;
  bool any = false;
  bool lastPassed = false;
  bool failed = false;  // file 1 could not be read
};
HeadRows PassHeadRows(const ScanRequest& request, int64_t blockStart, int64_t column,
                      int64_t firstEnd, int64_t length, int64_t limit) {
  HeadRows head;
  // Row starts: where the line begins (when it begins in the block) and every LineWidth
  // characters after, before the line end (or the block's end when it has none).
  const int64_t end = firstEnd >= 0 ? firstEnd : length;
  int64_t p = column <= 0 ? -column : (LineWidth - column % LineWidth) % LineWidth;
  const bool lineBegins = column <= 0;
  constexpr int64_t ChunkRows = 512;
  std::vector<uint8_t> bytes;
  while (p < limit && (p < end || (lineBegins && p == -column && p <= end && p < length))) {
    // A chunk of rows at once, each with the bytes its length and line end take.
    const int64_t rows =
        std::min<int64_t>(ChunkRows, (std::max(end - p, int64_t{1}) + LineWidth - 1) / LineWidth);
    const int64_t want = (rows - 1) * LineWidth + RowBytesNeeded;
    bytes.resize(static_cast<size_t>(want));
    const int64_t got = ReadFileAt(request.fd1, request.from1 + blockStart + p, bytes.data(), want);
    if (got <= 0) {
      head.failed = got < 0;
      return head;
    }
    for (int64_t k = 0; k < rows && p < limit && (p < end || k == 0); ++k, p += LineWidth) {
      const int64_t i = k * LineWidth;
      if (i >= got) return head;
      const TextRow row = SplitRow(bytes.data() + i, got - i);
      const bool passed = request.rowPassedOver(request.rowContext, bytes.data() + i, row.length);
      head.passed += passed ? 1 : 0;
      head.any = true;
      head.lastPassed = passed;
      if (row.endsLine) return head;
    }
  }
  return head;
}

// Takes block `block`'s outcome into the result; returns whether the scan ends with it.
// `lastPassed`: whether the last row start taken so far is one the comparison passes over.
bool TakeOutcome(const Scan& scan, const BlockOutcome& outcome, ScanResult& result,
                 std::deque<RowStart>& starts, bool& lastPassed) {
  const ScanRequest& request = *scan.request;
  const int64_t start = outcome.block * scan.blockBytes;
  const int64_t length = std::min(scan.blockBytes, request.length - start);
  if (outcome.compared > 0 && (outcome.hit >= 0 || !EndsScan(outcome)))
    result.compared = start + outcome.compared;
  if (request.ignoring && request.job == ScanJob::Compare &&
      (outcome.hit >= 0 || !EndsScan(outcome))) {
    for (const int64_t kept : outcome.keptAtMarks)
      result.keptBeforeMarks.push_back(result.keptBytes + kept);
    result.keptBytes += outcome.keptBytes;
  }
  if (EndsScan(outcome)) {
    if (outcome.hit >= 0) result.hit = start + outcome.hit;
    result.cut = outcome.cut;
    result.failedFile = outcome.failedFile;
    return true;
  }
  if (request.job == ScanJob::Lines &&
      result.tally.lines + outcome.tally.lineEnds >= request.stopLines) {
    // The line end looked for lies in this block: the caller walks it row by row.
    result.hit = start;
    return true;
  }
  if (request.countText) {
    const bool passing = request.rowPassedOver != nullptr;
    const int64_t column = result.tally.column;  // of the line going on at the block's start
    for (size_t m = 0; m < outcome.atMarks.size(); ++m) {
      TextTally atMark = result.tally;
      const auto index = result.rowStartsBeforeMarks.size();
      AddTally(atMark, outcome.atMarks[m], request.marks[index] - start);
      const RowStart last = LastRowStart(0, atMark);
      result.rowStartsBeforeMarks.push_back(last.rows + (atMark.column > 0 ? 1 : 0));
      if (passing) {
        const HeadRows head = PassHeadRows(request, start, column, outcome.tally.firstEnd, length,
                                           request.marks[index] - start);
        result.passedBeforeMarks.push_back(result.restartPassed + head.passed +
                                           outcome.passedAtMarks[m]);
      }
    }
    if (passing) {
      // restartPassed counts every row start taken so far until the block's restart is known.
      const HeadRows head =
          PassHeadRows(request, start, column, outcome.tally.firstEnd, length, length);
      if (head.failed) {
        result.failedFile = 1;
        return true;
      }
      result.restartPassed += head.passed + outcome.passedRows;
      if (outcome.anyRow)
        lastPassed = outcome.lastRowPassed;
      else if (head.any)
        lastPassed = head.lastPassed;
    }
    AddTally(result.tally, outcome.tally, length);
    // Row starts from the latest block start kept on: the restart point is the latest one far
    // enough behind.
    starts.push_back(LastRowStart(start + length, result.tally));
    // The latest row start lies before the block's end, unless a line ends right there.
    starts.back().passed = result.restartPassed - (result.tally.column > 0 && lastPassed ? 1 : 0);
    const int64_t now = starts.back().rows;
    while (starts.size() > 1 && now - starts[1].rows >= request.keepRows) starts.pop_front();
  }
  result.clean = start + length;
  return false;
}

}  // namespace

int64_t CommonPrefix(const uint8_t* a, const uint8_t* b, int64_t n) {
  if (std::memcmp(a, b, static_cast<size_t>(n)) == 0) return n;
  constexpr int64_t Stride = 1024;
  int64_t i = 0;
  while (i + Stride <= n && std::memcmp(a + i, b + i, Stride) == 0) i += Stride;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

int64_t CommonSuffix(const uint8_t* a, const uint8_t* b, int64_t n) {
  if (std::memcmp(a, b, static_cast<size_t>(n)) == 0) return n;
  constexpr int64_t Stride = 1024;
  int64_t i = n;
  while (i >= Stride && std::memcmp(a + i - Stride, b + i - Stride, Stride) == 0) i -= Stride;
  while (i > 0 && a[i - 1] == b[i - 1]) --i;
  return n - i;
}

int64_t BlockBytesOf(const ScanKnobs& knobs) {
  return std::max(knobs.blockBytes, ScanBlockMinimum);
}

int64_t AlikeBeforePool(const ScanKnobs& knobs) {
  return std::min<int64_t>(64 * 1024, 4 * BlockBytesOf(knobs));
}

bool ScanWorthwhile(int64_t length, const ScanKnobs& knobs) {
  constexpr int64_t FewBlocks = 4;
  return length >= FewBlocks * BlockBytesOf(knobs);
}

ScanRequest CompareRequest(int fd1, int fd2, int64_t from1, int64_t from2, int64_t length,
                           const ScanKnobs& knobs) {
  ScanRequest request;
  request.job = ScanJob::Compare;
  request.fd1 = fd1;
  request.fd2 = fd2;
  request.from1 = from1;
  request.from2 = from2;
  request.length = length;
  request.knobs = knobs;
  return request;
}

ScanResult RunScan(const ScanRequest& request) {
  Scan scan;
  scan.request = &request;
  scan.blockBytes = BlockBytesOf(request.knobs);
  scan.blocks = (std::max<int64_t>(request.length, 0) + scan.blockBytes - 1) / scan.blockBytes;
  const int workers = WorkerCount(std::max<int64_t>(scan.blocks, 1), request.knobs);
  scan.ahead = AheadPerWorker * workers;
  scan.ring.resize(static_cast<size_t>(scan.ahead));
  if (request.ignoring)
    for (int c = 0; c < 256; ++c) {
      scan.ignoredByte[c] = request.ignored.test(static_cast<size_t>(c));
      if (!scan.ignoredByte[c]) continue;
      if (scan.ignoredCount < static_cast<int>(std::size(scan.ignoredCodes)))
        scan.ignoredCodes[scan.ignoredCount] = static_cast<uint8_t>(c);
      ++scan.ignoredCount;
    }

  ScanResult result;
  result.tally.column = request.column;
  std::deque<RowStart> starts{LastRowStart(0, result.tally)};
  bool lastPassed = false;  // the latest row start is one the comparison passes over
  // The workers' buffers come from the calling thread: freed after the scan they are there for
  // what it allocates next, not left behind in a heap of each worker's own.
  std::vector<WorkerBuffers> buffers(static_cast<size_t>(workers));
  const int64_t trail =
      std::max<int64_t>(request.overlap, request.rowPassedOver != nullptr ? RowBytesNeeded : 1);
  for (WorkerBuffers& b : buffers) {
    b.one.assign(static_cast<size_t>(1 + PieceBytes + trail + GroupPadding), 0);
    if (request.job == ScanJob::Compare) b.two.assign(static_cast<size_t>(PieceBytes), 0);
  }
  std::vector<std::thread> threads;
  {
    WorkerSignalMask mask;  // the workers start with it
    try {
      for (int i = 0; i < workers; ++i)
        threads.emplace_back(Worker, std::ref(scan), std::ref(buffers[static_cast<size_t>(i)]));
    } catch (const std::system_error&) {
      // Fewer threads than wanted: the ones that started do the work.
    }
  }
  if (threads.empty()) {
    result.ran = false;  // the caller goes on on its own
    return result;
  }

  using Clock = std::chrono::steady_clock;
  Clock::time_point nextProgress = Clock::now() + ProgressInterval;
  bool ended = false;
  int64_t next = 0;
  while (!ended && next < scan.blocks) {
    bool wake = false;
    {
      std::unique_lock<std::mutex> hold(scan.lock);
      const auto ready = [&] {
        return scan.ring[static_cast<size_t>(next % scan.ahead)].block == next;
      };
      // One block at a time, so that a key is looked for after every block.
      if (scan.delivered.wait_for(hold, StopTestInterval, ready)) {
        const BlockOutcome& outcome = scan.ring[static_cast<size_t>(next % scan.ahead)];
        ended = request.backward ? TakeOutcomeBack(scan, outcome, result)
                                 : TakeOutcome(scan, outcome, result, starts, lastPassed);
        ++next;
        scan.taken = next;
      }
      // Workers waiting for room are woken together after every half ring of outcomes taken, and
      // whenever the next outcome is not there yet. Woken after every block, they keep the
      // calling thread so busy waking them that it falls further behind and the ring stays full.
      wake = scan.waiting > 0 && (next % std::max<int64_t>(scan.ahead / 2, 1) == 0 || !ready());
    }
    if (wake) scan.room.notify_all();
    if (ended || next >= scan.blocks) break;
    if (request.stopWanted != nullptr && request.stopWanted()) {
      result.interrupted = true;
      break;
    }
    if (request.progress != nullptr && Clock::now() >= nextProgress) {
      nextProgress = Clock::now() + ProgressInterval;
      request.progress(request.progressContext, result);
    }
  }
  {
    std::lock_guard<std::mutex> hold(scan.lock);
    scan.stop = true;
  }
  scan.room.notify_all();
  for (std::thread& t : threads) t.join();

  if (request.countText && !request.backward) {
    const RowStart& restart = starts.front();
    result.restartOffset = restart.offset;
    result.restartRows = restart.rows;
    result.restartLines = restart.lines;
    result.restartLineStart = restart.lineStart;
    if (request.rowPassedOver != nullptr) result.restartPassed = restart.passed;
  }
  if (!request.ignoring) result.compared = result.hit >= 0 ? result.hit : result.clean;
  return result;
}
