// A test probe for the terminal platform: starts the terminal session, shows every key it decodes
// (code and shift state) through video memory and the presenter, and ends on "q" pressed twice.
// "!" runs the program named by MP_PROBE_CHILD with the terminal handed over.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "platform/keys.h"
#include "platform/terminal.h"
#include "platform/video.h"

namespace {

constexpr int HistoryTop = 4;        // first row of the list of keys
constexpr int HistoryRows = 18;      // keys listed, newest first
constexpr uint8_t TitleAttr = 0x1E;  // yellow on blue
constexpr uint8_t PlainAttr = 0x07;

// Writes text at (x, y) in attribute attr through the text window service.
void WriteAt(int x, int y, const std::string& text, uint8_t attr) {
  TextAttr = attr;
  GotoXY(x, y);
  WriteText(text);
}

void ClearRow(int y) {
  WriteAt(1, y, std::string(80, ' '), PlainAttr);
}

const char* ChildResultName(ChildResult result) {
  switch (result) {
    case ChildResult::Ran:
      return "Ran";
    case ChildResult::NotFound:
      return "NotFound";
    case ChildResult::NoMemory:
      return "NoMemory";
    case ChildResult::OtherError:
      return "OtherError";
  }
  return "?";
}

// The title row, the glyph row and the colour row that the tests read back.
void DrawFixedRows() {
  WriteAt(1, 1, std::string(80, ' '), TitleAttr);
  WriteAt(2, 1, "Key probe  pid " + std::to_string(getpid()) + "  q q ends", TitleAttr);
  std::string glyphs;
  for (int c : {1, 2, 3, 20, 21, 127, 176, 177, 178, 179, 196, 201, 205, 219, 224, 227, 254})
    glyphs += static_cast<char>(c);
  WriteAt(1, 24, "glyphs ", PlainAttr);
  WriteAt(8, 24, glyphs, PlainAttr);
  WriteAt(1, 25, "colours", PlainAttr);
  const uint8_t attrs[] = {0x01, 0x04, 0x06, 0x1E, 0x4F, 0x70, 0x08, 0x8E};
  for (int i = 0; i < 8; ++i)
    WriteAt(9 + i * 2, 25, std::string(1, static_cast<char>('A' + i)), attrs[i]);
}

void ShowHistory(const std::deque<std::string>& history) {
  for (int i = 0; i < HistoryRows; ++i) {
    ClearRow(HistoryTop + i);
    if (i < static_cast<int>(history.size())) WriteAt(1, HistoryTop + i, history[i], PlainAttr);
  }
}

}  // namespace

int main() {
  std::string error;
  if (!StartTerminal(error)) {
    std::fprintf(stderr, "mirrorpane: %s\n", error.c_str());
    return 1;
  }
  SetTextMode(25);
  DrawFixedRows();
  WriteAt(1, 2, "ready", PlainAttr);
  std::deque<std::string> history;
  long count = 0;
  bool lastWasQ = false;
  for (;;) {
    const KeyEvent key = ReadKeyEvent();
    ++count;
    char line[64];
    std::snprintf(line, sizeof line, "#%ld key %d shift %d", count, key.code, key.shift);
    ClearRow(2);
    WriteAt(1, 2, line, PlainAttr);
    history.push_front(line);
    if (history.size() > HistoryRows) history.pop_back();
    ShowHistory(history);
    if (key.code == '!') {
      const char* child = std::getenv("MP_PROBE_CHILD");
      const ChildResult result = RunChildProgram(child ? child : "");
      ClearRow(3);
      WriteAt(1, 3, std::string("child ") + ChildResultName(result), PlainAttr);
    }
    if (key.code == 'q' && lastWasQ) break;
    lastWasQ = key.code == 'q';
  }
  EndTerminal();
  PrintRowsAsLines(1, 2, 2);
  EndProgram(0);
}
