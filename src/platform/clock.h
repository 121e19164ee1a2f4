// The monotonic clock of the platform layer.
#pragma once

// Milliseconds of the monotonic clock.
long long MonotonicMs();
// The same from the coarse clock (a few ms resolution): cheap enough to read per compared byte.
long long CoarseMonotonicMs();
// Whether `intervalMs` have passed since the time `next` was last moved on, moving it on when
// they have. Never true in a headless run, whose screens must not depend on time.
bool IntervalDue(long long& next, int intervalMs);
