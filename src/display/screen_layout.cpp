#include "display/screen_layout.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/geometry.h"
#include "base/settings.h"
#include "base/support_paths.h"
#include "base/version.h"
#include "display/difference_marks.h"
#include "platform/cp437.h"
#include "platform/video.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "windows/compare_rules.h"
#include "windows/file_window.h"

namespace {

// The status line, the screen's last row, and its fields by their first column.
int StatusLineRow() {
  return Console.ScreenRows;
}
constexpr int IgnoreFieldColumn = 11;    // "[B]", reversed while characters are ignored
constexpr int WordStarFieldColumn = 26;  // "n " or "ff" after "WS:[O]"
constexpr int VersionFieldColumn = 29;   // "Mirrorpane V..." in reversed colours
constexpr int SpecialFieldColumn = 45;   // "[D]", reversed while special characters show (hex)
constexpr int ZoomFieldColumn = 54;      // "[Z]oom: "
constexpr int ZoomValueColumn = 62;      // "1", "2" or "No" after it
constexpr int QuitFieldColumn = 68;      // "[Q] to Quit"

constexpr int PositionWidth = 6;   // at least this many columns, right-aligned
constexpr int TitleColumn = 2;     // where a frame line's title starts
constexpr int HexCharColumn = 56;  // first column of the character part of a 24-byte row
constexpr int ValueColumn = 68;    // "[Value: $..]" on the frame line, 80-byte rows
constexpr size_t ValueFieldWidth = sizeof "[Value: $..]" - 1;

constexpr uint8_t FullBlock = 219;  // shown for a marked 0, blank or 255
constexpr uint8_t FrameFill = 205;  // ═, the frame line after its title
constexpr char Diamond = 4;         // ♦, the help line's separator
constexpr char ArrowUp = 24;        // ↑
constexpr char ArrowDown = 25;      // ↓
constexpr uint8_t SepLeft = 198;    // ╞
constexpr uint8_t SepLine = 205;    // ═
constexpr uint8_t SepRight = 181;   // ╡
constexpr uint8_t SepCross = 216;   // ╪
// Columns of the separator's crossings over 24-byte rows: the start of each 4-byte group of
// digits and every fourth character column.
constexpr int SepCrossColumns[] = {10, 19, 28, 37, 46, 56, 60, 64, 68, 72, 76};

constexpr const char* FilEndText = "FilEnd";

// The texts of the status line's fields.
constexpr const char* HelpKeyField = "[F1] Help ";
constexpr const char* IgnoreField = "[B]";
constexpr const char* WordStarLabel = "lnkIg WS:[O]";
constexpr const char* WordStarOn = "n ";
constexpr const char* WordStarOff = "ff";
constexpr const char* SpecialField = "[D]";
constexpr const char* SpecialLabel = "ispSp";
constexpr const char* ZoomField = "[Z]oom: ";
constexpr const char* QuitField = "[Q] to Quit";

// Titles of the frames: the zoomed view's field is one column wider.
constexpr const char* ZoomLineTitle = "[Line:        ][ File ";
constexpr const char* ZoomByteTitle = "[Byte:        ][ File ";
constexpr const char* PaneLineTitle = "[Line:       ][ File ";
constexpr const char* PaneByteTitle = "[Byte:       ][ File ";

const std::string HelpOneFile = std::string("Home/End=One Line Up/Dn") + Diamond +
                                "^Home/^End=One Page Up/Dn" + Diamond + " T=Go to Top of file" +
                                Diamond + "C=Config";
const std::string HelpZoomTwo = std::string("PgUp/PgDn= 1 Line Up/Dn") + Diamond +
                                "^PgUp/^PgDn= 1 Page Up/Dn" + Diamond + " T=Go to Top of file" +
                                Diamond + "C=Config";
const std::string HelpTwoPanes = std::string("*=Next Mismtch") + Diamond + ArrowUp + ArrowDown +
                                 "=Both 1" + Diamond + "+/-=BothPg" + Diamond + "Home/End=1 Up/Dn" +
                                 Diamond + "PgUp/PgDn=2 Up/Dn" + Diamond + "C=Config";

// The frame line of the lower box (and of the zoomed one).
int LowerFrameRow() {
  return FileTwoFrameRow();
}

// What the frame lines show under their fields (the position, the byte value): taken when a full
// redraw has drawn the frames and titles, so that a field that narrows or goes away gives back
// the frame line's own cells, as a full redraw would show them. A position wider than its field
// moves the rest of the title right by as many columns.
struct FrameLine {
  bool known = false;
  uint8_t drawn[VideoCols * 2];  // the line as the full redraw drew it
  uint8_t cells[VideoCols * 2];  // the line with the title moved for the present position
  std::string title;             // the title as the full redraw gave it ("" for none)
  int shift = 0;                 // how far `cells` moves the title after the position field
  bool valueShown = false;       // "[Value: $..]" stands on this row
};
FrameLine FrameLines[VideoRows + 1];

// Takes the frame line of row y as the frames and `title` draw it.
void RememberFrameLine(int y, const std::string& title) {
  FrameLine& line = FrameLines[y];
  std::memcpy(line.drawn, CellAt(1, y), sizeof line.drawn);
  std::memcpy(line.cells, line.drawn, sizeof line.cells);
  line.known = true;
  line.title = title;
  line.shift = 0;
  line.valueShown = false;
}

// Builds the frame line's cells with the title after the position field at x moved right by
// `shift` columns; the title is cut at its end as the box cuts it and the line is filled after it
// up to the corner.
void ShiftFrameLine(FrameLine& line, int x, int shift) {
  line.shift = shift;
  std::memcpy(line.cells, line.drawn, sizeof line.cells);
  const size_t fieldEnd = static_cast<size_t>(x + PositionWidth - TitleColumn);
  if (shift == 0 || line.title.size() <= fieldEnd) return;
  std::string title = line.title;
  title.insert(fieldEnd, static_cast<size_t>(shift), ' ');
  title = FitBoxTitle(title, ScreenCols - 1);
  for (int c = TitleColumn; c < ScreenCols; ++c) {
    const size_t at = static_cast<size_t>(c - TitleColumn);
    line.cells[(c - 1) * 2] = at < title.size() ? static_cast<uint8_t>(title[at]) : FrameFill;
  }
}

// Gives back the frame line's own cells in columns x1 .. x2 - 1 of row y.
void RestoreFrameLine(int y, int x1, int x2) {
  if (y < 1 || y > VideoRows || !FrameLines[y].known) return;
  x1 = std::max(x1, 1);
  x2 = std::min(x2, VideoCols + 1);
  if (x1 >= x2) return;
  std::memcpy(CellAt(x1, y), FrameLines[y].cells + (x1 - 1) * 2, static_cast<size_t>(x2 - x1) * 2);
}

// The whole screen as the output area.
void WholeScreen() {
  SetWindow(1, 1, ScreenCols, Console.ScreenRows);
}

// Writes text at (x, y) of the whole-screen window.
void WriteAt(int x, int y, std::string_view text) {
  GotoXY(x, y);
  WriteText(text);
}

// Writes text at (x, y), reversed when `reversed`, and back to main colours.
void WriteMarked(int x, int y, std::string_view text, bool reversed) {
  if (reversed) UseReversedColours();
  WriteAt(x, y, text);
  UseMainColours();
}

// Blanks whole screen rows y1..y2 in the current colours.
void ClearRows(int y1, int y2) {
  for (int y = y1; y <= y2; ++y) {
    GotoXY(1, y);
    ClrEol();
  }
}

// The absolute screen cell under the cursor and the cells left after it in video memory.
uint8_t* CursorCell(int& cellsLeft) {
  const int x = WindowLeft() + WhereX() - 1;
  const int y = WindowTop() + WhereY() - 1;
  cellsLeft = VideoRows * VideoCols - ((y - 1) * VideoCols + (x - 1));
  return CellAt(x, y);
}

// Stores one cell directly, interpreting nothing.
void PutCell(int x, int y, uint8_t ch, uint8_t attr) {
  if (x < 1 || x > VideoCols || y < 1 || y > VideoRows) return;
  uint8_t* cell = CellAt(x, y);
  cell[0] = ch;
  cell[1] = attr;
}

// The first of the two digits of byte j of a 24-byte row: a blank after every fourth byte.
int HexDigitsColumn(int j) {
  return 1 + 2 * j + j / 4;
}

// What the character part of a hex row shows for a present byte.
uint8_t HexGlyph(uint8_t b, bool strip) {
  const uint8_t g = strip ? (b & 0x7F) : b;
  if (Modes.ShowSpecialChars) return g;
  return (g >= 32 && g <= 126) ? g : '.';
}

// Whether a window is file 1's (the upper pane).
bool IsFileOne(const FileWindow& w) {
  return &w == &Comparison.WindowOne;
}

// The frame line that holds a file's title, position and byte value.
int FrameRowOf(bool fileOne) {
  return fileOne ? FileOneFrameRow : LowerFrameRow();
}

// Which file's row stands on screen row y.
bool ScreenRowIsFileOne(int y) {
  if (Comparison.Zoomed) return Comparison.ZoomFile != 2;
  return y <= Console.MiddleRow;
}

// The title of a frame line; `zoomed` gives the wider position field.
std::string FrameTitle(bool zoomed, int file, const std::string& name) {
  std::string t = zoomed ? (Modes.AsciiMode ? ZoomLineTitle : ZoomByteTitle)
                         : (Modes.AsciiMode ? PaneLineTitle : PaneByteTitle);
  t += std::to_string(file);
  t += ":  ";
  t += NameGlyphs(name);
  t += " ]";
  return t;
}

// The lower frame line's title, cut as the box cuts the title of its top line.
void WriteLowerTitle(const std::string& title) {
  GotoXY(TitleColumn, LowerFrameRow());
  WriteGlyphs(FitBoxTitle(title, ScreenCols - 1));
}

// The blinking column marker on a window's current row at screen row y.
void MarkCurrentRow(const FileWindow& w, int y) {
  if (Modes.AsciiMode && Comparison.MarkOffset <= 0) return;
  if (Modes.AsciiMode) {
    const uint8_t* row = RowData(w, w.currentRow);
    const int index = w.cursorColumn + Comparison.MarkOffset;
    const uint8_t ch = (index >= 1 && index <= row[0]) ? row[index] : ' ';
    UseMainColours();
    MarkTextChar(ch, index, y, Modes.WordStarMode);
  } else {
    MarkCurrentHexByte(w, y);
  }
  UseMainColours();
}

// Draws a window's current row in highlight colours at screen row y.
void DrawCurrentRow(const FileWindow& w, int y) {
  UseHiliteColours();
  DrawWindowRow(w, w.currentRow, y);
  UseMainColours();
}

// The separator between the panes in the opposite layout.
std::string SeparatorLine() {
  std::string line(static_cast<size_t>(ScreenCols), static_cast<char>(SepLine));
  line.front() = static_cast<char>(SepLeft);
  line.back() = static_cast<char>(SepRight);
  if (!Modes.AsciiMode && Modes.HexWidth == 24)
    for (int x : SepCrossColumns) line[static_cast<size_t>(x - 1)] = static_cast<char>(SepCross);
  return line;
}

// The screen row of the row `distance` rows after a window's current row in the two-pane view:
// file 1 reads upward from the middle in the opposite layout and downward from row 2 in the
// parallel one, with its current row on the middle frame line; file 2 reads downward.
int PaneScreenRow(const FileWindow& w, int distance) {
  if (distance == 0) return CurrentRowScreenRow(w);
  if (!IsFileOne(w)) return Console.MiddleRow + 1 + distance;
  return Modes.ParallelScroll ? 1 + distance : Console.PaneRows + 1 - distance;
}

// Whether absolute row `row` of a window holds the file's own data: not the end marker row, nor
// a row after it.
bool IsDataRow(const FileWindow& w, int64_t row) {
  return row < w.lastRow || (row == w.lastRow && !w.atEnd);
}

// The bytes of a hex row that are in the file: every byte of the end marker row (its text) and
// of full rows; the final data row may be short.
int HexBytesPresent(int64_t row, int64_t lastRow, int lastByteIndex) {
  if (row > lastRow) return 0;
  if (row == lastRow || row < lastRow - 1) return Modes.HexWidth;
  return std::min(lastByteIndex + 1, Modes.HexWidth);
}

// Gives the cell (x, y) attribute `attr`, its character kept.
void PaintCell(int x, int y, uint8_t attr) {
  if (x >= 1 && x <= VideoCols && y >= 1 && y <= VideoRows) CellAt(x, y)[1] = attr;
}

// Paints the marked cells of one file's row on screen row y: the characters of a text row, the
// digits and the character of each byte of a hex row.
void PaintRowMarks(const bool* marked, int y, uint8_t attr) {
  for (int j = 0; j < LineWidth; ++j) {
    if (!marked[j]) continue;
    if (Modes.AsciiMode || Modes.HexWidth != 24) {
      PaintCell(1 + j, y, attr);
    } else {
      // The blanks between two marked bytes are marked with them: a run of differing bytes is
      // one stretch of colour, which also costs the terminal fewer colour changes.
      const int last =
          j + 1 < LineWidth && marked[j + 1] ? HexDigitsColumn(j + 1) - 1 : HexDigitsColumn(j) + 1;
      for (int x = HexDigitsColumn(j); x <= last; ++x) PaintCell(x, y, attr);
      PaintCell(HexCharColumn + j, y, attr);
    }
  }
}

// The marks of every pair in view: the cells that differ take the highlight colours, or the main
// colours on the current rows, which are drawn in the highlight colours.
void DrawDifferenceMarks() {
  const FileWindow& one = Comparison.WindowOne;
  const FileWindow& two = Comparison.WindowTwo;
  const CompareRules rules = RulesFromSettings();
  UseMainColours();
  const uint8_t mainAttr = TextAttr;
  UseHiliteColours();
  const uint8_t hiliteAttr = TextAttr;
  UseMainColours();
  for (int k = 0; k < Console.PaneRows; ++k) {
    const int64_t row1 = one.currentRow + k;
    const int64_t row2 = two.currentRow + k;
    if (!IsDataRow(one, row1) || !IsDataRow(two, row2)) continue;
    const uint8_t* data1 = RowData(one, row1);
    const uint8_t* data2 = RowData(two, row2);
    const PairMarks marks =
        Modes.AsciiMode
            ? TextPairMarks(rules, data1 + 1, data1[0], data2 + 1, data2[0])
            : HexPairMarks(rules, data1, HexBytesPresent(row1, one.lastRow, one.lastByteIndex),
                           data2, HexBytesPresent(row2, two.lastRow, two.lastByteIndex));
    const uint8_t attr = k == 0 ? mainAttr : hiliteAttr;
    PaintRowMarks(marks.one, PaneScreenRow(one, k), attr);
    PaintRowMarks(marks.two, PaneScreenRow(two, k), attr);
  }
}

// The rows of both panes in the two-pane view, each current row with its column marker, and the
// difference marks when they are on.
void DrawBothPanes() {
  const int r = LayoutRows();
  const FileWindow& one = Comparison.WindowOne;
  const FileWindow& two = Comparison.WindowTwo;
  UseMainColours();
  ClearRows(2, Console.MiddleRow - 1);
  DrawCurrentRow(one, PaneScreenRow(one, 0));
  for (int k = 1; k <= Console.PaneRows - 1; ++k)
    DrawWindowRow(one, one.currentRow + k, PaneScreenRow(one, k));
  ClearRows(Console.MiddleRow + 1, r - 3);
  DrawCurrentRow(two, PaneScreenRow(two, 0));
  for (int k = 1; k <= Console.PaneRows - 1; ++k)
    DrawWindowRow(two, two.currentRow + k, PaneScreenRow(two, k));
  if (DifferenceMarksShown()) DrawDifferenceMarks();
  MarkCurrentRow(one, PaneScreenRow(one, 0));
  MarkCurrentRow(two, PaneScreenRow(two, 0));
}

// Zoomed view: one box over rows 1 .. R - 2 for the zoomed file.
void RedrawZoomed(bool full) {
  const bool fileOne = Comparison.ZoomFile != 2;
  const FileWindow& w = fileOne ? Comparison.WindowOne : Comparison.WindowTwo;
  const int r = LayoutRows();
  if (full) {
    if (!Comparison.SingleFile) WriteAt(ZoomValueColumn, StatusLineRow(), fileOne ? "1" : "2");
    const std::string title =
        fileOne ? FrameTitle(true, 1, Paths.Name1) : FrameTitle(true, 2, Paths.Name2);
    ExplodeBox(1, 1, ScreenCols, r - 2, fileOne ? title : "", MainFore(), MainBack());
    WholeScreen();
    ClearRows(2, r - 3);
    if (!fileOne) WriteLowerTitle(title);
    RememberFrameLine(1, fileOne ? title : "");
    RememberFrameLine(LowerFrameRow(), fileOne ? "" : title);
  }
  ShowWindowPosition(w);
  DrawCurrentRow(w, 2);
  for (int k = 2; k <= r - 4; ++k) DrawWindowRow(w, w.currentRow + k - 1, k + 1);
  MarkCurrentRow(w, 2);
}

// Two-pane view: file 1 above the middle frame line, file 2 below it.
void RedrawTwoPanes(bool full) {
  const int r = LayoutRows();
  if (full) {
    WriteAt(ZoomValueColumn, StatusLineRow(), "No");
    const std::string title1 = FrameTitle(false, 1, Paths.Name1);
    const std::string title2 = FrameTitle(false, 2, Paths.Name2);
    ExplodeBox(1, 1, ScreenCols, Console.MiddleRow, title1, MainFore(), MainBack());
    WholeScreen();
    ClearRows(2, Console.MiddleRow - 1);
    ExplodeBox(1, Console.MiddleRow, ScreenCols, r - 2, "", MainFore(), MainBack());
    WholeScreen();
    ClearRows(Console.MiddleRow + 1, r - 3);
    WriteLowerTitle(title2);
    RememberFrameLine(1, title1);
    RememberFrameLine(LowerFrameRow(), title2);
  }
  if (!Modes.ParallelScroll)
    WriteAt(1, Console.MiddleRow, SeparatorLine());
  else if (!Modes.AsciiMode)
    WriteAt(ScreenCols, Console.MiddleRow, " ");
  ShowWindowPosition(Comparison.WindowOne);
  ShowWindowPosition(Comparison.WindowTwo);
  DrawBothPanes();
}

}  // namespace

