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

void SoundBell() {
  ++BellCount;
  if (!Headless && TerminalSessionActive()) WriteToTerminal("\a");
}

long BellsSounded() {
  return BellCount;
}
