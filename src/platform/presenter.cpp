// The presenter: turns video memory into terminal output, sending only what changed since the
// frame last sent, with the cheapest cursor moves and only the attribute changes needed.
#include "platform/presenter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "platform/terminal.h"
#include "platform/terminal_io.h"
#include "platform/video.h"

namespace {

constexpr int BlinkHalfPeriodMs = 500;  // blinking cells show for this long, then hide as long
constexpr int PresentIntervalMs = 30;   // the key-waiting test presents at most this often
constexpr uint8_t BlinkBit = 0x80;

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

GlyphTable BuildGlyphTable() {
  GlyphTable table;
  for (int code = 0; code < 256; ++code) {
    uint32_t cp = Cp437CodePoint(static_cast<uint8_t>(code));
    if (code == 0 || code == 255) cp = ' ';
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

const GlyphTable& Glyphs() {
  static const GlyphTable Table = BuildGlyphTable();
  return Table;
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

bool SameCell(const ShownCell& a, const ShownCell& b) {
  return a.ch == b.ch && a.attr == b.attr;
}

// The frames being compared and the part of them that is drawn.
struct FrameView {
  const unsigned char* previous;  // nullptr: every cell is sent
  const unsigned char* next;
  int rows, cols;
  bool blinkPhaseOn;
};

const unsigned char* CellOf(const unsigned char* frame, int x, int y) {
  return frame + ((y - 1) * VideoCols + (x - 1)) * 2;
}

ShownCell NextCell(const FrameView& f, int x, int y) {
  return Shown(CellOf(f.next, x, y), f.blinkPhaseOn);
}

bool CellChanged(const FrameView& f, int x, int y) {
  if (f.previous == nullptr) return true;
  return !SameCell(Shown(CellOf(f.previous, x, y), true), NextCell(f, x, y));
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

// The bytes that turn the terminal from f.previous into f.next, starting from `pen`.
std::string BuildUpdate(const FrameView& f, TerminalPen& pen, int cursorX, int cursorY) {
  std::string out;
  for (int y = 1; y <= f.rows; ++y) {
    for (int x = 1; x <= f.cols; ++x) {
      if (!CellChanged(f, x, y)) continue;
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

const char* Cp437ToUtf8(unsigned char code) {
  return Glyphs().bytes[code].data();
}

std::string BuildFrameUpdate(const unsigned char* previous, const unsigned char* next, int rows,
                             int cursorX, int cursorY, bool blinkPhaseOn, int cols) {
  TerminalPen pen;
  const FrameView f{previous, next, std::min(rows, VideoRows), std::min(cols, VideoCols),
                    blinkPhaseOn};
  return BuildUpdate(f, pen, cursorX, cursorY);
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
    out = "\033[0m\033[?25h\033[H\033[2J";
    Presenter.pen = TerminalPen{1, 1, -1, true};
  }
  const FrameView f{Presenter.valid && rows == Presenter.rows && cols == Presenter.cols
                        ? Presenter.shown
                        : nullptr,
                    VideoMemory, rows, cols, phase};
  out += BuildUpdate(f, Presenter.pen, WindowLeft() + WhereX() - 1, WindowTop() + WhereY() - 1);
  if (!out.empty()) WriteToTerminal(out);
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
