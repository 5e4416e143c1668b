#pragma once
// What the console layer needs from a real or virtual console: only what
// differs from one platform to the next. The pace of the keyboard check, the
// keys that wait for _getch and the typed line's editing are the layer's own
// (console.cpp, typed_input.cpp, pacer.h); a backend waits, hands over keys
// and draws. The POSIX terminal backend (posix/), the Windows console backend
// (win32/), the web page's backend (web/) and the virtual test console are
// siblings behind this one interface; the build or the test picks one. Only
// the backends' folders include a platform header.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace con {

class ScreenModel;

// Backends mark the prefix (0 or 224) of an extended key with this bit, so
// that a typed line tells it from a GBK lead byte of the same value (a
// Chinese character may begin with 0xE0); _getch hands out the plain prefix.
constexpr int kExtendedKeyMark = 0x100;
constexpr int extended_prefix(int prefix) { return prefix | kExtendedKeyMark; }

// The longest line of typed input, in bytes, as a console's line buffer
// holds it: a typed line takes no more characters, and a piped line that
// does not end within it comes in pieces of this size. It keeps the pending
// text bounded, whatever standard input holds (yunjie < /dev/zero).
constexpr std::size_t kLongestLine = 1024;

class Backend {
 public:
  // A time on the backend's clock.
  using Nanos = std::chrono::nanoseconds;
  // A deadline that never comes: wait until input arrives.
  static constexpr Nanos kNoDeadline = Nanos::max();

  virtual ~Backend() = default;

  // Brings the console up to date with the layer's screen copy; a pass with
  // nothing changed writes nothing (a resize or a resume may draw it all).
  virtual void present(ScreenModel& screen) = 0;
  // The layer is done with the console (it detaches): what stays behind once
  // the program ends goes by the screen copy as it stands, such as where the
  // cursor is left. Nothing by default.
  virtual void leave(ScreenModel& screen) { static_cast<void>(screen); }

  // The clock that deadlines are given on: the steady clock; a test console
  // simulates its own.
  virtual Nanos now() { return std::chrono::duration_cast<Nanos>(std::chrono::steady_clock::now().time_since_epoch()); }
  // Sleeps until input arrives or the clock reaches `deadline`, whichever
  // comes first, and returns at once when input is already waiting. Whether
  // it woke before the deadline: true when input may have arrived (a signal
  // or an event without a key may also end the wait early, so true promises
  // nothing), false when the deadline passed. The one blocking primitive: it
  // must not wake on its own before the deadline, so that a wait costs no
  // wake-ups.
  virtual bool woken_before(Nanos deadline) = 0;
  // Appends to `codes` the codes of the keys that have arrived, in order,
  // without waiting; extended keys as two codes, the prefix marked with
  // extended_prefix(). The caller keeps `codes` from call to call, so that a
  // key costs no allocation.
  virtual void take_keys(std::vector<int>& codes) = 0;

  // True when typed lines come from the keyboard with echo; false when standard
  // input is a file or a pipe, read with read_piped_line.
  virtual bool typed_lines_from_keyboard() const = 0;
  // One line of piped standard input with its line end (the last may lack one),
  // or the next kLongestLine bytes of a longer line, cut between characters;
  // false at the end of input. The layer presents the screen before it asks.
  virtual bool read_piped_line(std::string& line) = 0;

  // Whether the window, as the last present found it, is smaller than the
  // screen copy and shows the notice of the size needed instead (size_notice.h).
  virtual bool too_small(const ScreenModel& screen) const {
    (void)screen;
    return false;
  }

  // "mode con cols=W lines=H": asks the window to take that size.
  virtual void request_size(int cols, int lines) = 0;
  // "title ...": the window caption, given in GBK.
  virtual void set_title(const std::string& gbk_text) = 0;
};

// The time from `now` until `deadline` in whole milliseconds, as the
// platforms' waits take it: rounded up, so that a wait of that long never ends
// before the deadline; 0 once it has passed; `forever` for kNoDeadline; no
// more than `longest`, the most that the platform's wait takes.
template <typename Millis>
Millis millis_until(Backend::Nanos deadline, Backend::Nanos now, Millis forever, Millis longest) {
  if (deadline == Backend::kNoDeadline) return forever;
  if (deadline <= now) return 0;
  const auto millis =
      (deadline - now + std::chrono::milliseconds(1) - Backend::Nanos(1)) / std::chrono::milliseconds(1);
  return millis >= static_cast<decltype(millis)>(longest) ? longest : static_cast<Millis>(millis);
}

}  // namespace con
