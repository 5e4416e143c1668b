#pragma once
// The pace of the keyboard check. The drop loop measures the time between two
// falls of a piece as a count of keyboard checks (15000 decrements, 14999
// checks), so a check that returned at once would make a piece fall every few
// milliseconds. Each check instead stands for a fixed slice of time on a
// schedule: check number k stands for the time start + k slices. A check never
// reports "no key" before its time, and a key that arrives at time T is seen
// by the first check whose time is not before T. The layer sleeps on the
// keyboard from one key to the next instead of making the checks one by one
// (console.cpp), so the schedule costs one wake-up per key or per fall.

#include <chrono>
#include <cstdint>

namespace con {

class Pacer {
 public:
  using Nanos = std::chrono::nanoseconds;

  // The time one keyboard check stands for: 15000 of them make 0.5 s, the
  // pace at which a piece falls untouched, whatever the speed of the machine.
  static constexpr Nanos kCheckPace{33'333};
  // How far the schedule may fall behind the clock and still be kept: the
  // time of drawing, of handling a key, or of a sleep that the system ended
  // late, made up on the next checks. Further behind (a stall, a suspended
  // process, a long draw), the schedule starts afresh from the clock, so lost
  // time is never made up by hurrying.
  static constexpr Nanos kKeptLateness{std::chrono::milliseconds(20)};

  // The next check begins a new schedule at its own time: after a wait for a
  // key or a typed line, which starts a game or a page afresh.
  void restart() { started_ = false; }

  // Brings the schedule to the clock before checks are made: begins it when
  // it has not begun, starts it afresh when it is too far behind.
  void keep_up(Nanos now) {
    if (!started_ || now - last_ > kKeptLateness) last_ = now;
    started_ = true;
  }

  // The time that the check `ahead` checks after the last one stands for.
  Nanos due(std::int64_t ahead) const { return last_ + ahead * kCheckPace; }

  // Of the next `limit` checks, how many it takes to reach the first whose
  // time is not before `now`: the checks that a key arriving at `now` ends.
  // All `limit` of them (and the key not seen) when `now` is past the last.
  std::int64_t checks_until(Nanos now, std::int64_t limit) const {
    if (now <= last_) return 1;
    const std::int64_t reached = (now - last_ + kCheckPace - Nanos(1)) / kCheckPace;
    return reached < limit ? reached : limit;
  }

  // Counts `made` checks as made, at their times on the schedule.
  void count(std::int64_t made) {
    checks_ += made;
    last_ += made * kCheckPace;
  }

  // Every check counted since the layer was attached.
  std::int64_t checks() const { return checks_; }

 private:
  Nanos last_{0};  // the time of the last check made
  std::int64_t checks_ = 0;
  bool started_ = false;
};

}  // namespace con
