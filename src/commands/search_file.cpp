#include "commands/search_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/geometry.h"
#include "base/settings.h"
#include "commands/search_memory.h"
#include "commands/search_scan.h"
#include "display/screen_layout.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "ui/keyboard.h"
#include "windows/block_scan.h"
#include "windows/file_window.h"

// The search is the row-by-row (text) or byte-by-byte (hex) walk of the rules, with one short
// cut: it reads the file ahead of the walk in long runs and looks there for the first place a
// hit can begin (in the text view a byte every hit must contain, or the whole pattern when
// nothing is skipped inside a hit). Every row or byte before that place is one the walk would
// pass over without a hit, so the window is brought straight to where the walk would be there:
// the refills the walk makes depend only on how far it gets, and a window only ever holds what
// the fills from the start of the file give. When the reading ahead goes on for long, the rest
// of the file is handed to the worker threads of the block scan, which look for that place (and
// in the text view count the rows before it) block by block.

int64_t FindChunkBytes = FindChunkLimit;

namespace {

// ---------------------------------------------------------------------------------------------
// Progress: the position field changes faster than anyone can read it, so it is written about
// as often as the presenter sends frames; the final value comes from the closing redraw.

long long NextProgressMs = 0;
constexpr int ProgressIntervalMs = 30;

// Whether it is time to write the position field again.
bool ProgressDue() {
  return IntervalDue(NextProgressMs, ProgressIntervalMs);
}

// ---------------------------------------------------------------------------------------------
// Reading ahead of the walk.

constexpr int ScanPadding = 64;  // the scanners read whole 16- and 64-byte blocks
alignas(64) uint8_t Chunk[FindChunkLimit + ScanPadding];

// The largest read, as the setting asks for it.
int64_t FindChunkCap() {
  return ChunkCap(FindChunkBytes, FindChunkLimit);
}

// Reads up to `count` bytes of the window's file at `offset` into `buffer` (which has room for
// the padding after them); returns how many there were.
int64_t ReadAhead(const FileWindow& w, int64_t offset, uint8_t* buffer, int64_t count) {
  const int64_t n = ReadFileAt(w.fd, offset, buffer, count);
  if (n < 0) EndOnReadError(w);
  std::memset(buffer + n, 0, ScanPadding);
  return n;
}

// ---------------------------------------------------------------------------------------------
// Reading ahead on the worker threads.

// Text rows counted again one by one before where the workers stopped, so that the places the
// landing asks for are recorded (it asks for rows up to about 480 before the row it lands on).
constexpr int64_t RowsWalkedAgain = 640;

// The first candidate of a plan in bytes[0, limit) whose whole span lies in bytes[0, n) and,
// with IgnoreChars on, whose first byte is not ignored (the hex view's walk passes those over).
int64_t PlanCandidate(const uint8_t* bytes, int64_t limit, int64_t n, const void* context) {
  const ScanPlan& plan = *static_cast<const ScanPlan*>(context);
  const int64_t end = std::min(limit, n - PlanSpan(plan) + 1);
  if (end <= 0) return -1;
  int64_t x = FindCandidate(bytes, end, plan);
  while (x < end && !Modes.AsciiMode && Modes.IgnoreChars && InIgnoreSet(bytes[x]))
    x += 1 + FindCandidate(bytes + x + 1, end - x - 1, plan);
  return x < end ? x : -1;
}

// What the position field counts from while the workers look: the offset where they began
// (hex) or the line number there (text), and the field's frame row.
int64_t ScanBase = 0;
int ScanPositionRow = 0;
uint8_t ScanCursorColumn = 0;

// The position field while the workers look.
void ShowHexScan(const ScanResult& sofar) {
  if (ProgressDue())
    ShowPosition(PositionColumn, ScanPositionRow, (ScanBase + sofar.clean) / Modes.HexWidth + 1,
                 ScanCursorColumn);
}
void ShowTextScan(const ScanResult& sofar) {
  if (ProgressDue())
    ShowPosition(PositionColumn, ScanPositionRow, ScanBase + sofar.tally.lines, ScanCursorColumn);
}

// Looks on the workers for the plan's first candidate in the `left` bytes of w's file from
// `from` on; in the text view `count` (at `from`) tells where the rows are.
ScanResult FindOnWorkers(const FileWindow& w, const ScanPlan& plan, int64_t from, int64_t left,
                         int positionRow, const RowCount* count) {
  ScanRequest request;
  request.job = ScanJob::Find;
  request.fd1 = w.fd;
  request.from1 = from;
  request.length = left;
  request.matcher = PlanCandidate;
  request.context = &plan;
  request.overlap = PlanSpan(plan) - 1;
  request.ignored = !Modes.AsciiMode && Modes.IgnoreChars ? &Modes.IgnoreSet : nullptr;
  request.stopWanted = KeyWaiting;
  ScanPositionRow = positionRow;
  ScanCursorColumn = w.cursorColumn;
  if (count != nullptr) {
    request.countText = true;
    request.column = from - count->lineStart;
    request.keepRows = RowsWalkedAgain;
    request.progress = ShowTextScan;
    ScanBase = count->line;
  } else {
    request.progress = ShowHexScan;
    ScanBase = from;
  }
  const ScanResult result = RunScan(request);
  if (result.failedFile != 0) EndOnReadError(w);
  return result;
}

// The pattern as the rows are compared with it: folded, and without tabs and blanks when
// IgnoreChars is on.
std::string PreparedPattern(const std::string& pattern, bool ignoreCase) {
  std::string out;
  for (char ch : pattern) {
    auto c = static_cast<uint8_t>(ch);
    if (ignoreCase) c = FoldCase(c);
    if (Modes.IgnoreChars && (c == '\t' || c == ' ')) continue;
    out += static_cast<char>(c);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Text view.

// Whether `pattern` occurs in text[0, n).
bool Contains(const uint8_t* text, int n, const std::string& pattern) {
  const auto m = static_cast<int>(pattern.size());
  for (int i = 0; i + m <= n; ++i)
    if (std::memcmp(text + i, pattern.data(), static_cast<size_t>(m)) == 0) return true;
  return false;
}

// The column (1-based) where the hit in a row begins, or 0 when the row holds none: the row
// must hold the pattern once blanks are stripped, and the first candidate column from which the
// pattern matches, passing over IgnoreSet members after each matched character, is the hit.
int HitColumn(const uint8_t* raw, int length, const std::string& pattern, bool ignoreCase) {
  if (pattern.empty()) return 0;
  uint8_t text[LineWidth];
  uint8_t stripped[LineWidth];
  int strippedLength = 0;
  for (int i = 0; i < length; ++i) {
    text[i] = ignoreCase ? FoldCase(raw[i]) : raw[i];
    if (!Modes.IgnoreChars || (text[i] != '\t' && text[i] != ' '))
      stripped[strippedLength++] = text[i];
  }
  if (!Contains(stripped, strippedLength, pattern)) return 0;
  const auto* p = reinterpret_cast<const uint8_t*>(pattern.data());
  const size_t m = pattern.size();
  for (int k = 0; k < length; ++k) {
    if (text[k] != p[0] || (Modes.IgnoreChars && InIgnoreSet(text[k]))) continue;
    int i = k;
    size_t j = 0;
    for (; j < m; ++j) {
      if (i >= length || text[i] != p[j]) break;
      ++i;
      if (Modes.IgnoreChars)
        while (i < length && InIgnoreSet(text[i])) ++i;
    }
    if (j == m) return k + 1;
  }
  return 0;
}

// What the scan ahead looks for in the text view. A row never holds CR or LF, so a pattern with
// one of them is never found; with IgnoreChars on, ignored characters may stand between the
// pattern's characters, so only a byte every hit contains is looked for.
ScanPlan TextPlan(const std::string& pattern, bool ignoreCase) {
  if (pattern.empty() || pattern.find_first_of("\r\n") != std::string::npos) {
    ScanPlan none;
    none.impossible = true;
    return none;
  }
  if (!Modes.IgnoreChars) return ContiguousPlan(pattern, ignoreCase);
  return AnchorPlan(RarestByte(pattern, ignoreCase), ignoreCase);
}

// Where a text row begins: its file offset, absolute row number and line number.
struct RowPlace {
  int64_t offset;
  int64_t row;
  int64_t line;
};

// Row starts met while counting ahead, the newest PlaceSlots of them, so that a window can be
// rebuilt from any row shortly before where the count stopped. Places lie at least half a
// spacing apart, so that the ring reaches back over far more than the rows a landing asks about
// (about 480 rows of at most 82 bytes each), however short the reads ahead are.
constexpr int PlaceSlots = 64;
constexpr int64_t PlaceSpacing = 8192;  // bytes counted between two recorded places
struct PlaceRing {
  RowPlace places[PlaceSlots];
  int64_t count = 0;
};
PlaceRing Places;

void AddPlace(const RowPlace& place) {
  Places.places[Places.count % PlaceSlots] = place;
  ++Places.count;
}

// The row start at or just before the end of what `count` has counted (which ends at `end`).
void AddPlaceOf(const RowCount& count, int64_t end) {
  if (count.afterCR) return;  // an LF may still follow: the next row's start is not known yet
  const int64_t k = end > count.lineStart ? (end - 1 - count.lineStart) / LineWidth : 0;
  const RowPlace place{count.lineStart + k * LineWidth, count.rowsBefore + k, count.line};
  const RowPlace& newest = Places.places[(Places.count + PlaceSlots - 1) % PlaceSlots];
  if (Places.count > 0 && place.offset - newest.offset < PlaceSpacing / 2) return;
  AddPlace(place);
}

// Counts rows over Chunk[from - base, to - base), recording a place every PlaceSpacing bytes.
void CountAhead(int64_t base, int64_t from, int64_t to, RowCount& count) {
  while (from < to) {
    const int64_t piece = std::min(PlaceSpacing, to - from);
    CountRows(Chunk + (from - base), from, piece, count);
    from += piece;
    AddPlaceOf(count, from);
  }
}

constexpr int RowBytesNeeded = LineWidth + 2;  // a row's characters and a CR LF after them
constexpr int64_t WalkBufferBytes = 65536;
uint8_t WalkBuffer[WalkBufferBytes];

// Walks the rows of the file from `from` to row `target`, splitting lines exactly as the text
// fill does.
RowPlace WalkToRow(const FileWindow& w, RowPlace from, int64_t target) {
  int64_t bufferStart = 0;
  int64_t bufferLength = 0;
  RowPlace at = from;
  while (at.row < target) {
    const int64_t bufferEnd = bufferStart + bufferLength;
    if (at.offset < bufferStart ||
        (at.offset + RowBytesNeeded > bufferEnd && bufferEnd < w.fileSize)) {
      // Enough for the rows still to walk (at most RowBytesNeeded each), within the buffer.
      const int64_t want =
          std::clamp<int64_t>((target - at.row + 1) * RowBytesNeeded, 4096, WalkBufferBytes);
      bufferStart = at.offset;
      bufferLength = ReadFileAt(w.fd, at.offset, WalkBuffer, want);
      if (bufferLength < 0) EndOnReadError(w);
    }
    const uint8_t* p = WalkBuffer + (at.offset - bufferStart);
    const int64_t available = bufferStart + bufferLength - at.offset;
    const int64_t length = FindLineEnd(p, std::min<int64_t>(LineWidth, available));
    if (length < available && (p[length] == 13 || p[length] == 10)) {
      const bool crLf = p[length] == 13 && length + 1 < available && p[length + 1] == 10;
      at.offset += length + (crLf ? 2 : 1);
      ++at.line;
    } else if (length == available) {
      at.offset += length;
      ++at.line;
    } else {
      at.offset += LineWidth;
    }
    ++at.row;
  }
  return at;
}

// Where row `row` begins: from the window when it holds the row, else walked from the newest
// recorded place before it.
RowPlace PlaceOfRow(const FileWindow& w, int64_t row) {
  if (row >= w.firstRow && row <= w.lastRow && RowLineOf(w, row) != 0) {
    const int64_t i = row - w.firstRow;
    return RowPlace{w.rowOffset[i], row, w.rowLine[i]};
  }
  RowPlace best{0, 0, 1};  // the file's first row, should the places not reach back far enough
  for (int64_t k = 0; k < std::min<int64_t>(Places.count, PlaceSlots); ++k)
    if (Places.places[k].row <= row && Places.places[k].row > best.row) best = Places.places[k];
  return WalkToRow(w, best, row);
}

// Where row `row` begins and whether it ends its line, for rows from the window's current row
// on: from the window where it holds them, else walked from the newest place recorded before.
RowMark MarkOfRow(const FileWindow& w, int64_t row) {
  const RowPlace place = PlaceOfRow(w, row);
  int64_t nextLine = 0;
  if (row + 1 >= w.firstRow && row + 1 <= w.lastRow)
    nextLine = RowLineOf(w, row + 1);
  else if (row == w.lastRow && !w.atEnd)
    nextLine = w.nextLineNumber;
  else
    nextLine = WalkToRow(w, place, row + 1).line;
  return RowMark{place.offset, place.line, nextLine != place.line};
}

// Rows the walk passes one by one before a landing: the fast forward is asked about rows up to
// 234 past where it lands, and those must lie before the place the scan ahead stopped at.
constexpr int64_t RowsHeldBack = 240;

// Brings a text window to where the row walk leaves it once it has passed every row up to
// `visited` (each a forward move that may refill the window); currentRow becomes visited + 1.
void LandTextVisited(FileWindow& w, int64_t visited) {
  const int64_t target = visited + 1;
  if (target - RowsHeldBack > w.currentRow)
    FastForwardText(w, target - RowsHeldBack, [&w](int64_t row) { return MarkOfRow(w, row); });
  for (; w.currentRow < target; ++w.currentRow) ShiftThreshold(w);
}

// The held data row (from `from` on) that contains file offset `offset`.
int64_t HeldRowOf(const FileWindow& w, int64_t from, int64_t offset) {
  int64_t lo = from - w.firstRow;
  int64_t hi = (w.atEnd ? w.lastRow - 1 : w.lastRow) - w.firstRow;
  while (lo < hi) {
    const int64_t mid = (lo + hi + 1) / 2;
    if (w.rowOffset[mid] <= offset)
      lo = mid;
    else
      hi = mid - 1;
  }
  return w.firstRow + lo;
}

// How the scan ahead ended.
enum class Skip {
  Row,  // currentRow is the next row that can hold a hit (or the end marker row)
  Key,  // a key is waiting; currentRow is the row the walk had reached
};

// Passes over the rows from the current one on that cannot hold a hit.
Skip SkipTextRows(FileWindow& w, const ScanPlan& plan, int positionRow) {
  if (w.atEnd && w.currentRow >= w.lastRow) return Skip::Row;
  const int64_t start = w.rowOffset[w.currentRow - w.firstRow];
  const int64_t span = PlanSpan(plan);
  RowCount count;
  int64_t counted = w.fileSize;
  Places.count = 0;
  if (!w.atEnd) {
    count.lineStart = w.readOffset;
    count.rowsBefore = w.lastRow + 1;
    count.line = w.nextLineNumber;
    counted = w.readOffset;
    AddPlace(RowPlace{w.readOffset, w.lastRow + 1, w.nextLineNumber});
  }
  // The row of an offset at or after the window's read position, from the count.
  const auto countedRowOf = [&](int64_t offset) {
    if (offset < count.lineStart) return count.rowsBefore;
    return count.rowsBefore + (offset - count.lineStart) / LineWidth;
  };
  int64_t pos = start;
  int64_t chunk = FirstChunk(FindChunkCap());
  bool workersTried = false;
  int64_t mustReach = 0;  // the count goes on at least to here, whatever keys wait
  for (;;) {
    if (!workersTried && pos >= counted && !count.afterCR &&
        WorkersWanted(pos - start, w.fileSize - pos)) {
      workersTried = true;
      const ScanResult result = FindOnWorkers(w, plan, pos, w.fileSize - pos, positionRow, &count);
      if (result.ran) {
        // The count goes back to a row start shortly before where the workers stopped and
        // records the places from there on.
        mustReach = pos + (result.hit >= 0 ? result.hit : result.clean);
        count = RowCount{pos + result.restartOffset, count.rowsBefore + result.restartRows,
                         count.line + result.restartLines, false};
        pos = counted = count.lineStart;
        AddPlace(RowPlace{count.lineStart, count.rowsBefore, count.line});
        chunk = FindChunkCap();
        continue;
      }
    }
    const int64_t n =
        pos < w.fileSize ? ReadAhead(w, pos, Chunk, std::min(chunk, w.fileSize - pos)) : 0;
    const bool fileEnd = pos + n >= w.fileSize;
    const int64_t limit = std::max<int64_t>(n - span + 1, 0);
    const int64_t x = FindCandidate(Chunk, limit, plan);
    const int64_t through = x < limit ? pos + x : (fileEnd ? pos + n : pos + limit);
    if (through > counted) {
      CountAhead(pos, counted, through, count);
      counted = through;
    }
    if (x < limit) {
      const int64_t at = pos + x;
      const int64_t row =
          at < w.readOffset || w.atEnd ? HeldRowOf(w, w.currentRow, at) : countedRowOf(at);
      LandTextVisited(w, row - 1);
      return Skip::Row;
    }
    if (fileEnd) {
      int64_t lastDataRow = w.lastRow - 1;
      if (!w.atEnd) {
        const int64_t tail = w.fileSize - count.lineStart;
        lastDataRow = count.rowsBefore + (tail + LineWidth - 1) / LineWidth - 1;
      }
      LandTextVisited(w, lastDataRow);
      return Skip::Row;
    }
    pos = through;
    if (pos >= mustReach && KeyWaiting()) {
      // Rows ending before pos hold no hit; the row holding the byte before it is the next.
      const int64_t row = pos - 1 < w.readOffset || w.atEnd ? HeldRowOf(w, w.currentRow, pos - 1)
                                                            : countedRowOf(pos - 1);
      LandTextVisited(w, row - 1);
      Search.SearchLookedTo = pos;
      return Skip::Key;
    }
    if (ProgressDue())
      ShowPosition(PositionColumn, positionRow,
                   pos < w.readOffset ? RowLineOf(w, w.currentRow) : count.line, w.cursorColumn);
    chunk = NextChunk(chunk, FindChunkCap());
  }
}

// How often the row walk tries a scan ahead again after one gained little.
struct SkipSchedule {
  int64_t rowsLeft = 0;
  int64_t backoff = 4;
};
constexpr int64_t LongestBackoff = 256;
constexpr int64_t WorthwhileGain = 8;  // rows a scan ahead must pass over to be tried again soon

// The search in the text view: row by row.
void TextSearch(const std::string& pattern, bool ignoreCase, FileWindow& w, int positionRow,
                bool& found) {
  Comparison.MarkOffset = 0;
  const ScanPlan plan = TextPlan(pattern, ignoreCase);
  ShowPosition(PositionColumn, positionRow, RowLineOf(w, std::min(w.currentRow, w.lastRow)),
               w.cursorColumn);
  if (found) {
    ++w.currentRow;
    found = false;
  }
  int column = 0;
  SkipSchedule schedule;
  for (;;) {
    if (w.currentRow >= w.lastRow && w.atEnd) {
      w.currentRow = std::max<int64_t>(w.lastRow, 0);
      break;
    }
    ShiftThreshold(w);
    const uint8_t* row = RowData(w, w.currentRow);
    column = HitColumn(row + 1, row[0], pattern, ignoreCase);
    if (column > 0) {
      found = true;
      break;
    }
    ++w.currentRow;
    if (KeyWaiting()) {
      Search.SearchLookedTo =
          RowLineOf(w, w.currentRow) != 0 ? w.rowOffset[w.currentRow - w.firstRow] : w.fileSize;
      break;
    }
    if (schedule.rowsLeft-- <= 0) {
      const int64_t before = w.currentRow;
      if (SkipTextRows(w, plan, positionRow) == Skip::Key) break;
      if (w.currentRow - before >= WorthwhileGain) {
        schedule.backoff = 4;
        schedule.rowsLeft = 0;
      } else {
        schedule.rowsLeft = schedule.backoff;
        schedule.backoff = std::min(schedule.backoff * 2, LongestBackoff);
      }
    }
    if (ProgressDue() && w.currentRow <= w.lastRow)
      ShowPosition(PositionColumn, positionRow, RowLineOf(w, w.currentRow), w.cursorColumn);
  }
  if (found) {
    w.cursorColumn = static_cast<uint8_t>(column - 1);
    Comparison.MarkOffset = 1;
  }
  w.currentRow = std::min(w.currentRow, w.lastRow);
}

// ---------------------------------------------------------------------------------------------
// Hex view. Offsets are file offsets; absolute row a holds the bytes from a * HexWidth on.

// The search in the hex view: byte by byte, a hit may span rows.
void HexSearch(const std::string& pattern, bool ignoreCase, FileWindow& w, int positionRow,
               bool& found) {
  found = false;
  const int64_t width = Modes.HexWidth;
  int64_t p = width * (w.currentRow - w.firstRow) + w.cursorColumn;
  if (p != 0) ++p;  // the walk starts after the cursor byte, unless on the window's first byte
  const int64_t start = w.firstRow * width + p;
  const ScanPlan plan = ContiguousPlan(pattern, ignoreCase);
  const int64_t span = PlanSpan(plan);
  int64_t examined = -1;  // the last byte looked at, once the scan has passed one
  int64_t pos = start;
  int64_t chunk = FirstChunk(FindChunkCap());
  Comparison.MarkOffset = 1;
  bool workersTried = false;
  for (;;) {
    if (!workersTried && WorkersWanted(pos - start, w.fileSize - pos)) {
      workersTried = true;
      const ScanResult result = FindOnWorkers(w, plan, pos, w.fileSize - pos, positionRow, nullptr);
      if (result.ran) {
        if (result.compared > 0) examined = pos + result.compared - 1;
        if (result.hit >= 0) {
          const int64_t at = pos + result.hit;
          FastForwardHex(w, start, at, at);
          w.currentRow = std::min(at / width, w.lastRow);
          w.cursorColumn = static_cast<uint8_t>(at % width);
          found = true;
          return;
        }
        pos += result.clean;
        if (result.interrupted && examined >= 0) {
          FastForwardHex(w, start, examined, examined + 1);
          Search.SearchLookedTo = examined + 1;
          w.currentRow = std::min((examined + 1) / width, w.lastRow);
          return;
        }
        continue;  // the end of the file, or a file that ended early: the walk finds it
      }
    }
    const int64_t n =
        pos < w.fileSize ? ReadAhead(w, pos, Chunk, std::min(chunk, w.fileSize - pos)) : 0;
    const bool fileEnd = pos + n >= w.fileSize;
    const int64_t limit = std::max<int64_t>(n - span + 1, 0);
    int64_t x = FindCandidate(Chunk, limit, plan);
    while (x < limit && Modes.IgnoreChars && InIgnoreSet(Chunk[x]))
      x += 1 + FindCandidate(Chunk + x + 1, limit - x - 1, plan);
    if (x < limit) {
      const int64_t at = pos + x;
      FastForwardHex(w, start, at, at);
      w.currentRow = std::min(at / width, w.lastRow);
      w.cursorColumn = static_cast<uint8_t>(at % width);
      found = true;
      return;
    }
    if (fileEnd) {
      FastForwardHex(w, start, std::numeric_limits<int64_t>::max() - 1,
                     std::numeric_limits<int64_t>::max() - 1);
      w.currentRow = w.lastRow;
      return;
    }
    const int64_t through = pos + limit;
    for (int64_t i = through - 1; i >= std::max(pos, start) && examined < pos; --i)
      if (!Modes.IgnoreChars || !InIgnoreSet(Chunk[i - pos])) examined = i;
    pos = through;
    // The walk notices a key after looking at a byte; before the first one it cannot stop.
    if (examined >= 0 && KeyWaiting()) {
      FastForwardHex(w, start, examined, examined + 1);
      Search.SearchLookedTo = examined + 1;
      w.currentRow = std::min((examined + 1) / width, w.lastRow);
      return;
    }
    if (ProgressDue()) ShowPosition(PositionColumn, positionRow, pos / width + 1, w.cursorColumn);
    chunk = NextChunk(chunk, FindChunkCap());
  }
}

}  // namespace

void SearchFile(const std::string& pattern, bool ignoreCase, FileWindow& w, int positionRow,
                bool& found) {
  const std::string prepared = PreparedPattern(pattern, ignoreCase);
  Search.SearchLookedTo = -1;
  RefreshFileSize(w);
  if (Modes.AsciiMode)
    TextSearch(prepared, ignoreCase, w, positionRow, found);
  else
    HexSearch(prepared, ignoreCase, w, positionRow, found);
  // The field shows where the search stopped also while its closing message is up.
  ShowPosition(PositionColumn, positionRow, RowLineOf(w, w.currentRow), w.cursorColumn);
}
