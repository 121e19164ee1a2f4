// The presenter: turns video memory into terminal output, sending only what changed since the
// frame last sent, with the cheapest cursor moves and only the attribute changes needed.
#include "platform/presenter.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/terminal_output.h"
#include "platform/video.h"

namespace {

constexpr int BlinkHalfPeriodMs = 500;  // blinking cells show for this long, then hide as long
constexpr int PresentIntervalMs = 30;   // the key-waiting test presents at most this often
constexpr uint8_t BlinkBit = 0x80;

constexpr char SyncBegin[] = "\033[?2026h";  // the terminal holds the frame back until SyncEnd
constexpr char SyncEnd[] = "\033[?2026l";
constexpr char HideCursor[] = "\033[?25l";
constexpr char ShowCursor[] = "\033[?25h";

// The pen's attribute when the terminal draws with its default rendition (after SGR 0).
constexpr int DefaultAttr = -2;

// What the presenter knows of the terminal: where its cursor is and which attribute it draws
// with. x == 0 means the position is unknown; attr -1 means the attribute is unknown,
// DefaultAttr the terminal's default.
struct TerminalPen {
  int x = 0, y = 0;
  int attr = -1;
  bool cursorShown = true;
};

// UTF-8 of every code page 437 byte (at most 3 bytes, NUL-terminated), 0 and 255 as a space.
struct GlyphTable {
  std::array<std::array<char, 4>, 256> bytes{};
  std::array<uint8_t, 256> length{};
};

// The ASCII stand-in of a code page 437 glyph for a terminal that cannot show more: box lines as
// their nearest ASCII strokes, any other glyph outside ASCII as ".".
char AsciiStandIn(uint8_t code) {
  if (code >= 32 && code <= 126) return static_cast<char>(code);
  if (code == 0 || code == 255) return ' ';
  if (code == 196) return '-';                 // ─
  if (code == 205) return '=';                 // ═
  if (code == 179 || code == 186) return '|';  // │ ║
  if (code >= 180 && code <= 218) return '+';  // corners, tees and crossings
  return '.';
}

bool AsciiOnly = false;  // the terminal's character set is not UTF-8

GlyphTable BuildGlyphTable() {
  GlyphTable table;
  for (int code = 0; code < 256; ++code) {
    uint32_t cp = Cp437CodePoint(static_cast<uint8_t>(code));
    if (code == 0 || code == 255) cp = ' ';
    if (AsciiOnly) cp = static_cast<uint8_t>(AsciiStandIn(static_cast<uint8_t>(code)));
    std::array<char, 4>& out = table.bytes[code];
    if (cp < 0x80) {
      out[0] = static_cast<char>(cp);
      table.length[code] = 1;
    } else if (cp < 0x800) {
      out[0] = static_cast<char>(0xC0 | (cp >> 6));
      out[1] = static_cast<char>(0x80 | (cp & 0x3F));
      table.length[code] = 2;
    } else {
      out[0] = static_cast<char>(0xE0 | (cp >> 12));
      out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out[2] = static_cast<char>(0x80 | (cp & 0x3F));
      table.length[code] = 3;
    }
  }
  return table;
}

GlyphTable& GlyphsToBuild() {
  static GlyphTable Table = BuildGlyphTable();
  return Table;
}

const GlyphTable& Glyphs() {
  return GlyphsToBuild();
}

// The ANSI colour number of each PC colour 0..7 (ANSI has red and blue the other way round).
constexpr int AnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The SGR parameters of one part of an attribute: foreground, background, blink.
void AppendForeground(std::string& params, int fore) {
  params += std::to_string((fore < 8 ? 30 : 90) + AnsiColour[fore & 7]);
}
void AppendBackground(std::string& params, int back) {
  params += std::to_string(40 + AnsiColour[back]);
}

}  // namespace

// The SGR sequence from attribute `from` (-1 unknown: reset first; -2 the terminal's default) to
// `to`, changed parts only.
std::string AttributeChange(int from, uint8_t to) {
  std::string params;
  auto separate = [&params]() {
    if (!params.empty()) params += ';';
  };
  if (from == -1) params = "0";
  if (from < 0 || (from & 0x0F) != (to & 0x0F)) {
    separate();
    AppendForeground(params, to & 0x0F);
  }
  if (from < 0 || (from & 0x70) != (to & 0x70)) {
    separate();
    AppendBackground(params, (to >> 4) & 7);
  }
  if ((from < 0 && (to & BlinkBit)) || (from >= 0 && (from & BlinkBit) != (to & BlinkBit))) {
    separate();
    params += (to & BlinkBit) ? "5" : "25";
  }
  return "\033[" + params + "m";
}

