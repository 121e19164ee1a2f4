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

constexpr std::string_view ReportSwitch = "--report";
constexpr std::string_view CountSwitch = "--count";
constexpr std::string_view RealignSwitch = "--realign";

// What the command line asks of the report.
struct ReportRequest {
  bool count = false;                   // only the totals
  bool realign = false;                 // realign after insertions and deletions
  std::string asked;                    // the switch that asked for it, for the messages
  std::vector<std::string> parameters;  // the rest, for the command line's own reading
  std::string badSwitch;
};

// A switch of the interactive program that a report takes: -x, -w, -1, -4, glued ("-x-w").
bool IsProgramSwitch(const std::string& arg) {
  if (arg.size() < 2 || arg.size() % 2 != 0) return false;
  for (size_t at = 0; at < arg.size(); at += 2) {
    const char c = arg[at + 1];
    if (arg[at] != '-' || (c != 'x' && c != 'X' && c != 'w' && c != 'W' && c != '1' && c != '4'))
      return false;
  }
  return true;
}

// Whether `arg` at a place where switches are read is a switch and not a name.
bool ReadsAsSwitch(const std::string& arg) {
  return arg.size() >= 2 && arg[0] == '-' && !PathExists(arg);
}

ReportRequest ReadRequest(int argc, char** argv) {
  ReportRequest request;
  bool switchesEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!switchesEnded && arg == "--") switchesEnded = true;
    if (switchesEnded || !ReadsAsSwitch(arg) || arg == "--") {
      request.parameters.push_back(arg);
    } else if (arg == ReportSwitch || arg == CountSwitch) {
      if (request.asked.empty() || arg == CountSwitch) request.asked = arg;
      request.count = request.count || arg == CountSwitch;
    } else if (arg == RealignSwitch) {
      request.realign = true;
    } else if (IsProgramSwitch(arg)) {
      request.parameters.push_back(arg);
    } else if (request.badSwitch.empty()) {
      request.badSwitch = arg;
    }
  }
  return request;
}

void Complain(const std::string& text) {
  std::fprintf(stderr, "mirrorpane: %s\n", text.c_str());
}

// The settings as the interactive program starts with them: the configuration file's, then the
// switches'. Lines of the file that hold no valid value are said on standard error.
void TakeSettings() {
  Modes.AsciiMode = true;
  Modes.IgnoreChars = false;
  ReadEnvironment();
  Paths.CurrentDir = CurrentDirectory();
  Paths.StartDir = Paths.CurrentDir;
  Paths.ConfigPath = LocateSupportFile(ConfigFileName);
  if (!Paths.ConfigPath.empty()) {
    std::vector<int> badLines;
    ReadConfigFile(Paths.ConfigPath, badLines);
    for (const int line : badLines)
      Complain(Paths.ConfigPath + ": " + SettingsTable[line - 1].message);
  }
  DeriveModes(0);
}

// Opens file 2 as given or, failing that, as its prompt completes it from file 1 ("dir/" for
// dir/ and file 1's name, "*.bak"); `name` becomes the name opened. -1 when neither opens.
int OpenFileTwo(const std::string& one, std::string& name) {
  int error = 0;
  const int fd = OpenReadOnlyFile(name, error);
  if (fd >= 0) return fd;
  std::string entry = name;
  bool accepted = false;
  CompleteFileTwo(entry, NameParts(one), accepted);
  if (!accepted) return -1;
  name = entry;
  return OpenReadOnlyFile(name, error);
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
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") return false;
    if ((arg == ReportSwitch || arg == CountSwitch) && !PathExists(arg)) return true;
  }
  return false;
}

int RunReport(int argc, char** argv) {
  const ReportRequest request = ReadRequest(argc, argv);
  if (!request.badSwitch.empty()) {
    Complain("unknown switch: " + request.badSwitch);
    return 2;
  }
  TakeSettings();
  Comparison.SingleFile = false;
  const int names = ParseCommandLine(request.parameters);
  if (names != 2 || Comparison.SingleFile) {
    Complain(request.asked + " needs two file names");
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
  if (Modes.AsciiMode) DetectTextOrBinary(name1, name2, true);

  const CompareRules rules = RulesFromSettings();
  ReportOptions options;
  options.realign = request.realign;
  StandardOutput out;
  ReportSink sink;
  if (!request.count) {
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
  if (request.count)
    WriteToStandardOutput(&out, DifferenceTotals(totals.differing, totals.runs, rules.text) + "\n");
  if (std::fflush(stdout) != 0 || out.failed) {
    Complain("standard output: write error");
    return 2;
  }
  return totals.runs > 0 ? 1 : 0;
}
