// The comparison screen: two framed panes (or one zoomed), the position fields, the help line and
// the status line, and the row-drawing primitives the scrolling operations use.
#pragma once
#include <cstdint>
#include <string>

#include "windows/file_window.h"

// Computes PaneRows, MiddleRow and ScreenBytes for the screen size.
void SetGeometry(int columns, int rows);

// Redraws the comparison screen: with `full` everything (cleared, frames opened), otherwise the
// status indicators, the separator and both panes. The frame titles name Paths.Name1 and Name2.
void RedrawScreen(bool full);
// With the difference marks on, draws the rows of both panes again with the marks of every pair
// in view: a move of one file alone makes every pair in view a new one. Nothing otherwise. The
// window, cursor and colours stay as they were.
void RedrawMarkedPanes();
// H: the marks on every differing character of the rows in view on or off, and the panes drawn
// again; a beep while one file fills the screen.
void ToggleDifferenceMarks();
// The help line and the status line (whole screen cleared first).
void DrawStatusLines();
// The print-screen cell of the help line, reversed while Print Screen works; nothing on a
// screen without the help line. Leaves the whole screen as the window, in main colours.
void DrawPrintScreenCell();
// Writes a current row's position at (x, y) in highlight colours: "FilEnd" for r == 0, else the
// line (text) or byte offset (hex), right-aligned in at least 6 columns.
void ShowPosition(int x, int y, int64_t r, int j, int64_t origin = 0);
// ShowPosition for a window's current row in its frame (file 1 row 1, file 2 row R - 2).
void ShowWindowPosition(const FileWindow& w);

// Draws 80 cells of a text row at the cursor (bit 7 cleared when strip).
void DrawTextRow(const uint8_t* chars, int length, bool strip);
// Draws absolute row `row` of hex window data `bytes` at the cursor.
void DrawHexRow(const uint8_t* bytes, bool strip, int64_t row, int64_t lastRow, int lastByteIndex);
// The blinking column markers.
void MarkTextChar(uint8_t ch, int column, int row, bool strip);
void MarkHexByte(uint8_t b, int byteColumn, int row, bool strip);
// The cursor byte of a hex window's current row on screen row y when it is marked (MarkOffset > 0
// and a data row); otherwise, with 80-byte rows, the frame line without the "[Value: $..]" field.
void MarkCurrentHexByte(const FileWindow& w, int y);
// Two upper-case hex digits.
std::string HexPair(uint8_t b);

// The screen row of a window's current row in the present layout.
int CurrentRowScreenRow(const FileWindow& w);
// Draws absolute row `row` of window `w` at column 1 of screen row `y` in the current colours
// (blank past lastRow).
void DrawWindowRow(const FileWindow& w, int64_t row, int y);
