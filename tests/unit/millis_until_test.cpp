// The deadline of a wait as the platforms' waits take it, in whole milliseconds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "console/backend.h"

namespace {

using namespace std::chrono_literals;
using Nanos = con::Backend::Nanos;

TEST(MillisUntil, RoundsUpSoThatNoWaitEndsEarly) {
  const Nanos now = 1000h;
  const struct {
    Nanos deadline;
    std::int64_t millis;
  } cases[] = {
      {now - 5ms, 0},
      {now, 0},
      {now + 1ns, 1},
      {now + 999'999ns, 1},
      {now + 1ms, 1},
      {now + 1'000'001ns, 2},
      {now + 33'333ns * 15000, 500},
      {now + 24h * 365, 1000},
      {con::Backend::kNoDeadline, -1},
  };
  // The -1 is the answer for no deadline and 1000 the cap, which a year ahead reaches. Past
  // deadlines give 0, not a negative that could pass for -1. 33'333 ns * 15000 is 499.995 ms,
  // hence 500.
  for (const auto& c : cases)
    EXPECT_EQ(con::millis_until<std::int64_t>(c.deadline, now, -1, 1000), c.millis)
        << (c.deadline - now).count() << " ns ahead";
}

}  // namespace
