// Sizing the console as "mode con cols=W lines=H" does, with the screen-buffer
// and window calls. The window must always fit inside the buffer, so the
// window first shrinks to what both the old and the new buffer hold, then the
// buffer takes its size, then the window grows to the new size (as far as the
// screen allows).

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

  const int window_cols = info.srWindow.Right - info.srWindow.Left + 1;
  const int window_lines = info.srWindow.Bottom - info.srWindow.Top + 1;
  const SMALL_RECT interim = window_at_origin(std::min(window_cols, cols), std::min(window_lines, lines));
  SetConsoleWindowInfo(out, TRUE, &interim);
  SetConsoleScreenBufferSize(out, COORD{static_cast<SHORT>(cols), static_cast<SHORT>(lines)});

  const COORD largest = GetLargestConsoleWindowSize(out);
  const int fit_cols = largest.X > 0 ? std::min<int>(cols, largest.X) : cols;
  const int fit_lines = largest.Y > 0 ? std::min<int>(lines, largest.Y) : lines;
  const SMALL_RECT full = window_at_origin(fit_cols, fit_lines);
  SetConsoleWindowInfo(out, TRUE, &full);
  return blanked;
}

}  // namespace con::win32
