// The console layer's operations: the attached console, its keys and the
// pace of the keyboard checks, and drawing into the screen copy. Typed lines
// and the reads over them are typed_input.cpp's.

#include "console/console.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <utility>
#include <vector>

#include "console/backend.h"
#include "console/layer.h"
#include "console/pacer.h"
#include "console/screen_model.h"

namespace con {

namespace {

struct LayerState {
  ScreenModel& screen = layer_detail::screen_copy;
  Backend* backend = nullptr;
  Pacer pacer;               // the schedule of the keyboard checks
  std::deque<int> keys;      // key codes that have arrived and wait for _getch
  std::vector<int> arrived;  // what the backend hands over; kept for its storage
  // The second code of an extended key whose prefix _getch has returned: it
  // waits for the next _getch or _kbhit, as in the runtime's own one-code
  // buffer, and a typed line never sees it.
  int held_code = -1;
};

}  // namespace

// Defined before the layer's state, which refers to it.
ScreenModel layer_detail::screen_copy;

namespace {

// At namespace scope, not in a function: every colour and text goes through
// it, and a function's own static would add a guard test and a saved-register
// prologue to each call.
// Nothing reaches the layer before main() begins.
LayerState layer_state;

LayerState& state() { return layer_state; }

// What a keyboard check finds waiting: a held second code or arrived keys.
bool key_waiting() { return state().held_code >= 0 || !state().keys.empty(); }

// Moves the keys that the backend has taken in into the layer's queue; true
// when there were any.
bool take_arrived_keys() {
  LayerState& layer = state();
  std::vector<int>& arrived = layer.arrived;
  arrived.clear();
  layer.backend->take_keys(arrived);
  // One by one: an insert into the empty queue would take a block of its
  // own in front, and give it back with the key.
  for (const int code : arrived) layer.keys.push_back(code);
  return !arrived.empty();
}

// A limit of checks for a wait that ends only with a key.
constexpr std::int64_t kUntilAKey = -1;

struct Checks {
  std::int64_t made;  // checks made
  bool key;           // whether the last of them found a key waiting
};

// While the window is too small for the screen, the game stands still as in
// a pause: the checks wait, and keys that arrive meanwhile wait in the queue.
// A key among `unheld` (the game's ways out) ends the hold at once, in the
// window still too small, as the first key waiting: the keys queued before
// it, held because the window did not show what they would do, are dropped.
// Otherwise it returns once the screen fits again, the screen up to date.
void hold_while_too_small(std::initializer_list<int> unheld) {
  LayerState& layer = state();
  Backend* const backend = layer.backend;
  while (backend->too_small(layer.screen)) {
    const auto first_unheld = std::find_first_of(layer.keys.begin(), layer.keys.end(), unheld.begin(), unheld.end());
    if (first_unheld != layer.keys.end()) {
      layer.keys.erase(layer.keys.begin(), first_unheld);
      return;
    }
    if (backend->woken_before(Backend::kNoDeadline)) take_arrived_keys();
    backend->present(layer.screen);
  }
}

// Makes keyboard checks on the schedule, at most `limit` of them (or until a
// key with kUntilAKey), stopping at the first that finds a key waiting. The
// same as that many calls of a check that waits for its own time: the layer
// sleeps once, until a key arrives or the last check's time, and then counts
// the checks that the time passed stands for. The screen is brought up to
// date before the sleep. A finite run of checks (the drop countdown) holds
// while the window is too small for the screen, and goes on afterwards with
// the checks it had left, on a schedule that starts afresh; a key among
// `unheld` ends the hold at once, found by the first check after it.
Checks make_checks(std::int64_t limit, std::initializer_list<int> unheld = {}) {
  LayerState& layer = state();
  Pacer& pacer = layer.pacer;
  if (key_waiting()) {
    pacer.count(1);
    return {1, true};
  }
  Backend* const backend = layer.backend;
  if (backend == nullptr) {
    pacer.count(1);
    return {1, false};
  }
  const bool holds = limit != kUntilAKey;
  std::int64_t held_before = 0;  // the checks made before a hold
  // The schedule is met after the screen is up to date: a slow terminal
  // delays the next checks, it does not shorten what the screen shows.
  backend->present(layer.screen);
  pacer.keep_up(backend->now());
  Backend::Nanos deadline = holds ? pacer.due(limit) : Backend::kNoDeadline;
  for (;;) {
    if (holds && backend->too_small(layer.screen)) {
      // The checks whose time has passed found no key; the rest wait.
      const Backend::Nanos now = backend->now();
      const std::int64_t passed = now <= pacer.due(0) ? 0 : std::min(pacer.checks_until(now, limit) - 1, limit - 1);
      pacer.count(passed);
      held_before += passed;
      limit -= passed;
      hold_while_too_small(unheld);
      pacer.restart();
      pacer.keep_up(backend->now());
      if (key_waiting()) {
        pacer.count(1);
        return {held_before + 1, true};
      }
      deadline = pacer.due(limit);
    }
    const bool input = backend->woken_before(deadline);
    const Backend::Nanos now = backend->now();
    if (input && take_arrived_keys()) {
      const std::int64_t made =
          pacer.checks_until(now, limit == kUntilAKey ? std::numeric_limits<std::int64_t>::max() : limit);
      const bool seen = now <= pacer.due(made);  // else it came after the last check
      pacer.count(made);
      return {held_before + made, seen};
    }
    if (now >= deadline) {
      pacer.count(limit);
      return {held_before + limit, false};
    }
    backend->present(layer.screen);  // a resize or a resume ended the wait: the screen again
  }
}

}  // namespace

// The next code from the keyboard, waiting for one; the console is brought up
// to date before the wait.
int layer::next_code() {
  LayerState& layer = state();
  if (layer.keys.empty() && layer.backend) {
    // The checks after a wait for a key (a menu, a page, a prompt) begin a
    // new schedule: the first piece of a game gets its whole step.
    layer.pacer.restart();
    do {
      layer.backend->present(layer.screen);
    } while (!layer.backend->woken_before(Backend::kNoDeadline) || !take_arrived_keys());
  }
  if (layer.keys.empty()) return 0;
  const int code = layer.keys.front();
  layer.keys.pop_front();
  return code;
}

Backend* layer::backend() { return state().backend; }

void layer::restart_pace() { state().pacer.restart(); }

void attach(Backend* backend) {
  LayerState& layer = state();
  if (layer.backend != nullptr) layer.backend->leave(layer.screen);
  layer.backend = backend;
  layer.pacer = Pacer();
  layer.keys.clear();
  layer.held_code = -1;
  layer.screen = ScreenModel();
  reset_input();
}

ScreenModel& screen() { return state().screen; }

int color_attribute(int c) {
  static constexpr int kKindAttributes[] = {9, 12, 12, 14, 14, 10, 13};
  if (static_cast<unsigned>(c) <= 6) return kKindAttributes[c];
  return c;  // 7 to 14 map to themselves; every other number passes unchanged
}

int color(int c) {
  state().screen.set_attr(static_cast<std::uint16_t>(color_attribute(c)));
  return 0;
}

void hidden_cursor() { state().screen.set_cursor_visible(false); }

void cls() { state().screen.clear(); }

void set_size(int cols, int lines) {
  state().screen.resize(cols, lines);
  if (state().backend) state().backend->request_size(cols, lines);
}

void set_title(const char* gbk_text) {
  if (state().backend) state().backend->set_title(gbk_text);
}

namespace {

// Formats into the screen copy, on the stack where the text fits.
void write_formatted(const char* format, va_list args) {
  char small[256];
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(small, sizeof small, format, args);
  if (length >= static_cast<int>(sizeof small)) {
    std::vector<char> big(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(big.data(), big.size(), format, again);
    state().screen.write(big.data(), static_cast<std::size_t>(length));
  } else if (length > 0) {
    state().screen.write(small, static_cast<std::size_t>(length));
  }
  va_end(again);
}

[[gnu::format(printf, 1, 2)]] void write_formatted_text(const char* format, ...) {
  va_list args;
  va_start(args, format);
  write_formatted(format, args);
  va_end(args);
}

}  // namespace

void layer_detail::print_one_text(const char* format, const char* text) {
  // "%s" goes to the screen copy as the text stands, without the formatter.
  if (format[0] == '%' && format[1] == 's' && format[2] == '\0') {
    layer_detail::screen_copy.write(text, std::char_traits<char>::length(text));
    return;
  }
  write_formatted_text(format, text);
}

void print(const char* format, ...) {
  // Most texts are a literal without a conversion: they go to the screen copy
  // as they stand, without the formatter.
  va_list args;
  va_start(args, format);
  if (std::strchr(format, '%') == nullptr) {
    state().screen.write(format, std::char_traits<char>::length(format));
    va_end(args);
    return;
  }
  write_formatted(format, args);
  va_end(args);
}

void put_line(const char* text) {
  ScreenModel& screen = state().screen;
  screen.write(text, std::char_traits<char>::length(text));
  screen.write("\n", 1);
}

void flush() {
  if (state().backend) state().backend->present(state().screen);
}

int _kbhit() { return make_checks(1).key ? 1 : 0; }

void kbhit_countdown(int& t, std::initializer_list<int> unheld) {
  // The loop's first decrement comes before any check, and it checks no more
  // once t is 0: with t - 1 checks left, a key found at check m leaves t - m.
  if (--t == 0) return;
  const Checks checks = make_checks(t, unheld);
  t = checks.key ? t - static_cast<int>(checks.made) + 1 : 0;
}

void kbhit_wait() { make_checks(kUntilAKey); }

std::int64_t keyboard_checks() { return state().pacer.checks(); }

int _getch() {
  LayerState& layer = state();
  if (layer.held_code >= 0) {
    const int code = layer.held_code;
    layer.held_code = -1;
    return code;
  }
  const int code = layer::next_code();
  if (!layer::is_prefix(code)) return code;
  // A backend delivers both codes of an extended key together.
  if (!layer.keys.empty()) {
    layer.held_code = layer.keys.front();
    layer.keys.pop_front();
  }
  return code & ~kExtendedKeyMark;
}

}  // namespace con
