#include "commands/goto_command.h"

#include <algorithm>
#include <limits>

#include "base/geometry.h"
#include "base/settings.h"
#include "display/screen_layout.h"
#include "platform/video.h"
#include "ui/keyboard.h"
#include "ui/line_editor.h"
#include "ui/screen.h"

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

void GoToCommand() {
  int64_t value = 0;
  if (AskTarget(value)) {
    FileWindow* moved[2] = {};
    const int count = MovedWindows(moved);
    bool reached = true;
    bool stopped = false;  // a key stopped the count of the lines; it waits for the key loop
    for (int i = 0; i < count && !stopped; ++i)
      reached = (Modes.AsciiMode ? GoToLine(*moved[i], value, {}, KeyWaiting, &stopped)
                                 : GoToByte(*moved[i], value)) &&
                reached;
    ResetMark();
    // A hit or a difference found before is no longer where the moved rows stand.
    for (int i = 0; i < count; ++i)
      (moved[i] == &Comparison.WindowOne ? Comparison.Found1 : Comparison.Found2) = false;
    Comparison.CompareStarted = false;
    Comparison.HexDifferenceFound = false;
    if (!reached && !stopped) Beep();
  }
  RedrawScreen(false);
}