void SetGeometry(int columns, int rows) {
  const int r = LayoutRowsFor(rows);
  Console.PaneRows = (r - 5) / 2;
  Console.MiddleRow = (r - 1) / 2;
  Console.ScreenBytes = 2 * columns * rows;
}

void RedrawScreen(bool full) {
  UseMainColours();
  WholeScreen();
  const int r = StatusLineRow();
  if (full) {
    DrawStatusLines();
  } else {
    WriteMarked(IgnoreFieldColumn, r, IgnoreField, Modes.IgnoreChars);
    WriteAt(WordStarFieldColumn, r, Modes.WordStarMode ? WordStarOn : WordStarOff);
    if (!Modes.AsciiMode) WriteMarked(SpecialFieldColumn, r, SpecialField, Modes.ShowSpecialChars);
  }
  if (!Comparison.SingleFile) WriteAt(ZoomFieldColumn, r, ZoomField);
  if (Comparison.Zoomed)
    RedrawZoomed(full);
  else
    RedrawTwoPanes(full);
  UseMainColours();
  WholeScreen();
}

void RedrawMarkedPanes() {
  if (!DifferenceMarksShown()) return;
  const int left = WindowLeft(), top = WindowTop(), right = WindowRight(), bottom = WindowBottom();
  const int cx = WhereX(), cy = WhereY();
  const uint8_t attr = TextAttr;
  WholeScreen();
  DrawBothPanes();
  SetWindow(left, top, right, bottom);
  GotoXY(cx, cy);
  TextAttr = attr;
}

