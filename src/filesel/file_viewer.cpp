#include "filesel/file_viewer.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
constexpr int NameRow = 22;        // the two prompt rows below the view window
constexpr int PromptRow = 23;
constexpr int CenterWidth = 76;  // the prompts are centred over this many columns
constexpr int ReadChunk = 65536;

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

// A text file read line by line in chunks; a line ends at CR, CR LF or LF.
struct LineReader {
  int fd = -1;
  int64_t offset = 0;        // file offset of the byte after the buffer
  std::vector<char> buffer;  // bytes read and not yet taken
  size_t next = 0;           // first byte of the buffer not yet taken
  bool failed = false;       // a read went wrong: the file counts as ended
  bool ended = false;        // the last read found the end of the file
};

// Makes sure a byte is waiting in the buffer unless the file has ended; false at the end.
bool FillBuffer(LineReader& r) {
  if (r.next < r.buffer.size()) return true;
  if (r.ended || r.failed) return false;
  r.buffer.resize(ReadChunk);
  const int64_t n = ReadFileAt(r.fd, r.offset, r.buffer.data(), ReadChunk);
  if (n < 0) r.failed = true;
  r.buffer.resize(static_cast<size_t>(std::max<int64_t>(n, 0)));
  r.next = 0;
  r.offset += std::max<int64_t>(n, 0);
  if (n < ReadChunk) r.ended = true;
  return !r.buffer.empty();
}

// Whether the whole file has been taken (or a read failed).
bool AtEnd(LineReader& r) {
  return !FillBuffer(r);
}

// The next line's first `keep` characters; the rest of the line and its end are skipped.
std::string ReadLine(LineReader& r, size_t keep) {
  std::string line;
  while (FillBuffer(r)) {
    const char c = r.buffer[r.next++];
    if (c == '\n') break;
    if (c == '\r') {
      if (FillBuffer(r) && r.buffer[r.next] == '\n') ++r.next;
      break;
    }
    if (line.size() < keep) line += c;
  }
  return line;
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
  CenterGlyphs(NameRow, FitName(open + ErrorReading, name, ErrorClose, CenterWidth - 1),
               open.size() - 1);
  GetKey();
}

}  // namespace

void ViewTextFile(const std::string& name, int pageHeight) {
  int error = FileOk;
  LineReader reader;
  reader.fd = OpenReadOnlyFile(name, error);
  if (reader.fd < 0) {
    ShowOpenError(name);
    return;
  }
  SetWindow(1, 1, ScreenCols, Console.ScreenRows);
  CenterGlyphs(NameRow, FitName(ViewingText, name, "", CenterWidth - 1));
  CenterGlyphs(PromptRow, PagePrompt);

  KeyCode lastKey = ' ';
  int lineCount = 1;
  SetWindow(ViewLeft, ViewTop, ViewRight, ViewTop + pageHeight);
  ClrScr();
  while (!AtEnd(reader) && lastKey != KeyEsc) {
    const std::string line = ReadLine(reader, ViewLineChars);
    WriteText("\r\n");
    WriteGlyphs(line);
    if (++lineCount == pageHeight) {
      lastKey = GetKey();
      lineCount = 1;
      ClrScr();
    }
  }
  WriteText("\r\n");
  WriteText(EndOfFileMark);
  CloseFile(reader.fd);
  SetWindow(1, 1, ScreenCols, Console.ScreenRows);
  if (lastKey == KeyEsc) return;
  CenterGlyphs(NameRow, FinishedText);
  CenterGlyphs(PromptRow, ReturnPrompt);
  GetKey();
}
