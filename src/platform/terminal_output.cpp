#include "platform/terminal_output.h"

#include <unistd.h>

#include <cerrno>

bool Headless = false;
volatile sig_atomic_t TerminalSession = SessionOff;

namespace {

long BellCount = 0;

}  // namespace

bool TerminalSessionActive() {
  return TerminalSession == SessionRaw;
}

void WriteToTerminal(std::string_view data) {
  const char* bytes = data.data();
  size_t length = data.size();
  while (length > 0) {
    const ssize_t n = write(STDOUT_FILENO, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

void WriteToSession(std::string_view data) {
  // Every signal but those a fault raises: those cannot wait, and end the process anyway.
  sigset_t block, previous;
  sigfillset(&block);
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP})
    sigdelset(&block, fault);
  sigprocmask(SIG_BLOCK, &block, &previous);
  if (TerminalSession == SessionRaw) WriteToTerminal(data);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void SoundBell() {
  ++BellCount;
  if (!Headless) WriteToSession("\a");
}

long BellsSounded() {
  return BellCount;
}
