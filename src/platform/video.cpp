/*
 * Emulates a text console in memory: callers position a cursor inside a window, and writes store
 * character and attribute pairs at that cursor. The window and cursor are kept in absolute
 * coordinates, while GotoXY, WhereX and WhereY translate to and from window-relative ones.
 * SetTextMode resets both and sets the row limit that SetWindow checks. Only the bell goes beyond
 * memory.
 */
#include "platform/video.h"

#include <cstring>

#include "platform/terminal_output.h"

uint8_t VideoMemory[VideoBytes];
uint8_t TextAttr = 7;
int ConsoleRows = 25;

namespace {

// The current window in absolute 1-based screen coordinates, and the cursor, also absolute.
struct TextWindow {
  int left = 1, top = 1, right = VideoCols, bottom = 25;
  int cursorX = 1, cursorY = 1;
};
// The cursor stays inside the window, so the writers call CellAt without a bounds check.
TextWindow Current;

// Fills cells [x1, x2] of row y with blanks in attribute attr.
void BlankCells(int x1, int x2, int y, uint8_t attr) {
  for (int x = x1; x <= x2; ++x) {
    uint8_t* cell = CellAt(x, y);
    cell[0] = ' ';
    cell[1] = attr;
  }
}

// Moves the window's rows up by one and blanks its bottom row.
void ScrollWindowUp() {
  const size_t width = static_cast<size_t>(Current.right - Current.left + 1) * 2;
  // Top to bottom, so each row is copied before it is overwritten; a one-row window is only
  // blanked.
  for (int y = Current.top; y < Current.bottom; ++y)
    std::memmove(CellAt(Current.left, y), CellAt(Current.left, y + 1), width);
  BlankCells(Current.left, Current.right, Current.bottom, TextAttr);
}

// Line feed: down one row, scrolling the window when the cursor is on its bottom row.
void LineFeed() {
  if (Current.cursorY < Current.bottom)
    ++Current.cursorY;
  else
    ScrollWindowUp();
}

}  // namespace

void SetTextMode(int rows) {
  // Must not exceed VideoRows: SetWindow accepts any bottom row up to this value.
  ConsoleRows = rows;
  for (int i = 0; i < VideoRows * VideoCols; ++i) {
    VideoMemory[i * 2] = ' ';
    VideoMemory[i * 2 + 1] = 7;
  }
  Current = TextWindow{1, 1, VideoCols, rows, 1, 1};
}

void SetWindow(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > VideoCols || y2 > ConsoleRows) return;
  Current = TextWindow{x1, y1, x2, y2, x1, y1};
}

int WindowLeft() {
  return Current.left;
}
int WindowTop() {
  return Current.top;
}
int WindowRight() {
  return Current.right;
}
int WindowBottom() {
  return Current.bottom;
}

void GotoXY(int x, int y) {
  const int ax = Current.left + x - 1;
  const int ay = Current.top + y - 1;
  if (x < 1 || y < 1 || ax > Current.right || ay > Current.bottom) return;
  Current.cursorX = ax;
  Current.cursorY = ay;
}

int WhereX() {
  return Current.cursorX - Current.left + 1;
}
int WhereY() {
  return Current.cursorY - Current.top + 1;
}

void SetTextColor(int v) {
  // With TextAttr 0x17, v = 0x1C gives 0x10 | 0x0C | 0x80 = 0x9C; a v below 16 turns blinking off.
  const uint8_t blink = (v & 0xF0) ? 0x80 : 0;
  TextAttr = static_cast<uint8_t>((TextAttr & 0x70) | (v & 15) | blink);
}

void SetTextBackground(int v) {
  TextAttr = static_cast<uint8_t>((TextAttr & 0x8F) | ((v & 7) << 4));
}

void ClrScr() {
  for (int y = Current.top; y <= Current.bottom; ++y)
    BlankCells(Current.left, Current.right, y, TextAttr);
  Current.cursorX = Current.left;
  Current.cursorY = Current.top;
}

void ClrEol() {
  BlankCells(Current.cursorX, Current.right, Current.cursorY, TextAttr);
}

void WriteText(std::string_view text) {
  for (unsigned char c : text) {
    switch (c) {
      case 7:
        SoundBell();
        break;
      case 8:
        if (Current.cursorX > Current.left) --Current.cursorX;
        break;
      case 10:
        LineFeed();
        break;
      case 13:
        Current.cursorX = Current.left;
        break;
      default: {
        uint8_t* cell = CellAt(Current.cursorX, Current.cursorY);
        cell[0] = c;
        cell[1] = TextAttr;
        // The wrap comes right after the last column is stored, so filling the bottom-right cell
        // scrolls the window at once.
        if (++Current.cursorX > Current.right) {
          Current.cursorX = Current.left;
          LineFeed();
        }
      }
    }
  }
}

void WriteGlyphs(std::string_view text) {
  for (unsigned char c : text) {
    uint8_t* cell = CellAt(Current.cursorX, Current.cursorY);
    cell[0] = c;
    cell[1] = TextAttr;
    if (++Current.cursorX > Current.right) {
      Current.cursorX = Current.left;
      LineFeed();
    }
  }
}

void WriteLine(std::string_view text) {
  WriteText(text);
  // Text that exactly fills the row has already wrapped, so this line feed then leaves an empty
  // row.
  WriteText("\r\n");
}
