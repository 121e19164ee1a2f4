#include "ui/line_editor.h"

#include <algorithm>
#include <cstring>

#include "base/support_paths.h"
#include "platform/video.h"
#include "ui/help.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

constexpr uint8_t FieldFill = 240;       // shown in every field position after the text
constexpr int ChartFieldWidth = 76;      // the ignore list's field, under the chart pages
constexpr int ChartPages = 3;            // chart pages 0..2
constexpr int DirectoryFieldWidth = 35;  // the file name field, where F1 asks for the list
constexpr const char* DirectoryRequest = "DIR:GET";

// The control-key twins of the cursor keys.
constexpr KeyCode KeyCtrlA = 1;
constexpr KeyCode KeyCtrlD = 4;
constexpr KeyCode KeyCtrlF = 6;
constexpr KeyCode KeyCtrlG = 7;
constexpr KeyCode KeyCtrlS = 19;

// One field being edited. The text may hold as many characters as the field has columns, or as
// many as the text it was given when that is longer; such a text is shown from `shown` on, as
// far as the field reaches. The buffer holds one character more than the text may: with a full
// text and the cursor one past it a typed character lands there without becoming part of it.
struct Field {
  std::string buffer;  // capacity + 1 characters; the text is the first `length`
  int length = 0;
  int width = 0;
  int capacity = 0;  // the most characters the text may hold: at least the width
  int cursor = 1;    // 1-based, 1 .. length + 1
  int shown = 0;     // how many characters of the text lie before the field's first column
  int startX = 1;    // the field's first cell, absolute
  int startY = 1;
  int page = 0;  // the chart page shown above a chart field
  bool redraw = true;
  bool done = false;
  bool escaped = false;
};

// The character at 1-based position `at` of the text.
char CharAt(const Field& f, int at) {
  return f.buffer[static_cast<size_t>(at - 1)];
}

bool IsSeparator(char c) {
  return c == ' ' || c == ',';
}

// Writes the text and then the fill up to the field's width straight into the cells, so that
// control characters show their glyphs; a field reaching past the window is cut at its edge
// rather than wrapped onto the next row.
void DrawField(const Field& f) {
  const int lastX = std::min(f.startX + f.width - 1, WindowRight());
  for (int x = f.startX; x <= lastX; ++x) {
    const int at = f.shown + x - f.startX + 1;
    uint8_t* cell = CellAt(x, f.startY);
    cell[0] = at <= f.length ? static_cast<uint8_t>(CharAt(f, at)) : FieldFill;
    cell[1] = TextAttr;
  }
}

// Puts the cursor on the field position it stands for; one past a field that ends on the
// window's edge it stays on the edge.
void PlaceCursor(const Field& f) {
  const int x = std::min(f.startX + f.cursor - f.shown - 1, WindowRight());
  GotoXY(x - WindowLeft() + 1, f.startY - WindowTop() + 1);
}

// Shows the chart page `step` pages on, wrapping round; only a chart field has the pages.
void TurnChartPage(Field& f, int step) {
  if (f.width != ChartFieldWidth) {
    Beep();
    return;
  }
  f.page = (f.page + step + ChartPages) % ChartPages;
  SaveWindowState();
  ShowScreenPage(Paths.ChartPath, f.page);
  RestoreWindowState();
}

// PgDn: the next chart page, after the last the first.
void NextChartPage(Field& f) {
  TurnChartPage(f, 1);
}

// PgUp: the chart page before, before the first the last.
void PreviousChartPage(Field& f) {
  TurnChartPage(f, -1);
}

// F1 in a file name field ends editing with the request for the directory list.
void RequestDirectory(Field& f) {
  if (f.width != DirectoryFieldWidth) return;
  const size_t n = std::strlen(DirectoryRequest);
  f.buffer.replace(0, n, DirectoryRequest);
  f.length = static_cast<int>(n);
  f.done = true;
  f.escaped = true;
}

// To the text's first character.
void Home(Field& f) {
  f.cursor = 1;
}

// To one past the text, even when that is one past a full field.
void End(Field& f) {
  f.cursor = f.length + 1;
}

// Back to the start of this word or the one before it.
void WordLeft(Field& f) {
  if (f.cursor == 1) {
    Beep();
    return;
  }
  do {
    --f.cursor;
  } while (f.cursor > 1 &&
           !(!IsSeparator(CharAt(f, f.cursor)) && IsSeparator(CharAt(f, f.cursor - 1))));
}

// On to the start of the next word, or the end of the text; never past the text's last possible
// position (the field's last column, unless a longer text was given).
void WordRight(Field& f) {
  if (f.cursor >= f.length) {
    Beep();
    return;
  }
  do {
    ++f.cursor;
  } while (f.cursor <= f.length &&
           !(IsSeparator(CharAt(f, f.cursor - 1)) && !IsSeparator(CharAt(f, f.cursor))));
  f.cursor = std::min({f.cursor, f.length + 1, f.capacity});
}