namespace {

// A cell as the terminal shows it: 0 and 255 as a space, and a blinking cell hidden in the
// off phase of the blink (for terminals that ignore the blink attribute).
struct ShownCell {
  uint8_t ch, attr;
};

ShownCell Shown(const unsigned char* cell, bool blinkPhaseOn) {
  uint8_t ch = cell[0];
  const uint8_t attr = cell[1];
  if (ch == 0 || ch == 255 || ((attr & BlinkBit) && !blinkPhaseOn)) ch = ' ';
  return {ch, attr};
}

// A shown cell as one number (glyph and attribute), for comparing cells and rows.
int Packed(const ShownCell& cell) {
  return cell.ch | cell.attr << 8;
}

constexpr int UnknownCell = -1;  // a terminal cell whose content is not known
constexpr int VideoCells = VideoRows * VideoCols;

// What the presenter believes the terminal shows, cell by cell (Packed or UnknownCell).
using ScreenModel = std::array<int, VideoCells>;

// The frame to be shown and the part of it that is drawn.
struct FrameView {
  const unsigned char* next;
  int rows, cols;
  bool blinkPhaseOn;
  ScreenModel wanted;  // next, Packed as the terminal is to show it
};

const unsigned char* CellOf(const unsigned char* frame, int x, int y) {
  return frame + ((y - 1) * VideoCols + (x - 1)) * 2;
}

ShownCell NextCell(const FrameView& f, int x, int y) {
  return Shown(CellOf(f.next, x, y), f.blinkPhaseOn);
}

bool CellChanged(const FrameView& f, const ScreenModel& model, int x, int y) {
  const int i = (y - 1) * VideoCols + (x - 1);
  return model[i] != f.wanted[i];
}

// A count argument of a cursor move: omitted when it is 1.
std::string CountedMove(int count, char final) {
  return "\033[" + (count == 1 ? std::string() : std::to_string(count)) + final;
}

// Absolute move to (x, y).
std::string AbsoluteMove(int x, int y) {
  if (x == 1) return y == 1 ? "\033[H" : "\033[" + std::to_string(y) + "H";
  return "\033[" + std::to_string(y) + ";" + std::to_string(x) + "H";
}

// Moves within row y from column `from` to `to`: backspaces, a carriage return, a relative move
// or writing the cells between again when they need no attribute change. Every cell left of the
// one being drawn already shows the next frame (cells are sent in row order).
std::string RowMove(const FrameView& f, const TerminalPen& pen, int from, int to, int y) {
  if (from == to) return {};
  if (to < from) {
    std::string best = CountedMove(from - to, 'D');
    if (to == 1) best.assign(1, '\r');
    if (from - to < static_cast<int>(best.size())) best.assign(from - to, '\b');
    return best;
  }
  std::string best = CountedMove(to - from, 'C');
  std::string through;
  for (int x = from; x < to && through.size() < best.size(); ++x) {
    const ShownCell cell = NextCell(f, x, y);
    if (cell.attr != pen.attr) return best;
    through.append(Glyphs().bytes[cell.ch].data(), Glyphs().length[cell.ch]);
  }
  return through.size() < best.size() ? through : best;
}

// Moves from row `from` to row `to` in the same column: line feeds (raw output does not add a
// carriage return, and the rows drawn never include the terminal's last when moving down) or a
// relative move.
std::string ColumnMove(int from, int to) {
  if (from == to) return {};
  if (to < from) return CountedMove(from - to, 'A');
  std::string best = CountedMove(to - from, 'B');
  if (to - from < static_cast<int>(best.size())) best.assign(to - from, '\n');
  return best;
}

// The cheapest way to put the cursor at (x, y).
std::string CursorMove(const FrameView& f, const TerminalPen& pen, int x, int y) {
  if (pen.x == x && pen.y == y) return {};
  std::string best = AbsoluteMove(x, y);
  if (pen.x == 0) return best;
  const std::string direct = ColumnMove(pen.y, y) + RowMove(f, pen, pen.x, x, y);
  if (direct.size() < best.size()) best = direct;
  std::string fromStart(1, '\r');
  fromStart += ColumnMove(pen.y, y) + RowMove(f, pen, 1, x, y);
  if (fromStart.size() < best.size()) best = fromStart;
  return best;
}

// Writes one cell at the pen, which then stands after it (unknown after the last column, where
// terminals differ).
void WriteCell(std::string& out, TerminalPen& pen, const ShownCell& cell, int cols) {
  if (pen.attr != cell.attr) {
    out += AttributeChange(pen.attr, cell.attr);
    pen.attr = cell.attr;
  }
  out.append(Glyphs().bytes[cell.ch].data(), Glyphs().length[cell.ch]);
  pen.x = pen.x >= cols ? 0 : pen.x + 1;
}

// Shows the hardware cursor at (x, y), or hides it when that lies outside what is drawn.
void PlaceCursor(std::string& out, const FrameView& f, TerminalPen& pen, int x, int y) {
  const bool inside = x >= 1 && y >= 1 && x <= f.cols && y <= f.rows;
  if (!inside) {
    if (pen.cursorShown) out += "\033[?25l";
    pen.cursorShown = false;
    return;
  }
  out += CursorMove(f, pen, x, y);
  pen.x = x;
  pen.y = y;
  if (!pen.cursorShown) out += "\033[?25h";
  pen.cursorShown = true;
}

// The cells that turn the terminal from `model` into f.next, starting from `pen`.
std::string CellUpdate(const FrameView& f, const ScreenModel& model, TerminalPen& pen, int cursorX,
                       int cursorY) {
  std::string out;
  for (int y = 1; y <= f.rows; ++y) {
    for (int x = 1; x <= f.cols; ++x) {
      if (!CellChanged(f, model, x, y)) continue;
      const std::string move = CursorMove(f, pen, x, y);
      out += move;
      if (!move.empty()) {
        pen.x = x;
        pen.y = y;
      }
      WriteCell(out, pen, NextCell(f, x, y), f.cols);
    }
  }
  PlaceCursor(out, f, pen, cursorX, cursorY);
  return out;
}

constexpr int MaxScrollRows = 3;  // the farthest row move looked for
constexpr int MaxScrolls = 4;     // row moves per frame (the comparison screen has two panes)

// A move of the terminal's rows top..bottom by `count` rows, up when positive and down when
// negative; the rows it uncovers at the other end are blank.
struct RowScroll {
  int top, bottom, count;
};

// Whether the model's row `modelRow` shows what row `wantedRow` of the frame wants.
bool RowShows(const FrameView& f, const ScreenModel& model, int modelRow, int wantedRow) {
  const int* shown = model.data() + (modelRow - 1) * VideoCols;
  const int* wanted = f.wanted.data() + (wantedRow - 1) * VideoCols;
  return std::equal(wanted, wanted + f.cols, shown);
}

// Moves the model's rows as the terminal moves them; the rows uncovered are not known (they
// are blank in the default rendition, which is no PC attribute).
void ApplyScroll(ScreenModel& model, const RowScroll& s) {
  const auto row = [&model](int y) { return model.begin() + (y - 1) * VideoCols; };
  const int moved = s.bottom - s.top + 1 - std::abs(s.count);
  if (s.count > 0) {
    std::copy(row(s.top + s.count), row(s.top + s.count) + moved * VideoCols, row(s.top));
    std::fill(row(s.bottom - s.count + 1), row(s.bottom + 1), UnknownCell);
  } else {
    std::copy_backward(row(s.top), row(s.top) + moved * VideoCols, row(s.bottom + 1));
    std::fill(row(s.top), row(s.top - s.count), UnknownCell);
  }
}

// The bytes of a row move: the default rendition first (the uncovered rows take the current
// background, also right of the columns drawn on a wider terminal), the scrolling region,
// delete or insert lines at its top row, and the region reset. Lines are deleted and inserted
// rather than scrolled with SU/SD, which the Linux console lacks. Setting and resetting the
// region both home the cursor.
std::string ScrollBytes(const RowScroll& s) {
  std::string out = "\033[m\033[" + std::to_string(s.top) + ";" + std::to_string(s.bottom) + "r";
  if (s.top != 1) out += AbsoluteMove(1, s.top);
  out += CountedMove(std::abs(s.count), s.count > 0 ? 'M' : 'L');
  return out + "\033[r";
}

// The row moves worth trying on `model`: each longest run of rows that the frame wants as the
// model shows them `k` rows lower (a move up) or higher (a move down), as found and trimmed of
// the rows at its ends that the terminal already shows right (they need not move, and a run
// ending with them would uncover rows that are right as they are).
std::vector<RowScroll> ScrollCandidates(const FrameView& f, const ScreenModel& model) {
  std::vector<RowScroll> found;
  for (int k = -MaxScrollRows; k <= MaxScrollRows; ++k) {
    if (k == 0 || std::abs(k) >= f.rows) continue;
    const int first = std::max(1, 1 - k), last = std::min(f.rows, f.rows - k);
    for (int a = first; a <= last;) {
      if (!RowShows(f, model, a + k, a)) {
        ++a;
        continue;
      }
      int b = a;
      while (b + 1 <= last && RowShows(f, model, b + 1 + k, b + 1)) ++b;
      int trimmedA = a, trimmedB = b;
      while (trimmedA <= b && RowShows(f, model, trimmedA, trimmedA)) ++trimmedA;
      while (trimmedB >= trimmedA && RowShows(f, model, trimmedB, trimmedB)) --trimmedB;
      if (trimmedA <= trimmedB) {
        // Rows a..b of the frame come from rows a+k..b+k: the region spans both.
        found.push_back({std::min(a, a + k), std::max(b, b + k), k});
        if (trimmedA != a || trimmedB != b)
          found.push_back({std::min(trimmedA, trimmedA + k), std::max(trimmedB, trimmedB + k), k});
      }
      a = b + 1;
    }
  }
  return found;
}

// The pen after a row move: the region reset leaves the cursor home and the rendition default.
TerminalPen PenAfterScroll(const TerminalPen& pen) {
  return TerminalPen{1, 1, DefaultAttr, pen.cursorShown};
}

// The bytes that turn the terminal from `model` into f.next, starting from `pen`: row moves
// first where they make the update shorter (rows that moved between frames are moved on the
// terminal instead of being sent again), then the cells that still differ.
std::string BuildUpdate(const FrameView& f, ScreenModel& model, TerminalPen& pen, int cursorX,
                        int cursorY) {
  std::string scrolls, cells;  // the row moves chosen, and the cell update after them
  bool cellsKnown = false;
  TerminalPen cellsPen;  // where the cell update leaves the pen
  for (int round = 0; round < MaxScrolls; ++round) {
    const std::vector<RowScroll> candidates = ScrollCandidates(f, model);
    if (candidates.empty()) break;
    if (!cellsKnown) {
      cellsPen = pen;
      cells = CellUpdate(f, model, cellsPen, cursorX, cursorY);
      cellsKnown = true;
    }
    const RowScroll* chosen = nullptr;
    size_t best = cells.size();
    for (const RowScroll& s : candidates) {
      ScreenModel trial = model;
      ApplyScroll(trial, s);
      TerminalPen trialPen = PenAfterScroll(pen);
      std::string trialCells = CellUpdate(f, trial, trialPen, cursorX, cursorY);
      if (ScrollBytes(s).size() + trialCells.size() < best) {
        best = ScrollBytes(s).size() + trialCells.size();
        chosen = &s;
        cells = std::move(trialCells);
        cellsPen = trialPen;
      }
    }
    if (chosen == nullptr) break;
    scrolls += ScrollBytes(*chosen);
    ApplyScroll(model, *chosen);
    pen = PenAfterScroll(pen);
  }
  if (cellsKnown) {
    pen = cellsPen;
    return scrolls + cells;
  }
  return CellUpdate(f, model, pen, cursorX, cursorY);
}

// The view of the frame `next` with its drawn part, and the model of a terminal that shows
// `previous` (nullptr: nothing known).
void PrepareFrame(FrameView& f, ScreenModel& model, const unsigned char* previous,
                  const unsigned char* next, int rows, int cols, bool blinkPhaseOn) {
  f.next = next;
  f.rows = std::min(rows, VideoRows);
  f.cols = std::min(cols, VideoCols);
  f.blinkPhaseOn = blinkPhaseOn;
  for (int i = 0; i < VideoCells; ++i) {
    f.wanted[i] = Packed(Shown(next + i * 2, blinkPhaseOn));
    // The frame last sent is kept as shown: its blinking cells are as that phase made them.
    model[i] = previous ? Packed(Shown(previous + i * 2, true)) : UnknownCell;
  }
}

// The presenter's state across frames.
struct PresenterState {
  unsigned char shown[VideoBytes];   // the frame on the terminal, as Shown() made it
  bool valid = false;                // false: the next frame repaints everything
  int rows = 0, cols = 0;            // the part drawn by the frame last sent
  int areaRows = 25, areaCols = 80;  // the terminal's size
  TerminalPen pen;
  long long lastPresentMs = 0;
  bool hasBlinking = false;  // the frame last sent holds visible blinking cells
};
PresenterState Presenter;

// Keeps the frame as sent in this blink phase, for the next comparison.
void RememberFrame(bool blinkPhaseOn) {
  Presenter.hasBlinking = false;
  for (int i = 0; i < VideoRows * VideoCols; ++i) {
    const ShownCell cell = Shown(VideoMemory + i * 2, blinkPhaseOn);
    Presenter.shown[i * 2] = cell.ch;
    Presenter.shown[i * 2 + 1] = cell.attr;
    const bool visibleGlyph =
        VideoMemory[i * 2] != ' ' && VideoMemory[i * 2] != 0 && VideoMemory[i * 2] != 255;
    const int row = i / VideoCols + 1, col = i % VideoCols + 1;
    if ((cell.attr & BlinkBit) && visibleGlyph && row <= Presenter.rows && col <= Presenter.cols)
      Presenter.hasBlinking = true;
  }
}

bool BlinkPhaseOn(long long nowMs) {
  return (nowMs / BlinkHalfPeriodMs) % 2 == 0;
}

}  // namespace

