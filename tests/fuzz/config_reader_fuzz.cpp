// Feeds arbitrary bytes to the configuration reader as a configuration file and checks what it
// may leave behind: every setting in its range, every report a line number, and settings that
// the writer writes and the reader reads back unchanged and without a report.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/settings.h"
#include "config/config_file.h"
#include "config/ignore_list.h"
#include "platform/files.h"

namespace {

// Stops the run when the reader breaks its contract.
void Require(bool condition) {
  if (!condition) std::abort();
}

// A scratch file for the inputs, made once per run and removed at once: the reader opens it
// through the descriptor's name, so nothing is left behind however the run ends.
int ScratchFd() {
  static const int fd = [] {
    char pattern[] = "/tmp/mp-config-fuzz-XXXXXX";
    const int made = mkstemp(pattern);
    Require(made >= 0);
    unlink(pattern);
    return made;
  }();
  return fd;
}

std::string ScratchPath() {
  return "/proc/self/fd/" + std::to_string(ScratchFd());
}

// Writes the bytes as the whole scratch file (in place: no need for the safe write here).
void WriteScratch(const uint8_t* data, size_t size) {
  Require(ftruncate(ScratchFd(), 0) == 0);
  Require(pwrite(ScratchFd(), data, size, 0) == static_cast<ssize_t>(size));
}

// The settings as the program has them before a file is read.
void StartingSettings() {
  static SettingsEntry defaults[SettingsEntryCount];
  static bool saved = false;
  if (!saved) std::memcpy(defaults, SettingsBlock, sizeof defaults);
  saved = true;
  std::memcpy(SettingsBlock, defaults, sizeof defaults);
  Modes.IgnoreSet = CharSet().set(9).set(10).set(13).set(32);
  Modes.AsciiMode = true;
  Modes.IgnoreChars = Modes.ShowSpecialChars = Modes.BellOn = false;
  DeriveModes(0);
}

// Every setting holds a value the reader can produce.
void CheckRanges() {
  for (const SettingRow& row : SettingsTable) {
    if (row.kind == SettingKind::Colour) Require(SettingsBlock[row.entry].value[0] <= row.maxValue);
    if (row.kind == SettingKind::Toggle || row.kind == SettingKind::Choice) {
      const uint8_t letter = SettingsBlock[row.entry].value[0];
      // The built-in view letter 'T' is no letter of the file's; it stays until a file sets one.
      Require(ChoiceOf(row, letter) >= 0 || (row.entry == ViewEntry && letter == 'T'));
    }
  }
  Require(Modes.HexWidth == 24 || Modes.HexWidth == 80);
  Require(Modes.HiliteMode >= 0 && Modes.HiliteMode <= 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartingSettings();
  WriteScratch(data, size);
  std::vector<int> bad;
  Require(ReadConfigFile(ScratchPath(), bad) == FileOk);
  for (size_t i = 0; i < bad.size(); ++i)
    Require(bad[i] >= 1 && bad[i] <= AllConfigLineCount && (i == 0 || bad[i] > bad[i - 1]));
  CheckRanges();

  // What is written now reads back as the same file, with no report.
  const std::string text = ConfigFileText();
  const CharSet set = Modes.IgnoreSet;
  WriteScratch(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  StartingSettings();
  bad.clear();
  Require(ReadConfigFile(ScratchPath(), bad) == FileOk);
  Require(bad.empty());
  Require(Modes.IgnoreSet == set);
  Require(ConfigFileText() == text);
  return 0;
}
