#include "console/win32/console_paint.h"

#include <algorithm>
#include <cstdio>

#include "console/size_notice.h"
#include "gbk/gbk_bytes.h"

namespace con::win32 {

namespace {

// Equal cells up to this many between two changes of a row are written again
// rather than skipped with a cursor move, when the attribute in force shows
// them as they are: bytes cost next to nothing beside a call.
constexpr int kGapBridged = 16;
constexpr std::uint16_t kBlankAttr = 0x07;

bool is_blank(std::uint8_t byte, CellPart part) { return byte == ' ' && part == CellPart::single; }

std::string size_notice(int cols, int rows) {
  char notice[64];
  std::snprintf(notice, sizeof notice, kSizeNotice, cols, rows);
  return notice;
}

}  // namespace

void ConsolePainter::set_visible(int cols, int rows) {
  cols = std::max(cols, 1);
  rows = std::max(rows, 1);
  if (cols == cols_ && rows == rows_) return;
  cols_ = cols;
  rows_ = rows;
  known_ = false;
}

bool ConsolePainter::same(const Shown& wanted, const Shown& shown) const {
  if (!shown.known || wanted.byte != shown.byte || wanted.part != shown.part) return false;
  // A blank shows only its background.
  if (is_blank(wanted.byte, wanted.part)) return (wanted.attr & 0xF0) == (shown.attr & 0xF0);
  return wanted.attr == shown.attr;
}

void ConsolePainter::wanted_row(const ScreenModel& screen, int row, bool notice, std::vector<Shown>& line) const {
  line.assign(static_cast<std::size_t>(cols_),
              Shown{' ', CellPart::single, notice ? kSizeNoticeAttr : kBlankAttr, true});
  if (notice) {
    const std::string text = size_notice(screen.cols(), screen.rows());
    for (std::size_t i = 0, col = 0; i < text.size() && static_cast<int>(col) < cols_; ++i, ++col) {
      const auto byte = static_cast<std::uint8_t>(text[i]);
      if (gbk::is_lead_byte(byte) && i + 1 < text.size()) {
        if (static_cast<int>(col) + 1 >= cols_) break;  // half of it would be cut off
        line[col] = {byte, CellPart::lead, kSizeNoticeAttr, true};
        line[++col] = {static_cast<std::uint8_t>(text[++i]), CellPart::trail, kSizeNoticeAttr, true};
      } else {
        line[col] = {byte, CellPart::single, kSizeNoticeAttr, true};
      }
    }
    return;
  }
  if (row >= screen.rows()) return;
  const int cols = std::min(cols_, screen.cols());
  for (int col = 0; col < cols; ++col) {
    const Cell& cell = screen.at(row, col);
    Shown& shown = line[col];
    shown.attr = cell.attr;
    switch (cell.part) {
      case CellPart::lead:
        // A character cut in half by the edge shows as a blank.
        if (col + 1 < cols) shown = {static_cast<std::uint8_t>(cell.code >> 8), CellPart::lead, cell.attr, true};
        break;
      case CellPart::trail:
        if (col > 0 && line[col - 1].part == CellPart::lead)
          shown = {static_cast<std::uint8_t>(cell.code & 0xFF), CellPart::trail, cell.attr, true};
        break;
      case CellPart::single:
        // A control byte would act instead of showing: a blank in its one column.
        if (cell.code >= 0x20 && cell.code != 0x7F) shown.byte = static_cast<std::uint8_t>(cell.code);
        break;
    }
  }
}

void ConsolePainter::put(const Shown& cell, std::vector<ConsoleCall>& calls) {
  const bool blank = is_blank(cell.byte, cell.part);
  const bool attr_fits = attr_ >= 0 && (blank ? (attr_ & 0xF0) == (cell.attr & 0xF0) : attr_ == cell.attr);
  if (!attr_fits) {
    ConsoleCall call(ConsoleCall::Kind::attr);
    call.attr = cell.attr;
    calls.push_back(call);
    attr_ = cell.attr;
  }
  if (calls.empty() || calls.back().kind != ConsoleCall::Kind::text) calls.emplace_back(ConsoleCall::Kind::text);
  calls.back().bytes += static_cast<char>(cell.byte);
  // The console does not wrap: after the last column its cursor is not known.
  if (cursor_col_ >= 0 && ++cursor_col_ >= cols_) cursor_row_ = cursor_col_ = -1;
}

void ConsolePainter::move_to(int row, int col, std::vector<ConsoleCall>& calls) {
  if (row == cursor_row_ && col == cursor_col_) return;
  ConsoleCall call(ConsoleCall::Kind::move);
  call.row = row;
  call.col = col;
  calls.push_back(call);
  cursor_row_ = row;
  cursor_col_ = col;
}

void ConsolePainter::plan_row(int row, const std::vector<Shown>& line, std::vector<ConsoleCall>& calls) {
  Shown* shown = &shown_[static_cast<std::size_t>(row) * cols_];
  const auto in_character = [&](int col) {
    return line[col].part == CellPart::trail || shown[col].part == CellPart::trail;
  };
  const auto write = [&](int col) {
    put(line[col], calls);
    shown[col] = line[col];
    if (is_blank(line[col].byte, line[col].part)) shown[col].attr = static_cast<std::uint16_t>(attr_);
  };
  for (int col = 0; col < cols_;) {
    if (same(line[col], shown[col])) {
      ++col;
      continue;
    }
    // Both halves of a double-byte character, wanted or shown, go out together.
    int at = col;
    while (at > 0 && in_character(at)) --at;
    move_to(row, at, calls);
    for (;;) {
      write(at++);
      while (at < cols_ && in_character(at)) write(at++);
      int next = at;
      while (next < cols_ && same(line[next], shown[next])) ++next;
      if (next >= cols_ || next - at > kGapBridged) break;
      // Equal cells that the attribute in force shows as they are.
      bool bridged = true;
      for (int gap = at; gap < next && bridged; ++gap) {
        const bool blank = is_blank(line[gap].byte, line[gap].part);
        bridged = blank ? (attr_ & 0xF0) == (line[gap].attr & 0xF0) : attr_ == line[gap].attr;
      }
      if (!bridged) break;
      while (at < next) write(at++);
    }
    col = at;
  }
}

void ConsolePainter::place_cursor(const ScreenModel& screen, bool small, std::vector<ConsoleCall>& calls) {
  const int row = screen.cursor_row();
  const int col = screen.cursor_col();
  const bool visible = screen.cursor_visible() && row < rows_ && col < cols_ && !(small && row == rows_ - 1);
  // A hidden cursor's place does not matter.
  if (visible) move_to(row, col, calls);
  if (cursor_visible_ != (visible ? 1 : 0)) {
    ConsoleCall call(ConsoleCall::Kind::cursor);
    call.visible = visible;
    calls.push_back(call);
    cursor_visible_ = visible ? 1 : 0;
  }
}

void ConsolePainter::plan(const ScreenModel& screen, std::vector<ConsoleCall>& calls) {
  const bool full = !known_ || screen.cols() != model_cols_ || screen.rows() != model_rows_;
  if (!known_) {
    shown_.assign(static_cast<std::size_t>(cols_) * rows_, Shown{});
    attr_ = -1;
    cursor_row_ = cursor_col_ = -1;
    cursor_visible_ = -1;
    known_ = true;
  }
  model_cols_ = screen.cols();
  model_rows_ = screen.rows();
  const bool small = too_small(screen);
  for (int row = 0; row < rows_; ++row) {
    const bool notice = small && row == rows_ - 1;
    if (!full && !notice && !(row < screen.rows() && screen.row_dirty(row))) continue;
    wanted_row(screen, row, notice, line_);
    plan_row(row, line_, calls);
  }
  place_cursor(screen, small, calls);
}

}  // namespace con::win32
