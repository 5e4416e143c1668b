#pragma once
// The console's text as UTF-16, for WriteConsoleW: the runtime's stdout
// would convert GBK bytes once more on Wine, which shows each byte as a
// Latin-1 character. Free of platform headers, so that it reads (and tests)
// as a table.

#include <cstdint>
#include <string>

namespace con::win32 {

// What shows the console's cells, as far as the text and colours written to
// it go.
enum class CellView : std::uint8_t {
  // A code page 936 console on Windows: a double-byte character takes its
  // two cells by itself.
  windows,
  // Wine's console in a window of its own, which gives a double-byte
  // character one cell and draws each cell in one column.
  wine_window,
  // Wine's console in the Unix terminal it was started from, which gives a
  // double-byte character one cell and sends the cells on to the terminal as
  // text: a UTF-8 terminal draws a wide character (Chinese, the full-width
  // signs) in two columns and an ambiguous one (■ ● ▽ ← →) in one.
  wine_terminal,
};

// Takes a cell and no column of a terminal.
constexpr wchar_t kZeroWidthSpace = L'\u200B';

// The UTF-16 text of a run of GBK bytes that the screen copy gives one column
// a byte, such that every character stays in the cells (and the terminal's
// columns) the screen copy gives it: after a double-byte character, a blank
// in Wine's window, and in a terminal a blank after an ambiguous one and a
// zero-width space after a wide one. A byte or pair that is no GBK character
// shows as '?', in as many cells.
std::wstring console_text(const std::string& gbk, CellView view);

// The attribute to set for the screen copy's `attr`. Wine's terminal console
// turns light grey letters into the terminal's own colours, background
// included, which then stays for every cell after them: there they are
// bright white.
std::uint16_t console_attr(std::uint16_t attr, CellView view);

}  // namespace con::win32
