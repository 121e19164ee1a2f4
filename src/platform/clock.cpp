/*
 * Turns the system's monotonic clocks into whole milliseconds and paces work by a due time the
 * caller holds.
 */
#include "platform/clock.h"

#include <time.h>

#include "platform/terminal_output.h"

namespace {

// Milliseconds of the clock `id`.
long long MsOf(clockid_t id) {
  struct timespec now {};
  clock_gettime(id, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

long long MonotonicMs() {
  return MsOf(CLOCK_MONOTONIC);
}

long long CoarseMonotonicMs() {
  return MsOf(CLOCK_MONOTONIC_COARSE);
}

bool IntervalDue(long long& next, int intervalMs) {
  if (Headless) return false;
  const long long now = CoarseMonotonicMs();
  if (now < next) return false;
  // Counts from now, so missed intervals are dropped: at 350 with interval 100, next becomes 450.
  next = now + intervalMs;
  return true;
}
