#include "shell/command_line.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/geometry.h"
#include "base/settings.h"
#include "base/support_paths.h"
#include "base/version.h"
#include "display/video_mode.h"
#include "platform/files.h"
#include "platform/video.h"
#include "windows/file_window.h"
#include "windows/ignore_patterns.h"

namespace {

constexpr int MaxParameters = 6;  // arguments counted for "Too few Filenames"
constexpr int NameTableSize = 6;
constexpr const char* EndOfSwitches = "--";

// The toggles' letters (the character after "-" or "/").
bool IsToggleLetter(char c) {
  return c == '4' || c == 'w' || c == 'W' || c == '1' || c == 'x' || c == 'X';
}

// "-x", "-wx", "-w-x": the letters go to `letters` when every one is a toggle (a "-" may part
// two of them); false otherwise, and nothing is taken.
bool TakeToggles(const std::string& arg, std::string& letters) {
  std::string taken;
  for (size_t at = 1; at < arg.size(); ++at) {
    const char c = arg[at];
    const bool parting = c == '-' && arg[at - 1] != '-' && at + 1 < arg.size();
    if (IsToggleLetter(c))
      taken += c;
    else if (!parting)
      return false;
  }
  letters += taken;
  return true;
}

// The long switches that take no file name, and what each sets.
struct LongSwitch {
  const char* name;
  void (*take)(CommandLine& line);
};
const LongSwitch LongSwitches[] = {
    {"--report",
     [](CommandLine& line) {
       line.report = true;
       if (line.asked.empty()) line.asked = "--report";
     }},
    {"--count",
     [](CommandLine& line) {
       line.report = true;
       line.countOnly = true;
       line.asked = "--count";
     }},
    {"--realign", [](CommandLine& line) { line.realign = true; }},
    {"--text", [](CommandLine& line) { line.view = ViewSwitch::Text; }},
    {"--hex", [](CommandLine& line) { line.view = ViewSwitch::Hex; }},
    {"--hex80", [](CommandLine& line) { line.view = ViewSwitch::Hex80; }},
    {"--ignore", [](CommandLine& line) { line.ignore = IgnoreSwitch::On; }},
    {"--no-ignore", [](CommandLine& line) { line.ignore = IgnoreSwitch::Off; }},
    {"--ignore-case", [](CommandLine& line) { line.ignoreCase = true; }},
    {"--strip-trailing-cr", [](CommandLine& line) { line.stripTrailingCr = true; }},
    {"--no-config",
     [](CommandLine& line) {
       line.noConfig = true;
       line.configFile.clear();
     }},
};

// The switches that take a value, as the next argument or after "=".
constexpr const char* ConfigSwitch = "--config";
constexpr const char* PatternSwitch = "--ignore-pattern";

// Whether `arg` is the switch `name`, alone or with "=" and its value.
bool TakesValue(const std::string& arg, const std::string& name) {
  return arg == name || arg.rfind(name + "=", 0) == 0;
}

// The value of such a switch: after its "=", or the next argument (which is then taken).
std::string ValueOf(const std::string& arg, const std::string& name,
                    const std::vector<std::string>& arguments, size_t& i) {
  if (arg != name) return arg.substr(name.size() + 1);
  return i + 1 < arguments.size() ? arguments[++i] : "";
}

// "/w", "/x/1", "name/4": every "/" piece after the first "/" is a known switch.
bool IsSlashSwitchForm(const std::string& arg) {
  const size_t first = arg.find('/');
  if (first == std::string::npos) return false;
  for (size_t at = first; at != std::string::npos;) {
    const size_t next = arg.find('/', at + 1);
    const std::string piece =
        arg.substr(at, next == std::string::npos ? std::string::npos : next - at);
    if (piece.size() != 2 || !IsToggleLetter(piece[1])) return false;
    at = next;
  }
  return true;
}

// The names and the DOS switches, six entries at most.
struct NameTable {
  std::string entry[NameTableSize + 1];    // entries 1..6; entry 0 unused
  bool maySwitch[NameTableSize + 1] = {};  // whether entry i may be a DOS switch
  int count = 0;

