// The terminal session: raw mode and the alternate screen, and giving them back on every way out
// (normal end, error end, Ctrl-C and the termination signals, crashes, Ctrl-Z, a child program).
#include "platform/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/presenter.h"
#include "platform/video.h"

extern char** environ;

int TerminalRows = 25;
int TerminalCols = 80;

namespace {

// The smallest terminal the screens fit: 80 x 24, the usual default of terminals.
constexpr int MinimumRows = 24;
constexpr int MinimumCols = 80;

volatile sig_atomic_t ResizePending = 0;   // SIGWINCH came: read the size, repaint
volatile sig_atomic_t RepaintPending = 0;  // the screen was taken back: repaint everything
volatile sig_atomic_t ChildPid = 0;        // the child program holding the terminal, or 0

struct termios SavedModes;  // the terminal's settings before the session
struct termios RawModes;    // the session's settings

// Alternate screen, no autowrap (a cell in the last column must not scroll), cursor shown,
// default colours, cleared.
constexpr char EnterSequence[] = "\033[?1049h\033[?7l\033[?25h\033[0m\033[H\033[2J";
// The reverse: no mouse reports, default colours, autowrap, cursor shown, primary screen with its
// cursor. The mouse reports go off whether or not they were on: a shell that got them would take
// every click for typed text.
constexpr char LeaveSequence[] = "\033[?1006l\033[?1000l\033[0m\033[?7h\033[?25h\033[?1049l";
// From a signal handler the program may have been cut off inside a sequence: CAN ends it first.
constexpr char SignalLeaveSequence[] =
    "\030\033[?1006l\033[?1000l\033[0m\033[?7h\033[?25h\033[?1049l";
// Reports of button presses and of the wheel (1000), in the SGR form (1006), which has no limit
// on the cell numbers; a terminal without the SGR form sends the older one. Off again: the reverse.
constexpr char MouseOnSequence[] = "\033[?1000h\033[?1006h";
constexpr char MouseOffSequence[] = "\033[?1006l\033[?1000l";

// Whether the terminal is to report the mouse while the session is ours (ReportMouse).
volatile sig_atomic_t MouseWanted = 0;

// Signals whose default action ends the process: the terminal is given back first, then they
// take their default course. A CPU limit running out during a long search (SIGXCPU) is as much a
// way out as Ctrl-C; the real-time signals are added by InstallSignalHandlers.
constexpr int EndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGSEGV, SIGBUS,
                                 SIGFPE,  SIGILL,  SIGABRT,   SIGSYS,  SIGUSR1, SIGUSR2,
                                 SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF, SIGPWR,  SIGXCPU,
                                 SIGXFSZ, SIGTRAP, SIGSTKFLT, SIGIO};
// Those of them that a fault of the program raises: never held back, since a fault while they
// are blocked ends the process without the handler.
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

// The CPU limits the user started the program with, and whether ours was lowered from them.
struct rlimit UserCpuLimit {};
bool CpuLimitLowered = false;

// A stack for the crash handler: a stack overflow leaves none to run it on.
alignas(16) char AlternateStack[64 * 1024];

// The session's terminal settings, derived from the normal ones.
struct termios MakeRawModes(const struct termios& normal) {
  struct termios raw = normal;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT);  // a break sends no SIGINT
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL);   // Enter stays CR (13)
  raw.c_iflag &= ~static_cast<tcflag_t>(INLCR);   // LF stays LF
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNCR);   // CR is not dropped
  raw.c_iflag &= ~static_cast<tcflag_t>(INPCK);   // no parity checking
  raw.c_iflag &= ~static_cast<tcflag_t>(ISTRIP);  // bit 7 stays (UTF-8 input)
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON);    // no flow control: Ctrl-S, Ctrl-Q are keys
  raw.c_iflag &= ~static_cast<tcflag_t>(IXOFF);   // and none sent by us either
  raw.c_iflag &= ~static_cast<tcflag_t>(IXANY);   // any key restarting output is moot then
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);   // output as written: no CR added to LF
  raw.c_cflag |= CS8;                             // eight-bit characters
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO);    // keys are not echoed
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);  // bytes arrive as typed, not by line
  raw.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);  // Ctrl-V and Ctrl-O are keys
  // ISIG stays on: Ctrl-C ends the program like Ctrl-Break, Ctrl-Z suspends it.
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;  // Ctrl-\ is a key (28), not a core dump
  raw.c_cc[VMIN] = 1;                 // a read returns once a byte is there
  raw.c_cc[VTIME] = 0;                // without an inter-byte timer (the key loop has its own)
  return raw;
}

