#include "windows/window_landing.h"

#include <algorithm>
#include <deque>

#include "platform/files.h"
#include "windows/file_stream.h"
#include "windows/long_scan.h"
#include "windows/text_rows.h"

namespace {

constexpr int64_t StreamBytes = int64_t{1} << 20;  // the read buffer of a walk over a file

bool AtEndMarker(const FileWindow& w) {
  return w.atEnd && w.currentRow >= w.lastRow;
}

// Whether a text row begins its line: the first held row of a window may be the rest of a long
// line that began before it.
bool BeginsLine(const FileWindow& w, int64_t row) {
  if (row == 0) return true;
  if (row > w.firstRow) return RowLineOf(w, row - 1) != RowLineOf(w, row);
  uint8_t before = 0;
  return ReadFileAt(w.fd, w.rowOffset[0] - 1, &before, 1) == 1 && IsLineEnd(before);
}

// The rows of a file shortly before (and after) a row whose place is known, read around it on
// demand: stepping back from it, or forward.
class RowsAround {
 public:
  RowsAround(int fd, int64_t row, int64_t offset, int64_t line)
      : back_(fd, ReaderBytes), forward_(fd, ReaderBytes), first_(row) {
    back_.Seek(offset, line, offset, row);
    forward_.Seek(offset, line, offset, row);
  }
  RowMark At(int64_t row) {
    Row r;
    while (row < first_ && back_.Back(r)) {
      marks_.push_front(RowMark{r.offset, r.line, r.endsLine});
      --first_;
    }
    while (row >= first_ + static_cast<int64_t>(marks_.size()) && forward_.Next(r, false))
      marks_.push_back(RowMark{r.offset, r.line, r.endsLine});
    const int64_t index =
        std::clamp<int64_t>(row - first_, 0, static_cast<int64_t>(marks_.size()) - 1);
    if (marks_.empty()) return RowMark{forward_.Offset(), forward_.Line(), true};
    return marks_[static_cast<size_t>(index)];
  }

 private:
  static constexpr int64_t ReaderBytes = 64 * 1024;
  RowReader back_;
  RowReader forward_;
  int64_t first_;              // the row of marks_[0]
  std::deque<RowMark> marks_;  // the rows read so far, from first_ on
};

}  // namespace

void LandOnRow(FileWindow& w, int64_t row, int64_t offset, int64_t line) {
  if (row - RowsHeldBack > w.currentRow) {
    // The landing asks only of the rows of its last fills, a few hundred before `row`.
    RowsAround around(w.fd, row, offset, line);
    FastForwardText(w, row - RowsHeldBack, [&around](int64_t r) { return around.At(r); });
  }
  MoveForwardTo(w, row);
}

void MoveForward(FileWindow& w) {
  ++w.currentRow;
  ShiftThreshold(w);
}

void MoveForwardTo(FileWindow& w, int64_t target) {
  while (w.currentRow < target && w.currentRow < w.lastRow) MoveForward(w);
}

bool GoToLine(FileWindow& w, int64_t line, const ScanKnobs& knobs, bool (*stopWanted)(),
              bool* stopped) {
  // Held rows from the first one on that has the line: behind or at the current row it is only
  // a move back inside the window.
  int64_t held = -1;
  for (int64_t row = w.firstRow; row <= w.lastRow; ++row) {
    const int64_t at = RowLineOf(w, row);
    if (at == line) {
      if (BeginsLine(w, row)) held = row;
      break;
    }
    if (at > line) break;
  }
  if (held >= 0 && held <= w.currentRow) {
    w.currentRow = held;
    return true;
  }
  if (held < 0 && line <= RowLineOf(w, w.firstRow)) OpenWindow(w, w.name, w.fileNumber);
  if (held < 0 && !w.atEnd && RowLineOf(w, w.currentRow) != 0) {
    // Not among the rows held: the workers count the lines ahead, and the window lands on the
    // line's first row as the row-by-row moves would have left it.
    RefreshFileSize(w);
    static RowWalk walk;
    walk = {};
    walk.offset = w.rowOffset[w.currentRow - w.firstRow];
    walk.line = RowLineOf(w, w.currentRow);
    LongScan scan;
    scan.job.kind = ScanJob::Lines;
    scan.job.line = line;
    scan.one = &w;
    scan.from1 = walk.offset;
    scan.walk = &walk;
    scan.knobs = knobs;
    scan.stopWanted = stopWanted;
    if (RunLongScan(scan).interrupted) {  // a key: the window stays where it was
      if (stopped != nullptr) *stopped = true;
      return false;
    }
    if (walk.count > 0) {
      LandText(w, walk, w.currentRow, w.currentRow + walk.count);
      ShiftThreshold(w);
    }
  }
  while (RowLineOf(w, w.currentRow) != line) {
    if (AtEndMarker(w)) return false;
    MoveForward(w);
  }
  return true;
}

