// Sizing the console as "mode con cols=W lines=H" does, with the screen-buffer
// and window calls, in the order that keeps the window inside the buffer at
// every step (set_buffer_and_window), which the restore follows too.

#include <algorithm>

#include "console/win32/win32_console.h"

namespace con::win32 {

namespace {

SMALL_RECT window_at_origin(int cols, int lines) {
  return SMALL_RECT{0, 0, static_cast<SHORT>(cols - 1), static_cast<SHORT>(lines - 1)};
}

}  // namespace

bool resize_console(HANDLE out, int cols, int lines) {
  cols = std::clamp(cols, 1, 0x7FFF);  // the console counts cells in 16 bits
  lines = std::clamp(lines, 1, 0x7FFF);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return false;
  // A buffer that changes size goes blank first, as "mode con" leaves it, so
  // that a terminal showing the console (Wine's) keeps no text beyond the new
  // right edge; the caller then draws everything again.
  const bool blanked = info.dwSize.X != cols || info.dwSize.Y != lines;
  if (blanked) {
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD written = 0;
    FillConsoleOutputCharacterA(out, ' ', cells, COORD{0, 0}, &written);
    FillConsoleOutputAttribute(out, info.wAttributes, cells, COORD{0, 0}, &written);
  }

  // The window as large as the screen allows.
  const COORD largest = GetLargestConsoleWindowSize(out);
  const int fit_cols = largest.X > 0 ? std::min<int>(cols, largest.X) : cols;
  const int fit_lines = largest.Y > 0 ? std::min<int>(lines, largest.Y) : lines;
  ConsoleSizeCalls calls(out);
  set_buffer_and_window(calls, info.srWindow, COORD{static_cast<SHORT>(cols), static_cast<SHORT>(lines)},
                        window_at_origin(fit_cols, fit_lines));
  return blanked;
}

void set_buffer_and_window(SizeCalls& console, const SMALL_RECT& shown, COORD buffer, const SMALL_RECT& window) {
  const int shown_cols = shown.Right - shown.Left + 1;
  const int shown_lines = shown.Bottom - shown.Top + 1;
  console.set_window(window_at_origin(std::min<int>(shown_cols, buffer.X), std::min<int>(shown_lines, buffer.Y)));
  console.set_buffer_size(buffer);
  console.set_window(window);
}

}  // namespace con::win32
