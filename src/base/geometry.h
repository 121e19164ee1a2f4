// The screen's geometry and the display flags that every part of the program reads. The shell
// and the comparison screen set them; nothing here includes another header of the program, so
// any layer may read them.
#pragma once
#include <cstdint>

constexpr int ScreenCols = 80;      // columns of the text screen
inline int ScreenRows = 25;         // rows of the text screen: 25, 43 or 49
inline int StartRows = 25;          // screen rows right after video detection
inline int ScreenBytes = 25 * 160;  // bytes of one screen: ScreenRows * 160
inline int PaneRows = 10;           // (rows - 5) / 2: rows of each pane
inline int MiddleRow = 12;          // (rows - 1) / 2: the shared frame line

// Display state shared by the commands.
inline bool SingleFile = false;  // only file 1 is loaded
inline bool Zoomed = false;      // one file fills the screen
inline int ZoomFile = 1;         // the zoomed file, 1 or 2
inline int MarkOffset =
    0;  // column marker switch: 0 none; text: added to cursorColumn; hex: > 0 shown
// The print-screen status byte: 1 blocks the Print Screen key, 0 lets it work.
inline uint8_t PrintScreenStatus = 0;

// Rows and columns of the comparison screen that more than one part draws on.
constexpr int FileOneFrameRow = 1;  // file 1's frame line: title, position
inline int FileTwoFrameRow() {
  return ScreenRows - 2;
}  // file 2's frame line (zoomed: the box's)
inline int HelpLineRow() {
  return ScreenRows - 1;
}  // the key help line
constexpr int PositionColumn = 9;  // the position field in a frame line

// The print-screen cell of the help line: reversed while Print Screen works.
constexpr int PrintScreenColumn = 71;
constexpr char PrintScreenGlyph = 20;  // ¶

// The quit question's box, centred on the taller screens.
constexpr int QuitBoxLeft = 25;
constexpr int QuitBoxRight = 55;
constexpr int QuitBoxRows = 5;
inline int QuitBoxTop() {
  return (ScreenRows - 25) / 2 + 7;
}
