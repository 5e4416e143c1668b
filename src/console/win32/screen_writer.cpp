// Bringing the Windows console up to date with the layer's screen copy. Each
// dirty row is written whole from its first column, one byte per cell, in runs
// of one attribute; the text is collected and goes out through standard
// output in one write per run, as a console write costs far more per call
// than per byte.

#include <cstdio>

#include "console/screen_model.h"
#include "console/win32/win32_console.h"

namespace con::win32 {

namespace {

constexpr std::size_t kOutputBuffer = 1 << 16;
constexpr DWORD kDefaultCursorSize = 25;  // percent of a cell, when the console does not say

// The byte a cell puts on the console. A control byte would act instead of
// showing, so it shows as a blank in its one column.
char cell_byte(const Cell& cell) {
  switch (cell.part) {
    case CellPart::lead:
      return static_cast<char>(cell.code >> 8);
    case CellPart::trail:
      return static_cast<char>(cell.code & 0xFF);
    case CellPart::single:
      break;
  }
  if (cell.code < 0x20 || cell.code == 0x7F) return ' ';
  return static_cast<char>(cell.code);
}

}  // namespace

ScreenWriter::ScreenWriter(HANDLE out) : out_(out) {
  // Text mode stays: no cell holds a line end, and Wine's runtime shows a
  // text-mode byte in one cell of its own, as a code page 936 console does.
  std::setvbuf(stdout, nullptr, _IOFBF, kOutputBuffer);
}

bool ScreenWriter::up_to_date(const ScreenModel& screen) const {
  return !redraw_all_ && !screen.any_dirty() && screen.version() == shown_version_ && cursor_row_ >= 0;
}

void ScreenWriter::present(ScreenModel& screen) {
  if (up_to_date(screen)) return;
  if (redraw_all_) screen.mark_all_dirty();
  redraw_all_ = false;
  for (int row = 0; row < screen.rows(); ++row)
    if (screen.row_dirty(row)) write_row(screen, row);
  flush_text();

  if (screen.cursor_row() != cursor_row_ || screen.cursor_col() != cursor_col_) {
    cursor_row_ = screen.cursor_row();
    cursor_col_ = screen.cursor_col();
    SetConsoleCursorPosition(out_, COORD{static_cast<SHORT>(cursor_col_), static_cast<SHORT>(cursor_row_)});
  }
  use_attr(screen.attr());
  if (static_cast<int>(screen.cursor_visible()) != cursor_visible_) {
    cursor_visible_ = screen.cursor_visible();
    CONSOLE_CURSOR_INFO info;
    if (!GetConsoleCursorInfo(out_, &info)) info.dwSize = kDefaultCursorSize;
    info.bVisible = screen.cursor_visible() ? TRUE : FALSE;
    SetConsoleCursorInfo(out_, &info);
  }
  screen.clear_dirty();
  shown_version_ = screen.version();
}

void ScreenWriter::write_row(const ScreenModel& screen, int row) {
  flush_text();
  SetConsoleCursorPosition(out_, COORD{0, static_cast<SHORT>(row)});
  cursor_row_ = -1;  // the writes leave the console's cursor somewhere on this row
  for (int col = 0; col < screen.cols(); ++col) {
    const Cell& cell = screen.at(row, col);
    // Both bytes of a double-byte character go out in one write, in its first half's attribute.
    if (cell.part != CellPart::trail) use_attr(cell.attr);
    text_ += cell_byte(cell);
  }
}

void ScreenWriter::use_attr(WORD attr) {
  if (attr == attr_) return;
  flush_text();
  SetConsoleTextAttribute(out_, attr);
  attr_ = attr;
}

void ScreenWriter::flush_text() {
  if (text_.empty()) return;
  std::fwrite(text_.data(), 1, text_.size(), stdout);
  std::fflush(stdout);
  text_.clear();
}

}  // namespace con::win32
