#pragma once
// The virtual console: a backend for tests. It shows nothing; the layer's
// screen copy is the screen. Its clock is simulated: time passes only in a
// wait, which lasts until the next key of the script arrives or the deadline
// comes, so a test runs as fast as the machine allows and sees the times the
// game would keep. Keys come from a script, each arriving at a given time,
// counted in keyboard checks from the moment it is scripted; typed lines are
// keys ending in Enter.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "console/backend.h"

namespace con {

// Thrown by a wait for a key when the script has no key left: the test's run is over.
struct ScriptEnd : std::runtime_error {
  ScriptEnd() : std::runtime_error("the virtual console's script has no key left") {}
};

class VirtualConsole : public Backend {
 public:
  // Key codes, arriving now (or `at_check` keyboard checks' time from now:
  // a little before the time of check `at_check` when the layer's schedule
  // stands at now, so that check is the first to see them).
  // Keys arrive in the order they are scripted: a key waits for those before it.
  void press(std::initializer_list<int> codes) { add(codes, 0); }
  void press_at(std::uint64_t at_check, std::initializer_list<int> codes) { add(codes, at_check); }
  // One key press given as its codes (two for an extended key), from a table.
  void press_codes(const std::vector<int>& codes) { add(codes, 0); }
  // Typed text, one key code per byte; "\n" is the Enter key (code 13).
  void type(const std::string& text);
  // Standard input as a pipe: typed lines come from this text without echo.
  void pipe_input(const std::string& text);

  static constexpr int kLeft = 75, kRight = 77, kUp = 72, kDown = 80;
  void press_arrow(int code) { press({224, code}); }

  // The window takes a size `at_check` keyboard checks' time from now, as
  // a user resizes it; a wait ends then. Until the first, it fits any screen.
  void resize_at(std::uint64_t at_check, int cols, int rows) { resizes_.push_back({arrival(at_check), cols, rows}); }

  // The time passes without a wait (a stall: a slow terminal, a suspended process).
  void advance(Nanos time) { now_ += time; }

  // The layer's keyboard checks since it was attached.
  std::uint64_t checks() const;
  std::uint64_t presents() const { return presents_; }
  std::size_t keys_left() const { return script_.size(); }
  const std::vector<std::pair<int, int>>& size_requests() const { return size_requests_; }
  const std::string& title() const { return title_; }

  // Called at every wait without a deadline, from deep inside the program's flow.
  std::function<void()> on_wait;

  void present(ScreenModel& screen) override;
  Nanos now() override { return now_; }
  bool woken_before(Nanos deadline) override;
  void take_keys(std::vector<int>& codes) override;
  bool typed_lines_from_keyboard() const override { return !piped_; }
  bool read_piped_line(std::string& line) override;
  bool too_small(const ScreenModel& screen) const override;
  void request_size(int cols, int lines) override { size_requests_.emplace_back(cols, lines); }
  void set_title(const std::string& gbk_text) override { title_ = gbk_text; }

 private:
  // One key press of the script: its codes are the next `count` of codes_.
  struct Press {
    std::size_t count;
    Nanos at;
  };
  template <typename Codes>
  void add(const Codes& codes, std::uint64_t at_check) {
    codes_.insert(codes_.end(), codes.begin(), codes.end());
    script_.push_back({codes.size(), arrival(at_check)});
  }
  Nanos arrival(std::uint64_t at_check) const;
  // The window's size changes that have come by now.
  void take_resizes();

  struct Resize {
    Nanos at;
    int cols;
    int rows;
  };

  // The clock starts far from zero, as a real one does.
  Nanos now_ = std::chrono::hours(1000);
  std::deque<Press> script_;
  std::deque<int> codes_;
  std::uint64_t presents_ = 0;
  bool piped_ = false;
  std::string piped_text_;
  std::size_t piped_pos_ = 0;
  std::vector<std::pair<int, int>> size_requests_;
  std::deque<Resize> resizes_;
  int window_cols_ = 1 << 15;
  int window_rows_ = 1 << 15;
  std::string title_;
};

}  // namespace con
