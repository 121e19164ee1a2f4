// Where the long scans' worker threads take their memory from.
#pragma once
#include <malloc.h>

// Makes every thread allocate from the program's one heap: the buffers the workers of a scan free
// are then there for what comes after it, instead of staying behind in a heap of each thread's
// own and adding to the peak. Called once at start, before any thread.
inline void ShareOneHeap() {
  mallopt(M_ARENA_MAX, 1);
}