void ToggleDifferenceMarks() {
  if (Comparison.Zoomed || Comparison.SingleFile) return Beep();
  Modes.DifferenceMarks = !Modes.DifferenceMarks;
  RedrawScreen(false);
}

void DrawStatusLines() {
  UseMainColours();
  WholeScreen();
  ClrScr();
  const int r = StatusLineRow();
  WriteAt(1, r, HelpKeyField);
  WriteMarked(IgnoreFieldColumn, r, IgnoreField, Modes.IgnoreChars);
  WriteText(WordStarLabel);
  WriteAt(WordStarFieldColumn, r, Modes.WordStarMode ? WordStarOn : WordStarOff);
  WriteMarked(VersionFieldColumn, r, std::string("Mirrorpane V") + ProgramVersion, true);
  if (!Modes.AsciiMode) {
    WriteMarked(SpecialFieldColumn, r, SpecialField, Modes.ShowSpecialChars);
    WriteText(SpecialLabel);
  }
  WriteAt(QuitFieldColumn, r, QuitField);

  const std::string& help =
      (Comparison.SingleFile || (Comparison.Zoomed && Comparison.ZoomFile != 2)) ? HelpOneFile
      : Comparison.Zoomed                                                        ? HelpZoomTwo
                                                                                 : HelpTwoPanes;
  if (HelpLineShown()) WriteAt(1, HelpLineRow(), help);
  DrawPrintScreenCell();
}

