#include "config/ignore_list.h"

#include "base/geometry.h"
#include "base/settings.h"
#include "base/support_paths.h"
#include "platform/video.h"
#include "ui/help.h"
#include "ui/line_editor.h"
#include "ui/screen.h"

namespace {

constexpr const char* RangeMark = "..";

// The chart title over the whole width but two columns: the chart's box is drawn by its pages.
const std::string ChartTitle =
    "\xC9[ ASCII Chart ]" + std::string(28, '\xCD') + "[ [PgUp]/[PgDn] = Other Pages ]\xBB";
constexpr int ChartTitleColumn = 3;
constexpr int ChartPage = 0;  // the page shown when the editor opens

// The editing box: columns 1..80 from row 21 to row 25, its first interior row left empty; the
// smallest screen gives that row up.
constexpr int BoxTop = 21;
constexpr const char* BoxTitle = "[ Enter/Edit Ignore Characters ]";
constexpr const char* HintLine =
    "Enter in Hex:  20=Space 9=Tab 0D=CR 0A=LF 0C=FF xx..xx=Range, etc.";
constexpr int HintColumn = 6;   // interior column of the hint
constexpr int FieldColumn = 2;  // interior column of the field

// The interior rows of the field and of the hint below it.
int FieldRow() {
  return 2 - PageRowsGivenUp();
}
int HintRow() {
  return FieldRow() + 1;
}
constexpr int FieldWidth = 76;  // the width at which the editor pages the chart

// The code written in `part`: two characters are a two-digit code; any other length takes the
// value of the part's first character alone, which for an empty part is the character after it.
uint8_t PartCode(const std::string& text, size_t start, size_t length, bool& valid) {
  if (length == 2) {
    bool highValid = false, lowValid = false;
    const uint8_t high = HexDigitValue(static_cast<uint8_t>(text[start]), highValid);
    const uint8_t low = HexDigitValue(static_cast<uint8_t>(text[start + 1]), lowValid);
    valid = highValid && lowValid;
    return static_cast<uint8_t>(16 * high + low);
  }
  return HexDigitValue(static_cast<uint8_t>(text[start]), valid);
}

// Ends the text with a blank unless it is empty or ends with one already.
void EndWithBlank(std::string& text) {
  if (!text.empty() && text.back() != ' ') text += ' ';
}

// Takes every "low..high" item out of the text and adds its codes to `set`.
void TakeRanges(std::string& text, CharSet& set) {
  for (size_t mark = text.find(RangeMark); mark != std::string::npos; mark = text.find(RangeMark)) {
    const size_t blankBefore = mark == 0 ? std::string::npos : text.rfind(' ', mark - 1);
    const size_t start = blankBefore == std::string::npos ? 0 : blankBefore + 1;
    size_t end = text.find(' ', mark + 2);  // the blank that ends the item
    if (end == std::string::npos) end = text.size() - 1;
    bool lowValid = false, highValid = false;
    const uint8_t low = PartCode(text, start, mark - start, lowValid);
    const uint8_t high = PartCode(text, mark + 2, end - (mark + 2), highValid);
    text.erase(start, end - start + 1);
    if (!lowValid || !highValid) continue;
    EndWithBlank(text);
    for (int c = low; c <= high; ++c) set.set(static_cast<size_t>(c));
  }
}

// Takes the items left, one code each, and adds the valid ones to `set`.
void TakeSingleCodes(std::string& text, CharSet& set) {
  EndWithBlank(text);
  while (!text.empty()) {
    const size_t blank = text.find(' ');
    const size_t itemLength = blank == std::string::npos ? text.size() : blank;
    // An empty item (two blanks in a row) and items of three or more characters give nothing.
    if (itemLength == 1 || itemLength == 2) {
      bool valid = false;
      const uint8_t code = PartCode(text, 0, itemLength, valid);
      if (valid) set.set(code);
    }
    text.erase(0, itemLength + 1);
  }
}

// Appends the run first..last of members in canonical form.
void AppendRun(std::string& text, int first, int last) {
  const auto code = [](int c) { return std::string{HexDigits[c >> 4], HexDigits[c & 15]}; };
  if (last - first >= 2) {
    text += code(first) + RangeMark + code(last) + ' ';
    return;
  }
  for (int c = first; c <= last; ++c) text += code(c) + ' ';
}

}  // namespace

uint8_t HexDigitValue(uint8_t ch, bool& valid) {
  const uint8_t upper = UpcaseChar(ch);
  valid = true;
  if (upper >= '0' && upper <= '9') return static_cast<uint8_t>(upper - '0');
  if (upper >= 'A' && upper <= 'F') return static_cast<uint8_t>(upper - 'A' + 10);
  valid = false;
  return 255;
}

void ParseIgnoreText(std::string& text, CharSet& set) {
  CharSet result;
  EndWithBlank(text);
  TakeRanges(text, result);
  TakeSingleCodes(text, result);
  set = result;
  text = FormatIgnoreSet(result);
}

std::string FormatIgnoreSet(const CharSet& set) {
  std::string text;
  int runStart = -1;
  for (int c = 0; c <= 255; ++c) {
    if (set[static_cast<size_t>(c)]) {
      if (runStart < 0) runStart = c;
      if (c == 255) AppendRun(text, runStart, c);
    } else if (runStart >= 0) {
      AppendRun(text, runStart, c - 1);
      runStart = -1;
    }
  }
  // Whole, however long: a cut text would stand for fewer codes than the set holds.
  return text;
}

void EditIgnoreList(CharSet& set, std::string& text) {
  SetWindow(1, 1, ScreenCols, Console.ScreenRows);
  ClrScr();
  GotoXY(ChartTitleColumn, 1);
  WriteText(ChartTitle);
  ShowScreenPage(Paths.ChartPath, ChartPage);
  ExplodeBox(1, BoxTop, ScreenCols, PageBottomRow(), BoxTitle, HelpFore(), HelpBack());
  GotoXY(HintColumn, HintRow());
  WriteText(HintLine);
  GotoXY(FieldColumn, FieldRow());
  // A list longer than the field is edited whole, the field scrolling along it.
  bool escaped = false;
  EditLine(text, FieldWidth, escaped);
  // Esc keeps what was typed just as Enter does.
  ParseIgnoreText(text, set);
}
