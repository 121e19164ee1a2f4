#include "config/config_file.h"

#include <cstring>
#include <vector>

#include "base/settings.h"
#include "base/support_paths.h"
#include "config/ignore_list.h"
#include "platform/files.h"
#include "platform/video.h"
#include "ui/keyboard.h"
#include "ui/message.h"
#include "windows/ignore_patterns.h"

namespace {

constexpr const char* LoadingNote = "Loading MirrPane.Cnf ...";
constexpr const char* OpenError = "Error reading config file . . .";
constexpr const char* WritingNote = "Writing MirrPane.Cnf ...";
constexpr const char* WriteError = "Error writing MirrPane.cnf . . .";
constexpr const char* LineEnd = "\r\n";

constexpr size_t MaxNumberText = 16;  // a longer run of characters is no number of ours
// The longest ignore-list text kept: every code of a set takes at most three characters of its
// written text ("41 ", or "41..5A " for three codes or more), so any set the writer writes fits.
constexpr size_t MaxIgnoreText = 3 * 256;
constexpr size_t MaxPatternText = 1024;  // characters of a pattern line that are read
constexpr int NoLetter = -1;  // an empty line or the end of the file: in no line's letters
constexpr int FileEnd = -1;   // what Peek gives past the last character
constexpr size_t ReadBlockBytes = 65536;

// The block of the configuration file read last. The reader keeps only this and what a line
// needs, so that neither a long line nor a long file makes it hold more.
char ReadBlock[ReadBlockBytes];

// Where the reading of the configuration file stands.
struct ConfigReader {
  int fd = -1;
  int64_t nextOffset = 0;  // where the block after the one held begins in the file
  size_t at = 0;           // the next character in ReadBlock
  size_t held = 0;         // the characters held in ReadBlock
  bool failed = false;     // a read failed: the file counts as ended there
};

// Makes the block hold the next character, reading the next block once it is used up; false at
// the end of the file.
bool Refill(ConfigReader& in) {
  if (in.at < in.held) return true;
  if (in.failed) return false;
  const int64_t got = ReadFileAt(in.fd, in.nextOffset, ReadBlock, ReadBlockBytes);
  in.failed = got < 0;
  in.at = 0;
  in.held = got > 0 ? static_cast<size_t>(got) : 0;
  in.nextOffset += static_cast<int64_t>(in.held);
  return in.held > 0;
}

// The next character, without taking it; FileEnd at the end of the file.
int Peek(ConfigReader& in) {
  return Refill(in) ? static_cast<uint8_t>(ReadBlock[in.at]) : FileEnd;
}

// Whether `c` ends a line: CR and LF do, alone or as a pair.
bool IsLineEnd(int c) {
  return c == '\r' || c == '\n';
}

// Whether `c` is a blank that may stand around a number.
bool IsBlank(int c) {
  return c == ' ' || c == '\t';
}

// Takes the line end at the reader: CR, LF, or CR and LF together.
void TakeLineEnd(ConfigReader& in) {
  const int c = Peek(in);
  if (!IsLineEnd(c)) return;
  ++in.at;
  if (c == '\r' && Peek(in) == '\n') ++in.at;
}

// Where the first CR or LF among `length` characters is; `length` when there is none.
size_t FindLineEnd(const char* text, size_t length) {
  const auto* lf = static_cast<const char*>(std::memchr(text, '\n', length));
  const size_t lfAt = lf == nullptr ? length : static_cast<size_t>(lf - text);
  const auto* cr = static_cast<const char*>(std::memchr(text, '\r', lfAt));
  return cr == nullptr ? lfAt : static_cast<size_t>(cr - text);
}

// Passes over the rest of the line and its end, a block at a time.
void SkipRestOfLine(ConfigReader& in) {
  while (Refill(in)) {
    const size_t length = in.held - in.at;
    const size_t end = FindLineEnd(ReadBlock + in.at, length);
    in.at += end;
    if (end < length) {
      TakeLineEnd(in);
      return;
    }
  }
}

// Reads the next line into `line`, at most `keep` characters of it (the rest is passed over);
// false at the end of the file. A last line without a line end counts.
bool ReadLine(ConfigReader& in, std::string& line, size_t keep) {
  line.clear();
  if (Peek(in) == FileEnd) return false;
  for (int c = Peek(in); c != FileEnd && !IsLineEnd(c) && line.size() < keep; c = Peek(in)) {
    line += static_cast<char>(c);
    ++in.at;
  }
  SkipRestOfLine(in);
  return true;
}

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
// line after it. At the end of the file the number reads as 0; where a read failed, it is none.
bool ReadNumberLine(ConfigReader& in, int& value) {
  while (IsBlank(Peek(in)) || IsLineEnd(Peek(in))) ++in.at;
  if (Peek(in) == FileEnd) {
    value = 0;
    return !in.failed;
  }
  std::string text;
  for (int c = Peek(in);
       c != FileEnd && !IsBlank(c) && !IsLineEnd(c) && text.size() <= MaxNumberText; c = Peek(in)) {
    text += static_cast<char>(c);
    ++in.at;
  }
  SkipRestOfLine(in);
  return text.size() <= MaxNumberText && ParseNumber(text, value);
}

// A letter line: its very first character, NoLetter for an empty line or none.
int ReadLetterLine(ConfigReader& in) {
  std::string line;
  if (!ReadLine(in, line, 1) || line.empty()) return NoLetter;
  return static_cast<uint8_t>(line[0]);
}

// Reads the line of `row` and applies its value; false when it holds no valid value.
bool TakeLine(ConfigReader& in, const SettingRow& row) {
  switch (row.kind) {
    case SettingKind::Colour: {
      int value = 0;
      if (!ReadNumberLine(in, value) || (value & 255) > row.maxValue) return false;
      SetColourEntry(row.entry, value & 255);
      return true;
    }
    case SettingKind::IgnoreList: {
      std::string text;
      if (!ReadLine(in, text, MaxIgnoreText)) return false;
      // An empty line is the empty set, as the writer writes it; text that gives no code is not.
      const bool empty = text.empty();
      CharSet set;
      ParseIgnoreText(text, set);
      if (set.none() && !empty) return false;
      Modes.IgnoreSet = set;
      return true;
    }
    case SettingKind::Pattern: {
      // The first pattern line begins the list anew, whatever the lines hold.
      if (row.maxValue == 0) Modes.IgnorePatterns.clear();
      std::string text;
      if (!ReadLine(in, text, MaxPatternText)) return false;
      std::string error;
      if (!text.empty() && !CompilePatterns({text}, error)) return false;
      if (!text.empty()) Modes.IgnorePatterns.push_back(text);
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
    case SettingKind::Pattern: {
      const auto place = static_cast<size_t>(row.maxValue);
      return place < Modes.IgnorePatterns.size() ? Modes.IgnorePatterns[place] : "";
    }
    default:
      return row.lineTexts[CurrentChoice(row)];
  }
}

}  // namespace

std::string ConfigFileText() {
  std::string text;
  for (int line = 1; line <= AllConfigLineCount; ++line)
    text += LineText(ConfigLineRow(line)) + LineEnd;
  return text;
}

int ReadConfigFile(const std::string& path, std::vector<int>& badLines) {
  int error = FileOk;
  ConfigReader in;
  in.fd = OpenReadOnlyFile(path, error);
  if (in.fd < 0) return error;
  // Every line is tried; a bad one leaves its setting as it was.
  for (int line = 1; line <= ConfigLineCount; ++line)
    if (!TakeLine(in, SettingsTable[line - 1])) badLines.push_back(line);
  // A line after the sixteenth that the file does not have (a file of an older version), or that
  // is empty (an editor's last line end), is no fault: its setting takes its built-in choice.
  for (int line = ConfigLineCount + 1; line <= AllConfigLineCount; ++line) {
    const SettingRow& row = ConfigLineRow(line);
    if (Peek(in) == FileEnd || IsLineEnd(Peek(in))) {
      TakeLineEnd(in);
      ApplyLaterDefault(row);
    } else if (!TakeLine(in, row)) {
      badLines.push_back(line);
    }
  }
  CloseFile(in.fd);
  return in.failed ? ReadFault : FileOk;
}

int LoadConfig(const std::string& path) {
  MessageBox(LoadingNote, false, false);
  // The reports are listed in the box, which scrolls. The screen only reaches the terminal when
  // the program waits, and the logo covers the box next, so a file with reports holds the box
  // until a key: a setting left as it was must not go unnoticed.
  std::vector<int> badLines;
  const int result = ReadConfigFile(path, badLines);
  if (result != FileOk) WriteLine(OpenError);
  for (const int line : badLines) WriteLine(ConfigLineRow(line).message);
  if (result != FileOk || !badLines.empty()) GetKey();
  return result;
}

void WriteConfig() {
  MessageBox(WritingNote, false, true);
  if (WriteTextFile(Paths.ConfigPath, ConfigFileText()) != FileOk)
    MessageBox(WriteError, true, true);
}