  void Append(const std::string& text, bool switchForm) {
    ++count;
    entry[count] = text;
    maySwitch[count] = switchForm;
  }
};

// Splits glued switches: "name/w" keeps "name" and appends "/w"; "/w/x" keeps "/w" and appends
// "/x". Entries appended are visited too.
void SplitGluedSwitches(NameTable& table) {
  for (int i = 1; i <= table.count; ++i) {
    if (!table.maySwitch[i]) continue;
    std::string& entry = table.entry[i];
    if (entry[0] != '/') {
      const size_t at = entry.find('/');
      if (at == std::string::npos) continue;
      const std::string rest = entry.substr(at);
      entry.resize(at);
      table.maySwitch[i] = false;  // the name part
      if (table.count < NameTableSize) table.Append(rest, true);
    } else if (entry.size() > 2 && table.count < NameTableSize) {
      const std::string rest = entry.substr(2);
      entry.resize(2);
      table.Append(rest, rest[0] == '/');
    }
  }
}

// Moves the first non-empty entry after `slot` into `slot` when `slot` is empty.
void FillSlot(NameTable& table, int slot) {
  if (!table.entry[slot].empty()) return;
  for (int i = slot + 1; i <= NameTableSize; ++i) {
    if (table.entry[i].empty()) continue;
    table.entry[slot] = table.entry[i];
    table.entry[i].clear();
    return;
  }
}

// Takes the DOS forms and the names of `parameters` ("--" ends the switches there too): the
// switches' letters after those of the dash forms, the count of names and the first two.
void ReadNameTable(const std::vector<std::string>& parameters, CommandLine& line) {
  NameTable table;
  bool switchesEnded = false;
  for (const std::string& arg : parameters) {
    if (table.count >= NameTableSize) break;
    if (!switchesEnded && arg == EndOfSwitches) {
      switchesEnded = true;
      continue;
    }
    table.Append(arg, !switchesEnded && IsSlashSwitchForm(arg) && !PathExists(arg));
  }
  SplitGluedSwitches(table);
  for (int i = 1; i <= table.count; ++i) {
    const std::string& entry = table.entry[i];
    if (!table.maySwitch[i] || entry.size() != 2 || !IsToggleLetter(entry[1])) continue;
    line.letters += entry[1];
    table.entry[i].clear();
  }
  line.names = static_cast<int>(std::count_if(table.entry + 1, table.entry + NameTableSize + 1,
                                              [](const std::string& e) { return !e.empty(); }));
  FillSlot(table, 1);
  FillSlot(table, 2);
  line.name1 = table.entry[1];
  line.name2 = table.entry[2];
}

std::string WithSlash(const std::string& name) {
  return !name.empty() && name.back() == '/' ? name : name + "/";
}

// Whether `name` is a directory (or a link to one): only a directory is reached with a "/"
// after its name.
bool NamesDirectory(const std::string& name) {
  return !name.empty() && PathExists(WithSlash(name));
}

// A directory on one side stands for the file of the other side's name in it, as diff takes
// them. For file 2 the directory with its "/" is the abbreviation its prompt knows, which
// completes it from file 1 once file 1 is known. Two directories are refused.
void PairDirectories(CommandLine& line) {
  if (line.name1.empty() || line.name2.empty()) return;
  const bool directory1 = NamesDirectory(line.name1);
  const bool directory2 = NamesDirectory(line.name2);
  if (directory1 && directory2) {
    line.refused = line.name1 + " and " + line.name2 + " are directories";
  } else if (directory2) {
    line.name2 = WithSlash(line.name2);
  } else if (directory1) {
    const size_t slash = line.name2.rfind('/');
    line.name1 = WithSlash(line.name1) +
                 (slash == std::string::npos ? line.name2 : line.name2.substr(slash + 1));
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

void ApplyToggle(char letter) {
  switch (letter) {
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
      break;
  }
}

}  // namespace

CommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  line.parameters = static_cast<int>(std::min<size_t>(arguments.size(), MaxParameters));
  std::vector<std::string> table;
  // The first answer (--help, --version) or refusal decides; what follows changes nothing of it.
  bool decided = false;
  const auto refuse = [&](const std::string& why) {
    if (decided) return;
    line.refused = why;
    line.helpHint = true;
    decided = true;
  };
  const auto answer = [&](InformationSwitch information) {
    if (decided) return;
    line.information = information;
    decided = true;
  };
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    if (arg == EndOfSwitches) {
      table.insert(table.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i),
                   arguments.end());
      break;
    }
    // An argument that names an existing file or directory is always a name (the platform's
    // rule: a file called "-x" is compared, not read as a switch).
    if (arg.size() < 2 || arg[0] != '-' || PathExists(arg)) {
      table.push_back(arg);
    } else if (arg[1] != '-') {
      if (!TakeToggles(arg, line.letters)) refuse("unknown switch: " + arg);
    } else if (arg == "--help") {
      answer(InformationSwitch::Help);
    } else if (arg == "--version") {
      answer(InformationSwitch::Version);
    } else if (TakesValue(arg, ConfigSwitch)) {
      const std::string file = ValueOf(arg, ConfigSwitch, arguments, i);
      if (file.empty()) {
        refuse("--config needs a file name");
      } else {
        line.configFile = file;
        line.noConfig = false;
      }
    } else if (TakesValue(arg, PatternSwitch)) {
      const std::string pattern = ValueOf(arg, PatternSwitch, arguments, i);
      if (pattern.empty())
        refuse("--ignore-pattern needs a pattern");
      else
        line.patterns.push_back(pattern);
    } else {
      const LongSwitch* known = nullptr;
      for (const LongSwitch& s : LongSwitches)
        if (arg == s.name) known = &s;
      if (known != nullptr)
        known->take(line);
      else
        refuse("unknown switch: " + arg);
    }
  }
  if (decided) return line;
  if (line.realign && !line.report) {
    refuse("--realign needs --report or --count");
    return line;
  }
  if (!line.configFile.empty()) {
    int error = 0;
    const int fd = OpenReadOnlyFile(line.configFile, error);
    if (fd < 0) {
      line.refused = line.configFile + ": " + OpenProblemOf(line.configFile);
      return line;
    }
    CloseFile(fd);
  }
  if (line.patterns.size() > static_cast<size_t>(MaxIgnorePatterns)) {
    refuse("--ignore-pattern: at most " + std::to_string(MaxIgnorePatterns) + " patterns");
    return line;
  }
  std::string patternError;
  if (!line.patterns.empty() && !CompilePatterns(line.patterns, patternError)) {
    line.refused = "--ignore-pattern " + patternError;
    return line;
  }
  ReadNameTable(table, line);
  // With -1 there is no file 2 to pair a directory with.
  if (line.letters.find('1') == std::string::npos) PairDirectories(line);
  return line;
}