// Gives the terminal back from inside a signal handler; async-signal-safe.
void GiveBackFromSignal() {
  WriteToTerminal({SignalLeaveSequence, sizeof SignalLeaveSequence - 1});
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &SavedModes);
}

// The session's terminal modes: the alternate screen and, when wanted, the mouse reports;
// async-signal-safe.
void SendEnterSequence() {
  WriteToTerminal({EnterSequence, sizeof EnterSequence - 1});
  if (MouseWanted) WriteToTerminal({MouseOnSequence, sizeof MouseOnSequence - 1});
}

// Takes the terminal again from inside a signal handler; async-signal-safe.
void TakeBackFromSignal() {
  tcsetattr(STDIN_FILENO, TCSANOW, &RawModes);
  SendEnterSequence();
}

constexpr long ChildGraceMs = 500;  // how long an ending program waits for its child to end

// Whether the child program has ended within `ms` milliseconds (reaping it); async-signal-safe.
bool ChildEndedWithin(pid_t child, long ms) {
  const struct timespec step { 0, 10 * 1000 * 1000 };
  for (long waited = 0;; waited += 10) {
    int status = 0;
    const pid_t result = waitpid(child, &status, WNOHANG);
    if (result == child || (result < 0 && errno == ECHILD)) return true;
    if (waited >= ms) return false;
    nanosleep(&step, nullptr);
  }
}

// Whether `signal` is one that a fault of the program raises.
bool IsCrashSignal(int signal) {
  return std::find(std::begin(CrashSignals), std::end(CrashSignals), signal) !=
         std::end(CrashSignals);
}

// The terminal back in our hands and in the user's settings, whatever a child program left: a
// shell with job control may have kept the foreground and left its own modes.
// Async-signal-safe.
void ReclaimFromChild() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGTTOU, &ignore, nullptr);
  tcsetpgrp(STDIN_FILENO, getpgrp());
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &SavedModes);
}

// The process group in the terminal's foreground when it is not ours: a job that a shell with
// job control runs in a group of its own. Async-signal-safe.
pid_t ForeignForegroundGroup() {
  const pid_t group = tcgetpgrp(STDIN_FILENO);
  return group > 0 && group != getpgrp() ? group : 0;
}

// The program ends while a child program has the terminal: the child is asked to end too, and
// is waited for briefly so that it does not live on without its parent. A job the child runs in
// the foreground is hung up first, as a closing terminal would do it: a shell need not pass a
// signal on to the process groups of its jobs. To the child a hang-up is passed on as it is; any
// other ending signal as SIGTERM (what USR1 or a fault of ours means is nothing the child knows
// of). An interactive shell ignores SIGTERM, so a hang-up follows, as if the terminal had
// closed. After a fault the handler may not get far: the terminal is given back before the child
// is dealt with. Async-signal-safe.
void EndChild(int signal) {
  const pid_t child = ChildPid;
  if (child <= 0) return;
  const pid_t job = ForeignForegroundGroup();  // before the terminal is taken back from it
  if (IsCrashSignal(signal)) ReclaimFromChild();
  if (job != 0 && job != child) {
    kill(-job, SIGHUP);
    kill(-job, SIGCONT);
  }
  const int first = signal == SIGHUP ? SIGHUP : SIGTERM;
  kill(child, first);
  if (!ChildEndedWithin(child, ChildGraceMs) && first != SIGHUP) {
    kill(child, SIGHUP);
    ChildEndedWithin(child, ChildGraceMs);
  }
  // A job the shell was just starting may have been given the terminal meanwhile.
  const pid_t late = ForeignForegroundGroup();
  if (late != 0 && late != job && late != child) {
    kill(-late, SIGHUP);
    kill(-late, SIGCONT);
  }
  ReclaimFromChild();
}

