#include "display/mismatch_search.h"

#include <algorithm>

#include "base/geometry.h"
#include "base/settings.h"
#include "display/row_compare.h"
#include "display/screen_layout.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "ui/keyboard.h"
#include "ui/message.h"
#include "windows/block_scan.h"
#include "windows/file_window.h"

// The search is the row-by-row (text) or byte-by-byte (hex) walk of the rules, with one short
// cut: where both files hold the same bytes from the current pair on, every pair up to the first
// differing byte compares equal, so the search reads long runs straight from the files, compares
// them as blocks, and then rebuilds each window as the fills of the walk would have left it
// (a window only ever holds what its fills from the start of the file give, and which fills
// happen depends only on the rows the walk passes over). A run that goes on for long is handed to
// the worker threads of the block scan, which compare (and count the rows of) the rest of it.

int64_t SearchChunkBytes = SearchChunkLimit;

namespace {

constexpr char IdenticalIgnoringText[] = "Files are identical (ignoring some characters) ...";
constexpr char IdenticalText[] = "Files are identical...";
constexpr char AlikeText[] = "From start of this comparison, files are alike...";
constexpr char EndOfFile1Text[] = "Stopped search because reached end of File 1...";
constexpr char EndOfFile2Text[] = "Stopped search because reached end of File 2...";

// The closing message when one or both files ended on an equal pair.
const char* ClosingMessage(bool end1, bool end2, bool fromStart) {
  if (end1 && end2) {
    if (!fromStart) return AlikeText;
    return Modes.IgnoreChars ? IdenticalIgnoringText : IdenticalText;
  }
  return end1 ? EndOfFile1Text : EndOfFile2Text;
}

// The closing message goes to a box that waits for a key.
void ShowClosingMessage(const char* text) {
  MessageBox(text, true, true);
}

// ---------------------------------------------------------------------------------------------
// Progress: the position fields change faster than anyone can read them, so they are written
// about as often as the presenter sends frames; the final values come from the closing redraw.

long long NextProgressMs = 0;
constexpr int ProgressIntervalMs = 30;

// Whether it is time to write the position fields again (never in a headless run).
bool ProgressDue() {
  return IntervalDue(NextProgressMs, ProgressIntervalMs);
}

// The frame row of a window's position field.
int PositionRow(const FileWindow& w) {
  return &w == &Comparison.WindowOne ? FileOneFrameRow : FileTwoFrameRow();
}

// Writes a window's position field for a row the window does not hold yet.
void ShowProgress(const FileWindow& w, int64_t r, int j) {
  ShowPosition(PositionColumn, PositionRow(w), r, j);
}

// ---------------------------------------------------------------------------------------------
// Reading both files side by side.

constexpr int ChunkPadding = 64;  // the row walk reads whole 64-byte blocks
alignas(64) uint8_t ChunkOne[SearchChunkLimit + ChunkPadding];
alignas(64) uint8_t ChunkTwo[SearchChunkLimit + ChunkPadding];

// The largest read, as the setting asks for it.
int64_t SearchChunkCap() {
  return ChunkCap(SearchChunkBytes, SearchChunkLimit);
}

// Reads `count` bytes of each file at its offset into the chunk buffers; returns how many both
// delivered (fewer only where a file ended early).
int64_t ReadPair(const FileWindow& w1, int64_t at1, const FileWindow& w2, int64_t at2,
                 int64_t count) {
  const int64_t n1 = ReadFileAt(w1.fd, at1, ChunkOne, count);
  if (n1 < 0) EndOnReadError(w1);
  const int64_t n2 = ReadFileAt(w2.fd, at2, ChunkTwo, count);
  if (n2 < 0) EndOnReadError(w2);
  return std::min(n1, n2);
}

// Where the position fields of a scan on the workers count from: file offsets of its start
// (hex) or the line numbers there (text).
int64_t ScanBase1 = 0;
int64_t ScanBase2 = 0;

// Ends the program when the workers could not read one of the files.
void CheckScanRead(const ScanResult& result) {
  if (result.failedFile != 0)
    EndOnReadError(result.failedFile == 1 ? Comparison.WindowOne : Comparison.WindowTwo);
}

// ---------------------------------------------------------------------------------------------
// Text view.

// A row holding nothing but tabs and blanks (with IgnoreChars set, as BlankRowsIgnored implies).
bool IsBlankRow(const FileWindow& w, int64_t row) {
  const uint8_t* data = RowData(w, row);
  for (int i = 1; i <= data[0]; ++i)
    if (data[i] != 9 && data[i] != 32) return false;
  return true;
}

// Whether the current rows of the two windows compare equal.
bool CurrentRowsEqual() {
  const uint8_t* a = RowData(Comparison.WindowOne, Comparison.WindowOne.currentRow);
  const uint8_t* b = RowData(Comparison.WindowTwo, Comparison.WindowTwo.currentRow);
  return RowsEqual(a + 1, a[0], b + 1, b[0]);
}

// Rows passed over between two looks for a waiting key while blank rows are skipped.
constexpr int64_t RowsPerKeyTest = 256;

// Moves the current row forward over blank rows; each row passed is a forward move. Returns
// false when a waiting key interrupted a long run of them.
bool SkipBlankRows(FileWindow& w) {
  for (int64_t passed = 1; w.currentRow < w.lastRow && IsBlankRow(w, w.currentRow); ++passed) {
    ++w.currentRow;
    ShiftThreshold(w);
    if (passed % RowsPerKeyTest == 0 && KeyWaiting()) return false;
  }
  return true;
}

// One window's part of a search step: blank rows, its end, the refill. Returns false when a
// waiting key interrupted it.
bool SettleTextWindow(FileWindow& w, bool& ended, bool& stop) {
  if (BlankRowsIgnored() && !SkipBlankRows(w)) return false;
  if (w.currentRow >= w.lastRow && w.atEnd) {
    ended = true;
    w.currentRow = std::max<int64_t>(w.lastRow, 0);
    stop = true;
  } else {
    ShiftThreshold(w);
  }
  return true;
}

// The state of a walk over file 1's rows: the rows it has passed, counted from the pair the run
// began on (the newest RingRows of them are kept; rows it records always have the file going on
// behind them), and where the next row begins.
constexpr int RingRows = 1024;
struct RowWalk {
  RowMark ring[RingRows];
  int64_t count = 0;   // rows recorded
  int64_t offset = 0;  // file 1 offset where the next walked row begins
  int64_t line = 0;    // its line number
};
RowWalk Walk;
// How many of the walked rows are held back for the step-by-step search to take over: enough
// to see, for every fill the landing needs, where its last line ends (a fill ends within
// AsciiDataRowLimit rows of its first, and a refill starts at most 233 rows before the landing).
constexpr int64_t RowsHeldBack = 240;

// Records the next walked row, beginning at file offset `offset`.
void RecordRow(RowWalk& walk, int64_t offset, bool endsLine) {
  walk.ring[walk.count % RingRows] = RowMark{offset, walk.line, endsLine};
  ++walk.count;
  if (endsLine) ++walk.line;
}

// Splits bytes[0, n) of file 1 (from offset `base`) into rows exactly as the fills do, from the
// walk's position on, recording every row whose end and successor lie inside the bytes. The
// line ends are found 64 bytes at a time; the buffer holds at least 63 bytes more than n.
void WalkRows(RowWalk& walk, const uint8_t* bytes, int64_t base, int64_t n) {
  int64_t s = walk.offset - base;  // where the next row begins
  const auto finish = [&] { walk.offset = base + s; };
  for (int64_t block = s & ~int64_t{63}; block < n; block += 64) {
    uint64_t mask = LineEndBits(bytes + block);
    while (mask != 0) {
      const int64_t t = block + __builtin_ctzll(mask);
      mask &= mask - 1;
      if (t >= n) break;    // past the run: what follows s has no line end in the run
      if (t < s) continue;  // the LF of a CR LF already passed
      for (; t - s > LineWidth; s += LineWidth) RecordRow(walk, base + s, false);
      int64_t next = t + 1;
      if (bytes[t] == 13) {
        if (t + 1 >= n) return finish();
        if (bytes[t + 1] == 10) next = t + 2;
      }
      if (next >= n) return finish();
      RecordRow(walk, base + s, true);
      s = next;
    }
  }
  // No line end from s on: rows of 80 while the byte after each is known to go on the line.
  for (; s + LineWidth < n; s += LineWidth) RecordRow(walk, base + s, false);
  finish();
}

// Rows walked again one by one before where the workers stopped: enough for every fill the
// landing looks at (see RowsHeldBack), all of them still in the ring.
constexpr int64_t RowsWalkedAgain = 640;
static_assert(RowsWalkedAgain > 2 * RowsHeldBack && RowsWalkedAgain < RingRows);

// The text position fields while the workers count lines.
void ShowTextScan(const ScanResult& sofar) {
  if (!ProgressDue()) return;
  ShowProgress(Comparison.WindowOne, ScanBase1 + sofar.tally.lines,
               Comparison.WindowOne.cursorColumn);
  ShowProgress(Comparison.WindowTwo, ScanBase2 + sofar.tally.lines,
               Comparison.WindowTwo.cursorColumn);
}

// Hands the rest of a text run, `left` bytes from the walk's position, to the workers, and puts
// the walk back on a row start shortly before where they stopped (a difference, a key, the end
// of what could be read). Returns the offset up to which the walk must go on whatever keys wait
// (so that the ring holds the rows the landing needs), or -1 when no worker could start.
int64_t TextRunOnWorkers(RowWalk& walk, int64_t left, int64_t offsetDelta, int64_t lineDelta) {
  ScanRequest request;
  request.job = ScanJob::Compare;
  request.countText = true;
  request.fd1 = Comparison.WindowOne.fd;
  request.fd2 = Comparison.WindowTwo.fd;
  request.from1 = walk.offset;
  request.from2 = walk.offset + offsetDelta;
  request.length = left;
  request.keepRows = RowsWalkedAgain;
  request.stopWanted = KeyWaiting;
  request.progress = ShowTextScan;
  ScanBase1 = walk.line;
  ScanBase2 = walk.line + lineDelta;
  const ScanResult result = RunScan(request);
  if (!result.ran) return -1;
  CheckScanRead(result);
  const int64_t from = walk.offset;
  walk.offset = from + result.restartOffset;
  walk.line += result.restartLines;
  walk.count += result.restartRows;
  return from + (result.hit >= 0 ? result.hit : result.clean);
}

// A row that holds file text (not the end marker or a blank row after it).
bool IsTextDataRow(const FileWindow& w, int64_t row) {
  return row >= w.firstRow && row <= w.lastRow && w.rowLine[row - w.firstRow] != 0;
}

// Runs over the rows both files hold alike from their current rows on; returns false when there
// was not enough of them to gain anything.
bool TextRun() {
  FileWindow& w1 = Comparison.WindowOne;
  FileWindow& w2 = Comparison.WindowTwo;
  const int64_t start1 = w1.currentRow;
  const int64_t start2 = w2.currentRow;
  if (!IsTextDataRow(w1, start1) || !IsTextDataRow(w2, start2)) return false;
  const int64_t offset1 = w1.rowOffset[start1 - w1.firstRow];
  const int64_t offset2 = w2.rowOffset[start2 - w2.firstRow];
  const int64_t offsetDelta = offset2 - offset1;
  const int64_t lineDelta = w2.rowLine[start2 - w2.firstRow] - w1.rowLine[start1 - w1.firstRow];

  RowWalk& walk = Walk;
  walk.offset = offset1;
  walk.line = w1.rowLine[start1 - w1.firstRow];
  walk.count = 0;
  int64_t chunk = FirstChunk(SearchChunkCap());
  bool workersTried = false;
  int64_t mustReach = 0;  // the walk goes on at least to here, whatever keys wait
  for (;;) {
    const int64_t base = walk.offset;
    const int64_t left = std::min(w1.fileSize - base, w2.fileSize - (base + offsetDelta));
    if (!workersTried && WorkersWanted(base - offset1, left)) {
      workersTried = true;
      mustReach = TextRunOnWorkers(walk, left, offsetDelta, lineDelta);
      if (mustReach >= 0) {
        chunk = SearchChunkCap();
        continue;
      }
    }
    const int64_t count = std::min(chunk, left);
    if (count <= 0) break;
    const int64_t got = ReadPair(w1, base, w2, base + offsetDelta, count);
    const int64_t same = CommonPrefix(ChunkOne, ChunkTwo, got);
    WalkRows(walk, ChunkOne, base, same);
    if (same < count || walk.offset == base || (base + count >= mustReach && KeyWaiting())) break;
    if (ProgressDue()) {
      ShowProgress(w1, walk.line, w1.cursorColumn);
      ShowProgress(w2, walk.line + lineDelta, w2.cursorColumn);
    }
    chunk = NextChunk(chunk, SearchChunkCap());
  }
  const int64_t advance = walk.count - RowsHeldBack;
  if (advance <= 0) return false;
  // The walk went over file 1's rows; file 2's begin offsetDelta bytes and lineDelta lines on.
  // (walk names the one walk of the program, so the rows need not capture it.)
  const auto walkedRow = [](int64_t start, int64_t byOffset, int64_t byLines) {
    return [start, byOffset, byLines](int64_t row) {
      RowMark mark = walk.ring[(row - start) % RingRows];
      mark.offset += byOffset;
      mark.line += byLines;
      return mark;
    };
  };
  FastForwardText(w1, start1 + advance, walkedRow(start1, 0, 0));
  FastForwardText(w2, start2 + advance, walkedRow(start2, offsetDelta, lineDelta));
  return true;
}

// How often the step-by-step search tries a run again after one gained nothing.
struct RunSchedule {
  int64_t stepsLeft = 0;
  int64_t backoff = 16;
};
constexpr int64_t LongestBackoff = 4096;

// Whether the next step should try a run first.
bool RunDue(RunSchedule& schedule) {
  return schedule.stepsLeft-- <= 0;
}

// After a run: try again at once when it gained, else wait twice as many steps as last time.
void RunTried(RunSchedule& schedule, bool gained) {
  if (gained) {
    schedule.backoff = 16;
    schedule.stepsLeft = 0;
  } else {
    schedule.stepsLeft = schedule.backoff;
    schedule.backoff = std::min(schedule.backoff * 2, LongestBackoff);
  }
}

// The search in the text view: pairs of rows.
void TextSearch() {
  FileWindow& w1 = Comparison.WindowOne;
  FileWindow& w2 = Comparison.WindowTwo;
  Comparison.MarkOffset = 0;
  bool end1 = false;
  bool end2 = false;
  bool stop = false;
  const bool fromStart = w1.currentRow == 0 && w2.currentRow == 0 && !Comparison.CompareStarted;
  if (fromStart) {
    Comparison.CompareStarted = true;
  } else if (w1.currentRow < w1.lastRow && w2.currentRow < w2.lastRow) {
    ++w1.currentRow;
    ++w2.currentRow;
  } else {
    end1 = w1.currentRow >= w1.lastRow && w1.atEnd;
    end2 = w2.currentRow >= w2.lastRow && w2.atEnd;
  }
  if (end1 || end2) stop = true;
  // A key that interrupts the skipping ends the search as a key between two pairs does.
  const bool interrupted = BlankRowsIgnored() && (!SkipBlankRows(w1) || !SkipBlankRows(w2));
  bool equal = interrupted || CurrentRowsEqual();
  RunSchedule schedule;
  while (equal && !stop && !KeyWaiting()) {
    if (RunDue(schedule)) {
      const bool gained = TextRun();
      RunTried(schedule, gained);
      if (gained) continue;
    }
    if (!SettleTextWindow(w1, end1, stop) || !SettleTextWindow(w2, end2, stop)) break;
    if (ProgressDue()) {
      ShowWindowPosition(w1);
      ShowWindowPosition(w2);
    }
    equal = CurrentRowsEqual();
    if (equal) {
      ++w1.currentRow;
      ++w2.currentRow;
    }
  }
  w1.currentRow = std::min(w1.currentRow, w1.lastRow);
  w2.currentRow = std::min(w2.currentRow, w2.lastRow);
  if (end1 || end2) {
    RedrawScreen(false);
    if (equal) ShowClosingMessage(ClosingMessage(end1, end2, fromStart));
  } else if (!equal) {
    const uint8_t* a = RowData(w1, w1.currentRow);
    const uint8_t* b = RowData(w2, w2.currentRow);
    FirstDifference(a + 1, a[0], b + 1, b[0]);
  } else {
    Comparison.MarkOffset = 0;
    w1.cursorColumn = 0;
    w2.cursorColumn = 0;
  }
  RedrawScreen(false);
}

// ---------------------------------------------------------------------------------------------
// Hex view. Positions are byte indexes into a window's rowBuffer; the file offset of position p
// is firstRow * HexWidth + p while p lies in the data rows.

// Bytes from buffer start to the end of the rows a window holds.
int64_t HeldBytes(const FileWindow& w) {
  return (w.lastRow - w.firstRow + 1) * Modes.HexWidth;
}

// Whether position p holds a byte of the file (not the padding of the final row, the end marker
// or what follows it).
bool IsFileByte(const FileWindow& w, int64_t p) {
  return w.firstRow * Modes.HexWidth + p < w.fileSize;
}

// Two positions compare equal when they hold the same value and are both file bytes or both not:
// a file byte of value 0 is not the padding behind a shorter file's last byte.
bool SameHexBytes(int64_t p1, int64_t p2) {
  return Comparison.WindowOne.rowBuffer[p1] == Comparison.WindowTwo.rowBuffer[p2] &&
         IsFileByte(Comparison.WindowOne, p1) == IsFileByte(Comparison.WindowTwo, p2);
}

// One window's part of a search step: ignored bytes are passed over, the current row follows the
// position, and the window is refilled when the position comes near its last row. A run of
// ignored bytes that goes on past the rows held is followed into the next fill. Returns false
// when a waiting key interrupted such a run.
bool SettleHexWindow(FileWindow& w, int64_t& p) {
  for (;;) {
    bool ranOut = false;
    if (Modes.IgnoreChars) {
      const int64_t end = HeldBytes(w);
      while (p < end && InIgnoreSet(w.rowBuffer[p])) ++p;
      ranOut = p >= end;
    }
    w.currentRow = p / Modes.HexWidth + w.firstRow;
    if (w.atEnd || w.currentRow < w.lastRow - Comparison.ShiftRows / 2) return true;
    w.cursorColumn = static_cast<uint8_t>(p % Modes.HexWidth);
    FillWindow(w, Comparison.ShiftRows);
    p = (w.currentRow - w.firstRow) * Modes.HexWidth + w.cursorColumn;
    if (!ranOut) return true;
    if (KeyWaiting()) return false;
  }
}

// The hex position fields while the workers compare.
void ShowHexScan(const ScanResult& sofar) {
  if (!ProgressDue()) return;
  ShowProgress(Comparison.WindowOne, (ScanBase1 + sofar.clean) / Modes.HexWidth + 1,
               Comparison.WindowOne.cursorColumn);
  ShowProgress(Comparison.WindowTwo, (ScanBase2 + sofar.clean) / Modes.HexWidth + 1,
               Comparison.WindowTwo.cursorColumn);
}

// Hands the rest of a hex run to the workers: the bytes from file offsets at1 and at2 on, `left`
// of them. Moves `done` (and `compared`, see HexRun) on by what they found alike; returns whether
// the run ends there (a difference or a key), or goes on (on its own, also when no worker could
// start, to see where a file that ended early ends).
bool HexRunOnWorkers(int64_t at1, int64_t at2, int64_t left, int64_t& done, int64_t& compared) {
  ScanRequest request;
  request.job = ScanJob::Compare;
  request.fd1 = Comparison.WindowOne.fd;
  request.fd2 = Comparison.WindowTwo.fd;
  request.from1 = at1;
  request.from2 = at2;
  request.length = left;
  request.ignored = Modes.IgnoreChars ? &Modes.IgnoreSet : nullptr;
  request.stopWanted = KeyWaiting;
  request.progress = ShowHexScan;
  ScanBase1 = at1;
  ScanBase2 = at2;
  const ScanResult result = RunScan(request);
  if (!result.ran) return false;
  CheckScanRead(result);
  if (result.compared > 0) compared = done + result.compared;
  done += result.hit >= 0 ? result.hit : result.clean;
  return result.hit >= 0 || result.interrupted;
}

// Runs over the bytes both files hold alike from positions p1 and p2 on; returns false when it
// gained nothing.
bool HexRun(int64_t& p1, int64_t& p2) {
  FileWindow& w1 = Comparison.WindowOne;
  FileWindow& w2 = Comparison.WindowTwo;
  const int64_t start1 = w1.firstRow * Modes.HexWidth + p1;
  const int64_t start2 = w2.firstRow * Modes.HexWidth + p2;
  const int64_t available = std::min(w1.fileSize - start1, w2.fileSize - start2);
  if (available <= 0) return false;
  int64_t done = 0;
  int64_t compared = 0;  // bytes up to and including the last one compared (not ignored)
  int64_t chunk = FirstChunk(SearchChunkCap());
  bool workersTried = false;
  while (done < available) {
    if (!workersTried && WorkersWanted(done, available - done)) {
      workersTried = true;
      if (HexRunOnWorkers(start1 + done, start2 + done, available - done, done, compared)) break;
      continue;
    }
    const int64_t count = std::min(chunk, available - done);
    const int64_t got = ReadPair(w1, start1 + done, w2, start2 + done, count);
    const int64_t same = CommonPrefix(ChunkOne, ChunkTwo, got);
    if (!Modes.IgnoreChars) {
      compared = done + same;
    } else {
      for (int64_t k = same; k > 0; --k)
        if (!InIgnoreSet(ChunkOne[k - 1])) {
          compared = done + k;
          break;
        }
    }
    done += same;
    if (same < count || KeyWaiting()) break;
    if (ProgressDue()) {
      ShowProgress(w1, (start1 + done) / Modes.HexWidth + 1, w1.cursorColumn);
      ShowProgress(w2, (start2 + done) / Modes.HexWidth + 1, w2.cursorColumn);
    }
    chunk = NextChunk(chunk, SearchChunkCap());
  }
  if (compared <= 0) return false;
  p1 = FastForwardHex(w1, start1, start1 + compared - 1, start1 + compared);
  p2 = FastForwardHex(w2, start2, start2 + compared - 1, start2 + compared);
  return true;
}

// The cursor column a difference marks: the position's column, but never past the final data
// row's last byte.
uint8_t MarkedColumn(const FileWindow& w, int64_t p) {
  int column = static_cast<int>(p % Modes.HexWidth);
  if (w.atEnd && w.currentRow == w.lastRow - 1) column = std::min(column, w.lastByteIndex);
  return static_cast<uint8_t>(column);
}

// Whether a hex window's cursor is on the file's first byte (an empty file has only its marker).
bool AtFirstByte(const FileWindow& w) {
  return w.currentRow == 0 && (w.cursorColumn == 0 || w.currentRow == w.lastRow);
}

// A difference found behind the final data row's last byte (in the row's padding) is the end of
// that file: the window stands on its end marker row, as when the file ends with a full row.
void EndInPadding(FileWindow& w, int64_t p) {
  if (w.atEnd && w.currentRow == w.lastRow - 1 && p % Modes.HexWidth > w.lastByteIndex)
    w.currentRow = w.lastRow;
}

// The search in the hex view: pairs of bytes.
void HexSearch() {
  FileWindow& w1 = Comparison.WindowOne;
  FileWindow& w2 = Comparison.WindowTwo;
  // A search that begins after a difference it found, or from a byte the cursor was moved to,
  // has not compared the files from their start.
  const bool fromStart = AtFirstByte(w1) && AtFirstByte(w2) && !Comparison.CompareStarted &&
                         !Comparison.HexDifferenceFound;
  int64_t p1 = (w1.currentRow - w1.firstRow) * Modes.HexWidth + w1.cursorColumn;
  int64_t p2 = (w2.currentRow - w2.firstRow) * Modes.HexWidth + w2.cursorColumn;
  if (Comparison.HexDifferenceFound) {
    ++p1;
    ++p2;
  }
  bool differ = false;
  RunSchedule schedule;
  for (;;) {
    if (RunDue(schedule)) RunTried(schedule, HexRun(p1, p2));
    if (!SettleHexWindow(w1, p1) || !SettleHexWindow(w2, p2)) break;  // differ stays false
    if (ProgressDue()) {
      ShowWindowPosition(w1);
      ShowWindowPosition(w2);
    }
    differ = !SameHexBytes(p1, p2);
    if (differ || p1 >= HeldBytes(w1) || p2 >= HeldBytes(w2) || p1 >= HexEndGuard ||
        p2 >= HexEndGuard || KeyWaiting())
      break;
    ++p1;
    ++p2;
  }
  w1.currentRow = p1 / Modes.HexWidth + w1.firstRow;
  w2.currentRow = p2 / Modes.HexWidth + w2.firstRow;
  if (differ) {
    EndInPadding(w1, p1);
    EndInPadding(w2, p2);
  }
  const bool end1 = w1.atEnd && w1.currentRow >= w1.lastRow;
  const bool end2 = w2.atEnd && w2.currentRow >= w2.lastRow;
  w1.currentRow = std::min(w1.currentRow, w1.lastRow);
  w2.currentRow = std::min(w2.currentRow, w2.lastRow);
  Comparison.HexDifferenceFound = differ;
  if (!differ && (end1 || end2)) {
    ShowWindowPosition(w1);
    ShowWindowPosition(w2);
    ShowClosingMessage(ClosingMessage(end1, end2, fromStart));
  }
  if (KeyWaiting() || end1 || end2) {
    if (end1 || end2) Comparison.MarkOffset = 0;
    // The file that goes on shows where it stands: on the byte after the other file's end.
    if (differ && end1 != end2) {
      FileWindow& on = end1 ? w2 : w1;
      on.cursorColumn = MarkedColumn(on, end1 ? p2 : p1);
    }
  } else {
    Comparison.MarkOffset = 1;
    w1.cursorColumn = MarkedColumn(w1, p1);
    w2.cursorColumn = MarkedColumn(w2, p2);
  }
  RedrawScreen(false);
}

}  // namespace

void NextMismatch() {
  if (Comparison.Zoomed || Comparison.SingleFile) {
    Beep();
    return;
  }
  RefreshFileSize(Comparison.WindowOne);
  RefreshFileSize(Comparison.WindowTwo);
  if (Modes.AsciiMode)
    TextSearch();
  else
    HexSearch();
}
