#include "ui/screen.h"

#include <algorithm>
#include <cstring>

#include "base/geometry.h"
#include "base/settings.h"
#include "platform/terminal.h"
#include "platform/video.h"

namespace {

// Frame characters of every box (code page 437).
constexpr char TopLeft = '\xD5';      // ╒
constexpr char Horizontal = '\xCD';   // ═
constexpr char TopRight = '\xB8';     // ╕
constexpr char Vertical = '\xB3';     // │
constexpr char BottomLeft = '\xD4';   // ╘
constexpr uint8_t BottomRight = 190;  // ╛

constexpr size_t MaxText = 80;  // titles and texts are cut to this length

// An exploding box takes at most this long on a real terminal, however many frames it has.
constexpr int ExplodeBudgetMs = 64;
constexpr int ExplodeFramePauseMaxMs = 8;

// The one saved text window state.
struct WindowState {
  uint8_t attr = 7;
  int left = 1, top = 1, right = VideoCols, bottom = 25;
  int cursorX = 1, cursorY = 1;
};
WindowState SavedState;

// Sets a window of columns x1..x2 over rows y1..y2, the bottom kept on the screen; the service
// ignores it (and keeps the window before) when it is still invalid.
void SetDrawingWindow(int x1, int y1, int x2, int y2) {
  SetWindow(x1, y1, x2, std::min(y2, ConsoleRows));
}

// Writes text through the window service starting at absolute cell (x, y); nothing when the
// current window does not hold that cell (a box reaching off the screen).
// With `glyphs` every byte is stored as its glyph.
void WriteAt(int x, int y, std::string_view text, bool glyphs = false) {
  if (x < WindowLeft() || x > WindowRight() || y < WindowTop() || y > WindowBottom()) return;
  GotoXY(x - WindowLeft() + 1, y - WindowTop() + 1);
  if (glyphs)
    WriteGlyphs(text);
  else
    WriteText(text);
}

// Shows the frame just drawn for a moment so that a person sees the box open.
void PauseForFrame(int frames) {
  Delay(std::min(ExplodeFramePauseMaxMs, ExplodeBudgetMs / std::max(frames, 1)));
}

}  // namespace

// The title as the top border shows it: cut to 80, and to width - 4 when longer than width.
std::string FitBoxTitle(const std::string& title, int width) {
  std::string t = title.substr(0, MaxText);
  if (static_cast<int>(t.size()) > width) t.resize(static_cast<size_t>(std::max(width - 4, 0)));
  return t;
}

void DrawBox(int x1, int y1, int x2, int y2, const std::string& title, int fore, int back) {
  SetTextColor(fore);
  SetTextBackground(back);
  const int width = x2 - x1;
  const std::string t = FitBoxTitle(title, width);

  // Each window below reaches at least one row past the row written, so that the wrap after the
  // right edge never scrolls.
  std::string top(1, TopLeft);
  top += t;
  top.append(static_cast<size_t>(std::max(width - static_cast<int>(t.size()) - 1, 0)), Horizontal);
  top += TopRight;
  SetDrawingWindow(x1, y1, x2, y1 + 1);
  WriteAt(x1, y1, top, true);  // a title (a file name in it) never holds control codes

  const std::string side(1, Vertical);
  for (int r = y1 + 1; r <= y2 - 1; ++r) {
    SetDrawingWindow(x1, r, x2, r + 2);
    WriteAt(x1, r, side);
    WriteAt(x2, r, side);
  }

  std::string bottom(1, BottomLeft);
  bottom.append(static_cast<size_t>(std::max(width - 1, 0)), Horizontal);
  SetDrawingWindow(x1, y2, x2, y2 + 1);
  WriteAt(x1, y2, bottom);

  // The one cell whose write through the service would scroll the screen.
  if (x2 >= 1 && x2 <= VideoCols && y2 >= 1 && y2 <= ConsoleRows) {
    uint8_t* cell = CellAt(x2, y2);
    cell[0] = BottomRight;
    cell[1] = TextAttr;
  }

  // A box too small to have an interior leaves the window alone rather than clearing another one.
  if (x2 - x1 < 2 || y2 - y1 < 2) return;
  SetWindow(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
  ClrScr();
}

void ExplodeBox(int x1, int y1, int x2, int y2, const std::string& title, int fore, int back) {
  const int halfW = (x2 - x1) / 2;
  const int halfH = (y2 - y1) / 2;
  const int cx = x1 + halfW;
  const int cy = y1 + halfH;
  // Frames until both half sizes are reached: w grows by 4 from 1, h by 1 from 1.
  const int frames = std::max({(halfW - 1 + 3) / 4, halfH - 1, 0}) + 1;
  int w = 1, h = 1;
  do {
    DrawBox(cx - w, cy - h, cx + w, cy + h, "", fore, back);
    PauseForFrame(frames);
    w = std::min(w + 4, halfW);
    h = std::min(h + 1, halfH);
  } while (w != halfW || h != halfH);
  DrawBox(x1, y1, x2, y2, title, fore, back);
}

void CenterLine(int row, int width, const std::string& text) {
  const std::string t = text.substr(0, MaxText);
  GotoXY(2, row);
  WriteText(std::string(static_cast<size_t>(std::max(width - 1, 0)), ' '));
  const int x = std::max((width - static_cast<int>(t.size())) / 2, 0);
  GotoXY(x, row);
  WriteText(t);
}

void UseMainColours() {
  SetTextColor(MainFore());
  SetTextBackground(MainBack());
}

void UseHiliteColours() {
  SetTextColor(HiliteFore());
  SetTextBackground(HiliteBack());
}

void UseReversedColours() {
  SetTextColor(MainBack());
  SetTextBackground(MainFore());
}

void SaveWindowState() {
  SavedState = {TextAttr,       WindowLeft(), WindowTop(), WindowRight(),
                WindowBottom(), WhereX(),     WhereY()};
}

void RestoreWindowState() {
  SetWindow(SavedState.left, SavedState.top, SavedState.right, SavedState.bottom);
  GotoXY(SavedState.cursorX, SavedState.cursorY);
  TextAttr = SavedState.attr;
}

void SaveScreen() {
  std::memcpy(Console.ScreenSaveArea, VideoMemory,
              static_cast<size_t>(std::clamp(Console.ScreenBytes, 0, ScreenSaveBytes)));
}

void RestoreScreen() {
  std::memcpy(VideoMemory, Console.ScreenSaveArea,
              static_cast<size_t>(std::clamp(Console.ScreenBytes, 0, ScreenSaveBytes)));
}
