#include "commands/find_command.h"

#include <algorithm>

#include "base/geometry.h"
#include "base/settings.h"
#include "commands/hex_entry.h"
#include "commands/search_file.h"
#include "commands/search_memory.h"
#include "display/screen_layout.h"
#include "platform/video.h"
#include "ui/keyboard.h"
#include "ui/line_editor.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "windows/file_window.h"

namespace {

constexpr char TextTitle[] = "[ Find a String ]";
constexpr char HexTitle[] = "[ Find a Hex String ]";
constexpr char WhichFileQuestion[] = "Which File? ([1]/[2]/[B]oth) <B>";
constexpr char IgnoreCaseQuestion[] = "Ignore Case? ([Y]/[N]) < >";
constexpr char TextPromptTitle[] = "[ ASCII Mode ]";
constexpr char HexPromptTitle[] = "[ Hex Mode ]";
constexpr char TextPrompt[] = " What String? (w/o quotes) ";
constexpr char HexPrompt[] = "Enter Hex String? (4 2B \"str's\",'\"Hi\"') ";
constexpr char SearchingTitle[] = "[ Searching File   ]";
constexpr char KeyStoppedText[] = "Key pressed, search stopped...";
constexpr char EndOfFile1Text[] = "Not found.  Reached end of the file 1, search stopped...";
constexpr char EndOfFile2Text[] = "Not found.  Reached end of the file 2, search stopped...";
constexpr char EndOfFileText[] = "Not found.  Reached end of the file, search stopped...";
constexpr char EndOfFilesText[] = "Not found.  Reached end of the files, search stopped...";

constexpr int QuestionLeft = 14, QuestionRight = 66;  // the question box's columns
constexpr int QuestionWidth = 52;                     // CenterLine width inside it
constexpr int SearchLineWidth = 77;                   // CenterLine width of the wide boxes
constexpr int EntryWidth = 30;                        // the edit field of both prompts
constexpr int FileDigitColumn = 19;                   // the first blank after "[ Searching File"

// The frame of the box a question or prompt opens in, centred on the middle row.
int BoxTop() {
  return Console.MiddleRow - 2;
}
int BoxBottom() {
  return Console.MiddleRow + 2;
}

// A set of allowed answers.
CharSet Answers(std::initializer_list<uint8_t> codes) {
  CharSet set;
  for (uint8_t c : codes) set.set(c);
  return set;
}

// Asks which file to search; false when the question was left with Esc.
bool AskWhichFile(const char* title) {
  ExplodeBox(QuestionLeft, BoxTop(), QuestionRight, BoxBottom(), title, HelpFore(), HelpBack());
  GotoXY(4, 2);
  CenterLine(2, QuestionWidth, WhichFileQuestion);
  GotoXY(WhereX() - 2, WhereY());
  const KeyCode answer = AskKey(Answers({KeyEnter, KeyEsc, '1', '2', 'B', 'b'}), 'B');
  if (answer == KeyEsc) return false;
  Search.LastFileChoice = static_cast<char>(answer);
  return true;
}

// Asks whether to ignore case, offering the last answer; false when left with Esc.
bool AskIgnoreCase(const char* title) {
  ExplodeBox(QuestionLeft, BoxTop(), QuestionRight, BoxBottom(), title, HelpFore(), HelpBack());
  GotoXY(4, 2);
  CenterLine(2, QuestionWidth, IgnoreCaseQuestion);
  GotoXY(WhereX() - 2, WhereY());
  WriteText(std::string(1, Search.LastIgnoreCase));
  GotoXY(WhereX() - 1, WhereY());
  const KeyCode answer =
      AskKey(Answers({KeyEnter, KeyEsc, 'N', 'Y'}), static_cast<uint8_t>(Search.LastIgnoreCase));
  if (answer == KeyEsc) return false;
  Search.LastIgnoreCase = static_cast<char>(answer);
  return true;
}

// Opens the wide box of the prompts and the search, titled `title`.
void OpenWideBox(const char* title) {
  ExplodeBox(1, BoxTop(), ScreenCols, BoxBottom(), title, HelpFore(), HelpBack());
}

// The text prompt; false when it was cancelled or left empty.
bool AskText() {
  OpenWideBox(TextPromptTitle);
  GotoXY(1, 2);
  WriteText(TextPrompt);
  bool escaped = false;
  EditLine(Search.Memory.textEntry, EntryWidth, escaped);
  if (escaped || Search.Memory.textEntry.empty()) return false;
  Search.Memory.bytes = Search.Memory.textEntry;
  Search.Memory.hexEntry = Search.Memory.textEntry;
  return true;
}

// The hex prompt, offering the last entry tidied; false when it was cancelled or left empty or
// gave no bytes.
bool AskHex() {
  OpenWideBox(HexPromptTitle);
  GotoXY(1, 2);
  WriteText(HexPrompt);
  Search.Memory.hexField = Search.Memory.hexEntry;
  bool escaped = false;
  EditLine(Search.Memory.hexField, EntryWidth, escaped);
  if (escaped || Search.Memory.hexField.empty()) return false;
  Search.Memory.textEntry = Search.Memory.hexField;
  Search.Memory.hexEntry = Search.Memory.hexField;
  ParseHexEntry(Search.Memory.hexEntry, Search.Memory.hexField);
  Search.Memory.bytes = Search.Memory.hexField;
  if (Search.Memory.bytes.empty()) return false;
  Comparison.MarkOffset = 0;
  return true;
}

// Whether a search of the current view is remembered for Alt-F. After a prompt cancelled with
// Esc, Alt-F searches again for the bytes of the last search that ran; nothing is remembered
// before the first search has run, whatever a cancelled prompt left in its field.
bool SearchRemembered() {
  if (Search.Memory.bytes.empty()) return false;
  return Modes.AsciiMode ? !Search.Memory.textEntry.empty() : !Search.Memory.hexField.empty();
}

// Searches one file, naming it in the title of the searching box.
void SearchOne(int file) {
  SetWindow(1, 1, ScreenCols, Console.ScreenRows);
  TextAttr = static_cast<uint8_t>(HelpFore() + 16 * (HelpBack() & 7));
  GotoXY(FileDigitColumn, BoxTop());
  WriteText(file == 1 ? "1" : "2");
  const bool ignoreCase = Search.LastIgnoreCase == 'Y';
  if (file == 1)
    SearchFile(Search.Memory.bytes, ignoreCase, Comparison.WindowOne, 1, Comparison.Found1);
  else
    SearchFile(Search.Memory.bytes, ignoreCase, Comparison.WindowTwo, FileTwoFrameRow(),
               Comparison.Found2);
}

// Whether the text service would act on byte c instead of showing its glyph.
bool ActsOn(char c) {
  return c == '\a' || c == '\b' || c == '\n' || c == '\r';
}

// CenterLine for a text that may hold any byte (the search bytes, a typed entry): every byte is
// shown as its glyph, bell, backspace, line feed and carriage return included.
void CenterGlyphs(int row, const std::string& text) {
  std::string shown = text;
  std::replace_if(shown.begin(), shown.end(), ActsOn, ' ');
  CenterLine(row, SearchLineWidth, shown);
  // The text ends at the cursor; the cells it took get the bytes that were blanked.
  const int end = WindowLeft() + WhereX() - 1;
  const int y = WindowTop() + WhereY() - 1;
  const int start = end - static_cast<int>(text.size());
  if (start < WindowLeft()) return;
  for (size_t i = 0; i < text.size(); ++i)
    if (ActsOn(text[i])) *CellAt(start + static_cast<int>(i), y) = static_cast<uint8_t>(text[i]);
}

// Runs the search over the chosen files and reports how it ended.
void RunSearch() {
  OpenWideBox(SearchingTitle);
  CenterGlyphs(2, "Searching for [" + Search.Memory.bytes + "]");
  if (!Modes.AsciiMode) CenterGlyphs(3, "Original Entry: [" + Search.Memory.textEntry + "]");
  if (Search.LastFileChoice != '2') SearchOne(1);
  if (Search.LastFileChoice != '1') SearchOne(2);
  const std::string message = SearchEndMessage();
  if (!message.empty()) MessageBox(message, true, true);
}

// Whether the search of a file ended at its end without a hit.
bool EndedWithoutHit(const FileWindow& w, bool found) {
  return w.atEnd && !found;
}

}  // namespace

