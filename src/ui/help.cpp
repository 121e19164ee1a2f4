#include "ui/help.h"

#include "base/geometry.h"
#include "base/settings.h"
#include "base/support_paths.h"
#include "base/version.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "ui/file_check.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

constexpr int PageFirstRow = 2;  // a page's first line goes onto this screen row
constexpr int PromptRow = 21;    // the help page's last line, where its prompt stands
constexpr int NoteRow = 24;      // the row of the "Error reading" notes, below the help box
constexpr int ChartLastRow = PageFirstRow + ChartRecordSize / VideoCols - 1;
constexpr int CenterWidth = 78;     // every line here is centred over this many columns
constexpr int MissingFileMs = 750;  // how long the note about a missing file stays

constexpr const char* MissingFileNote = "Error reading:  ";  // the file is not there
constexpr const char* UnreadableNote = "Error reading: ";    // it is there but cannot be read
constexpr const char* ContinuePrompt = "Press any key to continue . . .";
constexpr const char* ContinueOrSkipPrompt =
    "Press any key to continue (Esc to skip commercial) . . .";

// The about screen's lines, by row of its window; the version follows the first one's text.
struct AboutLine {
  int row;
  const char* text;
  bool withVersion = false;
};
constexpr AboutLine AboutLines[] = {
    {4, "Mirrorpane Version ", true},
    {6, "Side by Side File Compare"},
    {7, "for the"},
    {8, "IBM PC and Compatibles"},
    {17, "If you like Mirrorpane, please pass it on . . ."},
    {19, "Press any key to return to Mirrorpane . . ."},
};

// Outcome of fetching one page of a page file.
enum class PageRead { Missing, Unreadable, Read };

// Reads page `page` of the records of `recordSize` bytes in the file at `path` into `cells`;
// what the file does not hold of the page stays blank.
PageRead ReadPage(const std::string& path, int recordSize, int page, std::string& cells) {
  if (!FileExists(path)) {
    cells.assign(static_cast<size_t>(recordSize), ' ');
    return PageRead::Missing;
  }
  // A FIFO or device under the file's name is refused; a short or missing page leaves the cells
  // the read does not reach blank.
  return ReadFileRecord(path, page, recordSize, cells) == FileOk ? PageRead::Read
                                                                 : PageRead::Unreadable;
}

// Writes the page's characters from row 2 on, 80 to a row, leaving every attribute as it was.
void WritePageCells(const std::string& cells) {
  for (size_t i = 0; i < cells.size(); ++i) {
    const int row = PageFirstRow + static_cast<int>(i) / VideoCols;
    if (row > ConsoleRows) break;
    CellAt(static_cast<int>(i) % VideoCols + 1, row)[0] = static_cast<uint8_t>(cells[i]);
  }
}

// The note about a chart file: on row 24, or on the chart's own last row where the smallest
// screen has the bottom border of the ignore editor's box on row 24.
int ChartNoteRow() {
  return Console.ScreenRows > NoteRow ? NoteRow : ChartLastRow;
}

// The note on row `row` about a page file that could not be shown, over the whole screen.
void ShowReadError(PageRead outcome, const std::string& path, int row) {
  Beep();
  SetWindow(1, 1, ScreenCols, Console.ScreenRows);
  CenterLine(row, CenterWidth,
             (outcome == PageRead::Missing ? MissingFileNote : UnreadableNote) + path);
  if (outcome == PageRead::Missing) Delay(MissingFileMs);
}

}  // namespace

// Shows help page `page` in the help box with its prompt; from the main help, the about screen.
void ShowHelp(int page) {
  ExplodeBox(1, 1, 80, 22, "[ Help ]", HelpFore(), HelpBack());
  SetWindow(1, 1, ScreenCols, Console.ScreenRows);
  std::string cells;
  const PageRead outcome = ReadPage(Paths.HelpPath, HelpRecordSize, page, cells);
  if (outcome == PageRead::Read)
    WritePageCells(cells);
  else
    ShowReadError(outcome, Paths.HelpPath, NoteRow);
  // A missing file was noted for a moment; no key is awaited then.
  if (outcome != PageRead::Missing) {
    GotoXY(1, PromptRow);
    if (Console.ConfigActive) {
      CenterLine(PromptRow, CenterWidth, ContinuePrompt);
      GetKey();
    } else {
      CenterLine(PromptRow, CenterWidth, ContinueOrSkipPrompt);
      if (GetKey() != KeyEsc) ShowAbout();
    }
  }
  SetWindow(2, 2, 77, PageBottomRow());
  UseMainColours();
}

// The about screen inside the help box, in the help colours; waits for a key.
void ShowAbout() {
  SetWindow(2, 2, 79, 21);
  ClrScr();
  for (const AboutLine& line : AboutLines)
    CenterLine(line.row, CenterWidth,
               std::string(line.text) + (line.withVersion ? ProgramVersion : ""));
  GetKey();
}

// Writes chart page `page` of the file at `path` onto rows 2 to 20, or notes why it cannot.
void ShowScreenPage(const std::string& path, int page) {
  std::string cells;
  const PageRead outcome = ReadPage(path, ChartRecordSize, page, cells);
  if (outcome == PageRead::Read)
    WritePageCells(cells);
  else
    ShowReadError(outcome, path, ChartNoteRow());
  UseMainColours();
}