void DrawPrintScreenCell() {
  UseMainColours();
  WholeScreen();
  if (!HelpLineShown()) return;
  WriteMarked(PrintScreenColumn, HelpLineRow(), std::string(1, PrintScreenGlyph),
              Console.PrintScreenStatus == 0);
}

void ShowPosition(int x, int y, int64_t r, int j, int64_t origin) {
  const int left = WindowLeft(), top = WindowTop(), right = WindowRight(), bottom = WindowBottom();
  const int cx = WhereX(), cy = WhereY();
  const uint8_t attr = TextAttr;

  std::string text;
  if (r == 0)
    text = FilEndText;
  else
    text = std::to_string(Modes.AsciiMode ? r : origin + (r - 1) * Modes.HexWidth + j);
  if (text.size() < PositionWidth) text.insert(0, PositionWidth - text.size(), ' ');
  WholeScreen();
  UseHiliteColours();
  text = text.substr(0, static_cast<size_t>(std::max(ScreenCols - x, 0)));
  WriteAt(x, y, text);
  if (y >= 1 && y <= VideoRows && FrameLines[y].known) {
    FrameLine& line = FrameLines[y];
    const int end = x + static_cast<int>(text.size());
    const int shift = std::max(static_cast<int>(text.size()) - PositionWidth, 0);
    // A field that widened or narrowed moves the title after it with its end; the cells from
    // there to the corner are the frame line's again, but for a byte value standing on them.
    if (shift != line.shift) {
      ShiftFrameLine(line, x, shift);
      RestoreFrameLine(y, end, line.valueShown ? ValueColumn : ScreenCols);
      if (line.valueShown)
        RestoreFrameLine(y, ValueColumn + static_cast<int>(ValueFieldWidth), ScreenCols);
    }
  }

  SetWindow(left, top, right, bottom);
  GotoXY(cx, cy);
  TextAttr = attr;
}

