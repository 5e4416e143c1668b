// The order of the steps that size the console's buffer and window, for
// "mode con" and for giving the console back: tried on a console that, as
// Windows' does, keeps its window inside its buffer and refuses what would not.

#include <gtest/gtest.h>

#include <algorithm>

#include "console/win32/win32_console.h"

namespace {

class StrictConsole final : public con::win32::SizeCalls {
 public:
  StrictConsole(COORD buffer, SMALL_RECT window) : buffer_(buffer), window_(window) {}

  // No smaller than the window; a window that would stick out moves in, as
  // a console scrolls it.
  bool set_buffer_size(COORD size) override {
    if (size.X < width(window_) || size.Y < height(window_)) return false;
    const SHORT left = std::min<SHORT>(window_.Left, static_cast<SHORT>(size.X - width(window_)));
    const SHORT top = std::min<SHORT>(window_.Top, static_cast<SHORT>(size.Y - height(window_)));
    window_ = SMALL_RECT{left, top, static_cast<SHORT>(left + width(window_) - 1),
                         static_cast<SHORT>(top + height(window_) - 1)};
    buffer_ = size;
    return true;
  }
  bool set_window(const SMALL_RECT& window) override {
    if (window.Left < 0 || window.Top < 0 || window.Right < window.Left || window.Bottom < window.Top ||
        window.Right >= buffer_.X || window.Bottom >= buffer_.Y)
      return false;
    window_ = window;
    return true;
  }

  COORD buffer() const { return buffer_; }
  SMALL_RECT window() const { return window_; }

 private:
  static SHORT width(const SMALL_RECT& window) { return static_cast<SHORT>(window.Right - window.Left + 1); }
  static SHORT height(const SMALL_RECT& window) { return static_cast<SHORT>(window.Bottom - window.Top + 1); }

  COORD buffer_;
  SMALL_RECT window_;
};

TEST(Win32WindowSize, BufferAndWindowTakeTheirSizeInAnOrderTheConsoleAccepts) {
  struct Case {
    const char* what;
    COORD buffer;
    SMALL_RECT window;
    COORD wanted_buffer;
    SMALL_RECT wanted_window;
  };
  const Case cases[] = {
      {"back to a console narrower than the start screen, with its scroll-back",
       {110, 30},
       {0, 0, 109, 29},
       {80, 9001},
       {0, 100, 79, 124}},
      {"back to a console smaller both ways", {110, 30}, {0, 0, 109, 29}, {80, 25}, {0, 0, 79, 24}},
      {"back to a console larger both ways", {60, 30}, {0, 0, 59, 29}, {120, 50}, {0, 0, 119, 49}},
      {"from the start screen to the game's 60 x 30", {110, 30}, {0, 0, 109, 29}, {60, 30}, {0, 0, 59, 29}},
      {"wider and shorter", {60, 40}, {0, 0, 59, 39}, {110, 30}, {0, 0, 109, 29}},
      {"from a window scrolled down a long buffer to the start screen",
       {80, 9001},
       {0, 8970, 79, 8999},
       {110, 30},
       {0, 0, 109, 29}},
  };
  for (const Case& c : cases) {
    StrictConsole console(c.buffer, c.window);
    con::win32::set_buffer_and_window(console, c.window, c.wanted_buffer, c.wanted_window);
    EXPECT_EQ(console.buffer().X, c.wanted_buffer.X) << c.what;
    EXPECT_EQ(console.buffer().Y, c.wanted_buffer.Y) << c.what;
    const SMALL_RECT window = console.window();
    EXPECT_TRUE(window.Left == c.wanted_window.Left && window.Top == c.wanted_window.Top &&
                window.Right == c.wanted_window.Right && window.Bottom == c.wanted_window.Bottom)
        << c.what << ": window " << window.Left << "," << window.Top << "," << window.Right << "," << window.Bottom;
  }
}

}  // namespace