std::vector<std::string> ArgumentsOf(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

void SayRefusal(const CommandLine& line) {
  std::fprintf(stderr, "mirrorpane: %s\n", line.refused.c_str());
  if (line.helpHint) std::fputs("Try 'mirrorpane --help' for the switches.\n", stderr);
}

int ParseCommandLine(const CommandLine& line) {
  for (const char letter : line.letters) ApplyToggle(letter);
  switch (line.view) {
    case ViewSwitch::Text:
      Modes.AsciiMode = true;
      break;
    case ViewSwitch::Hex:
    case ViewSwitch::Hex80:
      Modes.AsciiMode = false;
      Modes.HexWidth = line.view == ViewSwitch::Hex ? 24 : 80;
      break;
    case ViewSwitch::None:
      break;
  }
  if (line.ignore != IgnoreSwitch::None) Modes.IgnoreChars = line.ignore == IgnoreSwitch::On;
  if (line.ignoreCase) Modes.IgnoreCase = true;
  if (line.stripTrailingCr) Modes.StripTrailingCr = true;
  // The patterns of the switches stand for those of the configuration file.
  if (!line.patterns.empty()) Modes.IgnorePatterns = line.patterns;
  Paths.Name1 = line.name1;
  Paths.Name2 = line.name2;
  return line.names;
}

namespace {

// Control characters other than tab, line feed, form feed and carriage return.
bool IsBinaryByte(unsigned char c) {
  return c <= 8 || c == 11 || (c >= 14 && c <= 31);
}

// Whether the first `limit` bytes of a file look like text. Only regular files are read (a FIFO
// would block the start); anything else counts as unreadable. A file of fewer than five bytes
// looks like text only when `shortMayBeText` and none of them is binary.
bool LooksLikeText(const std::string& name, int limit, bool shortMayBeText) {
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
  if (shortMayBeText && n < 5) return binary == 0;
  return n / 5 > binary;
}

}  // namespace

void DetectTextOrBinary(const std::string& name1, const std::string& name2, bool shortMayBeText) {
  Modes.AsciiMode = LooksLikeText(name1, 30, shortMayBeText);
  if (Modes.AsciiMode && !Comparison.SingleFile)
    Modes.AsciiMode = LooksLikeText(name2, 29, shortMayBeText);
}
