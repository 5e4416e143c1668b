#include "console/posix/terminal_painter.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cwchar>

#include "console/posix/glyph_width.h"
#include "console/posix/terminfo.h"
#include "console/screen_model.h"
#include "console/size_notice.h"
#include "gbk/gbk.h"
#include "gbk/gbk_bytes.h"
#include "gbk/gbk_text.h"

namespace con {

namespace {

// Equal cells shorter than this between two changes are written again rather
// than skipped: a cursor motion costs about as much.
constexpr int kGapRewritten = 3;
constexpr std::uint16_t kBlankAttr = 0x07;  // light grey on black
constexpr wchar_t kUnknownGlyph = 0xFFFF;   // what a cell shows is not known

bool is_blank(const wchar_t glyph) { return glyph == L' '; }

// Console colour bits are blue 1, green 2, red 4; ANSI colours number red 1,
// green 2, blue 4.
int ansi_colour(int console_colour) {
  return ((console_colour & 1) << 2) | (console_colour & 2) | ((console_colour & 4) >> 2);
}

// Writes the decimal digits of `value` (0 or more; at most 10 digits) at `at`
// and returns the end.
char* put_number(char* at, int value) {
  char digits[10];
  int count = 0;
  for (unsigned rest = value < 0 ? 0U : static_cast<unsigned>(value); count == 0 || rest != 0; rest /= 10)
    digits[count++] = static_cast<char>('0' + rest % 10);
  while (count > 0) *at++ = digits[--count];
  return at;
}

int digit_count(int value) {
  int count = 1;
  for (; value >= 10; value /= 10) ++count;
  return count;
}

// Appends ESC [ first ; second final, or ESC [ first final when second < 0.
// Written without the formatter or a string of its own: a motion or two come
// with every key.
void append_ansi(int first, int second, char final, std::string& out) {
  char sequence[32] = {'\x1b', '['};
  char* end = put_number(sequence + 2, first);
  if (second >= 0) {
    *end++ = ';';
    end = put_number(end, second);
  }
  *end++ = final;
  out.append(sequence, end);
}

std::string ansi_sequence(int first, int second, char final) {
  std::string sequence;
  append_ansi(first, second, final, sequence);
  return sequence;
}

}  // namespace

bool TerminalPainter::Cell::operator==(const Cell& other) const {
  if (glyph != other.glyph || width != other.width) return false;
  // A blank shows only its background.
  return is_blank(glyph) ? (attr & 0xF0) == (other.attr & 0xF0) : attr == other.attr;
}

void TerminalPainter::set_size(int rows, int cols) {
  rows_ = std::max(rows, 1);
  cols_ = std::max(cols, 1);
  invalidate();
}

void TerminalPainter::build_cells(const ScreenModel& screen, int row, int from, int to, std::vector<Cell>& line) {
  if (row >= screen.rows()) return;
  const int cols = std::min(cols_, screen.cols());
  if (from > 0 && screen.at(row, from).part == CellPart::trail) --from;
  for (int col = from; col < cols && col <= to;) {
    const con::Cell& cell = screen.at(row, col);
    if (cell.part == CellPart::lead && col + 1 < screen.cols()) {
      const wchar_t wide =
          gbk_.to_wide(static_cast<unsigned char>(cell.code >> 8), static_cast<unsigned char>(cell.code & 0xFF));
      if (col + 1 >= cols) {  // half of it would be off the terminal
        line[col] = {L' ', 1, cell.attr};
      } else if (wide == 0) {
        line[col] = line[col + 1] = {L'?', 1, cell.attr};
      } else if (terminal_columns(wide) == 1) {
        // The terminal gives this glyph one column: a blank fills the second.
        line[col] = {wide, 1, cell.attr};
        line[col + 1] = {L' ', 1, cell.attr};
      } else {
        line[col] = {wide, 2, cell.attr};
        line[col + 1] = {L' ', 0, cell.attr};
      }
      col += 2;
      continue;
    }
    const bool printable = cell.part == CellPart::single && cell.code >= 0x20 && cell.code < 0x7F;
    const bool broken_half = cell.part != CellPart::single;
    line[col] = {printable ? static_cast<wchar_t>(cell.code) : broken_half ? L' ' : L'?', 1, cell.attr};
    ++col;
  }
}

void TerminalPainter::build_notice(const ScreenModel& screen, std::vector<Cell>& line) {
  line.assign(static_cast<std::size_t>(cols_), Cell{L' ', 1, kSizeNoticeAttr});
  char notice[64];
  std::snprintf(notice, sizeof notice, kSizeNotice, screen.cols(), screen.rows());
  int col = 0;
  for (std::size_t i = 0; notice[i] != '\0' && col < cols_;) {
    const auto byte = static_cast<unsigned char>(notice[i]);
    if (!gbk::is_lead_byte(byte) || notice[i + 1] == '\0') {
      line[col++] = {static_cast<wchar_t>(byte), 1, kSizeNoticeAttr};
      ++i;
      continue;
    }
    if (col + 2 > cols_) break;
    const wchar_t wide = gbk_.to_wide(byte, static_cast<unsigned char>(notice[i + 1]));
    if (terminal_columns(wide) == 2) {
      line[col] = {wide, 2, kSizeNoticeAttr};
      line[col + 1] = {L' ', 0, kSizeNoticeAttr};
    } else {
      line[col] = {wide, 1, kSizeNoticeAttr};
    }
    col += 2;
    i += 2;
  }
}

TerminalPainter::TerminalPainter(gbk::GbkText& gbk, TerminalTraits traits)
    : gbk_(gbk),
      traits_(std::move(traits)),
      // One- and more-digit samples: a padded or otherwise odd form stays terminfo's.
      ansi_address_(terminfo::move_to(4, 6) == "\x1b[5;7H" && terminfo::move_to(14, 106) == "\x1b[15;107H"),
      ansi_column_(terminfo::move_to_column(6) == "\x1b[7G" && terminfo::move_to_column(106) == "\x1b[107G"),
      ansi_right_(terminfo::move_right(3) == "\x1b[3C" && terminfo::move_right(12) == "\x1b[12C") {}

void TerminalPainter::move_to(int row, int col, std::string& out) {
  if (row == cursor_row_ && col == cursor_col_) return;
  const bool on_row = row == cursor_row_ && cursor_col_ >= 0;
  if (on_row ? col == 0 || (ansi_column_ && ansi_right_) : ansi_address_) {
    // The motions of every key: written straight into `out`.
    if (!on_row)
      append_ansi(row + 1, col + 1, 'H', out);
    else if (col == 0)
      out += '\r';
    else if (col > cursor_col_ && digit_count(col - cursor_col_) < digit_count(col + 1))
      append_ansi(col - cursor_col_, -1, 'C', out);
    else
      append_ansi(col + 1, -1, 'G', out);
    cursor_row_ = row;
    cursor_col_ = col;
    return;
  }
  // On the cursor's row a column motion is shorter than a full address.
  std::string motion;
  if (on_row) {
    if (col == 0) {
      motion = "\r";
    } else {
      motion = column_motion(col);
      const std::string right = col > cursor_col_ ? right_motion(col - cursor_col_) : std::string();
      if (!right.empty() && (motion.empty() || right.size() < motion.size())) motion = right;
    }
  }
  if (motion.empty()) motion = address(row, col);
  out += motion;
  cursor_row_ = row;
  cursor_col_ = col;
}

std::string TerminalPainter::address(int row, int col) const {
  return ansi_address_ ? ansi_sequence(row + 1, col + 1, 'H') : terminfo::move_to(row, col);
}

std::string TerminalPainter::column_motion(int col) const {
  return ansi_column_ ? ansi_sequence(col + 1, -1, 'G') : terminfo::move_to_column(col);
}

std::string TerminalPainter::right_motion(int columns) const {
  return ansi_right_ ? ansi_sequence(columns, -1, 'C') : terminfo::move_right(columns);
}

void TerminalPainter::set_attr(std::uint16_t attr, bool blank, std::string& out) {
  if (attr_ == attr) return;
  const int foreground = attr & 0x0F;
  const int background = (attr >> 4) & 0x0F;
  const bool known = attr_ >= 0;
  const int old_foreground = attr_ & 0x0F;
  const int old_background = (attr_ >> 4) & 0x0F;
  if (blank && known && background == old_background) return;  // a blank shows no foreground
  // ESC [ codes m, built on the stack: at most "0;1;3x;4x".
  char sequence[24] = {'\x1b', '['};
  char* end = sequence + 2;
  if (!known) *end++ = '0';
  auto add = [&](int code) {
    if (end != sequence + 2) *end++ = ';';
    end = put_number(end, code);
  };
  if (traits_.colours >= 16) {
    if (!known || foreground != old_foreground) add((foreground & 8 ? 90 : 30) + ansi_colour(foreground));
    if (!known || background != old_background) add((background & 8 ? 100 : 40) + ansi_colour(background));
  } else {
    // Eight colours show the bright ones in bold; no colours, bold alone.
    const bool bold = (foreground & 8) != 0;
    const bool was_bold = known && (old_foreground & 8) != 0;  // a reset ("0") ends bold
    if (bold != was_bold) add(bold ? 1 : 22);
    if (traits_.colours >= 8) {
      if (!known || (foreground & 7) != (old_foreground & 7)) add(30 + ansi_colour(foreground));
      if (!known || (background & 7) != (old_background & 7)) add(40 + ansi_colour(background));
    }
  }
  attr_ = attr;
  if (end == sequence + 2) return;
  *end++ = 'm';
  out.append(sequence, end);
}

void TerminalPainter::put(const Cell& cell, std::string& out) {
  set_attr(cell.attr, is_blank(cell.glyph), out);
  if (cell.glyph < 0x80) {
    out += static_cast<char>(cell.glyph);
  } else if (!gbk_.append_in_locale(cell.glyph, out)) {
    out.append(cell.width, '?');
  }
  cursor_col_ += cell.width;
  if (cursor_col_ >= cols_) cursor_row_ = cursor_col_ = -1;  // the terminal may wrap there, or not yet
}

void TerminalPainter::paint_row(int row, int from, int to, const std::vector<Cell>& line, std::string& out) {
  Cell* shown = &shown_[static_cast<std::size_t>(row) * cols_];
  // The terminal may scroll after its bottom-right cell is written.
  const int last_col = !traits_.wraps_late && row == rows_ - 1 ? cols_ - 2 : cols_ - 1;
  for (int col = from; col <= last_col && col <= to;) {
    if (line[col] == shown[col]) {
      ++col;
      continue;
    }
    // A two-column glyph, wanted or shown, is written whole.
    int start = col;
    while (start > 0 && (line[start].width == 0 || shown[start].width == 0)) --start;
    int end = col;
    for (int i = col + 1; i <= last_col && i - end <= kGapRewritten; ++i)
      if (line[i] != shown[i]) end = i;
    while (end + 1 < cols_ && (line[end + 1].width == 0 || shown[end + 1].width == 0)) ++end;
    if (end > last_col) end = line[last_col].width == 2 ? last_col - 1 : last_col;
    move_to(row, start, out);
    for (int i = start; i <= end; ++i) {
      if (line[i].width != 0) put(line[i], out);
      shown[i] = line[i];
    }
    col = end + 1;
  }
}

void TerminalPainter::place_cursor(const ScreenModel& screen, bool small, std::string& out) {
  const int row = screen.cursor_row();
  const int col = screen.cursor_col();
  const bool visible = screen.cursor_visible() && row < rows_ && col < cols_ && !(small && row >= rows_ - 1);
  if (visible) move_to(row, col, out);
  if (cursor_shown_ != (visible ? 1 : 0)) {
    cursor_shown_ = visible ? 1 : 0;
    out += visible ? traits_.normal_cursor : traits_.invisible_cursor;
  }
}

void TerminalPainter::paint(ScreenModel& screen, std::string& out) {
  const bool full = !valid_ || screen.rows() != model_rows_ || screen.cols() != model_cols_;
  if (full) {
    model_rows_ = screen.rows();
    model_cols_ = screen.cols();
    attr_ = -1;
    cursor_shown_ = -1;
    set_attr(kBlankAttr, false, out);
    out += traits_.blank_screen;
    cursor_row_ = cursor_col_ = 0;
    // Without erasing in colour the cleared cells show the terminal's own
    // background: every cell is painted.
    const Cell cleared = traits_.erases_in_colour ? Cell{L' ', 1, kBlankAttr} : Cell{kUnknownGlyph, 1, 0};
    shown_.assign(static_cast<std::size_t>(rows_) * cols_, cleared);
    valid_ = true;
  }
  const bool small = too_small(screen);
  const Cell blank{L' ', 1, kBlankAttr};
  for (int row = 0; row < rows_; ++row) {
    int from = 0;
    int to = cols_ - 1;
    if (small && row == rows_ - 1) {
      build_notice(screen, line_);
    } else if (full) {
      line_.assign(static_cast<std::size_t>(cols_), blank);
      build_cells(screen, row, 0, cols_ - 1, line_);
    } else if (row < screen.rows() && screen.row_dirty(row)) {
      // Only what changed is built again and compared: the rest of the row
      // shows what the screen copy holds already.
      const ScreenModel::Span span = screen.dirty_span(row);
      if (span.first >= cols_) continue;  // changed off the terminal's right edge only
      // A double-byte character across either end of the span is built whole.
      from = std::max(span.first - 1, 0);
      to = span.last + 1;
      // paint_row reads one cell before `from` and the gap it bridges after
      // `to`: only that window of the row is copied from what it shows.
      const Cell* const shown = &shown_[static_cast<std::size_t>(row) * cols_];
      const int first = std::max(from - 2, 0);
      const int last = std::min(to + kGapRewritten + 1, cols_ - 1);
      line_.resize(static_cast<std::size_t>(cols_));
      std::copy(shown + first, shown + last + 1, line_.begin() + first);
      build_cells(screen, row, span.first, span.last, line_);
    } else {
      continue;
    }
    paint_row(row, from, to, line_, out);
  }
  screen.clear_dirty();
  place_cursor(screen, small, out);
  notice_shown_ = small;
  text_end_row_ = screen.cursor_col() == 0 ? screen.cursor_row() : screen.cursor_row() + 1;
}

bool TerminalPainter::too_small(const ScreenModel& screen) const {
  return rows_ < screen.rows() || cols_ < screen.cols();
}

void TerminalPainter::leave(std::string& out) {
  if (notice_shown_) {
    move_to(rows_ - 1, 0, out);
    out += "\x1b[m" + traits_.erase_to_line_end;
    attr_ = -1;
  }
  out += terminfo::move_to_row(std::max(std::min(text_end_row_, rows_ - 1), 0));
  cursor_row_ = cursor_col_ = -1;
}

}  // namespace con