void UseAsciiGlyphs(bool asciiOnly) {
  AsciiOnly = asciiOnly;
  GlyphsToBuild() = BuildGlyphTable();
  InvalidateFrame();
}

const char* Cp437ToUtf8(unsigned char code) {
  return Glyphs().bytes[code].data();
}

std::string BuildFrameUpdate(const unsigned char* previous, const unsigned char* next, int rows,
                             int cursorX, int cursorY, bool blinkPhaseOn, int cols) {
  TerminalPen pen;
  FrameView f;
  ScreenModel model;
  PrepareFrame(f, model, previous, next, rows, cols, blinkPhaseOn);
  return BuildUpdate(f, model, pen, cursorX, cursorY);
}

std::string FrameEnvelope(const std::string& update, bool cursorShownAfter) {
  return SyncBegin + (HideCursor + update) + (cursorShownAfter ? ShowCursor : "") + SyncEnd;
}

void PresentFrame() {
  if (Headless || !TerminalSessionActive()) return;
  const long long now = MonotonicMs();
  const bool phase = BlinkPhaseOn(now);
  const int rows = std::min({ConsoleRows, Presenter.areaRows, VideoRows});
  const int cols = std::min(Presenter.areaCols, VideoCols);
  std::string out;
  if (!Presenter.valid || rows != Presenter.rows || cols != Presenter.cols) {
    // The terminal may hold anything (a resize reflows it, a child program wrote on it).
    out = "\033[0m\033[H\033[2J";
    Presenter.pen = TerminalPen{1, 1, -1, true};
  }
  static FrameView f;
  static ScreenModel model;
  PrepareFrame(f, model,
               Presenter.valid && rows == Presenter.rows && cols == Presenter.cols ? Presenter.shown
                                                                                   : nullptr,
               VideoMemory, rows, cols, phase);
  out +=
      BuildUpdate(f, model, Presenter.pen, WindowLeft() + WhereX() - 1, WindowTop() + WhereY() - 1);
  if (!out.empty()) WriteToSession(FrameEnvelope(out, Presenter.pen.cursorShown));
  Presenter.rows = rows;
  Presenter.cols = cols;
  Presenter.valid = true;
  Presenter.lastPresentMs = now;
  RememberFrame(phase);
}

void PresentIfDue() {
  if (Headless || !TerminalSessionActive()) return;
  if (CoarseMonotonicMs() - Presenter.lastPresentMs >= PresentIntervalMs) PresentFrame();
}

void InvalidateFrame() {
  Presenter.valid = false;
  Presenter.pen = TerminalPen{};
}

void SetPresentArea(int rows, int cols) {
  Presenter.areaRows = rows;
  Presenter.areaCols = cols;
}

int MsUntilBlinkToggle() {
  if (!Presenter.hasBlinking) return -1;
  return BlinkHalfPeriodMs - static_cast<int>(MonotonicMs() % BlinkHalfPeriodMs);
}
