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
  // A stop gives the terminal away and the process then goes on: it waits until the write is out.
  // A signal that ends the program need not wait (nothing of the write follows it), and a
  // terminal that stops reading must not keep Ctrl-C from working.
  sigset_t block, previous;
  sigemptyset(&block);
  sigaddset(&block, SIGTSTP);
  sigaddset(&block, SIGCONT);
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