// A signal that ends the program: the terminal is given back, then the signal is raised again
// with its default action (SA_RESETHAND has restored it), so the process ends as the signal
// says: a shell sees status 128 + signal (130 for Ctrl-C) and a crash still dumps core. Where
// the raised signal is held back (a sanitizer defers it), the handler returns: the interrupted
// code then finds errno as it left it, whatever failed here on a terminal that is gone.
void OnEndingSignal(int signal) {
  const int savedErrno = errno;
  RemoveWriteTemporary();  // a whole-file write under way leaves no temporary file behind
  if (TerminalSession == SessionRaw) GiveBackFromSignal();
  if (TerminalSession == SessionHandedOver) EndChild(signal);
  TerminalSession = SessionOff;
  raise(signal);
  errno = savedErrno;
}

// Whether SIGCONT is waiting (it is held back while the stop handler runs).
bool ContinuePending() {
  sigset_t pending;
  sigemptyset(&pending);
  sigpending(&pending);
  return sigismember(&pending, SIGCONT) == 1;
}

// Ctrl-Z: give the terminal back and stop; once the process runs again, take it back. SIGCONT is
// held back while this runs, so the terminal changes hands only here: a SIGCONT that came before
// the stop cancels it, and one whose handler never runs (a stop signal discards a pending
// SIGCONT) still finds the terminal taken back, as the process would not run otherwise.
void OnStopSignal(int) {
  const int savedErrno = errno;
  const bool ours = TerminalSession == SessionRaw;
  if (ours) {
    GiveBackFromSignal();
    TerminalSession = SessionStopped;
  }
  if (!ContinuePending()) {
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    struct sigaction ownAction {};
    sigaction(SIGTSTP, &defaultAction, &ownAction);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    raise(SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // the process stops here until SIGCONT
    sigaction(SIGTSTP, &ownAction, nullptr);
  }
  if (ours && TerminalSession == SessionStopped) {
    TakeBackFromSignal();
    TerminalSession = SessionRaw;
    ResizePending = 1;  // the terminal may have changed size while we were stopped
    RepaintPending = 1;
  }
  errno = savedErrno;
}

// The process continues (after Ctrl-Z, or a stop by someone else): raw mode and the alternate
// screen again, and a full repaint by the key loop.
void OnContinueSignal(int) {
  const int savedErrno = errno;
  if (TerminalSession == SessionStopped || TerminalSession == SessionRaw) {
    TakeBackFromSignal();
    TerminalSession = SessionRaw;
  }
  ResizePending = 1;  // the terminal may have changed size while we were stopped
  RepaintPending = 1;
  errno = savedErrno;
}

void OnResizeSignal(int) {
  const int savedErrno = errno;
  ResizePending = 1;
  errno = savedErrno;
}

void InstallHandler(int signal, void (*handler)(int), int flags, int alsoBlocked = 0) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  if (alsoBlocked != 0) sigaddset(&action.sa_mask, alsoBlocked);
  sigaction(signal, &action, nullptr);
}