void ShowWindowPosition(const FileWindow& w) {
  ShowPosition(PositionColumn, FrameRowOf(IsFileOne(w)), RowLineOf(w, w.currentRow), w.cursorColumn,
               w.rowOrigin);
}

void DrawTextRow(const uint8_t* chars, int length, bool strip) {
  int cellsLeft = 0;
  uint8_t* cell = CursorCell(cellsLeft);
  const int n = std::min(LineWidth, cellsLeft);
  length = std::clamp(length, 0, LineWidth);
  for (int i = 0; i < n; ++i) {
    const uint8_t c = i < length ? chars[i] : ' ';
    cell[2 * i] = strip ? (c & 0x7F) : c;
    cell[2 * i + 1] = TextAttr;
  }
}

void DrawHexRow(const uint8_t* bytes, bool strip, int64_t row, int64_t lastRow, int lastByteIndex) {
  const bool wide = Modes.HexWidth != 24;
  if (row > lastRow) {
    ClrEol();
    return;
  }
  const bool marker = row == lastRow;
  if (marker) {
    ClrEol();
    GotoXY(wide ? 1 : HexCharColumn, WhereY());
  }
  const int y = WindowTop() + WhereY() - 1;
  const int x0 = WindowLeft() + WhereX() - 1;
  const int present = HexBytesPresent(row, lastRow, lastByteIndex);
  if (!wide && !marker) {
    int x = x0;
    for (int i = 0; i < Modes.HexWidth; ++i) {
      const std::string digits = i < present ? HexPair(bytes[i]) : "  ";
      PutCell(x++, y, static_cast<uint8_t>(digits[0]), TextAttr);
      PutCell(x++, y, static_cast<uint8_t>(digits[1]), TextAttr);
      if (i % 4 == 3) PutCell(x++, y, ' ', TextAttr);
    }
    PutCell(x, y, ' ', TextAttr);
  }
  const int charX = (wide || marker) ? x0 : x0 + HexCharColumn - 1;
  for (int i = 0; i < Modes.HexWidth; ++i)
    PutCell(charX + i, y, i < present ? HexGlyph(bytes[i], strip) : ' ', TextAttr);
}