bool GoToByte(FileWindow& w, int64_t offset) {
  RefreshFileSize(w);
  const int64_t width = Modes.HexWidth;
  const bool past = offset >= w.fileSize;
  // A byte before the row origin is not on any row: the window goes back to rows from byte 0.
  if (!past && offset < w.rowOrigin) OpenWindow(w, w.name, w.fileNumber);
  const int64_t origin = w.rowOrigin;
  const int64_t row = past ? (w.fileSize - origin + width - 1) / width : (offset - origin) / width;
  if (row < w.firstRow) {
    OpenWindow(w, w.name, w.fileNumber);
    if (origin != 0) {
      w.rowOrigin = origin;
      RebuildWindow(w, 0, origin, 1);
    }
  }
  if (row > w.currentRow) {
    const int64_t start = HexRowStart(w, w.currentRow) + w.cursorColumn;
    FastForwardHex(w, start, HexRowStart(w, row), HexRowStart(w, row));
  }
  w.currentRow = std::clamp(row, w.firstRow, w.lastRow);
  if (past || AtEndMarker(w)) {
    // A file whose size was only a hint (one that says it is empty) is stepped to its end.
    while (!AtEndMarker(w)) MoveForward(w);
    w.cursorColumn = 0;
    return false;
  }
  w.cursorColumn = static_cast<uint8_t>((offset - origin) % width);
  return true;
}

void LandFromStart(FileWindow& w, int64_t offset, int64_t row, int64_t line) {
  w.atEnd = false;
  w.lastByteIndex = 0;  // as at opening: only a fill that reaches the end sets it
  RebuildWindow(w, 0, Modes.AsciiMode ? 0 : w.rowOrigin, 1);
  w.currentRow = 0;
  w.cursorColumn = 0;
  if (Modes.AsciiMode) {
    LandOnRow(w, row, offset, line);
  } else {
    FastForwardHex(w, w.rowOrigin, offset, offset);
    w.cursorColumn = static_cast<uint8_t>((offset - w.rowOrigin) % Modes.HexWidth);
  }
}

void LandBackOnRow(FileWindow& w, int64_t row, int64_t offset, int64_t line) {
  if (row >= w.firstRow && row <= w.lastRow) {
    w.currentRow = row;
    return;
  }
  LandFromStart(w, offset, row, line);
}

void LandBackOnByte(FileWindow& w, int64_t offset) {
  const int64_t row = (offset - w.rowOrigin) / Modes.HexWidth;
  if (row >= w.firstRow && row <= w.lastRow) {
    w.currentRow = row;
    w.cursorColumn = static_cast<uint8_t>((offset - w.rowOrigin) % Modes.HexWidth);
    return;
  }
  LandFromStart(w, offset, 0, 0);
}

void RebaseRows(FileWindow& w, int64_t origin, int64_t offset) {
  const int64_t width = Modes.HexWidth;
  if (origin != w.rowOrigin) {
    w.rowOrigin = origin;
    w.atEnd = false;
    RebuildWindow(w, 0, origin, 1);
    w.currentRow = 0;
    w.cursorColumn = 0;
    FastForwardHex(w, origin, offset, offset);
  } else {
    MoveForwardTo(w, (offset - origin) / width);
  }
  w.cursorColumn = static_cast<uint8_t>((offset - origin) % width);
}

RowPlace RowPlaceOf(const FileWindow& w, int64_t row) {
  if (row >= w.firstRow && row <= w.lastRow && w.rowLine[row - w.firstRow] != 0)
    return RowPlace{w.rowOffset[row - w.firstRow], w.rowLine[row - w.firstRow], true};
  RowPlace place;
  if (!FindRow(w.fd, row, place)) place = RowPlace{w.fileSize, 0, true};
  return place;
}

bool FindRow(int fd, int64_t row, RowPlace& place) {
  RowReader rows(fd, StreamBytes);
  Row r;
  while (rows.Next(r, false)) {
    if (r.row == row) {
      place = RowPlace{r.offset, r.line, r.endsLine};
      return true;
    }
  }
  return false;
}
