#include "platform/clock.h"

#include <time.h>

#include "platform/terminal_output.h"

long long MonotonicMs() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

long long CoarseMonotonicMs() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool IntervalDue(long long& next, int intervalMs) {
  if (Headless) return false;
  const long long now = CoarseMonotonicMs();
  if (now < next) return false;
  next = now + intervalMs;
  return true;
}
