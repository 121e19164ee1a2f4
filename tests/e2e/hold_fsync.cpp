// Preloaded into the program by an end-to-end test: while MP_E2E_HOLD_FSYNC names a file, fsync
// makes that file and never returns, so that the test can end the program in the middle of a
// write; otherwise it is the system's own.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>

extern "C" int fsync(int fd) {
  const char* hold = std::getenv("MP_E2E_HOLD_FSYNC");
  if (hold == nullptr) return static_cast<int>(syscall(SYS_fsync, fd));
  const int made = open(hold, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (made >= 0) close(made);
  for (;;) pause();
}
