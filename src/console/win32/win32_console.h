#pragma once
// The pieces of the Windows console backend, shared by its files. The console
// is reached through the Win32 console API; text goes out through the C
// runtime's standard output, one byte per console cell, as the code page 936
// console takes it.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace con {
class ScreenModel;
}

namespace con::win32 {

// The code page of the game's text: GBK.
constexpr UINT kGbkCodePage = 936;

// Saves the console's code pages, colours, cursor and output mode, then puts
// it into game mode: code pages 936, no wrap at the end of a row (the last
// cell of the screen must not scroll it). Installs the one restore path for
// every way out: the program's end, the console's control events (Ctrl-C ends
// with exit code 128 + 2, a closed window with 128 + 1), an abort, a crash.
void enter_game_mode(HANDLE out, HANDLE in);
// Puts back what enter_game_mode saved; the first call does it, later calls
// do nothing. Safe from any thread.
void restore_console();

// Writes the layer's screen copy to the console: the dirty rows, then the
// cursor's place and visibility and the colour in force.
class ScreenWriter {
 public:
  explicit ScreenWriter(HANDLE out);
  // True when the console already shows everything the screen copy holds.
  bool up_to_date(const ScreenModel& screen) const;
  void present(ScreenModel& screen);
  // The console lost what it showed: the next present draws every row.
  void invalidate() { redraw_all_ = true; }

 private:
  void write_row(const ScreenModel& screen, int row);
  void use_attr(WORD attr);
  void flush_text();

  HANDLE out_;
  std::string text_;  // bytes waiting to go out in the attribute in force
  int attr_ = -1;     // the console's attribute as last set; -1 before the first
  int cursor_visible_ = -1;
  int cursor_row_ = -1;
  int cursor_col_ = -1;
  std::uint64_t shown_version_ = 0;
  bool redraw_all_ = false;
};

// The keyboard: console input events turned into the runtime's _getch codes.
class Keyboard {
 public:
  explicit Keyboard(HANDLE in) : in_(in) {}
  // Takes every input event that has arrived and appends the codes of the
  // key presses among them; other events (releases, mouse, focus) are dropped.
  void take_events(std::vector<int>& codes);
  // Sleeps up to `millis` (INFINITE: no limit), waking as soon as console
  // input arrives: WaitForSingleObject's result on the input handle.
  DWORD wait(DWORD millis);

 private:
  HANDLE in_;
};

// "mode con cols=W lines=H": screen buffer and window take that size. True
// when the buffer changed size and was blanked.
bool resize_console(HANDLE out, int cols, int lines);

}  // namespace con::win32
