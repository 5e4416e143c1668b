#pragma once
// The pieces of the Windows console backend, shared by its files. The console
// is reached through the Win32 console API; text goes to the console's
// handle as UTF-16, each GBK byte's column a cell (console_text.h).

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/win32/console_paint.h"
#include "console/win32/console_text.h"

namespace con::win32 {

// The code page of the game's text: GBK.
constexpr UINT kGbkCodePage = 936;

// Saves the console's code pages, colours, cursor, output and input modes,
// then puts it into game mode: code pages 936, no wrap at the end of a row
// (the last cell of the screen must not scroll it), no QuickEdit (a click
// would hold all output, and with it the game), window size changes among
// the input events. Installs the one restore path for
// every way out: the program's end, the console's control events (Ctrl-C ends
// with exit code 128 + 2, a closed window with 128 + 1), an abort, a crash.
void enter_game_mode(HANDLE out, HANDLE in);
// The input mode during the game, from the one the console had, and the one
// that puts the saved one back.
DWORD game_input_mode(DWORD saved_mode);
DWORD restored_input_mode(DWORD saved_mode);
// Save the buffer and window size, and the title, for the restore: called
// before the game first changes each; later calls do nothing.
void save_window_size(HANDLE out);
void save_title();
// How a restore's wait for a drawing on another thread tells the time and
// lets it pass: the system's clock, or a test's.
struct WaitClock {
  std::uint64_t (*now_millis)();  // a steady count of milliseconds
  void (*pause)();                // lets a little time pass
};
// GetTickCount64, and Sleep(1), which lasts a tick of the system's timer.
extern const WaitClock kSystemClock;
// Waits until no thread but this one changes the console's output (see
// ConsoleUse); false when one still does after `millis` on the clock.
bool wait_for_drawing(std::uint64_t millis, const WaitClock& clock);
// Puts back what enter_game_mode and the two above saved; the first call does it, later calls
// do nothing. Safe from any thread.
void restore_console();

// Held while the game changes the console's output (drawing, sizing,
// titling): a restore on another thread waits for it, and once the console is
// restored, open() is false and nothing more may be changed. One at a time.
class ConsoleUse {
 public:
  ConsoleUse();
  ~ConsoleUse();
  ConsoleUse(const ConsoleUse&) = delete;
  ConsoleUse& operator=(const ConsoleUse&) = delete;
  bool open() const { return open_; }

 private:
  bool open_;
};

// Writes the layer's screen copy to the console, as the painter plans it,
// within the part of the console that shows.
class ScreenWriter {
 public:
  explicit ScreenWriter(HANDLE out);
  // True when the console already shows everything the screen copy holds.
  bool up_to_date(const ScreenModel& screen) const;
  void present(ScreenModel& screen);
  // Whether what shows of the console, at the last reading, is smaller than the screen copy.
  bool too_small(const ScreenModel& screen) const { return painter_.too_small(screen); }
  // Puts the console's cursor where the screen copy's stands, for the end.
  void leave(const ScreenModel& screen);
  // The console lost what it showed: the next present draws every row.
  void invalidate();
  // Reads the console's buffer and window size back; true when they changed
  // since the last reading (the next present then draws every row).
  bool read_size();

 private:
  void run(const ConsoleCall& call);
  void lost_track();
  void flush_text();

  HANDLE out_;
  ConsolePainter painter_;
  std::vector<ConsoleCall> calls_;  // the plan of one present, kept for its storage
  std::string text_;                // bytes waiting to go out in the attribute in force
  COORD buffer_{0, 0};              // the buffer's size at the last reading
  bool stale_ = true;               // the console may differ from the screen copy without a dirty row
  bool skipping_ = false;           // the last cursor move failed: its text is dropped
  std::uint64_t shown_version_ = 0;
  int shown_cursor_row_ = -1;  // where the cursor was when last presented
  int shown_cursor_col_ = -1;
  CellView view_ = CellView::windows;  // what shows the console's cells, measured at the first present
  bool view_measured_ = false;
};

// The keyboard: console input events turned into the runtime's _getch codes.
class Keyboard {
 public:
  explicit Keyboard(HANDLE in) : in_(in) {}
  // Called once for each batch of events that holds a change of the
  // console's buffer size (the window was made larger or smaller).
  void on_window_resized(std::function<void()> call) { on_resized_ = std::move(call); }
  // Takes every input event that has arrived and appends the codes of the
  // key presses among them; other events (releases, mouse, focus) are dropped.
  void take_events(std::vector<int>& codes);
  // Sleeps up to `millis` (INFINITE: no limit), waking as soon as console
  // input arrives: WaitForSingleObject's result on the input handle.
  DWORD wait(DWORD millis);

 private:
  HANDLE in_;
  std::function<void()> on_resized_;
};

// "mode con cols=W lines=H": screen buffer and window take that size. True
// when the buffer changed size and was blanked.
bool resize_console(HANDLE out, int cols, int lines);

// The console's calls that size its screen buffer and its window, so that
// the order of the steps can be tried on a console of a test's own.
class SizeCalls {
 public:
  virtual bool set_buffer_size(COORD size) = 0;
  virtual bool set_window(const SMALL_RECT& window) = 0;

 protected:
  ~SizeCalls() = default;
};

// The calls on a console's output handle.
class ConsoleSizeCalls final : public SizeCalls {
 public:
  explicit ConsoleSizeCalls(HANDLE out) : out_(out) {}
  bool set_buffer_size(COORD size) override { return SetConsoleScreenBufferSize(out_, size) != 0; }
  bool set_window(const SMALL_RECT& window) override { return SetConsoleWindowInfo(out_, TRUE, &window) != 0; }

 private:
  HANDLE out_;
};

// Gives a console whose window is now `shown` the buffer size `buffer` and
// the window `window`. The window must always fit inside the buffer: it
// first shrinks to what both the old and the new buffer hold, then the
// buffer takes its size, then the window its own.
void set_buffer_and_window(SizeCalls& console, const SMALL_RECT& shown, COORD buffer, const SMALL_RECT& window);

}  // namespace con::win32
