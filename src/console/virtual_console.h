#pragma once
// The virtual console: a backend for tests. It shows nothing; the layer's
// screen copy is the screen. Keys come from a script, each available from a
// given count of keyboard checks on, so tests can place a key press exactly
// within the drop countdown; typed lines are keys ending in Enter.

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
  // Key codes, available at once (or from keyboard check number `at_check` on).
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

  std::uint64_t checks() const { return checks_; }
  std::uint64_t presents() const { return presents_; }
  std::size_t keys_left() const { return script_.size(); }
  const std::vector<std::pair<int, int>>& size_requests() const { return size_requests_; }
  const std::string& title() const { return title_; }

  // Called at every wait for a key, from deep inside the program's flow.
  std::function<void()> on_wait;

  void present(ScreenModel& screen) override;
  bool key_check(ScreenModel& screen, std::deque<int>& codes) override;
  void wait_key(ScreenModel& screen, std::deque<int>& codes) override;
  bool typed_lines_from_keyboard() const override { return !piped_; }
  bool read_piped_line(std::string& line) override;
  void request_size(int cols, int lines) override { size_requests_.emplace_back(cols, lines); }
  void set_title(const std::string& gbk_text) override { title_ = gbk_text; }

 private:
  // One key press of the script: its codes are the next `count` of codes_.
  struct Press {
    std::size_t count;
    std::uint64_t at_check;
  };
  template <typename Codes>
  void add(const Codes& codes, std::uint64_t at_check) {
    codes_.insert(codes_.end(), codes.begin(), codes.end());
    script_.push_back({codes.size(), at_check});
  }
  // Moves the first press of the script over to the layer's waiting codes.
  void deliver(std::deque<int>& codes);

  std::deque<Press> script_;
  std::deque<int> codes_;
  std::uint64_t checks_ = 0;
  std::uint64_t presents_ = 0;
  bool piped_ = false;
  std::string piped_text_;
  std::size_t piped_pos_ = 0;
  std::vector<std::pair<int, int>> size_requests_;
  std::string title_;
};

}  // namespace con
