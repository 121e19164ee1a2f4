// The monotonic clock of the platform layer.
#pragma once

// Milliseconds of the monotonic clock.
long long MonotonicMs();
// The same from the coarse clock (a few ms resolution): cheap enough to read per compared byte.
long long CoarseMonotonicMs();
