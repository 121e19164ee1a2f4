#include "commands/goto_command.h"

#include <algorithm>
#include <limits>

#include "base/geometry.h"
#include "base/settings.h"
#include "display/screen_layout.h"
#include "platform/files.h"
#include "platform/video.h"
#include "ui/keyboard.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "windows/long_scan.h"
#include "windows/text_rows.h"

namespace {

constexpr char BoxTitle[] = "[ Go To ]";
constexpr char LinePrompt[] = " Go to line: ";
constexpr char BytePrompt[] = " Go to byte: ";
constexpr int EntryWidth = 20;
constexpr int64_t Largest = std::numeric_limits<int64_t>::max();

// The value of a digit in `base` (10 or 16), or -1.
int DigitValue(char c, int base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether a text row begins its line: the first held row of a window may be the rest of a long
// line that began before it.
bool BeginsLine(const FileWindow& w, int64_t row) {
  if (row == 0) return true;
  if (row > w.firstRow) return RowLineOf(w, row - 1) != RowLineOf(w, row);
  uint8_t before = 0;
  return ReadFileAt(w.fd, w.rowOffset[0] - 1, &before, 1) == 1 && IsLineEnd(before);
}

// One forward move of the current row, as the scrolling makes it.
void StepForward(FileWindow& w) {
  ++w.currentRow;
  ShiftThreshold(w);
}

bool AtEndMarker(const FileWindow& w) {
  return w.atEnd && w.currentRow >= w.lastRow;
}

// The windows G moves: the zoomed one, file 1 alone, or both.
int MovedWindows(FileWindow* moved[2]) {
  if (Comparison.SingleFile) {
    moved[0] = &Comparison.WindowOne;
    return 1;
  }
  if (Comparison.Zoomed) {
    moved[0] = Comparison.ZoomFile == 2 ? &Comparison.WindowTwo : &Comparison.WindowOne;
    return 1;
  }
  moved[0] = &Comparison.WindowOne;
  moved[1] = &Comparison.WindowTwo;
  return 2;
}

// Asks for the line or offset until an entry is a number; false when left with Esc or empty.
bool AskTarget(int64_t& value) {
  const int top = Console.MiddleRow - 2;
  ExplodeBox(1, top, ScreenCols, Console.MiddleRow + 2, BoxTitle, HelpFore(), HelpBack());
  std::string entry;
  for (;;) {
    GotoXY(1, 2);
    WriteText(Modes.AsciiMode ? LinePrompt : BytePrompt);
    bool escaped = false;
    EditLine(entry, EntryWidth, escaped);
    if (escaped) return false;
    switch (ParseGoToEntry(entry, !Modes.AsciiMode, value)) {
      case GoToEntry::Empty:
        return false;
      case GoToEntry::Number:
        return true;
      case GoToEntry::Junk:
        Beep();
        break;
    }
  }
}

}  // namespace

GoToEntry ParseGoToEntry(const std::string& text, bool offsets, int64_t& value) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return GoToEntry::Empty;
  const size_t last = text.find_last_not_of(' ');
  std::string digits = text.substr(first, last - first + 1);
  int base = 10;
  if (offsets && digits[0] == '$') {
    base = 16;
    digits.erase(0, 1);
  } else if (offsets && digits.size() > 2 && digits[0] == '0' &&
             (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.erase(0, 2);
  }
  if (digits.empty()) return GoToEntry::Junk;
  int64_t n = 0;
  for (char c : digits) {
    const int d = DigitValue(c, base);
    if (d < 0) return GoToEntry::Junk;
    n = n > (Largest - d) / base ? Largest : n * base + d;
  }
  if (!offsets && n == 0) return GoToEntry::Junk;
  value = n;
  return GoToEntry::Number;
}

bool GoToLine(FileWindow& w, int64_t line, const ScanKnobs& knobs) {
  // Held rows from the first one on that has the line: behind or at the current row it is only
  // a move back inside the window.
  int64_t held = -1;
  for (int64_t row = w.firstRow; row <= w.lastRow; ++row) {
    const int64_t at = RowLineOf(w, row);
    if (at == line) {
      if (BeginsLine(w, row)) held = row;
      break;
    }
    if (at > line) break;
  }
  if (held >= 0 && held <= w.currentRow) {
    w.currentRow = held;
    return true;
  }
  if (held < 0 && line <= RowLineOf(w, w.firstRow)) OpenWindow(w, w.name, w.fileNumber);
  if (held < 0 && !w.atEnd && RowLineOf(w, w.currentRow) != 0) {
    // Not among the rows held: the workers count the lines ahead, and the window lands on the
    // line's first row as the row-by-row moves would have left it.
    RefreshFileSize(w);
    static RowWalk walk;
    walk = {};
    walk.offset = w.rowOffset[w.currentRow - w.firstRow];
    walk.line = RowLineOf(w, w.currentRow);
    LongScan scan;
    scan.job.kind = ScanJob::Lines;
    scan.job.line = line;
    scan.one = &w;
    scan.from1 = walk.offset;
    scan.walk = &walk;
    scan.knobs = knobs;
    RunLongScan(scan);
    if (walk.count > 0) {
      LandText(w, walk, w.currentRow, w.currentRow + walk.count);
      ShiftThreshold(w);
    }
  }
  while (RowLineOf(w, w.currentRow) != line) {
    if (AtEndMarker(w)) return false;
    StepForward(w);
  }
  return true;
}

bool GoToByte(FileWindow& w, int64_t offset) {
  RefreshFileSize(w);
  const int64_t width = Modes.HexWidth;
  const bool past = offset >= w.fileSize;
  // A byte before the row origin is not on any row: the window goes back to rows from byte 0.
  if (!past && offset < w.rowOrigin) OpenWindow(w, w.name, w.fileNumber);
  const int64_t origin = w.rowOrigin;
  const int64_t row = past ? (w.fileSize - origin + width - 1) / width : (offset - origin) / width;
  if (row < w.firstRow) {
    OpenWindow(w, w.name, w.fileNumber);
    if (origin != 0) {
      w.rowOrigin = origin;
      RebuildWindow(w, 0, origin, 1);
    }
  }
  if (row > w.currentRow) {
    const int64_t start = HexRowStart(w, w.currentRow) + w.cursorColumn;
    FastForwardHex(w, start, HexRowStart(w, row), HexRowStart(w, row));
  }
  w.currentRow = std::clamp(row, w.firstRow, w.lastRow);
  if (past || AtEndMarker(w)) {
    // A file whose size was only a hint (one that says it is empty) is stepped to its end.
    while (!AtEndMarker(w)) StepForward(w);
    w.cursorColumn = 0;
    return false;
  }
  w.cursorColumn = static_cast<uint8_t>((offset - origin) % width);
  return true;
}

void GoToCommand() {
  int64_t value = 0;
  if (AskTarget(value)) {
    FileWindow* moved[2] = {};
    const int count = MovedWindows(moved);
    bool reached = true;
    for (int i = 0; i < count; ++i)
      reached =
          (Modes.AsciiMode ? GoToLine(*moved[i], value) : GoToByte(*moved[i], value)) && reached;
    ResetMark();
    // A hit or a difference found before is no longer where the moved rows stand.
    for (int i = 0; i < count; ++i)
      (moved[i] == &Comparison.WindowOne ? Comparison.Found1 : Comparison.Found2) = false;
    Comparison.CompareStarted = false;
    Comparison.HexDifferenceFound = false;
    if (!reached) Beep();
  }
  RedrawScreen(false);
}
