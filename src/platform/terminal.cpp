// The terminal session: raw mode and the alternate screen, and giving them back on every way out
// (normal end, error end, Ctrl-C and the termination signals, crashes, Ctrl-Z, a child program).
#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/presenter.h"
#include "platform/video.h"

extern char** environ;

int TerminalRows = 25;
int TerminalCols = 80;

namespace {

constexpr int MinimumRows = 25;
constexpr int MinimumCols = 80;

volatile sig_atomic_t ResizePending = 0;   // SIGWINCH came: read the size, repaint
volatile sig_atomic_t RepaintPending = 0;  // the screen was taken back: repaint everything

struct termios SavedModes;  // the terminal's settings before the session
struct termios RawModes;    // the session's settings

// Alternate screen, no autowrap (a cell in the last column must not scroll), cursor shown,
// default colours, cleared.
constexpr char EnterSequence[] = "\033[?1049h\033[?7l\033[?25h\033[0m\033[H\033[2J";
// The reverse: default colours, autowrap, cursor shown, primary screen with its cursor.
constexpr char LeaveSequence[] = "\033[0m\033[?7h\033[?25h\033[?1049l";
// From a signal handler the program may have been cut off inside a sequence: CAN ends it first.
constexpr char SignalLeaveSequence[] = "\030\033[0m\033[?7h\033[?25h\033[?1049l";

// Signals that end the program (after the terminal is given back, they take their default course).
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                 SIGBUS, SIGFPE,  SIGILL, SIGABRT, SIGSYS};

// A stack for the crash handler: a stack overflow leaves none to run it on.
alignas(16) char AlternateStack[64 * 1024];

// write(2) until all is out; async-signal-safe.
void WriteAll(const char* data, size_t length) {
  WriteToTerminal({data, length});
}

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
  WriteAll(SignalLeaveSequence, sizeof SignalLeaveSequence - 1);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &SavedModes);
}

// Takes the terminal again from inside a signal handler; async-signal-safe.
void TakeBackFromSignal() {
  tcsetattr(STDIN_FILENO, TCSANOW, &RawModes);
  WriteAll(EnterSequence, sizeof EnterSequence - 1);
}

// A signal that ends the program: the terminal is given back, then the signal is raised again
// with its default action (SA_RESETHAND has restored it), so the process ends as the signal
// says: a shell sees status 128 + signal (130 for Ctrl-C) and a crash still dumps core.
void OnEndingSignal(int signal) {
  if (TerminalSession == SessionRaw) GiveBackFromSignal();
  TerminalSession = SessionOff;
  raise(signal);
}

// Ctrl-Z: give the terminal back and stop; SIGCONT takes it again.
void OnStopSignal(int) {
  const int savedErrno = errno;
  const bool ours = TerminalSession == SessionRaw;
  if (ours) {
    GiveBackFromSignal();
    TerminalSession = SessionStopped;
  }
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
  RepaintPending = 1;
  errno = savedErrno;
}

void OnResizeSignal(int) {
  ResizePending = 1;
}

void InstallHandler(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

void InstallSignalHandlers() {
  stack_t stack{};
  stack.ss_sp = AlternateStack;
  stack.ss_size = sizeof AlternateStack;
  sigaltstack(&stack, nullptr);
  for (int signal : EndingSignals)
    InstallHandler(signal, OnEndingSignal, SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
  InstallHandler(SIGTSTP, OnStopSignal, SA_RESTART);
  InstallHandler(SIGCONT, OnContinueSignal, SA_RESTART);
  InstallHandler(SIGWINCH, OnResizeSignal, SA_RESTART);
}

// Holds back the signals that act on the session while the main program changes it.
struct SignalBlock {
  sigset_t previous;
  SignalBlock() {
    sigset_t block;
    sigemptyset(&block);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT})
      sigaddset(&block, signal);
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

// Raw mode and the alternate screen (again), with a full repaint at the next frame.
void TakeTerminal() {
  SignalBlock block;
  tcsetattr(STDIN_FILENO, TCSANOW, &RawModes);
  WriteAll(EnterSequence, sizeof EnterSequence - 1);
  TerminalSession = SessionRaw;
  InvalidateFrame();
}

// Primary screen and the normal settings; `next` tells the handlers who has the terminal now.
void GiveTerminal(SessionState next) {
  SignalBlock block;
  if (TerminalSession == SessionRaw || TerminalSession == SessionStopped) {
    WriteAll(LeaveSequence, sizeof LeaveSequence - 1);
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
  const int error = posix_spawnp(&child, program.c_str(), nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return error;
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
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
  int rows = 0, cols = 0;
  if (!ReadTerminalSize(rows, cols) || rows < MinimumRows || cols < MinimumCols) {
    error = "the terminal must be at least 80 x 25";
    if (rows > 0 && cols > 0)
      error += " (it is " + std::to_string(cols) + " x " + std::to_string(rows) + ")";
    return false;
  }
  if (tcgetattr(STDIN_FILENO, &SavedModes) != 0) {
    error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
    return false;
  }
  RawModes = MakeRawModes(SavedModes);
  TerminalRows = rows;
  TerminalCols = cols;
  SetPresentArea(rows, cols);
  InstallSignalHandlers();
  static bool endAtExit = false;  // a stray exit() elsewhere still gives the terminal back
  if (!endAtExit) std::atexit(EndTerminal);
  endAtExit = true;
  TakeTerminal();
  return true;
}

void EndTerminal() {
  if (Headless) return;
  GiveTerminal(SessionOff);
}

void PrintRowsAsLines(int firstRow, int lastRow, int cursorRow) {
  if (Headless) return;
  // The rows below the cursor's would be overwritten by the prompt that follows: not printed.
  if (cursorRow >= firstRow && cursorRow < lastRow) lastRow = cursorRow;
  std::string out;
  for (int y = std::max(firstRow, 1); y <= std::min(lastRow, VideoRows); ++y) out += RowAsLine(y);
  WriteAll(out.data(), out.size());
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
  PresentFrame();
  return ChildResultFor(error);
}

void EndProgram(int status) {
  if (Headless) HeadlessEnd(status);
  EndTerminal();
  // What a box said just before the end would vanish with the alternate screen.
  if (!ExitMessage().empty()) std::fprintf(stderr, "mirrorpane: %s\n", ExitMessage().c_str());
  std::exit(status);
}
