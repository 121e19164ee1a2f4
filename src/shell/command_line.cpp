#include "shell/command_line.h"

#include <algorithm>
#include <array>

#include "base/geometry.h"
#include "base/settings.h"
#include "base/support_paths.h"
#include "base/version.h"
#include "display/video_mode.h"
#include "platform/files.h"
#include "platform/video.h"
#include "windows/file_window.h"

namespace {

constexpr int NameTableSize = 6;
std::string NameTable[NameTableSize + 1];  // entries 1..6; entry 0 unused

// Whether entry i may be a switch (names that exist or follow "--" never are).
std::array<bool, NameTableSize + 1> MayBeSwitch{};
int EntryCount = 0;

// The switch letters the program knows (second character of a switch entry).
bool IsKnownSwitchLetter(char c) {
  return c == '4' || c == 'w' || c == 'W' || c == '1' || c == 'x' || c == 'X';
}

// "/w", "/x/1", "name/4": every "/" piece after the first "/" is a known switch.
bool IsSlashSwitchForm(const std::string& arg) {
  const size_t first = arg.find('/');
  if (first == std::string::npos) return false;
  for (size_t at = first; at != std::string::npos;) {
    const size_t next = arg.find('/', at + 1);
    const std::string piece =
        arg.substr(at, next == std::string::npos ? std::string::npos : next - at);
    if (piece.size() != 2 || !IsKnownSwitchLetter(piece[1])) return false;
    at = next;
  }
  return true;
}

void AppendEntry(const std::string& text, bool maySwitch) {
  ++EntryCount;
  NameTable[EntryCount] = text;
  MayBeSwitch[EntryCount] = maySwitch;
}

// Splits glued switches: "name/w" keeps "name" and appends "/w"; "/w/x" keeps "/w" and appends
// "/x". The "-" forms glue the same way ("-w-x").
void SplitGluedSwitches() {
  for (int i = 1; i <= EntryCount; ++i) {
    if (!MayBeSwitch[i]) continue;
    std::string& entry = NameTable[i];
    const char mark = entry[0] == '-' ? '-' : '/';
    const size_t at = entry.find(mark, entry[0] == mark ? 1 : 0);
    if (entry[0] != mark) {
      if (at == std::string::npos) continue;
      const std::string rest = entry.substr(at);
      entry.resize(at);
      MayBeSwitch[i] = false;  // the name part
      if (EntryCount < NameTableSize) AppendEntry(rest, true);
    } else if (entry.size() > 2 && EntryCount < NameTableSize) {
      const std::string rest = entry.substr(2);
      entry.resize(2);
      AppendEntry(rest, rest[0] == mark);
    }
  }
}

// The tall mode switch: only an EGA-class adapter in 25 rows switches before the names are asked.
void TallModeSwitch() {
  if (Console.AdapterKind != 1 || Console.ScreenRows == 43 || Console.ScreenRows == 49) return;
  SetWindow(1, 1, 80, Console.ScreenRows - 1);
  ClrScr();
  SetTallMode(Console.AdapterKind);
  SetWindow(1, 1, 80, Console.ScreenRows);
  GotoXY(31, Console.ScreenRows);
  WriteText(std::string("Mirrorpane Version ") + ProgramVersion);
}

void ApplySwitches() {
  for (int i = 1; i <= EntryCount; ++i) {
    std::string& entry = NameTable[i];
    if (!MayBeSwitch[i] || entry.size() < 2 || (entry[0] != '/' && entry[0] != '-')) continue;
    switch (entry[1]) {
      case '4':
        TallModeSwitch();
        break;
      case 'W':
      case 'w':
        Modes.WordStarMode = !Modes.WordStarMode;
        break;
      case '1':
        Comparison.Zoomed = true;
        Comparison.SingleFile = true;
        Comparison.ZoomFile = 1;
        break;
      case 'X':
      case 'x':
        Modes.AsciiMode = !Modes.AsciiMode;
        break;
      default:
        continue;  // an unknown switch stays and may end up as a name
    }
    entry.clear();
  }
}

// Moves the first non-empty entry after `slot` into `slot` when `slot` is empty.
void FillSlot(int slot) {
  if (!NameTable[slot].empty()) return;
  for (int i = slot + 1; i <= NameTableSize; ++i) {
    if (NameTable[i].empty()) continue;
    NameTable[slot] = NameTable[i];
    NameTable[i].clear();
    return;
  }
}

}  // namespace

int ParseCommandLine(const std::vector<std::string>& parameters) {
  EntryCount = 0;
  for (auto& e : NameTable) e.clear();
  MayBeSwitch.fill(false);
  bool switchesEnded = false;
  for (const std::string& arg : parameters) {
    if (EntryCount >= NameTableSize) break;
    if (!switchesEnded && arg == "--") {
      switchesEnded = true;
      continue;
    }
    const bool dashSwitch = arg.size() >= 2 && arg[0] == '-';
    const bool maySwitch =
        !switchesEnded && !PathExists(arg) && (dashSwitch || IsSlashSwitchForm(arg));
    AppendEntry(arg, maySwitch);
  }
  SplitGluedSwitches();
  ApplySwitches();
  const auto names = std::count_if(NameTable + 1, NameTable + NameTableSize + 1,
                                   [](const std::string& e) { return !e.empty(); });
  FillSlot(1);
  FillSlot(2);
  Paths.Name1 = NameTable[1];
  Paths.Name2 = NameTable[2];
  return static_cast<int>(names);
}

namespace {

// Control characters other than tab, line feed, form feed and carriage return.
bool IsBinaryByte(unsigned char c) {
  return c <= 8 || c == 11 || (c >= 14 && c <= 31);
}

// Whether the first `limit` bytes of a file look like text. Only regular files are read (a FIFO
// would block the start); anything else counts as unreadable.
bool LooksLikeText(const std::string& name, int limit) {
  char bytes[32];
  int n = 0;
  int error = 0;
  const int fd = OpenReadOnlyFile(name, error);
  if (fd >= 0) {
    n = static_cast<int>(std::max<int64_t>(ReadFileAt(fd, 0, bytes, limit), 0));
    CloseFile(fd);
  }
  int binary = 0;
  for (int i = 0; i < n; ++i) binary += IsBinaryByte(static_cast<unsigned char>(bytes[i]));
  return n / 5 > binary;
}

}  // namespace

void DetectTextOrBinary(const std::string& name1, const std::string& name2) {
  Modes.AsciiMode = LooksLikeText(name1, 30);
  if (Modes.AsciiMode && !Comparison.SingleFile) Modes.AsciiMode = LooksLikeText(name2, 29);
}