void InstallSignalHandlers() {
  stack_t stack{};
  stack.ss_sp = AlternateStack;
  stack.ss_size = sizeof AlternateStack;
  sigaltstack(&stack, nullptr);
  for (int signal : EndingSignals)
    InstallHandler(signal, OnEndingSignal, SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
    InstallHandler(signal, OnEndingSignal, SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
  InstallHandler(SIGTSTP, OnStopSignal, SA_RESTART, SIGCONT);
  InstallHandler(SIGCONT, OnContinueSignal, SA_RESTART);
  InstallHandler(SIGWINCH, OnResizeSignal, SA_RESTART);
}

// Leaves a second between the CPU limit's SIGXCPU and its SIGKILL where the user's limits
// leave none.
void LeaveRoomBeforeCpuLimit() {
  if (CpuLimitLowered || getrlimit(RLIMIT_CPU, &UserCpuLimit) != 0) return;
  struct rlimit ours = UserCpuLimit;
  ours.rlim_cur = SoftCpuLimitWithRoom(UserCpuLimit.rlim_cur, UserCpuLimit.rlim_max);
  if (ours.rlim_cur != UserCpuLimit.rlim_cur) CpuLimitLowered = setrlimit(RLIMIT_CPU, &ours) == 0;
}

// Holds back the signals that act on the session while the main program changes it.
struct SignalBlock {
  sigset_t previous;
  SignalBlock() {
    sigset_t block;
    sigemptyset(&block);
    for (int signal : EndingSignals) sigaddset(&block, signal);
    for (int signal : CrashSignals) sigdelset(&block, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&block, signal);
    sigaddset(&block, SIGTSTP);
    sigaddset(&block, SIGCONT);
    sigprocmask(SIG_BLOCK, &block, &previous);
  }
  ~SignalBlock() { sigprocmask(SIG_SETMASK, &previous, nullptr); }
};

// The terminal's size from the kernel; false when it does not know it.
bool ReadTerminalSize(int& rows, int& cols) {
  struct winsize size {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 && ioctl(STDIN_FILENO, TIOCGWINSZ, &size) != 0)
    return false;
  rows = size.ws_row;
  cols = size.ws_col;
  return rows > 0 && cols > 0;
}

// The terminal kinds that cannot place the cursor anywhere on the screen, for a system without
// their descriptions.
constexpr const char* CursorlessTerminals[] = {"dumb"};

// Where the system keeps the compiled terminal descriptions, in the order they are looked for.
std::vector<std::string> TerminfoDirectories() {
  std::vector<std::string> dirs;
  if (const char* own = std::getenv("TERMINFO"); own != nullptr && *own != '\0')
    dirs.push_back(own);
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    dirs.push_back(std::string(home) + "/.terminfo");
  if (const char* list = std::getenv("TERMINFO_DIRS"); list != nullptr) {
    std::string all = list;
    for (size_t start = 0; start <= all.size();) {
      const size_t end = std::min(all.find(':', start), all.size());
      if (end > start) dirs.push_back(all.substr(start, end - start));
      start = end + 1;
    }
  }
  for (const char* fixed : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"})
    dirs.push_back(fixed);
  return dirs;
}

// What the description of terminal `term` says about placing the cursor: 1 it can (it has
// cursor_address), 0 it cannot, -1 no description was found or it could not be read.
int DescriptionPlacesCursor(const std::string& term) {
  constexpr int CursorAddress = 10;  // the index of cursor_address among the string capabilities
  if (term.empty() || term.find('/') != std::string::npos) return -1;
  for (const std::string& dir : TerminfoDirectories()) {
    std::ifstream file(dir + "/" + term.substr(0, 1) + "/" + term, std::ios::binary);
    if (!file) continue;
    uint8_t header[12];
    if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return -1;
    const auto field = [&header](int i) { return header[2 * i] | header[2 * i + 1] << 8; };
    const int magic = field(0), names = field(1), bools = field(2), numbers = field(3),
              strings = field(4);
    if (magic != 0432 && magic != 01036) return -1;  // 16-bit or 32-bit numbers
    if (strings <= CursorAddress) return 0;
    const int numberBytes = magic == 0432 ? 2 : 4;
    const long offsetAt =
        12 + names + bools + ((names + bools) % 2) + numbers * numberBytes + 2 * CursorAddress;
    uint8_t offset[2];
    file.seekg(offsetAt);
    if (!file.read(reinterpret_cast<char*>(offset), sizeof offset)) return -1;
    const int value = static_cast<int16_t>(offset[0] | offset[1] << 8);
    return value >= 0 ? 1 : 0;  // -1 absent, -2 cancelled
  }
  return -1;
}

// Whether the terminal named by TERM can address the cursor; `term` is set to its name.
bool TerminalCanPlaceCursor(std::string& term) {
  const char* name = std::getenv("TERM");
  term = name != nullptr ? name : "";
  const int described = DescriptionPlacesCursor(term);
  if (described >= 0) return described == 1;
  for (const char* cursorless : CursorlessTerminals)
    if (term == cursorless) return false;
  return true;
}

// Whether the user's locale says the terminal takes UTF-8. No locale set at all says nothing,
// and the terminals the program is made for take UTF-8, so that counts as yes.
bool LocaleIsUtf8() {
  const char* name = nullptr;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    name = std::getenv(variable);
    if (name != nullptr && *name != '\0') break;
    name = nullptr;
  }
  if (name == nullptr) return true;
  const std::string previous = setlocale(LC_CTYPE, nullptr);
  bool utf8 = false;
  if (setlocale(LC_CTYPE, name) != nullptr) {
    utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  } else {
    // A locale the system does not have: its name still tells the character set.
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    utf8 = lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
  }
  setlocale(LC_CTYPE, previous.c_str());
  return utf8;
}

// Raw mode and the alternate screen (again), with a full repaint at the next frame.
void TakeTerminal() {
  SignalBlock block;
  tcsetattr(STDIN_FILENO, TCSANOW, &RawModes);
  SendEnterSequence();
  TerminalSession = SessionRaw;
  InvalidateFrame();
  ResizePending = 1;  // the terminal may have changed size while it was not ours
}

// Primary screen and the normal settings; `next` tells the handlers who has the terminal now.
void GiveTerminal(SessionState next) {
  SignalBlock block;
  if (TerminalSession == SessionRaw || TerminalSession == SessionStopped) {
    WriteToTerminal({LeaveSequence, sizeof LeaveSequence - 1});
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &SavedModes);
  }
  TerminalSession = next;
}

// After a child program: it may have left another process group in the foreground (a shell
// with job control that did not hand it back), which would stop us at the next tcsetattr.
void ReclaimForeground() {
  if (tcgetpgrp(STDIN_FILENO) == getpgrp()) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  sigaction(SIGTTOU, &ignore, &previous);
  tcsetpgrp(STDIN_FILENO, getpgrp());
  sigaction(SIGTTOU, &previous, nullptr);
}

// Starts program with no arguments and the default signal actions; returns an errno value.
int SpawnAndWait(const std::string& program) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int signal : {SIGINT, SIGQUIT, SIGTSTP, SIGTERM, SIGHUP, SIGCONT, SIGWINCH})
    sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t child = 0;
  // The child inherits the limits in force when it starts: the user's own, not ours.
  struct rlimit ours {};
  if (CpuLimitLowered) {
    getrlimit(RLIMIT_CPU, &ours);
    setrlimit(RLIMIT_CPU, &UserCpuLimit);
  }
  const int error = posix_spawnp(&child, program.c_str(), nullptr, &attributes, argv, environ);
  if (CpuLimitLowered) setrlimit(RLIMIT_CPU, &ours);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return error;
  ChildPid = child;
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  ChildPid = 0;
  return 0;
}

