// The number of bells sounded so far in a headless unit test, read the way screen scenarios
// read it: a snapshot step of the key script records it.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/headless.h"

// Call it only when every key of the script has been read.
inline long BellsSoFar() {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  ScriptStep snapshot;
  snapshot.snapshot = true;
  HeadlessScript.push_back(snapshot);
  HeadlessScript.push_back(ScriptStep{KeyEvent{' ', 0}});
  HeadlessOutputFd = fds[1];
  HeadlessReadKey();  // takes the snapshot and returns the key after it
  HeadlessOutputFd = -1;
  close(fds[1]);
  // Record: tag, 32-bit length, then rows, cursor x, cursor y and bells as 32-bit numbers.
  std::vector<char> record(5 + 4 * sizeof(int32_t));
  size_t got = 0;
  while (got < record.size()) {
    const ssize_t n = read(fds[0], record.data() + got, record.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fds[0]);
  int32_t bells = -1;
  if (got == record.size()) std::memcpy(&bells, record.data() + 5 + 3 * sizeof(int32_t), 4);
  return bells;
}
