#include "platform/terminal.h"

#include <gtest/gtest.h>

namespace {

// The soft CPU limit is lowered only where the kernel's SIGKILL would come with SIGXCPU.
TEST(SoftCpuLimitWithRoom, ASecondBelowAHardLimitThatTheSoftOneEquals) {
  const struct {
    const char* what;
    rlim_t soft, hard, ours;
  } cases[] = {
      {"soft = hard", 10, 10, 9},
      {"the smallest that leaves room", 2, 2, 1},
      {"one second: 0 would read as 1", 1, 1, 1},
      {"zero", 0, 0, 0},
      {"room already", 5, 10, 5},
      {"a second apart", 9, 10, 9},
      {"no hard limit", 10, RLIM_INFINITY, 10},
      {"no limit", RLIM_INFINITY, RLIM_INFINITY, RLIM_INFINITY},
  };
  for (const auto& c : cases) EXPECT_EQ(SoftCpuLimitWithRoom(c.soft, c.hard), c.ours) << c.what;
}

}  // namespace
