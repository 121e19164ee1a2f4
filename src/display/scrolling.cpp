#include "display/scrolling.h"

#include <algorithm>
#include <cstring>

#include "base/geometry.h"
#include "base/settings.h"
#include "display/screen_layout.h"
#include "platform/video.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "windows/file_window.h"
#include "windows/window_landing.h"

namespace {

constexpr size_t RowBytes = VideoCols * 2;  // one screen row of cells

// The window whose rows are on the screen in the zoomed view.
FileWindow& ZoomedWindow() {
  return Comparison.ZoomFile == 2 ? Comparison.WindowTwo : Comparison.WindowOne;
}

// Whether a window's pane is on the screen at all (the other file is hidden while zoomed).
bool OnScreen(const FileWindow& w) {
  if (Comparison.Zoomed) return &w == &ZoomedWindow();
  return &w == &Comparison.WindowOne || !Comparison.SingleFile;
}

// Moves the picture of screen rows y1..y2 by dy rows (+1 down, -1 up).
void MoveRows(int y1, int y2, int dy) {
  if (y2 < y1) return;
  std::memmove(CellAt(1, y1 + dy), CellAt(1, y1), static_cast<size_t>(y2 - y1 + 1) * RowBytes);
}

// On the final data row the cursor byte cannot lie past the row's last byte.
void KeepCursorInFinalRow(FileWindow& w) {
  // lastRow is the marker row after the data, so lastRow - 1 is the final data row; with
  // lastByteIndex 5 a cursor at column 20 comes back to 5.
  if (!Modes.AsciiMode && w.atEnd && w.currentRow >= w.lastRow - 1)
    w.cursorColumn = static_cast<uint8_t>(std::min<int>(w.cursorColumn, w.lastByteIndex));
}

// Draws a row other than the current one, in main colours.
void DrawOtherRow(const FileWindow& w, int64_t row, int y) {
  UseMainColours();
  DrawWindowRow(w, row, y);
}

// Draws the current row in highlight colours, with the cursor byte in hex mode.
void DrawCurrent(const FileWindow& w) {
  const int y = CurrentRowScreenRow(w);
  UseHiliteColours();
  DrawWindowRow(w, w.currentRow, y);
  UseMainColours();
  if (!Modes.AsciiMode) MarkCurrentHexByte(w, y);
  // With the difference marks on, both panes are drawn again: a move of one file pairs every
  // row anew.
  RedrawMarkedPanes();
}

}  // namespace

int PageRows() {
  return Comparison.Zoomed ? LayoutRows() - 5 : Console.PaneRows - 1;
}

void LineBack(FileWindow& w) {
  if (w.currentRow - 1 < w.firstRow) {
    w.currentRow = w.firstRow;
    Beep();
    return;
  }
  --w.currentRow;
  KeepCursorInFinalRow(w);
  if (!OnScreen(w)) return;
  ShowWindowPosition(w);
  const int r = LayoutRows();
  const int64_t next = w.currentRow + 1;
  if (Comparison.Zoomed) {
    MoveRows(2, r - 4, +1);
    DrawOtherRow(w, next, 3);
  } else if (&w == &Comparison.WindowOne && Modes.ParallelScroll) {
    MoveRows(2, Console.PaneRows - 1, +1);
    DrawOtherRow(w, next, 2);
  } else if (&w == &Comparison.WindowOne) {
    MoveRows(3, Console.PaneRows, -1);
    DrawOtherRow(w, next, Console.PaneRows);
  } else {
    MoveRows(Console.MiddleRow + 2, Console.MiddleRow + Console.PaneRows - 1, +1);
    DrawOtherRow(w, next, Console.MiddleRow + 2);
  }
  DrawCurrent(w);
}

void LineForward(FileWindow& w) {
  if (w.currentRow + 1 > w.lastRow && w.atEnd) {
    Beep();
    return;
  }
  MoveForward(w);
  KeepCursorInFinalRow(w);
  if (!OnScreen(w)) return;
  ShowWindowPosition(w);
  const int r = LayoutRows();
  if (Comparison.Zoomed) {
    MoveRows(3, r - 3, -1);
    DrawOtherRow(w, w.currentRow + r - 5, r - 3);
  } else if (&w == &Comparison.WindowOne && Modes.ParallelScroll) {
    MoveRows(3, Console.PaneRows, -1);
    DrawOtherRow(w, w.currentRow + Console.PaneRows - 1, Console.PaneRows);
  } else if (&w == &Comparison.WindowOne) {
    MoveRows(2, Console.PaneRows - 1, +1);
    DrawOtherRow(w, w.currentRow + Console.PaneRows - 1, 2);
  } else {
    MoveRows(Console.MiddleRow + 2, Console.MiddleRow + Console.PaneRows, -1);
    DrawOtherRow(w, w.currentRow + Console.PaneRows - 1, Console.MiddleRow + Console.PaneRows);
  }
  DrawCurrent(w);
}

void PageBack(FileWindow& w) {
  w.currentRow -= PageRows();
  if (w.currentRow < w.firstRow) {
    w.currentRow = w.firstRow;
    Beep();
  }
  KeepCursorInFinalRow(w);
}

void PageForward(FileWindow& w) {
  w.currentRow += PageRows();
  if (w.currentRow > w.lastRow && w.atEnd) {
    Beep();
    w.currentRow = w.lastRow;
    w.cursorColumn = static_cast<uint8_t>(std::min<int>(w.cursorColumn, w.lastByteIndex));
  } else {
    ShiftThreshold(w);
  }
  KeepCursorInFinalRow(w);
}

void CursorRight(FileWindow& window) {
  FileWindow& w = Comparison.Zoomed ? ZoomedWindow() : window;
  if (w.currentRow == w.lastRow) {
    Beep();
    return;
  }
  const bool finalRow = w.atEnd && w.currentRow == w.lastRow - 1;
  if (w.cursorColumn == Modes.HexWidth - 1 || (finalRow && w.cursorColumn >= w.lastByteIndex)) {
    w.cursorColumn = 0;
    // On the final data row the cursor goes back to that row's own start instead of stepping onto
    // the marker row.
    if (w.currentRow < w.lastRow - 1) LineForward(w);
  } else {
    ++w.cursorColumn;
  }
  RedrawCurrentHexRow(w);
}

void CursorLeft(FileWindow& window) {
  FileWindow& w = Comparison.Zoomed ? ZoomedWindow() : window;
  if (w.currentRow == w.lastRow) {
    Beep();
    return;
  }
  if (w.cursorColumn == 0) {
    if (w.currentRow > 0) LineBack(w);
    // Tested after LineBack, which may have left the row where it was: in a file of one 6-byte
    // row, column 0 goes to 5.
    const bool finalRow = w.atEnd && w.currentRow == w.lastRow - 1;
    w.cursorColumn = static_cast<uint8_t>(finalRow ? w.lastByteIndex : Modes.HexWidth - 1);
  } else {
    --w.cursorColumn;
  }
  RedrawCurrentHexRow(w);
}

void RedrawCurrentHexRow(FileWindow& w) {
  ResetMark();
  SetWindow(1, 1, ScreenCols, Console.ScreenRows);
  if (!OnScreen(w)) return;
  DrawCurrent(w);
  // In hex the position counts cursorColumn, so it changes even when the row does not.
  ShowWindowPosition(w);
}
