#include "shell/report_mode.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/settings.h"
#include "base/support_paths.h"
#include "config/config_file.h"
#include "display/diff_report.h"
#include "display/difference_count.h"
#include "filesel/acquire_names.h"
#include "platform/files.h"
#include "shell/command_line.h"
#include "shell/support_files.h"
#include "windows/compare_rules.h"
#include "windows/file_window.h"

namespace {

void Complain(const std::string& text) {
  std::fprintf(stderr, "mirrorpane: %s\n", text.c_str());
}

// The settings as the interactive program starts with them: the configuration file's (the one
// found, the one of --config, or none with --no-config), then the switches'. Lines of the file
// that hold no valid value are said on standard error.
void TakeSettings(const CommandLine& line) {
  Modes.AsciiMode = true;
  Modes.IgnoreChars = false;
  ReadEnvironment();
  Paths.CurrentDir = CurrentDirectory();
  Paths.StartDir = Paths.CurrentDir;
  // With --no-config no file is read, so none is looked for either.
  if (!line.noConfig)
    Paths.ConfigPath =
        line.configFile.empty() ? LocateSupportFile(ConfigFileName) : ExpandPath(line.configFile);
  if (!Paths.ConfigPath.empty() && !line.noConfig) {
    std::vector<int> badLines;
    ReadConfigFile(Paths.ConfigPath, badLines);
    for (const int bad : badLines) Complain(Paths.ConfigPath + ": " + ConfigLineRow(bad).message);
  }
  DeriveModes(0);
}

// Opens file 2 as given or, failing that, as its prompt completes it from file 1 ("dir/" for
// dir/ and file 1's name, "*.bak"); `name` becomes the name opened. -1 when neither opens; `name`
// is then the completed name, unless that is file 1 itself.
int OpenFileTwo(const std::string& one, std::string& name) {
  int error = 0;
  const int fd = OpenReadOnlyFile(name, error);
  if (fd >= 0) return fd;
  std::string entry = name;
  bool accepted = false;
  CompleteFileTwo(entry, NameParts(one), accepted);
  if (entry != one) name = entry;
  return accepted ? OpenReadOnlyFile(name, error) : -1;
}

// Standard output as the report's sink; remembers a failed write.
struct StandardOutput {
  bool failed = false;
};
void WriteToStandardOutput(void* context, std::string_view bytes) {
  auto* out = static_cast<StandardOutput*>(context);
  if (!out->failed && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
    out->failed = true;
}

}  // namespace

bool WantsReport(int argc, char** argv) {
  return ReadCommandLine(ArgumentsOf(argc, argv)).report;
}

int RunReport(int argc, char** argv) {
  const CommandLine line = ReadCommandLine(ArgumentsOf(argc, argv));
  if (!line.refused.empty()) {
    SayRefusal(line);
    return 2;
  }
  return RunReport(line);
}

int RunReport(const CommandLine& line) {
  TakeSettings(line);
  Comparison.SingleFile = false;
  const int names = ParseCommandLine(line);
  if (names != 2 || Comparison.SingleFile) {
    Complain(line.asked + " needs two file names");
    return 2;
  }
  const std::string name1 = Paths.Name1;
  std::string name2 = Paths.Name2;
  int error = 0;
  int fds[2] = {OpenReadOnlyFile(name1, error), -1};
  if (fds[0] >= 0) fds[1] = OpenFileTwo(name1, name2);
  const std::string* shown[2] = {&name1, &name2};
  for (int k = 0; k < 2; ++k) {
    if (fds[k] < 0) {
      Complain(*shown[k] + ": " + OpenProblemOf(*shown[k]));
      CloseFile(fds[0]);
      return 2;
    }
  }
  // Binary files are compared in hex, as at the interactive start; but a short or empty file
  // with no binary byte stays text, so that the report stays one patch can apply.
  if (Modes.AsciiMode && line.view != ViewSwitch::Text) DetectTextOrBinary(name1, name2, true);

  const CompareRules rules = RulesFromSettings();
  ReportOptions options;
  options.realign = line.realign;
  StandardOutput out;
  ReportSink sink;
  if (!line.countOnly) {
    sink.write = WriteToStandardOutput;
    sink.context = &out;
  }
  const ReportTotals totals = WriteReport(fds[0], fds[1], rules, options, sink);
  CloseFile(fds[0]);
  CloseFile(fds[1]);
  if (totals.failedFile != 0) {
    std::fflush(stdout);
    Complain(*shown[totals.failedFile - 1] + ": read error");
    return 2;
  }
  if (totals.changedFile != 0) {
    std::fflush(stdout);
    Complain(*shown[totals.changedFile - 1] + ": changed while it was read");
    return 2;
  }
  if (line.countOnly)
    WriteToStandardOutput(&out, DifferenceTotals(totals.differing, totals.runs, rules.text) + "\n");
  if (std::fflush(stdout) != 0 || out.failed) {
    Complain("standard output: write error");
    return 2;
  }
  return totals.runs > 0 ? 1 : 0;
}