ChildResult ChildResultFor(int error) {
  if (error == 0) return ChildResult::Ran;
  if (error == ENOENT || error == ENOTDIR) return ChildResult::NotFound;
  if (error == ENOMEM) return ChildResult::NoMemory;
  return ChildResult::OtherError;
}

bool IsBlankGlyph(uint8_t ch) {
  return ch == ' ' || ch == 0 || ch == 255;
}

// How one row of video memory is printed as a line: cells in the PC's default light grey on
// black, and blanks on black, use the terminal's own colours, so that the line looks right on a
// light terminal too.
int LineStyle(const uint8_t* cell) {
  const uint8_t ch = cell[0], attr = cell[1];
  if ((attr & 0x7F) == 0x07 || (IsBlankGlyph(ch) && (attr & 0x70) == 0)) return -1;
  return attr & 0x7F;  // printed lines stay in the scrollback: they do not blink
}

// One row of video memory as a line of text with colours, without its trailing blanks.
std::string RowAsLine(int y) {
  int last = 0;
  for (int x = 1; x <= VideoCols; ++x)
    if (!IsBlankGlyph(CellAt(x, y)[0]) || LineStyle(CellAt(x, y)) >= 0) last = x;
  std::string line;
  int style = -1;
  for (int x = 1; x <= last; ++x) {
    const uint8_t* cell = CellAt(x, y);
    const int cellStyle = LineStyle(cell);
    if (cellStyle != style)
      line += cellStyle < 0 ? "\033[0m" : AttributeChange(-1, static_cast<uint8_t>(cellStyle));
    style = cellStyle;
    line += Cp437ToUtf8(cell[0]);
  }
  if (style >= 0) line += "\033[0m";
  return line + "\r\n";
}

}  // namespace

void ServiceTerminalEvents() {
  if (ResizePending) {
    ResizePending = 0;
    int rows = 0, cols = 0;
    if (ReadTerminalSize(rows, cols)) SetPresentArea(rows, cols);
    RepaintPending = 1;
  }
  if (RepaintPending) {
    RepaintPending = 0;
    InvalidateFrame();
    PresentFrame();
  }
}

void TerminalLost() {
  GiveTerminal(SessionOff);
  signal(SIGHUP, SIG_DFL);
  raise(SIGHUP);
  _exit(129);
}

