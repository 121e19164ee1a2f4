// Video memory and the console's text window service, kept in our own process.
// The program writes cells here; only the presenter (presenter.h) talks to the terminal.
#pragma once
#include <cstdint>
#include <string_view>

constexpr int VideoRows = 50;                          // rows of the cell array, the tallest screen
constexpr int VideoCols = 80;                          // columns of every screen
constexpr int VideoBytes = VideoRows * VideoCols * 2;  // character byte, attribute byte per cell

// The cells of the text screen: ((row - 1) * 80 + (column - 1)) * 2 is the character, +1 its
// attribute.
extern uint8_t VideoMemory[VideoBytes];

// The current text attribute: bits 0..3 foreground, 4..6 background, 7 blink.
extern uint8_t TextAttr;

// Rows of the current text mode (24, 25, 43 or 50); windows and positions are checked against it.
extern int ConsoleRows;

// Pointer to the character byte of cell (x, y), 1-based.
inline uint8_t* CellAt(int x, int y) {
  return VideoMemory + ((y - 1) * VideoCols + (x - 1)) * 2;
}

// Switches the text mode to the given row count and clears the whole cell array.
void SetTextMode(int rows);

// Makes the rectangle the current window and homes the cursor; an invalid rectangle is ignored.
void SetWindow(int x1, int y1, int x2, int y2);
int WindowLeft();
int WindowTop();
int WindowRight();
int WindowBottom();

// Moves the cursor to window-relative (x, y); a position outside the window is ignored.
void GotoXY(int x, int y);
int WhereX();
int WhereY();

// Sets the foreground from a colour value: bits 4..7 set means (v & 15) blinking.
void SetTextColor(int v);
// Sets the background bits 4..6 from (v & 7).
void SetTextBackground(int v);

// Clears the window with blanks in the current attribute and homes the cursor.
void ClrScr();
// Clears from the cursor to the window's right edge; the cursor stays.
void ClrEol();

// Writes text at the cursor, interpreting 7, 8, 10 and 13; wraps at the window's right edge
// and scrolls the window at its bottom. Every other byte is stored as its glyph.
void WriteText(std::string_view text);
// Writes text at the cursor like WriteText, but stores every byte as its glyph (7, 8, 10 and 13
// too): for names and titles, which never move the cursor.
void WriteGlyphs(std::string_view text);
// WriteText followed by carriage return and line feed.
void WriteLine(std::string_view text = {});
