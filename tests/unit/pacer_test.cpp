#include "console/pacer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using con::Pacer;
using namespace std::chrono_literals;

// A backend's use of the pacer on a simulated clock: checks cost no time,
// sleeps last until their end or the next key, whichever comes first.
struct Simulation {
  std::chrono::nanoseconds key_every{0};  // 0: no keys
  std::chrono::nanoseconds stall_at{-1};  // a stall of `stall` (a pause, a slow terminal) at this time
  std::chrono::nanoseconds stall{0};

  // Checks made in [from, to) of simulated time.
  long checks_between(std::chrono::nanoseconds from, std::chrono::nanoseconds to) const {
    Pacer pacer;
    std::chrono::nanoseconds now{0};
    std::chrono::nanoseconds next_key = key_every.count() ? key_every : 1000s;
    bool stalled = false;
    long counted = 0;
    while (now < to) {
      if (!stalled && stall_at.count() >= 0 && now >= stall_at) {
        now += stall;
        stalled = true;
      }
      if (now >= from) ++counted;
      if (!pacer.count_check()) continue;
      const auto delay = pacer.delay(now);
      if (delay.count() == 0) continue;
      if (next_key < now + delay) {
        now = next_key;
        next_key += key_every;
        pacer.cut_short();
      } else {
        now += delay;
      }
      while (next_key <= now) next_key += key_every;
    }
    return counted;
  }
};

TEST(Pacer, ChecksKeepTheirPaceWhateverTheKeysAndStalls) {
  const long per_second = 1s / Pacer::kCheckPace;  // 30000: a fall every 15000
  const long batch = Pacer::kChecksPerBatch;
  const struct {
    const char* what;
    Simulation simulation;
  } cases[] = {
      {"no key", {}},
      {"a key every 33 ms (auto-repeat)", {33ms}},
      {"a key every 16 ms, faster than the batches", {16ms}},
      {"a key every millisecond", {1ms}},
      {"a stall of 3 s is not made up by hurrying", {0ns, 2s, 3s}},
  };
  for (const auto& c : cases) {
    // Ten seconds of play after the first, checks counted per second.
    const long checks =
        c.simulation.checks_between(c.simulation.stall.count() ? 6s : 1s, c.simulation.stall.count() ? 16s : 11s);
    EXPECT_NEAR(checks, 10 * per_second, batch) << c.what;
  }
}

}  // namespace
