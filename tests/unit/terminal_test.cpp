#include "platform/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/terminal_output.h"
#include "unit/child_run.h"

namespace {

// The soft CPU limit is lowered only where the kernel's SIGKILL would come with SIGXCPU.
TEST(SoftCpuLimitWithRoom, ASecondBelowAHardLimitThatTheSoftOneEquals) {
  const struct {
    const char* what;
    rlim_t soft, hard, ours;
  } cases[] = {
      {"soft = hard", 10, 10, 9},
      {"the smallest that leaves room", 2, 2, 1},
      {"one second: 0 would read as 1", 1, 1, 1},
      {"zero", 0, 0, 0},
      {"room already", 5, 10, 5},
      {"a second apart", 9, 10, 9},
      {"no hard limit", 10, RLIM_INFINITY, 10},
      {"no limit", RLIM_INFINITY, RLIM_INFINITY, RLIM_INFINITY},
  };
  for (const auto& c : cases) EXPECT_EQ(SoftCpuLimitWithRoom(c.soft, c.hard), c.ours) << c.what;
}

// A handler may run between a failing call and the test of its errno: it must leave errno as it
// found it, even when everything it does fails. Each handler is called as a deferred delivery
// finds it (the signal it raises again held back) on a terminal that has hung up, where its
// writes and settings fail. Run in a child: the session takes over its standard input and output.
TEST(SignalHandlers, LeaveErrnoAsTheyFoundIt) {
  const struct {
    int signal;
    const char* name;
    SessionState session;  // who has the terminal when the signal comes
  } cases[] = {
      {SIGTERM, "TERM", SessionRaw},   {SIGHUP, "HUP", SessionRaw},
      {SIGINT, "INT", SessionRaw},     {SIGUSR1, "USR1", SessionRaw},
      {SIGALRM, "ALRM", SessionRaw},   {SIGPIPE, "PIPE", SessionRaw},
      {SIGXCPU, "XCPU", SessionRaw},   {SIGTERM, "TERM", SessionOff},
      {SIGTSTP, "TSTP", SessionRaw},   {SIGCONT, "CONT", SessionStopped},
      {SIGWINCH, "WINCH", SessionRaw},
  };
  const std::string answer = RunInChild([&cases]() -> std::string {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "no pseudo-terminal";
    const struct winsize size { 25, 80, 0, 0 };
    ioctl(master, TIOCSWINSZ, &size);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0 || dup2(slave, STDIN_FILENO) < 0 || dup2(slave, STDOUT_FILENO) < 0)
      return "no terminal";
    setenv("TERM", "xterm", 1);
    Headless = false;  // a test before this one in the process may have left it set
    std::string error;
    if (!StartTerminal(error)) return "no session: " + error;
    close(master);  // the terminal hangs up
    sigset_t held;
    sigemptyset(&held);
    for (const auto& c : cases) sigaddset(&held, c.signal);
    sigprocmask(SIG_BLOCK, &held, nullptr);
    kill(getpid(), SIGCONT);  // a continue already waiting: the stop handler does not stop
    std::string spoiled;
    for (const auto& c : cases) {
      struct sigaction installed {};
      sigaction(c.signal, nullptr, &installed);
      if (installed.sa_handler == SIG_DFL || installed.sa_handler == SIG_IGN) {
        spoiled += std::string(c.name) + ": no handler; ";
        continue;
      }
      TerminalSession = c.session;
      errno = EDOM;
      installed.sa_handler(c.signal);
      const int after = errno;
      if (after != EDOM) spoiled += std::string(c.name) + ": errno " + std::to_string(after) + "; ";
    }
    return spoiled;
  });
  EXPECT_EQ(answer, "");
}

}  // namespace