void MarkTextChar(uint8_t ch, int column, int row, bool strip) {
  if (column < 1 || column > ScreenCols) return;
  uint8_t g = strip ? (ch & 0x7F) : ch;
  if (g == 0 || g == ' ' || g == 255) g = FullBlock;
  PutCell(column, row, g, static_cast<uint8_t>(TextAttr | 0x80));
}

void MarkHexByte(uint8_t b, int byteColumn, int row, bool strip) {
  const int left = WindowLeft(), top = WindowTop(), right = WindowRight(), bottom = WindowBottom();
  const int cx = WhereX(), cy = WhereY();
  const uint8_t attr = TextAttr;
  WholeScreen();

  int charX;
  if (Modes.HexWidth == 24) {
    SetTextColor(MainFore() | 16);
    SetTextBackground(MainBack());
    WriteAt(HexDigitsColumn(byteColumn), row, HexPair(b));
    charX = HexCharColumn + byteColumn;
  } else {
    UseHiliteColours();
    const int frameRow = FrameRowOf(ScreenRowIsFileOne(row));
    WriteAt(ValueColumn, frameRow, "[Value: $" + HexPair(b) + "]");
    FrameLines[frameRow].valueShown = true;
    SetTextColor(MainFore() | 16);
    SetTextBackground(MainBack());
    charX = byteColumn + 1;
  }
  uint8_t g = strip ? (b & 0x7F) : b;
  if (g == 0 || g == ' ' || g == 255) g = FullBlock;
  const bool shown = Modes.ShowSpecialChars || (g >= 32 && g <= 126) || b == ' ';
  PutCell(charX, row, shown ? g : '.', TextAttr);

  SetWindow(left, top, right, bottom);
  GotoXY(cx, cy);
  TextAttr = attr;
}

