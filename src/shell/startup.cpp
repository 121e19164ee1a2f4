/*
 * Takes the interactive program from its arguments to its end. Requests for information, refused
 * command lines and reports are settled before the terminal is started; from then on everything is
 * drawn on the screen. The steps hand their results on through the shared Paths, Modes, Console
 * and Comparison, so their order matters: defaults, then environment, configuration, switches and
 * file names. After the terminal has started, ProgramMain no longer returns: a cancelled name
 * prompt and the end of the command loop both lead to Shutdown, which ends the process.
 */
#include "shell/startup.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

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
#include "ui/keyboard.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "windows/file_window.h"

namespace {

// ReadCommandLine does the parsing and does not consult this text, so a changed switch has to be
// changed in both places.
constexpr const char* UsageText =
    "Usage: mirrorpane [SWITCH]... [--] FILE1 [FILE2]\n"
    "       mirrorpane --report | --count [SWITCH]... [--] FILE1 FILE2\n"
    "       mirrorpane --help | --version\n"
    "Compares two files side by side in the terminal, as text lines or hex rows. A\n"
    "directory on one side stands for the file of the other side's name in it.\n"
    "  -x            toggle between text and hex view\n"
    "  -w            toggle WordStar mode (bit 7 of shown characters cleared)\n"
    "  -1            show FILE1 alone\n"
    "  -4            accepted and changes nothing: a terminal of 43 rows or more\n"
    "                starts with the tall row count anyway, a smaller one has none\n"
    "  --text        the text view, binary files too, whatever the configuration and\n"
    "                -x say\n"
    "  --hex         the hex view with 24-byte rows, likewise\n"
    "  --hex80       the hex view with 80-byte rows, likewise\n"
    "  --ignore      ignore the characters of the ignore list (the B key), whatever\n"
    "                the configuration says\n"
    "  --no-ignore   compare every character, likewise\n"
    "  --config FILE read the settings from FILE instead of the configuration found\n"
    "  --no-config   the built-in settings only\n"
    "  --ignore-case letters compare without their case (the K key)\n"
    "  --ignore-pattern RE\n"
    "                leave what the regular expression RE matches out of the\n"
    "                comparison of text rows; up to eight times (the N key)\n"
    "  --strip-trailing-cr\n"
    "                in a report, CR LF and LF line ends compare equal\n"
    "  --report      write the differences to standard output instead (text view:\n"
    "                as diff does; hex view: a line per run of differing bytes);\n"
    "                exit status 0 when the files agree, 1 when they differ, 2 on\n"
    "                trouble\n"
    "  --count       write only the totals: \"n differing lines in m runs\"\n"
    "  --realign     in a report, find where the files agree again after each\n"
    "                insertion or deletion, as R does\n"
    "  --help        print this text and exit\n"
    "  --version     print the version and exit\n"
    "  --            every argument after it is a file name\n"
    "Short switches combine: -wx is -w and -x. The DOS forms /x, /w, /1 and /4 work\n"
    "too, as long as the argument names no existing path.\n"
    "Press F1 inside the program for the keys; among them:\n"
    "  R    realign: move both files to where they agree again after an insertion\n"
    "  #    count the differences and show a map of where they are\n"
    "  G    go to a line (text view) or a byte offset (hex view)\n"
    "  P    the previous difference (Shift-F2 too), as * goes to the next one\n"
    "  L    a list of the differences from the current rows on, a page at a time\n"
    "  H    mark every differing character or byte of the rows in view\n"
    "  I    hex view: the bytes at both cursors read as integers and floats\n"
    "  N    the patterns left out of the comparison of text rows\n"
    "  K    letters compare without their case, or with it\n"
    "  M    the mouse on or off (W on the configuration screen keeps it): on, the\n"
    "       wheel scrolls and a click moves the pointer of the count's map; off, the\n"
    "       terminal selects text with the mouse as usual\n";

// The logo's top offset on a screen of `rows` rows.
int LogoOffset(int rows) {
  // Centres a layout of 25 rows: 43 rows give 9 and 25 give 0. A screen of 24 rows gives 0 as
  // well, because integer division drops the fraction of -1 / 2.
  return (rows - 25) / 2;
}

// Writes text at column x of the bottom row of the whole screen.
void WriteOnRow(int x, int y, const std::string& text) {
  // GotoXY counts from the window's corner, so the window is opened to the whole screen first. It
  // stays that way afterwards; a caller that needs another window sets it again.
  SetWindow(1, 1, 80, ConsoleRows);
  GotoXY(x, y);
  WriteText(text);
}

// --help and --version: the answer on standard output, before anything else happens. Status 2
// when it cannot be written.
int Answer(InformationSwitch information) {
  if (information == InformationSwitch::Help)
    std::fputs(UsageText, stdout);
  else
    std::printf("Mirrorpane %s\n", ProgramVersion);
  // Standard output is buffered, so a failed write may show up only at the flush; ferror also
  // catches one that failed earlier.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("mirrorpane: standard output: write error\n", stderr);
    return 2;
  }
  return 0;
}