void ClearSearchMemory() {
  Search.Memory = {};
}

std::string SearchEndMessage() {
  if (KeyWaiting()) return KeyStoppedText;
  if (Comparison.Zoomed) {
    if (Comparison.ZoomFile == 1 && EndedWithoutHit(Comparison.WindowOne, Comparison.Found1))
      return EndOfFile1Text;
    if (Comparison.ZoomFile == 2 && EndedWithoutHit(Comparison.WindowTwo, Comparison.Found2))
      return EndOfFile2Text;
    return "";
  }
  const bool end1 = EndedWithoutHit(Comparison.WindowOne, Comparison.Found1);
  const bool end2 = EndedWithoutHit(Comparison.WindowTwo, Comparison.Found2);
  if ((Search.LastFileChoice == '1' && end1) || (Search.LastFileChoice == '2' && end2))
    return EndOfFileText;
  if (Search.LastFileChoice == 'B' && (end1 || end2)) return EndOfFilesText;
  return "";
}

void FindCommand(bool repeat) {
  const char* title = Modes.AsciiMode ? TextTitle : HexTitle;
  bool go = true;
  if (Comparison.SingleFile || Comparison.Zoomed) {
    Search.LastFileChoice = (Comparison.SingleFile || Comparison.ZoomFile == 1) ? '1' : '2';
  } else if (!repeat || Search.LastFileChoice == 0) {
    go = AskWhichFile(title);
  }
  if (go && !repeat) go = AskIgnoreCase(title);
  if (go && (!repeat || !SearchRemembered())) go = Modes.AsciiMode ? AskText() : AskHex();
  if (go) RunSearch();
  RedrawScreen(false);
}
