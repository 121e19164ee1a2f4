// The number of bells sounded so far in a headless unit test.
#pragma once
#include "platform/headless.h"

inline long BellsSoFar() {
  return HeadlessBellCount();
}
