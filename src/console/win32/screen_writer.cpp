// Bringing the Windows console up to date with the layer's screen copy: the
// painter plans the calls, and they go to the console here. Text goes to
// the console's handle as UTF-16, one write per run of one attribute, as a
// console write costs far more per call than per byte.

#include <algorithm>

#include "console/screen_model.h"
#include "console/win32/console_text.h"
#include "console/win32/win32_console.h"

namespace con::win32 {

namespace {

constexpr DWORD kDefaultCursorSize = 25;  // percent of a cell, when the console does not say

// How many cells the console gives a double-byte character: two in a code
// page 936 console on Windows, one in Wine's. Measured on a screen buffer of
// its own, which never shows.
int double_byte_cells() {
  const HANDLE scratch = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                   nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (scratch == INVALID_HANDLE_VALUE) return 2;
  int cells = 2;
  const wchar_t probe[] = L"\u4E91";  // 云
  DWORD written = 0;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (WriteConsoleW(scratch, probe, 1, &written, nullptr) && GetConsoleScreenBufferInfo(scratch, &info) &&
      info.dwCursorPosition.Y == 0 && info.dwCursorPosition.X == 1)
    cells = 1;
  CloseHandle(scratch);
  return cells;
}

CellView cell_view() {
  if (double_byte_cells() == 2) return CellView::windows;
  // Wine's console started from a terminal has a window too (with or without
  // a display), one that never shows: the terminal shows its cells.
  const HWND window = GetConsoleWindow();
  return window != nullptr && IsWindowVisible(window) ? CellView::wine_window : CellView::wine_terminal;
}

// Wine's console in a terminal sends a cell's background only when it
// differs from the last one sent, counting from the terminal's own as black:
// the game's black would never be sent, and a light terminal would show
// through. A cell of no width in another background, in the top-left
// corner, which the drawing that follows writes over first, makes the first
// cell of that drawing send the black.
void send_black_background(HANDLE out) {
  CHAR_INFO cell{};
  cell.Char.UnicodeChar = kZeroWidthSpace;
  cell.Attributes = BACKGROUND_BLUE;
  SMALL_RECT place{0, 0, 0, 0};
  WriteConsoleOutputW(out, &cell, COORD{1, 1}, COORD{0, 0}, &place);
}

}  // namespace

ScreenWriter::ScreenWriter(HANDLE out) : out_(out) { read_size(); }

bool ScreenWriter::up_to_date(const ScreenModel& screen) const {
  return !stale_ && !screen.any_dirty() && screen.version() == shown_version_ &&
         screen.cursor_row() == shown_cursor_row_ && screen.cursor_col() == shown_cursor_col_;
}

void ScreenWriter::invalidate() {
  painter_.invalidate();
  stale_ = true;
}

bool ScreenWriter::read_size() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out_, &info)) return false;
  // What shows of the buffer: the window, as far as the buffer reaches.
  const int cols = std::min<int>(info.dwSize.X, info.srWindow.Right - info.srWindow.Left + 1);
  const int rows = std::min<int>(info.dwSize.Y, info.srWindow.Bottom - info.srWindow.Top + 1);
  const bool changed = info.dwSize.X != buffer_.X || info.dwSize.Y != buffer_.Y || cols != painter_.visible_cols() ||
                       rows != painter_.visible_rows();
  buffer_ = info.dwSize;
  painter_.set_visible(cols, rows);
  if (changed) stale_ = true;
  return changed;
}

void ScreenWriter::present(ScreenModel& screen) {
  const ConsoleUse use;
  if (!use.open() || up_to_date(screen)) return;
  if (!view_measured_) {
    view_ = cell_view();
    view_measured_ = true;
  }
  if (view_ == CellView::wine_terminal && !painter_.knows_console()) send_black_background(out_);
  calls_.clear();
  painter_.plan(screen, calls_);
  skipping_ = false;
  for (const ConsoleCall& call : calls_) run(call);
  flush_text();
  screen.clear_dirty();
  shown_version_ = screen.version();
  shown_cursor_row_ = screen.cursor_row();
  shown_cursor_col_ = screen.cursor_col();
  stale_ = false;
}

void ScreenWriter::leave(const ScreenModel& screen) {
  const ConsoleUse use;
  // A hidden cursor is not placed while the game runs; what the shell writes
  // next goes where the game's cursor stands.
  if (use.open() && screen.cursor_row() < painter_.visible_rows() && screen.cursor_col() < painter_.visible_cols())
    SetConsoleCursorPosition(out_,
                             COORD{static_cast<SHORT>(screen.cursor_col()), static_cast<SHORT>(screen.cursor_row())});
}

void ScreenWriter::run(const ConsoleCall& call) {
  switch (call.kind) {
    case ConsoleCall::Kind::move:
      flush_text();
      // A place the console refuses takes no text: the text would land
      // elsewhere. The next pass draws everything again.
      skipping_ = !SetConsoleCursorPosition(out_, COORD{static_cast<SHORT>(call.col), static_cast<SHORT>(call.row)});
      if (skipping_) lost_track();
      break;
    case ConsoleCall::Kind::attr:
      flush_text();
      if (!SetConsoleTextAttribute(out_, console_attr(call.attr, view_))) lost_track();
      break;
    case ConsoleCall::Kind::text:
      if (!skipping_) text_ += call.bytes;
      break;
    case ConsoleCall::Kind::cursor: {
      flush_text();
      CONSOLE_CURSOR_INFO info;
      if (!GetConsoleCursorInfo(out_, &info)) info.dwSize = kDefaultCursorSize;
      info.bVisible = call.visible ? TRUE : FALSE;
      if (!SetConsoleCursorInfo(out_, &info)) lost_track();
      break;
    }
  }
}

// A call failed: what the console shows is not known, and the next pass
// draws everything.
void ScreenWriter::lost_track() { painter_.invalidate(); }

void ScreenWriter::flush_text() {
  if (text_.empty()) return;
  const std::wstring text = console_text(text_, view_);
  DWORD written = 0;
  if (!WriteConsoleW(out_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) || written != text.size())
    lost_track();
  text_.clear();
}

}  // namespace con::win32
