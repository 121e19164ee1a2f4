#include "shell/startup.h"

#include <cstdio>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/settings.h"
#include "base/support_paths.h"
#include "base/version.h"
#include "commands/command_loop.h"
#include "config/config_file.h"
#include "display/screen_layout.h"
#include "display/video_mode.h"
#include "filesel/acquire_names.h"
#include "filesel/pick_list.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "shell/command_line.h"
#include "shell/logo.h"
#include "shell/report_mode.h"
#include "shell/support_files.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "windows/file_window.h"

namespace {

constexpr int MaxParameters = 6;
constexpr const char* UsageText =
    "Usage: mirrorpane [-w] [-x] [-1] [-4] [--] FILE1 [FILE2]\n"
    "       mirrorpane --report [-x] [--realign] [--] FILE1 FILE2\n"
    "       mirrorpane --count [-x] [--realign] [--] FILE1 FILE2\n"
    "Compares two files side by side in the terminal, as text lines or hex rows.\n"
    "  -w   toggle WordStar mode (bit 7 of shown characters cleared)\n"
    "  -x   toggle between text and hex view\n"
    "  -1   show FILE1 alone\n"
    "  -4   accepted and changes nothing: a terminal of 43 rows or more starts with\n"
    "       the tall row count anyway, a smaller one has none\n"
    "  --   every argument after it is a file name\n"
    "  --report   write the differences to standard output instead (text view: as\n"
    "             diff does; hex view: a line per run of differing bytes); exit\n"
    "             status 0 when the files agree, 1 when they differ, 2 on trouble\n"
    "  --count    write only the totals: \"n differing lines in m runs\"\n"
    "  --realign  in a report, find where the files agree again after each insertion\n"
    "             or deletion, as R does\n"
    "Press F1 inside the program for the keys; among them:\n"
    "  R    realign: move both files to where they agree again after an insertion\n"
    "  #    count the differences and show a map of where they are\n"
    "  G    go to a line (text view) or a byte offset (hex view)\n";

// The logo's top offset on a screen of `rows` rows.
int LogoOffset(int rows) {
  return (rows - 25) / 2;
}

// Writes text at column x of the bottom row of the whole screen.
void WriteOnRow(int x, int y, const std::string& text) {
  SetWindow(1, 1, 80, ConsoleRows);
  GotoXY(x, y);
  WriteText(text);
}

// --help and --version answer on standard output before anything else happens.
bool AnswerInformationSwitch(int argc, char** argv, int& status) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") return false;
    if (arg == "--help") {
      std::fputs(UsageText, stdout);
      status = 0;
      return true;
    }
    if (arg == "--version") {
      std::printf("Mirrorpane %s\n", ProgramVersion);
      status = 0;
      return true;
    }
  }
  return false;
}

// Locates the support files and reads the configuration when there is one.
void FindSupportFiles(const std::string& listDir) {
  Paths.HelpPath = LocateSupportFile("MirrPane.Hlp");
  if (Paths.HelpPath.empty())
    MessageBox("Cannot find my Helpfile:  MirrPane.Hlp . . .", true, true);
  Paths.ConfigPath = LocateSupportFile(ConfigFileName);
  Paths.ChartPath = LocateSupportFile("MirrPane.ASC");
  if (Paths.ConfigPath.empty())
    Paths.ConfigPath = listDir + ConfigFileName;
  else
    LoadConfig(Paths.ConfigPath);
}

}  // namespace

int ProgramMain(int argc, char** argv) {
  int status = 0;
  if (AnswerInformationSwitch(argc, argv, status)) return status;
  if (WantsReport(argc, argv)) return RunReport(argc, argv);
  std::string error;
  if (!StartTerminal(error)) {
    std::fprintf(stderr, "mirrorpane: %s\n", error.c_str());
    return 1;
  }
  SetTextMode(25);
  Modes.AsciiMode = true;
  Modes.ShowSpecialChars = false;
  Modes.IgnoreChars = false;
  Console.ConfigActive = false;
  TextAttr = 7;

  DetectVideo();
  Console.StartRows = Console.ScreenRows;
  SetGeometry(ScreenCols, Console.ScreenRows);
  ReadEnvironment();
  Paths.CurrentDir = CurrentDirectory();
  Paths.StartDir = Paths.CurrentDir;
  Paths.HomeDriveDir = Paths.CurrentDir;
  MakeListSpec();
  FindSupportFiles(Paths.ListDir);

  UseMainColours();
  const int offset = LogoOffset(Console.ScreenRows);
  ShowLogo(1, offset + 1, 80, offset + 24, MainFore(), MainBack(), "Welcome");
  DeriveModes(Console.AdapterKind);
  WriteOnRow(30, Console.ScreenRows, std::string("Mirrorpane Version ") + ProgramVersion);
  SaveScreen();

  Comparison.Zoomed = false;
  Comparison.SingleFile = false;
  std::vector<std::string> parameters;
  for (int i = 1; i < argc && static_cast<int>(parameters.size()) < MaxParameters; ++i)
    parameters.push_back(argv[i]);
  const int count = static_cast<int>(parameters.size());
  ParseCommandLine(parameters);
  if (count < 2 && !Comparison.SingleFile)
    ErrorBox("[ Too few Filenames entered ]",
             "Syntax is:  MP Filename.1 [Filename.2] [/w][/x][/1][/4]");
  SetGeometry(ScreenCols, Console.ScreenRows);

  bool cancelled = false;
  AcquireFileNames(Paths.Name1, Paths.Name2, cancelled);
  if (Paths.Name2 == SingleFileRequest) Comparison.SingleFile = true;
  SetWindow(1, 1, 80, Console.ScreenRows - 1);
  if (cancelled) Shutdown();

  RestoreScreen();
  MessageBox(Comparison.SingleFile ? "Loading file, please stand by . . ."
                                   : "Loading files, please stand by . . .",
             false, false);
  if (Modes.AsciiMode) DetectTextOrBinary(Paths.Name1, Paths.Name2);
  ResetMark();
  CommandLoop();
  Shutdown();
}

void Shutdown() {
  SetWindow(1, 1, 80, ConsoleRows);
  TextAttr = 7;
  SetTextMode(Console.StartMode);
  const int offset = LogoOffset(Console.StartRows);
  ShowLogo(1, offset + 1, 80, offset + 22, MainFore(), MainBack(), "Goodbye");
  WriteOnRow(23, Console.StartRows - 2, "Thank you for using Mirrorpane . . .");
  GotoXY(1, Console.StartRows - 2);
  Console.PrintScreenStatus = 0;
  EndTerminal();
  PrintRowsAsLines(offset + 1, Console.StartRows - 2, Console.StartRows - 2);
  EndProgram(0);
}