bool StartTerminal(std::string& error) {
  if (Headless) return true;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal";
    return false;
  }
  std::string term;
  if (!TerminalCanPlaceCursor(term)) {
    error = "the terminal cannot place the cursor (TERM=" + term + ")";
    return false;
  }
  int rows = 0, cols = 0;
  if (!ReadTerminalSize(rows, cols) || rows < MinimumRows || cols < MinimumCols) {
    error = "the terminal must be at least " + std::to_string(MinimumCols) + " x " +
            std::to_string(MinimumRows);
    if (rows > 0 && cols > 0)
      error += " (it is " + std::to_string(cols) + " x " + std::to_string(rows) + ")";
    return false;
  }
  if (tcgetattr(STDIN_FILENO, &SavedModes) != 0) {
    error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
    return false;
  }
  RawModes = MakeRawModes(SavedModes);
  const bool utf8 = LocaleIsUtf8();
  UseAsciiGlyphs(!utf8);
  ReadHighBytesAs(utf8 ? HighBytes::Utf8 : HighBytes::EightBitMeta);
  TerminalRows = rows;
  TerminalCols = cols;
  SetPresentArea(rows, cols);
  InstallSignalHandlers();
  LeaveRoomBeforeCpuLimit();
  static bool endAtExit = false;  // a stray exit() elsewhere still gives the terminal back
  if (!endAtExit) std::atexit(EndTerminal);
  endAtExit = true;
  TakeTerminal();
  return true;
}

rlim_t SoftCpuLimitWithRoom(rlim_t soft, rlim_t hard) {
  // The kernel takes a soft limit of 0 as one second: below 2 there is no room to make.
  if (soft != hard || hard == RLIM_INFINITY || hard < 2) return soft;
  return hard - 1;
}

void EndTerminal() {
  if (Headless) return;
  GiveTerminal(SessionOff);
}

void ReportMouse(bool on) {
  SignalBlock block;
  MouseWanted = on ? 1 : 0;
  if (Headless || TerminalSession != SessionRaw) return;
  if (on)
    WriteToTerminal({MouseOnSequence, sizeof MouseOnSequence - 1});
  else
    WriteToTerminal({MouseOffSequence, sizeof MouseOffSequence - 1});
}

void PrintRowsAsLines(int firstRow, int lastRow, int cursorRow) {
  if (Headless) return;
  // The rows below the cursor's would be overwritten by the prompt that follows: not printed.
  if (cursorRow >= firstRow && cursorRow < lastRow) lastRow = cursorRow;
  std::string out;
  for (int y = std::max(firstRow, 1); y <= std::min(lastRow, VideoRows); ++y) out += RowAsLine(y);
  WriteToTerminal(out);
}

void Delay(int ms) {
  if (Headless) return;
  ServiceTerminalEvents();
  PresentFrame();
  const long long end = MonotonicMs() + ms;
  for (long long left = ms; left > 0; left = end - MonotonicMs()) {
    poll(nullptr, 0, static_cast<int>(left));
    ServiceTerminalEvents();
  }
}

ChildResult RunChildProgram(const std::string& program, const std::string& banner) {
  if (Headless) {
    HeadlessChild(program);
    return ChildResult::Ran;
  }
  if (program.empty()) return ChildResult::NotFound;
  GiveTerminal(SessionHandedOver);
  // The note the program drew is in the alternate screen; the child's screen gets it as a line.
  if (!banner.empty()) {
    const std::string line = banner + "\r\n";
    if (write(STDOUT_FILENO, line.data(), line.size()) < 0) {
      // Nothing to do: the child starts all the same.
    }
  }
  // Like system(): Ctrl-C and Ctrl-\ belong to the child while it runs.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction oldInt {
  }, oldQuit{};
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  const int error = SpawnAndWait(program);
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  ReclaimForeground();
  TakeTerminal();
  ServiceTerminalEvents();
  return ChildResultFor(error);
}

void EndProgram(int status) {
  if (Headless) HeadlessEnd(status);
  EndTerminal();
  // What a box said just before the end would vanish with the alternate screen.
  if (!ExitMessage().empty()) std::fprintf(stderr, "mirrorpane: %s\n", ExitMessage().c_str());
  std::exit(status);
}