// Locates the support files and reads the configuration: the one found, the one --config names,
// or none with --no-config (W then still writes where the one found is).
void FindSupportFiles(const std::string& listDir, const CommandLine& line) {
  Paths.HelpPath = LocateSupportFile("MirrPane.Hlp");
  if (Paths.HelpPath.empty())
    MessageBox("Cannot find my Helpfile:  MirrPane.Hlp . . .", true, true);
  // A --config name is made a full path but not searched for, unlike the default name.
  Paths.ConfigPath =
      line.configFile.empty() ? LocateSupportFile(ConfigFileName) : ExpandPath(line.configFile);
  Paths.ChartPath = LocateSupportFile("MirrPane.ASC");
  // With no file found, the path still gets a value, so that a later save has somewhere to write;
  // there is nothing to load then.
  if (Paths.ConfigPath.empty())
    Paths.ConfigPath = listDir + ConfigFileName;
  else if (!line.noConfig)
    LoadConfig(Paths.ConfigPath);
}

// A name on standard error, with "?" for each control character, which would act on the terminal.
std::string PrintableName(std::string name) {
  // Without the cast, bytes from 128 up would be negative where char is signed, and the letters of
  // a UTF-8 name would turn into "?".
  for (char& c : name)
    if (static_cast<uint8_t>(c) < 32 || c == 127) c = '?';
  return name;
}

// The error end of a compared file says why on standard error too, after the box's lines that
// the end repeats there: each compared file that cannot be opened gets "mirrorpane: NAME: " and
// the reason in the system's words. Run at exit; only the error end leaves a message behind.
void SayWhyComparedFilesFail() {
  if (ExitMessage().empty()) return;
  const std::string* names[] = {&Paths.Name1, &Paths.Name2};
  // In single-file mode Name2 may hold the SingleFileRequest marker instead of a path, so it is
  // not tried.
  for (int k = 0; k < (Comparison.SingleFile ? 1 : 2); ++k) {
    int error = 0;
    // Each file is opened afresh, so the lines reflect its state at exit; one that opens now is
    // closed and passed over.
    const int fd = OpenReadOnlyFile(*names[k], error);
    if (fd >= 0) {
      CloseFile(fd);
      continue;
    }
    std::fprintf(stderr, "mirrorpane: %s: %s\n", PrintableName(*names[k]).c_str(),
                 OpenProblemOf(*names[k]).c_str());
  }
}

}  // namespace

