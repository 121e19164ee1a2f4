// Landing a window: every way a command brings a window to a row, a line or a byte other than
// the scrolling keys. Each lands the window as forward moves one row at a time from its file's
// start would leave it (every refill included), so that what the window then holds is what a
// walk would have given.
#pragma once
#include <cstdint>

#include "windows/block_scan.h"
#include "windows/file_window.h"

// One forward move of the current row, as the scrolling makes it.
void MoveForward(FileWindow& w);
// Forward moves up to row `target` (or the last row).
void MoveForwardTo(FileWindow& w, int64_t target);

// Text: makes the first row of line `line` (from 1) the window's current row (reloading the
// file from its start first when the line lies before the rows held). Returns false when the file
// ends before that line: the window then stands on its end marker row. The count of the lines
// ahead stops when `stopWanted` says so; the window then stays where it was, and `stopped` says so.
bool GoToLine(FileWindow& w, int64_t line, const ScanKnobs& knobs = {},
              bool (*stopWanted)() = nullptr, bool* stopped = nullptr);
// Hex: makes the row holding byte `offset` the current row with the cursor on that byte. Returns
// false when the offset lies past the file's end (the end marker row).
bool GoToByte(FileWindow& w, int64_t offset);

// Text: brings a window forward to row `row`, which begins at file offset `offset` in line
// `line`, as forward moves one row at a time would; only the rows shortly before it are read
// (stepping back from it), the window's own fills read the rest. Hex: see FastForwardHex.
void LandOnRow(FileWindow& w, int64_t row, int64_t offset, int64_t line);

// Brings a window back to its file's start and on to row `row`, which begins at `offset` in line
// `line` (text), or to the row holding file offset `offset` with the cursor on it (hex).
void LandFromStart(FileWindow& w, int64_t offset, int64_t row, int64_t line);

// Text: brings a window back to row `row` (not after its current row), which begins at file
// offset `offset` in line `line`: among the rows held as moves back one row at a time leave it
// (nothing is read), before them, where those moves cannot go, as LandFromStart. Hex: the same
// for the row holding file offset `offset`, the cursor on it.
void LandBackOnRow(FileWindow& w, int64_t row, int64_t offset, int64_t line);
void LandBackOnByte(FileWindow& w, int64_t offset);

// Hex: gives the window rows that begin at `origin` (0 .. HexWidth - 1) and brings it to the row
// holding file offset `offset`, the cursor on it.
void RebaseRows(FileWindow& w, int64_t origin, int64_t offset);

// Text: the offset and line where absolute row `row` of a file begins.
struct RowPlace {
  int64_t offset = 0;
  int64_t line = 1;
  bool endsLine = true;
};
// Where row `row` of a window's file begins: from the window when it holds it, else by a walk
// from the file's start (past its end: the file's size, line 0).
RowPlace RowPlaceOf(const FileWindow& w, int64_t row);
// The same by a walk over the file from its start; false when the file has fewer rows.
bool FindRow(int fd, int64_t row, RowPlace& place);