void MarkCurrentHexByte(const FileWindow& w, int y) {
  if (Comparison.MarkOffset > 0 && w.currentRow < w.lastRow) {
    MarkHexByte(RowData(w, w.currentRow)[w.cursorColumn], w.cursorColumn, y, Modes.WordStarMode);
  } else if (Modes.HexWidth != 24) {
    const int frameRow = FrameRowOf(ScreenRowIsFileOne(y));
    RestoreFrameLine(frameRow, ValueColumn, ValueColumn + static_cast<int>(ValueFieldWidth));
    FrameLines[frameRow].valueShown = false;
  }
}

std::string HexPair(uint8_t b) {
  return {HexDigits[b >> 4], HexDigits[b & 15]};
}

int CurrentRowScreenRow(const FileWindow& w) {
  if (Comparison.Zoomed) return 2;
  if (!IsFileOne(w)) return Console.MiddleRow + 1;
  return Modes.ParallelScroll ? Console.MiddleRow : Console.MiddleRow - 1;
}

void DrawWindowRow(const FileWindow& w, int64_t row, int y) {
  WholeScreen();
  GotoXY(1, y);
  if (row > w.lastRow) {
    ClrEol();
    return;
  }
  const uint8_t* data = RowData(w, row);
  if (Modes.AsciiMode) {
    DrawTextRow(data + 1, data[0], Modes.WordStarMode);
    return;
  }
  // A 24-byte row leaves the last column alone; it shows what a cleared pane row has there.
  if (Modes.HexWidth == 24) {
    const uint8_t attr = TextAttr;
    UseMainColours();
    PutCell(ScreenCols, y, ' ', TextAttr);
    TextAttr = attr;
  }
  DrawHexRow(data, Modes.WordStarMode, row, w.lastRow, w.lastByteIndex);
}
