#pragma once
// The pace of the keyboard check. The drop loop measures the time between two
// falls of a piece as a count of keyboard checks (15000), so a check that
// returns at once would make a piece fall every few milliseconds and keep a
// processor busy. Each check instead stands for a fixed slice of time on an
// absolute schedule: while the program is ahead of it, the backend sleeps on
// the keyboard, and a key that arrives wakes it at once.

#include <chrono>
#include <cstdint>

namespace con {

class Pacer {
 public:
  using Nanos = std::chrono::nanoseconds;

  // The time one keyboard check stands for: 15000 checks make 0.5 s, the pace
  // at which a piece falls untouched, whatever the speed of the machine.
  static constexpr Nanos kCheckPace{33'333};
  // Checks are counted in batches of this length between two looks at the
  // clock, so that most checks cost a few instructions and the process wakes
  // about twice a second while nothing happens: every wake-up costs the
  // machine more than the checks themselves.
  static constexpr Nanos kBatch{500'000'000};
  static constexpr std::int64_t kChecksPerBatch = kBatch / kCheckPace;

  // Counts one check; true when this check should consult the clock through
  // delay(): at the end of a batch, and after a sleep that a key cut short,
  // until the schedule is met again.
  bool count_check() {
    scheduled_ += kCheckPace;
    return ++checks_ % kChecksPerBatch == 0 || cut_short_;
  }

  // How long to sleep, given the clock, before the schedule is met. A schedule
  // that is behind the clock (a pause, a slow terminal, a wait for typed input)
  // starts afresh from now: lost time is never made up by hurrying.
  Nanos delay(Nanos now) {
    if (!started_ || now >= scheduled_) {
      started_ = true;
      scheduled_ = now;
      cut_short_ = false;
      return Nanos::zero();
    }
    return scheduled_ - now;
  }

  // The sleep that delay() asked for did not run its length (a key, a signal,
  // or a key already waiting): the checks that follow sleep the rest, so that
  // keys arriving faster than the batches never hurry the schedule.
  void cut_short() { cut_short_ = true; }

  std::int64_t checks() const { return checks_; }

 private:
  Nanos scheduled_{0};
  std::int64_t checks_ = 0;
  bool started_ = false;
  bool cut_short_ = false;
};

}  // namespace con
