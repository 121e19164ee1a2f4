#include "config/config_file.h"

#include <vector>

#include "base/settings.h"
#include "base/support_paths.h"
#include "config/ignore_list.h"
#include "platform/files.h"
#include "platform/video.h"
#include "ui/keyboard.h"
#include "ui/message.h"

namespace {

constexpr const char* LoadingNote = "Loading MirrPane.Cnf ...";
constexpr const char* OpenError = "Error reading config file . . .";
constexpr const char* WritingNote = "Writing MirrPane.Cnf ...";
constexpr const char* WriteError = "Error writing MirrPane.cnf . . .";
constexpr const char* LineEnd = "\r\n";

constexpr size_t MaxNumberText = 16;  // a longer run of characters is no number of ours
constexpr int NoLetter = -1;          // an empty line or the end of the file: in no line's letters
constexpr const char* Blanks = " \t";

// The configuration file's lines and the next one to read; past the last, the file has ended.
struct ConfigLines {
  std::vector<std::string> lines;
  size_t next = 0;

  bool Ended() const { return next >= lines.size(); }
};

// The whole number written in `text`: an optional sign, then decimal digits or "$" and hex
// digits. It must fit the 16-bit entry (-32768..65535); false when it is no such number.
bool ParseNumber(const std::string& text, int& value) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i >= text.size()) return false;
  long magnitude = 0;
  for (; i < text.size(); ++i) {
    bool valid = false;
    const uint8_t digit = HexDigitValue(static_cast<uint8_t>(text[i]), valid);
    if (!valid || digit >= base) return false;
    magnitude = magnitude * base + digit;
    if (magnitude > 65535) return false;
  }
  const long number = negative ? -magnitude : magnitude;
  if (number < -32768) return false;
  value = static_cast<int>(number);
  return true;
}

// A number line: blanks, tabs and line ends are skipped up to the number, and the rest of its
// line after it. At the end of the file the number reads as 0.
bool ReadNumberLine(ConfigLines& in, int& value) {
  while (!in.Ended()) {
    const std::string& line = in.lines[in.next++];
    const size_t start = line.find_first_not_of(Blanks);
    if (start == std::string::npos) continue;
    const size_t end = line.find_first_of(Blanks, start);
    const size_t length = (end == std::string::npos ? line.size() : end) - start;
    return length <= MaxNumberText && ParseNumber(line.substr(start, length), value);
  }
  value = 0;
  return true;
}

// A letter line: its very first character, NoLetter for an empty line or none.
int ReadLetterLine(ConfigLines& in) {
  if (in.Ended()) return NoLetter;
  const std::string& line = in.lines[in.next++];
  return line.empty() ? NoLetter : static_cast<uint8_t>(line[0]);
}

// The ignore-list line, whole: the text of a large set is longer than 255 characters. False at
// the end of the file.
bool ReadWholeLine(ConfigLines& in, std::string& line) {
  if (in.Ended()) return false;
  line = in.lines[in.next++];
  return true;
}

// Reads the line of `row` and applies its value; false when it holds no valid value.
bool TakeLine(ConfigLines& in, const SettingRow& row) {
  switch (row.kind) {
    case SettingKind::Colour: {
      int value = 0;
      if (!ReadNumberLine(in, value) || (value & 255) > row.maxValue) return false;
      SetColourEntry(row.entry, value & 255);
      return true;
    }
    case SettingKind::IgnoreList: {
      std::string text;
      if (!ReadWholeLine(in, text)) return false;
      // An empty line is the empty set, as the writer writes it; text that gives no code is not.
      const bool empty = text.empty();
      CharSet set;
      ParseIgnoreText(text, set);
      if (set.none() && !empty) return false;
      Modes.IgnoreSet = set;
      return true;
    }
    default: {
      const int c = ReadLetterLine(in);
      const int choice = c == NoLetter ? -1 : ChoiceOf(row, static_cast<uint8_t>(c));
      if (choice < 0) return false;
      ApplyChoice(row, choice);
      // A flashing highlight is made by the foreground's flashing bit.
      if (row.entry == HiliteModeEntry && choice == 0) MakeHiliteFlashing();
      return true;
    }
  }
}

// The written form of the line of `row`, without its line end.
std::string LineText(const SettingRow& row) {
  switch (row.kind) {
    case SettingKind::Colour: {
      const std::string number = std::to_string(SettingsBlock[row.entry].value[0]);
      return std::string(number.size() < 2 ? 2 - number.size() : 0, ' ') + number +
             row.lineTexts[0];
    }
    case SettingKind::Width:
      return std::to_string(Modes.HexWidth) + row.lineTexts[0];
    case SettingKind::IgnoreList:
      return FormatIgnoreSet(Modes.IgnoreSet);
    default:
      return row.lineTexts[CurrentChoice(row)];
  }
}

}  // namespace

std::string ConfigFileText() {
  std::string text;
  for (const SettingRow& row : SettingsTable) text += LineText(row) + LineEnd;
  return text;
}

int ReadConfigFile(const std::string& path, std::vector<int>& badLines) {
  ConfigLines in;
  const int error = ReadTextLines(path, in.lines);
  if (error != FileOk) return error;
  // Every line is tried; a bad one leaves its setting as it was.
  for (int line = 1; line <= ConfigLineCount; ++line)
    if (!TakeLine(in, SettingsTable[line - 1])) badLines.push_back(line);
  return FileOk;
}

int LoadConfig(const std::string& path) {
  MessageBox(LoadingNote, false, false);
  // The reports are listed in the box, which scrolls. The screen only reaches the terminal when
  // the program waits, and the logo covers the box next, so a file with reports holds the box
  // until a key: a setting left as it was must not go unnoticed.
  std::vector<int> badLines;
  const int result = ReadConfigFile(path, badLines);
  if (result != FileOk) WriteLine(OpenError);
  for (const int line : badLines) WriteLine(SettingsTable[line - 1].message);
  if (result != FileOk || !badLines.empty()) GetKey();
  return result;
}

void WriteConfig() {
  MessageBox(WritingNote, false, true);
  if (WriteTextFile(Paths.ConfigPath, ConfigFileText()) != FileOk)
    MessageBox(WriteError, true, true);
}
