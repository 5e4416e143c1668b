// Bringing the Windows console up to date with the layer's screen copy: the
// painter plans the calls, and they go to the console here. Text goes out
// through standard output, one write per run of one attribute, as a console
// write costs far more per call than per byte.

#include <algorithm>
#include <cstdio>

#include "console/screen_model.h"
#include "console/win32/win32_console.h"

namespace con::win32 {

namespace {

constexpr std::size_t kOutputBuffer = 1 << 16;
constexpr DWORD kDefaultCursorSize = 25;  // percent of a cell, when the console does not say

}  // namespace

ScreenWriter::ScreenWriter(HANDLE out) : out_(out) {
  // Text mode stays: no cell holds a line end, and Wine's runtime shows a
  // text-mode byte in one cell of its own, as a code page 936 console does.
  std::setvbuf(stdout, nullptr, _IOFBF, kOutputBuffer);
  read_size();
}

bool ScreenWriter::up_to_date(const ScreenModel& screen) const {
  return !stale_ && !screen.any_dirty() && screen.version() == shown_version_;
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
  calls_.clear();
  painter_.plan(screen, calls_);
  skipping_ = false;
  for (const ConsoleCall& call : calls_) run(call);
  flush_text();
  screen.clear_dirty();
  shown_version_ = screen.version();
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
      if (!SetConsoleTextAttribute(out_, call.attr)) lost_track();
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
  std::fwrite(text_.data(), 1, text_.size(), stdout);
  std::fflush(stdout);
  text_.clear();
}

}  // namespace con::win32
