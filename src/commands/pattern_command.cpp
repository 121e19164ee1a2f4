#include "commands/pattern_command.h"

#include <algorithm>

#include "base/geometry.h"
#include "base/settings.h"
#include "display/screen_layout.h"
#include "platform/video.h"
#include "ui/line_editor.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "windows/file_window.h"
#include "windows/ignore_patterns.h"

namespace {

constexpr char BoxTitle[] = "[ Patterns Left Out ]";
constexpr char HintText[] =
    "Not compared in text lines.  Enter: next line (empty: done)  Esc: cancel";
constexpr char RefusedPrefix[] = "Pattern refused: ";
constexpr char CaseIgnoredText[] = "Letters compare without their case...";
constexpr char CaseKeptText[] = "Letters compare with their case...";
constexpr int NumberColumns = 4;  // " 1: " before each field
constexpr int FieldWidth = ScreenCols - 2 - NumberColumns - 1;
constexpr int HintRow = 1;  // rows inside the box
constexpr int FirstFieldRow = 3;

// The box's top row: centred on the middle row, never above the first file's frame row.
int BoxTop() {
  return std::max(2, Console.MiddleRow - (PatternBoxLines + 4) / 2);
}

// Writes the numbered fields of `lines` inside the box.
void DrawFields(const std::vector<std::string>& lines) {
  for (int i = 0; i < PatternBoxLines; ++i) {
    GotoXY(1, FirstFieldRow + i);
    const std::string number = std::to_string(i + 1);
    std::string row = std::string(2 - number.size(), ' ') + number + ": " +
                      lines[static_cast<size_t>(i)].substr(0, FieldWidth);
    row.resize(NumberColumns + FieldWidth, ' ');
    WriteText(row);
  }
}

// The lines typed, edited one after the other; false when left with Esc. Enter moves to the next
// line; Enter on an empty line or on the last one ends the list.
bool EditFields(std::vector<std::string>& lines) {
  ExplodeBox(1, BoxTop(), ScreenCols, BoxTop() + PatternBoxLines + 3, BoxTitle, HelpFore(),
             HelpBack());
  GotoXY(2, HintRow);
  WriteText(HintText);
  DrawFields(lines);
  for (int i = 0; i < PatternBoxLines; ++i) {
    GotoXY(NumberColumns + 1, FirstFieldRow + i);
    bool escaped = false;
    EditLine(lines[static_cast<size_t>(i)], FieldWidth, escaped);
    if (escaped) return false;
    if (lines[static_cast<size_t>(i)].empty()) break;
  }
  return true;
}

}  // namespace

bool PatternsCompile(const std::vector<std::string>& patterns, std::string& error) {
  return CompilePatterns(patterns, error) != nullptr;
}

void PatternCommand() {
  std::vector<std::string> lines = Modes.IgnorePatterns;
  lines.resize(PatternBoxLines);
  const bool taken = EditFields(lines);
  RedrawScreen(false);
  if (!taken) return;
  std::vector<std::string> patterns;
  for (const std::string& line : lines)
    if (!line.empty()) patterns.push_back(line);
  std::string error;
  if (!PatternsCompile(patterns, error)) {
    MessageBox(RefusedPrefix + error, true, true);
    return;
  }
  if (patterns == Modes.IgnorePatterns) return;
  Modes.IgnorePatterns = patterns;
  ResetMark();
  RedrawScreen(false);
}

void ToggleIgnoreCase() {
  Modes.IgnoreCase = !Modes.IgnoreCase;
  ResetMark();
  RedrawScreen(false);
  MessageBox(Modes.IgnoreCase ? CaseIgnoredText : CaseKeptText, false, true);
}