int ProgramMain(int argc, char** argv) {
  const CommandLine line = ReadCommandLine(ArgumentsOf(argc, argv));
  // Information comes first, so --help is answered even beside a refused switch. The refusal check
  // must stay ahead of RunReport, which expects a command line that was not refused.
  if (line.information != InformationSwitch::None) return Answer(line.information);
  if (!line.refused.empty()) {
    SayRefusal(line);
    return 2;
  }
  if (line.report) return RunReport(line);
  std::string error;
  if (!StartTerminal(error)) {
    std::fprintf(stderr, "mirrorpane: %s\n", error.c_str());
    return 1;
  }
  SetTextMode(25);
  // These defaults go in before the configuration is read; set later, they would overwrite what it
  // chose.
  Modes.AsciiMode = true;
  Modes.ShowSpecialChars = false;
  Modes.IgnoreChars = false;
  Console.ConfigActive = false;
  TextAttr = 7;

  DetectVideo();
  // Kept for Shutdown, which lays out the closing screen by the row count of the start.
  Console.StartRows = Console.ScreenRows;
  SetGeometry(ScreenCols, Console.ScreenRows);
  // Must run before FindSupportFiles, whose search uses the Paths.ProgramDir and Paths.MpDir set
  // here.
  ReadEnvironment();
  Paths.CurrentDir = CurrentDirectory();
  Paths.StartDir = Paths.CurrentDir;
  Paths.HomeDriveDir = Paths.CurrentDir;
  MakeListSpec();
  FindSupportFiles(Paths.ListDir, line);

  UseMainColours();
  const int offset = LogoOffset(Console.ScreenRows);
  // The smallest screen's box gives up a row, so that the version line stays below it.
  ShowLogo(1, offset + 1, 80, offset + 24 - PageRowsGivenUp(), MainFore(), MainBack(), "Welcome");
  DeriveModes(Console.AdapterKind);
  // Waits until the configuration has been read, since MouseReports may come from it.
  UseMouseSetting();
  WriteOnRow(30, Console.ScreenRows, std::string("Mirrorpane Version ") + ProgramVersion);
  // Saves the welcome screen, so that RestoreScreen can clear away what the name prompts draw over
  // it.
  SaveScreen();

  // Both flags are cleared before ParseCommandLine, which may set SingleFile; the check for too
  // few names relies on that result.
  Comparison.Zoomed = false;
  Comparison.SingleFile = false;
  ParseCommandLine(line);
  if (line.parameters < 2 && !Comparison.SingleFile)
    ErrorBox("[ Too few Filenames entered ]",
             "Syntax is:  MP Filename.1 [Filename.2] [/w][/x][/1][/4]");
  SetGeometry(ScreenCols, Console.ScreenRows);

  bool cancelled = false;
  AcquireFileNames(Paths.Name1, Paths.Name2, cancelled);
  // Turns the marker into the flag before the loading message and the later steps read it.
  if (Paths.Name2 == SingleFileRequest) Comparison.SingleFile = true;
  // Leaves out the bottom row, where the version line stands.
  SetWindow(1, 1, 80, Console.ScreenRows - 1);
  if (cancelled) Shutdown();

  RestoreScreen();
  MessageBox(Comparison.SingleFile ? "Loading file, please stand by . . ."
                                   : "Loading files, please stand by . . .",
             false, false);
  // Detection is skipped when hex view is already chosen, and when --text asks for text whatever
  // the files hold.
  if (Modes.AsciiMode && line.view != ViewSwitch::Text)
    DetectTextOrBinary(Paths.Name1, Paths.Name2);
  ResetMark();
  // Registered only once the names are final, so a cancelled prompt ends without it.
  std::atexit(SayWhyComparedFilesFail);
  CommandLoop();
  Shutdown();
}

void Shutdown() {
  SetWindow(1, 1, 80, ConsoleRows);
  TextAttr = 7;
  SetTextMode(Console.StartMode);
  // The start mode is back by now, so the offset comes from StartRows and not from the rows used
  // while running.
  const int offset = LogoOffset(Console.StartRows);
  ShowLogo(1, offset + 1, 80, offset + 22, MainFore(), MainBack(), "Goodbye");
  // The thank-you line stands below the box, also on the smallest screen (laid out as 25 rows).
  const int thanksRow = LayoutRowsFor(Console.StartRows) - 2;
  WriteOnRow(23, thanksRow, "Thank you for using Mirrorpane . . .");
  GotoXY(1, thanksRow);
  Console.PrintScreenStatus = 0;
  EndTerminal();
  // Comes after EndTerminal, so the box and the thank-you line are printed as ordinary lines once
  // the program has given up the screen.
  PrintRowsAsLines(offset + 1, thanksRow, thanksRow);
  EndProgram(0);
}
