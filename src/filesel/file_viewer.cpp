#include "filesel/file_viewer.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "base/geometry.h"
#include "base/settings.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

constexpr int ViewLeft = 3;  // the view window: columns 3 to 77 from row 3 down
constexpr int ViewTop = 3;
constexpr int ViewRight = 77;
constexpr int ViewLineChars = 74;  // characters shown of each line
constexpr int CenterWidth = 76;    // the prompts are centred over this many columns

constexpr char Bell = 7;
constexpr std::string_view CutMark = "...";
constexpr const char* ErrorOpen = "[ ";
constexpr const char* ErrorReading = "Error reading ";
constexpr const char* ErrorClose = ", press any key . . . ]";
constexpr const char* ViewingText = "Viewing ";
constexpr const char* PagePrompt = "Press [Esc] to Quit, any other key to continue . . .";
constexpr const char* EndOfFileMark = "                 =============> End of file <==========";
constexpr const char* FinishedText = "Finished viewing file,";
constexpr const char* ReturnPrompt = "Press any key to return to filenames . . .";

// The two prompt rows below the view window, where the pick list has its prompt and its Esc line.
int NameRow() {
  return PickPromptRow();
}
int PromptRow() {
  return PickEscRow();
}

// The glyphs of `prefix` + name + `suffix` in at most `width` columns: a name too long loses its
// beginning, marked by "...", so that the file's own name stays in sight.
std::string FitName(const std::string& prefix, const std::string& name, const std::string& suffix,
                    size_t width) {
  const std::string glyphs = NameGlyphs(name);
  const size_t fixed = prefix.size() + suffix.size();
  if (fixed + glyphs.size() <= width || fixed + CutMark.size() >= width)
    return prefix + glyphs + suffix;
  return prefix + std::string(CutMark) +
         glyphs.substr(glyphs.size() - (width - fixed - CutMark.size())) + suffix;
}

// Blanks columns 2..width of `row` of the current window and writes the glyphs centred there,
// never over column 1 (the box's border); text that does not fit is cut. With `bellAt` inside the
// text, the bell sounds at that place and takes its column in the centring, as a written bell
// character does, but leaves no glyph.
void CenterGlyphs(int row, const std::string& glyphs, size_t bellAt = std::string::npos) {
  const std::string text = glyphs.substr(0, CenterWidth - 1);
  GotoXY(2, row);
  WriteText(std::string(CenterWidth - 1, ' '));
  GotoXY(std::max((CenterWidth - static_cast<int>(text.size())) / 2, 2), row);
  if (bellAt >= text.size()) {
    WriteGlyphs(text);
    return;
  }
  WriteGlyphs(text.substr(0, bellAt));
  SoundBell();
  WriteGlyphs(text.substr(bellAt + 1));
}

// The note about a file that cannot be opened, with the bell; waits for a key.
void ShowOpenError(const std::string& name) {
  SetWindow(1, 1, ScreenCols, Console.ScreenRows);
  const std::string open = std::string(ErrorOpen) + Bell;
  CenterGlyphs(NameRow(), FitName(open + ErrorReading, name, ErrorClose, CenterWidth - 1),
               open.size() - 1);
  GetKey();
}

// The key at the page prompt. The viewer reads forward only: the wheel turned down goes on as
// Down (any key but Esc) does; turned up, and a click, do nothing.
KeyCode PagePromptKey() {
  for (;;) {
    const KeyCode key = GetKeyOrMouse();
    if (!IsMouseEvent(key)) return key;
    if (key == KeyWheelDown) return KeyDown;
  }
}

}  // namespace

void ViewTextFile(const std::string& name, int pageHeight) {
  int error = FileOk;
  TextLineReader reader;
  reader.fd = OpenReadOnlyFile(name, error);
  if (reader.fd < 0) {
    ShowOpenError(name);
    return;
  }
  SetWindow(1, 1, ScreenCols, Console.ScreenRows);
  CenterGlyphs(NameRow(), FitName(ViewingText, name, "", CenterWidth - 1));
  CenterGlyphs(PromptRow(), PagePrompt);

  KeyCode lastKey = ' ';
  int lineCount = 1;
  SetWindow(ViewLeft, ViewTop, ViewRight, ViewTop + pageHeight);
  ClrScr();
  std::string line;
  while (!TextLinesEnded(reader) && lastKey != KeyEsc) {
    bool lineTaken = ReadLineStart(reader, ViewLineChars, line);
    WriteText("\r\n");
    WriteGlyphs(line);
    // The rest of a long line (a disk image may have no line end at all) is skipped a block at a
    // time with a look for a key in between: a key ends the viewing as Esc at a page prompt does.
    while (!lineTaken && lastKey != KeyEsc) {
      if (KeyWaiting()) {
        GetKey();
        lastKey = KeyEsc;
      } else {
        lineTaken = SkipLineRest(reader);
      }
    }
    if (lastKey == KeyEsc) break;
    if (++lineCount == pageHeight) {
      lastKey = PagePromptKey();
      lineCount = 1;
      ClrScr();
    }
  }
  WriteText("\r\n");
  WriteText(EndOfFileMark);
  CloseFile(reader.fd);
  SetWindow(1, 1, ScreenCols, Console.ScreenRows);
  if (lastKey == KeyEsc) return;
  CenterGlyphs(NameRow(), FinishedText);
  CenterGlyphs(PromptRow(), ReturnPrompt);
  GetKey();
}