// Removes the character at 1-based position `at`; the rest of the text moves one place left.
void RemoveAt(Field& f, int at) {
  f.buffer.erase(static_cast<size_t>(at - 1), 1);
  f.buffer.push_back('\0');
  --f.length;
  f.redraw = true;
}

// Del: the character under the cursor goes.
void DeleteUnderCursor(Field& f) {
  if (f.cursor > f.length) {
    Beep();
    return;
  }
  RemoveAt(f, f.cursor);
}

// Backspace: the character before the cursor goes and the cursor follows it.
void DeleteBeforeCursor(Field& f) {
  if (f.cursor == 1) {
    Beep();
    return;
  }
  RemoveAt(f, f.cursor - 1);
  --f.cursor;
}

// One position left.
void Left(Field& f) {
  if (f.cursor > 1)
    --f.cursor;
  else
    Beep();
}

// One position right, as far as one past the text and never past the text's last possible
// position.
void Right(Field& f) {
  if (f.cursor < f.capacity && f.cursor < f.length + 1)
    ++f.cursor;
  else
    Beep();
}

// Esc: editing ends, the text kept as edited.
void Escape(Field& f) {
  f.done = true;
  f.escaped = true;
}

// Enter: editing ends.
void Accept(Field& f) {
  f.done = true;
}

// Inserts c at the cursor while the text is shorter than it may be; a full text has the
// character under the cursor replaced, and at its last position the cursor stays put.
void Insert(Field& f, char c) {
  if (f.cursor < f.capacity && f.length < f.capacity) {
    // Positions cursor .. capacity - 1 move to cursor + 1 .. capacity.
    const size_t from = static_cast<size_t>(f.cursor - 1);
    std::memmove(&f.buffer[from + 1], &f.buffer[from], static_cast<size_t>(f.capacity - f.cursor));
  }
  f.buffer[static_cast<size_t>(f.cursor - 1)] = c;
  if (f.cursor < f.capacity) ++f.cursor;
  if (f.length < f.capacity) ++f.length;
  f.redraw = true;
}

// Keeps the cursor inside the field by moving the shown part of the text no further than it
// must. A text that fits the field is shown from its start, the cursor one past a full field
// included; a longer one keeps the cursor on a column of the field and, while part of it lies
// before the field, fills the field up to one column past its end.
void FollowCursor(Field& f) {
  int shown = 0;
  if (f.length > f.width) {
    shown = f.shown;
    if (f.cursor - shown < 1)
      shown = f.cursor - 1;
    else if (f.cursor - shown > f.width)
      shown = f.cursor - f.width;
    shown = std::min(shown, f.length + 1 - f.width);
  }
  if (shown == f.shown) return;
  f.shown = shown;
  f.redraw = true;
}

// What each editing key does; every other character key is typed into the text.
struct KeyBinding {
  KeyCode key;
  void (*action)(Field&);
};

constexpr KeyBinding Bindings[] = {
    {KeyPgDn, NextChartPage},
    {KeyPgUp, PreviousChartPage},
    {KeyF1, RequestDirectory},
    {KeyHome, Home},
    {KeyEnd, End},
    {KeyCtrlA, WordLeft},
    {KeyCtrlLeft, WordLeft},
    {KeyCtrlF, WordRight},
    {KeyCtrlRight, WordRight},
    {KeyCtrlG, DeleteUnderCursor},
    {KeyDel, DeleteUnderCursor},
    {KeyCtrlS, Left},
    {KeyLeft, Left},
    {KeyCtrlD, Right},
    {KeyRight, Right},
    {KeyEsc, Escape},
    {KeyEnter, Accept},
    {KeyBackspace, DeleteBeforeCursor},
    {KeyCtrlBackspace, DeleteBeforeCursor},
};

// One key: its binding, else a character to insert, else refused.
void HandleKey(Field& f, KeyCode key) {
  for (const KeyBinding& b : Bindings)
    if (b.key == key) {
      b.action(f);
      return;
    }
  if (key >= 1 && key <= 255)
    Insert(f, static_cast<char>(key));
  else
    Beep();
}

}  // namespace

// Edits the text in the field at the cursor until Enter, Esc or the file field's F1.
void EditLine(std::string& text, int fieldWidth, bool& escaped) {
  Field f;
  f.width = std::max(fieldWidth, 1);
  // A text longer than the field is kept whole and may be edited as far as its length.
  f.length = static_cast<int>(text.size());
  f.capacity = std::max(f.length, f.width);
  f.buffer.assign(static_cast<size_t>(f.capacity) + 1, '\0');
  text.copy(f.buffer.data(), static_cast<size_t>(f.length));
  // Typing goes on after a text that fits; a longer one is shown from its start.
  f.cursor = f.length <= f.width ? f.length + 1 : 1;
  f.startX = WindowLeft() + WhereX() - 1;
  f.startY = WindowTop() + WhereY() - 1;
  while (!f.done) {
    FollowCursor(f);
    if (f.redraw) {
      DrawField(f);
      f.redraw = false;
    }
    PlaceCursor(f);
    HandleKey(f, GetKey());
  }
  text.assign(f.buffer.data(), static_cast<size_t>(f.length));
  escaped = f.escaped;
}
