#include "commands/cursor_values.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "base/geometry.h"
#include "base/settings.h"
#include "commands/move_keys.h"
#include "display/data_values.h"
#include "display/screen_layout.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "windows/file_window.h"

namespace {

// Two boxes in the help colours, one on each side of the current rows (the rows the values are
// read from stay in view): the upper one ends a row above file 1's current row, the lower one
// starts a row below file 2's; zoomed, both stand below the one current row. They lie on pane
// rows only, so a redraw of the panes takes them away and leaves the frames as they were.
constexpr int BoxRows = 9;
constexpr int BoxLeft = 1;
constexpr int ZoomedFirstBoxTop = 3;  // zoomed: the row below the current row

// Inside a box: the row's label, then a cell for each file shown. A cell holds the value in both
// byte orders side by side, or one value across the whole cell where it may be too wide for half
// of it. Numbers stand right-aligned.
constexpr int LabelColumn = 2;
constexpr int FirstCellColumn = 8;
constexpr int CellWidth = 34;
constexpr int CellGap = 2;      // between the cells of file 1 and file 2
constexpr int OrderWidth = 16;  // each byte order's half of a cell
constexpr int OrderGap = CellWidth - 2 * OrderWidth;
constexpr int HeadsRow = 1;  // the upper box's first row names the byte orders

constexpr char FrameFill = '\xCD';  // ═
const std::string BoxName = "[ Byte Values ]";
const std::string LittleHead = "little-endian";
const std::string BigHead = "big-endian";
const std::string AtEndText = "its end";
// What the keys do, in the lower box's top border.
const std::string PairHint =
    "[ \x1B\x1A: file 1   Ctrl \x1B\x1A: file 2   \x18\x19: both rows   Esc: close ]";
const std::string OneFileHint = "[ \x1B\x1A: byte   \x18\x19: row   Esc: close ]";

// One row of values: its label, how the bytes are read, and whether both byte orders stand side
// by side (otherwise `order` alone fills the cell).
struct ValueRow {
  const char* label;
  int width;
  NumberKind kind;
  bool bothOrders;
  ByteOrder order;
};
constexpr NumberKind U = NumberKind::Unsigned;
constexpr NumberKind S = NumberKind::Signed;
constexpr NumberKind F = NumberKind::Float;
constexpr ByteOrder LE = ByteOrder::Little;
constexpr ByteOrder BE = ByteOrder::Big;

// The upper box, under the byte orders' heads.
constexpr ValueRow UpperRows[] = {
    {"u8", 1, U, true, LE},  {"s8", 1, S, true, LE},  {"u16", 2, U, true, LE},
    {"s16", 2, S, true, LE}, {"u32", 4, U, true, LE}, {"s32", 4, S, true, LE},
};
// The lower box: a 64-bit integer takes up to 20 columns and an 8-byte float up to 24, more than
// half a cell, so each byte order of them gets a row of its own.
constexpr ValueRow LowerRows[] = {
    {"f32", 4, F, true, LE},     {"u64 le", 8, U, false, LE}, {"u64 be", 8, U, false, BE},
    {"s64 le", 8, S, false, LE}, {"s64 be", 8, S, false, BE}, {"f64 le", 8, F, false, LE},
    {"f64 be", 8, F, false, BE},
};
static_assert(std::size(UpperRows) + 1 <= BoxRows - 2 && std::size(LowerRows) <= BoxRows - 2);

// The bytes at one file's byte cursor.
struct CursorBytes {
  int file = 1;          // 1 or 2, for the head
  bool pastEnd = false;  // the cursor is on the end marker row: no byte there
  int64_t offset = 0;    // the cursor's file offset
  uint8_t bytes[WidestValue] = {};
  int available = 0;  // bytes found in the file from the offset on (at most WidestValue)
};

// Reads the bytes at a window's byte cursor: only the few a value takes, from the file itself.
CursorBytes BytesAtCursor(FileWindow& w) {
  CursorBytes c;
  c.file = w.fileNumber;
  if (RowLineOf(w, w.currentRow) == 0) {
    c.pastEnd = true;
    return c;
  }
  c.offset = HexRowStart(w, w.currentRow) + w.cursorColumn;
  c.available = static_cast<int>(ReadAhead(w, c.offset, c.bytes, WidestValue));
  return c;
}

// The windows whose panes are on the screen: both, or the zoomed one (file 1 alone when only one
// file is loaded).
int ShownWindows(const PairContext& pair, FileWindow* shown[2]) {
  if (Comparison.Zoomed) {
    shown[0] = Comparison.ZoomFile == 2 ? &pair.two : &pair.one;
    return 1;
  }
  shown[0] = &pair.one;
  if (Comparison.SingleFile) return 1;
  shown[1] = &pair.two;
  return 2;
}

// Inside a box, the first column of file cell k (0 for the first file shown).
int CellColumn(int k) {
  return FirstCellColumn + k * (CellWidth + CellGap);
}

// The boxes' right edge for `files` cells, with one blank column after the last.
int BoxRight(int files) {
  return BoxLeft + CellColumn(files - 1) + CellWidth + 1;
}

// The top rows of the two boxes in the present view.
int UpperBoxTop() {
  return Comparison.Zoomed ? ZoomedFirstBoxTop : Console.MiddleRow - 1 - BoxRows;
}
int LowerBoxTop() {
  return Comparison.Zoomed ? ZoomedFirstBoxTop + BoxRows : Console.MiddleRow + 2;
}

// Writes text right-aligned so that it ends at column x + width - 1 of the box's row y.
void WriteRight(int x, int y, int width, const std::string& text) {
  GotoXY(x + width - static_cast<int>(text.size()), y);
  WriteText(text);
}

// The upper box's top border: its name, and over each file's cell the file and the offset of
// its byte cursor. `width` is the box's x2 - x1.
std::string UpperTitle(const CursorBytes* cursors, int files, int width) {
  std::string title(static_cast<size_t>(width - 1), FrameFill);
  title.replace(0, BoxName.size(), BoxName);
  for (int k = 0; k < files; ++k) {
    const CursorBytes& c = cursors[k];
    const std::string head = "[ File " + std::to_string(c.file) + " at " +
                             (c.pastEnd ? AtEndText : std::to_string(c.offset)) + " ]";
    // Title character i stands over the box's inside column i + 1.
    const int end = CellColumn(k) + CellWidth - 1;
    const int start = std::max(end - static_cast<int>(head.size()), 0);
    title.replace(static_cast<size_t>(start), head.size(), head);
  }
  return title.substr(0, static_cast<size_t>(width - 1));
}

// One row of values for every file shown, on row y of the current box.
void DrawValueRow(int y, const ValueRow& row, const CursorBytes* cursors, int files) {
  GotoXY(LabelColumn, y);
  WriteText(row.label);
  for (int k = 0; k < files; ++k) {
    const CursorBytes& c = cursors[k];
    const int x = CellColumn(k);
    const auto text = [&](ByteOrder order) {
      return NumberText(c.bytes, c.available, NumberField{row.width, row.kind, order});
    };
    if (row.bothOrders) {
      WriteRight(x, y, OrderWidth, text(LE));
      WriteRight(x + OrderWidth + OrderGap, y, OrderWidth, text(BE));
    } else {
      WriteRight(x, y, CellWidth, text(row.order));
    }
  }
}

// Draws both boxes with the values at the byte cursors; `open` opens them as boxes open.
void DrawCursorValues(const PairContext& pair, bool open) {
  FileWindow* shown[2] = {nullptr, nullptr};
  const int files = ShownWindows(pair, shown);
  CursorBytes cursors[2];
  for (int k = 0; k < files; ++k) cursors[k] = BytesAtCursor(*shown[k]);
  const int right = BoxRight(files);
  const auto box = [&](int top, const std::string& title) {
    if (open)
      ExplodeBox(BoxLeft, top, right, top + BoxRows - 1, title, HelpFore(), HelpBack());
    else
      DrawBox(BoxLeft, top, right, top + BoxRows - 1, title, HelpFore(), HelpBack());
  };

  box(UpperBoxTop(), UpperTitle(cursors, files, right - BoxLeft));
  for (int k = 0; k < files; ++k) {
    WriteRight(CellColumn(k), HeadsRow, OrderWidth, LittleHead);
    WriteRight(CellColumn(k) + OrderWidth + OrderGap, HeadsRow, OrderWidth, BigHead);
  }
  int y = HeadsRow + 1;
  for (const ValueRow& row : UpperRows) DrawValueRow(y++, row, cursors, files);

  box(LowerBoxTop(), files == 2 ? PairHint : OneFileHint);
  y = 1;
  for (const ValueRow& row : LowerRows) DrawValueRow(y++, row, cursors, files);
  UseMainColours();
  SetWindow(1, 1, ScreenCols, Console.ScreenRows);
}

// The next key, upper-cased, in the form the comparison screen reads it.
KeyCode ReadValuesKey() {
  GotoXY(2, Console.ScreenRows);
  return ShiftRemapped(UpcaseKey(GetKey()));
}

// Closes the values box: Esc, or I again.
bool ClosesValues(KeyCode key) {
  return key == KeyEsc || key == 'I';
}

}  // namespace

void CursorValuesCommand(const PairContext& pair) {
  if (Modes.AsciiMode) return Beep();
  DrawCursorValues(pair, true);
  for (;;) {
    const KeyCode key = ReadValuesKey();
    if (ClosesValues(key)) break;
    // The byte-cursor and row keys work as on the comparison screen; the others beep.
    if (!RunStepKey(key)) {
      Beep();
      continue;
    }
    // The moves draw the panes row by row; the boxes go back over them.
    RedrawScreen(false);
    DrawCursorValues(pair, false);
  }
  RedrawScreen(false);
}
