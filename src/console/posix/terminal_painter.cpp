#include "console/posix/terminal_painter.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iterator>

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
constexpr std::uint16_t kBlankAttr = 0x07;      // light grey on black
constexpr std::uint16_t kUnknownCode = 0xFFFF;  // what a cell shows is not known (no GBK code)
constexpr std::uint16_t kQuestionMark = '?';
constexpr std::uint8_t kLongForm = 0xFF;  // Glyph::size: longer than its bytes[], converted at each write

// Console colour bits are blue 1, green 2, red 4; ANSI colours number red 1,
// green 2, blue 4.
int ansi_colour(int console_colour) {
  return ((console_colour & 1) << 2) | (console_colour & 2) | ((console_colour & 4) >> 2);
}

// The digits of 0 to 99, two each.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Three digits or more, apart: the painter's motions seldom need them.
[[gnu::noinline]] char* put_long_number(char* at, unsigned number) {
  char digits[10];
  int count = 0;
  for (unsigned rest = number; rest != 0; rest /= 10) digits[count++] = static_cast<char>('0' + rest % 10);
  while (count > 0) *at++ = digits[--count];
  return at;
}

// Writes the decimal digits of `value` (0 or more; at most 10 digits) at `at`
// and returns the end. A row or a column has one to three.
[[gnu::always_inline]] inline char* put_number(char* at, int value) {
  const unsigned number = value < 0 ? 0U : static_cast<unsigned>(value);
  if (number < 10) {
    *at = static_cast<char>('0' + number);
    return at + 1;
  }
  if (number < 100) {
    std::memcpy(at, kDigitPairs + 2 * number, 2);
    return at + 2;
  }
  return put_long_number(at, number);
}

int digit_count(int value) {
  if (value < 10) return 1;
  if (value < 100) return 2;
  int count = 3;
  for (value /= 1000; value > 0; value /= 10) ++count;
  return count;
}

// Writes ESC [ first ; second final, or ESC [ first final when second < 0,
// at `at` (room for 24 bytes) and returns the end.
[[gnu::always_inline]] inline char* put_ansi(char* at, int first, int second, char final) {
  *at++ = '\x1b';
  *at++ = '[';
  at = put_number(at, first);
  if (second >= 0) {
    *at++ = ';';
    at = put_number(at, second);
  }
  *at++ = final;
  return at;
}

std::string ansi_sequence(int first, int second, char final) {
  char sequence[24];
  return std::string(sequence, put_ansi(sequence, first, second, final));
}

}  // namespace

// The bytes of a paint, gathered on the stack and appended to the caller's
// string a few hundred at a time: the few dozen bytes of an update cost no
// string operation each.
class TerminalPainter::Bytes {
 public:
  static constexpr std::size_t kRoom = 256;

  explicit Bytes(std::string& out) : out_(out) {}
  ~Bytes() { flush(); }
  Bytes(const Bytes&) = delete;
  Bytes& operator=(const Bytes&) = delete;

  // Where `count` bytes (at most kRoom) may be written; end() gives back the end.
  char* room(std::size_t count) {
    if (static_cast<std::size_t>(buffer_ + kRoom - at_) < count) flush();
    return at_;
  }
  void end(char* at) { at_ = at; }
  void put(char byte) { *room(1) = byte, ++at_; }
  void append(const char* bytes, std::size_t count) {
    if (count > kRoom) {
      flush();
      out_.append(bytes, count);
      return;
    }
    std::memcpy(room(count), bytes, count);
    at_ += count;
  }
  void append(const std::string& bytes) { append(bytes.data(), bytes.size()); }
  void flush() {
    out_.append(buffer_, static_cast<std::size_t>(at_ - buffer_));
    at_ = buffer_;
  }

 private:
  std::string& out_;
  char buffer_[kRoom];
  char* at_ = buffer_;
};

void TerminalPainter::set_size(int rows, int cols) {
  rows_ = std::max(rows, 1);
  cols_ = std::max(cols, 1);
  wide_row_.resize(static_cast<std::size_t>(cols_) + 1);
  invalidate();
}

void TerminalPainter::invalidate() {
  valid_ = false;
  // The glyphs' widths may have changed with it.
  std::fill(std::begin(glyphs_), std::end(glyphs_), Glyph{});
}

wchar_t TerminalPainter::wide_of(std::uint16_t code) const {
  return gbk_.to_wide(static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code & 0xFF));
}

const TerminalPainter::Glyph& TerminalPainter::look_up(Glyph& entry, std::uint16_t code) {
  entry = Glyph{};
  entry.code = code;
  const wchar_t wide = wide_of(code);
  if (wide == 0) return entry;
  entry.columns = static_cast<std::uint8_t>(terminal_columns(wide));
  std::string bytes;
  if (gbk_.append_in_locale(wide, bytes)) {
    if (bytes.size() <= sizeof entry.bytes) {
      std::memcpy(entry.bytes, bytes.data(), bytes.size());
      entry.size = static_cast<std::uint8_t>(bytes.size());
    } else {
      entry.size = kLongForm;
    }
  }
  return entry;
}

// The cells the terminal should show as the screen copy's cells make them: a
// double-byte character as its glyph across both columns, or a glyph the
// terminal gives one column and a blank after it; a character that would
// stand half off the terminal, or half of one without its other half, as a
// blank; a control byte or a code without a character as "?".
inline void TerminalPainter::build(const Wanted& row, Cell* cells) {
  const int from = row.from;
  if (row.notice != nullptr) {
    std::copy(row.notice + from, row.notice + row.to + 1, cells);
    return;
  }
  if (row.row == nullptr) {
    std::fill(cells, cells + (row.to - from + 1), Cell{' ', 1, kBlankAttr});
    return;
  }
  const int model_cols = std::min(row.row_cols, row.to + 1);
  int col = from;
  while (col < model_cols) {
    const con::Cell& cell = row.row[col];
    Cell* const at = cells + (col - from);
    if (cell.part == CellPart::single) {
      const bool printable = cell.code >= 0x20 && cell.code < 0x7F;
      *at = Cell{printable ? cell.code : kQuestionMark, 1, cell.attr};
      ++col;
      continue;
    }
    // Both halves of a double-byte character lie within from..to (see paint()).
    if (cell.part == CellPart::trail || col + 1 >= model_cols) {  // a half without its other half
      *at = Cell{' ', 1, cell.attr};
      ++col;
      continue;
    }
    const Glyph& shape = glyph(cell.code);
    if (shape.columns == 0) {
      at[0] = at[1] = Cell{kQuestionMark, 1, cell.attr};
    } else {
      // The right half of a two-column glyph, or the blank after a one-column one.
      at[0] = Cell{cell.code, shape.columns, cell.attr};
      at[1] = Cell{' ', static_cast<std::uint8_t>(shape.columns == 2 ? 0 : 1), cell.attr};
    }
    col += 2;
  }
  for (; col <= row.to; ++col) cells[col - from] = Cell{' ', 1, kBlankAttr};  // past the screen copy's last column
}

void TerminalPainter::build_notice(const ScreenModel& screen) {
  if (notice_cols_ == cols_ && notice_model_rows_ == screen.rows() && notice_model_cols_ == screen.cols()) return;
  notice_cols_ = cols_;
  notice_model_rows_ = screen.rows();
  notice_model_cols_ = screen.cols();
  notice_.assign(static_cast<std::size_t>(cols_), Cell{' ', 1, kSizeNoticeAttr});
  char notice[64];
  std::snprintf(notice, sizeof notice, kSizeNotice, screen.cols(), screen.rows());
  int col = 0;
  for (std::size_t i = 0; notice[i] != '\0' && col < cols_;) {
    const auto byte = static_cast<unsigned char>(notice[i]);
    if (!gbk::is_lead_byte(byte) || notice[i + 1] == '\0') {
      notice_[col++] = {byte, 1, kSizeNoticeAttr};
      ++i;
      continue;
    }
    if (col + 2 > cols_) break;
    const auto code = static_cast<std::uint16_t>(byte << 8 | static_cast<unsigned char>(notice[i + 1]));
    if (glyph(code).columns == 2) {
      notice_[col] = {code, 2, kSizeNoticeAttr};
      notice_[col + 1] = {' ', 0, kSizeNoticeAttr};
    } else {
      notice_[col] = {code, 1, kSizeNoticeAttr};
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

inline void TerminalPainter::move_to(int row, int col, Bytes& out) {
  if (row == cursor_row_ && col == cursor_col_) return;
  const bool on_row = row == cursor_row_ && cursor_col_ >= 0;
  if (!(on_row ? col == 0 || (ansi_column_ && ansi_right_) : ansi_address_)) {
    move_by_terminfo(row, col, on_row, out);
    return;
  }
  // The motions of every key: written straight into `out`.
  if (!on_row)
    out.end(put_ansi(out.room(24), row + 1, col + 1, 'H'));
  else if (col == 0)
    out.put('\r');
  else if (col > cursor_col_ && digit_count(col - cursor_col_) < digit_count(col + 1))
    out.end(put_ansi(out.room(24), col - cursor_col_, -1, 'C'));
  else
    out.end(put_ansi(out.room(24), col + 1, -1, 'G'));
  cursor_row_ = row;
  cursor_col_ = col;
}

// Apart from move_to, whose every call would otherwise set up for the strings here.
void TerminalPainter::move_by_terminfo(int row, int col, bool on_row, Bytes& out) {
  // On the cursor's row a column motion is shorter than a full address.
  std::string motion;
  if (on_row) {
    motion = column_motion(col);
    const std::string right = col > cursor_col_ ? right_motion(col - cursor_col_) : std::string();
    if (!right.empty() && (motion.empty() || right.size() < motion.size())) motion = right;
  }
  if (motion.empty()) motion = address(row, col);
  out.append(motion);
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

void TerminalPainter::set_attr(std::uint8_t attr, bool blank, Bytes& out) {
  if (attr_ == attr) return;
  const int foreground = attr & 0x0F;
  const int background = (attr >> 4) & 0x0F;
  const bool known = attr_ >= 0;
  const int old_foreground = attr_ & 0x0F;
  const int old_background = (attr_ >> 4) & 0x0F;
  if (blank && known && background == old_background) return;  // a blank shows no foreground
  // ESC [ codes m, written in place: at most "0;1;3x;4x".
  char* const sequence = out.room(24);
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
  sequence[0] = '\x1b';
  sequence[1] = '[';
  *end++ = 'm';
  out.end(end);
}

inline void TerminalPainter::put(const Cell& cell, Bytes& out) {
  if (cell.attr != attr_) set_attr(cell.attr, cell.code == ' ', out);
  if (cell.code < 0x80) {
    out.put(static_cast<char>(cell.code));
  } else {
    const Glyph& shape = glyph(cell.code);
    if (shape.size != 0 && shape.size != kLongForm) {
      // All of bytes[] at once, a fixed size, and the end after the glyph's own.
      char* const at = out.room(sizeof shape.bytes);
      std::memcpy(at, shape.bytes, sizeof shape.bytes);
      out.end(at + shape.size);
    } else {
      put_unusual(cell, out);
    }
  }
  cursor_col_ += cell.width;
  if (cursor_col_ >= cols_) cursor_row_ = cursor_col_ = -1;  // the terminal may wrap there, or not yet
}

void TerminalPainter::put_unusual(const Cell& cell, Bytes& out) {
  std::string long_form;
  if (glyph(cell.code).size == kLongForm && gbk_.append_in_locale(wide_of(cell.code), long_form))
    out.append(long_form);
  else
    out.append("??", cell.width);  // the locale cannot hold it
}

inline void TerminalPainter::paint_row(int row, const Wanted& wanted, Bytes& out) {
  Cell* const shown = &shown_[static_cast<std::size_t>(row) * cols_];
  const int from = wanted.from;
  const int to = wanted.to;
  // The cells the row should show, built once: on the stack for an update's
  // few columns.
  Cell on_stack[32];
  Cell* const built = to - from < static_cast<int>(std::size(on_stack)) ? on_stack : wide_row_.data();
  build(wanted, built);
  const int last_col = last_writable_col(row);
  // Past `to` the row shows what it should.
  const int last_compared = std::min(last_col, to);
  // One pass: a difference within kGapRewritten of the last one joins its
  // run, the equal cells between them written again; a farther one, or the
  // end, writes the run out first. A run's writing brings the cells it
  // covers up to date, so a difference it reaches past is found equal then.
  int run_start = -1;
  int run_end = -1;
  for (int col = from; col <= last_compared; ++col) {
    if (built[col - from] == shown[col]) continue;
    if (run_start >= 0 && col - run_end <= kGapRewritten) {
      run_end = col;
      continue;
    }
    if (run_start >= 0) {
      write_run(row, run_start, run_end, wanted, built, out);
      if (built[col - from] == shown[col]) {
        run_start = -1;
        continue;
      }
    }
    run_start = run_end = col;
  }
  if (run_start >= 0) write_run(row, run_start, run_end, wanted, built, out);
}

inline void TerminalPainter::write_run(int row, int start, int end, const Wanted& wanted, const Cell* built,
                                       Bytes& out) {
  Cell* const shown = &shown_[static_cast<std::size_t>(row) * cols_];
  const int from = wanted.from;
  const int to = wanted.to;
  auto want = [&](int col) -> const Cell& { return col >= from && col <= to ? built[col - from] : shown[col]; };
  // A two-column glyph, wanted or shown, is written whole: a run that begins
  // or ends on half of one takes in its other half.
  auto on_right_half = [&](int col) { return want(col).width == 0 || shown[col].width == 0; };
  while (start > 0 && on_right_half(start)) --start;
  while (end + 1 < cols_ && on_right_half(end + 1)) ++end;
  const int last_col = last_writable_col(row);
  if (end > last_col) end = want(last_col).width == 2 ? last_col - 1 : last_col;
  move_to(row, start, out);
  if (start >= from && end <= to) {
    // The run as built, the usual case: no lookup of where each cell comes from.
    const Cell* const cells = built + (start - from);
    for (int i = 0; i <= end - start; ++i) {
      if (cells[i].width != 0) put(cells[i], out);
      shown[start + i] = cells[i];
    }
    return;
  }
  for (int i = start; i <= end; ++i) {
    const Cell next = want(i);
    if (next.width != 0) put(next, out);
    shown[i] = next;
  }
}

void TerminalPainter::paint_whole_row(int row, const Wanted& wanted, Bytes& out) { paint_row(row, wanted, out); }

void TerminalPainter::place_cursor(const ScreenModel& screen, bool small, Bytes& out) {
  const int row = screen.cursor_row();
  const int col = screen.cursor_col();
  const bool visible = screen.cursor_visible() && row < rows_ && col < cols_ && !(small && row >= rows_ - 1);
  if (visible) move_to(row, col, out);
  if (cursor_shown_ != (visible ? 1 : 0)) {
    cursor_shown_ = visible ? 1 : 0;
    out.append(visible ? traits_.normal_cursor : traits_.invisible_cursor);
  }
}

void TerminalPainter::paint(ScreenModel& screen, std::string& out_string) {
  Bytes out(out_string);
  const bool full = !valid_ || screen.rows() != model_rows_ || screen.cols() != model_cols_;
  if (full) {
    model_rows_ = screen.rows();
    model_cols_ = screen.cols();
    attr_ = -1;
    cursor_shown_ = -1;
    set_attr(kBlankAttr, false, out);
    out.append(traits_.blank_screen);
    cursor_row_ = cursor_col_ = 0;
    // Without erasing in colour the cleared cells show the terminal's own
    // background: every cell is painted.
    const Cell cleared = traits_.erases_in_colour ? Cell{' ', 1, kBlankAttr} : Cell{kUnknownCode, 1, 0};
    shown_.assign(static_cast<std::size_t>(rows_) * cols_, cleared);
    const con::Cell* const cells = &screen.at(0, 0);
    painted_.assign(cells, cells + static_cast<std::size_t>(model_rows_) * model_cols_);
    valid_ = true;
  }
  const bool small = too_small(screen);
  // The screen copy's rows are read where they stand: all of them after a
  // clear, else only the columns that changed.
  const int rows = small ? rows_ - 1 : rows_;
  const int first_row = full ? 0 : std::max(screen.first_dirty_row(), 0);
  const int last_row = full ? rows - 1 : std::min(screen.last_dirty_row(), rows - 1);
  for (int row = first_row; row <= last_row; ++row) {
    const con::Cell* const cells = row < screen.rows() ? &screen.at(row, 0) : nullptr;
    if (full) {
      paint_whole_row(row, Wanted{cells, screen.cols(), 0, cols_ - 1, nullptr}, out);
      continue;
    }
    if (!screen.row_dirty(row)) continue;
    const ScreenModel::Span span = screen.dirty_span(row);
    if (span.first >= cols_) continue;  // changed off the terminal's right edge only
    // A double-byte character across either end of the span is read whole.
    int from = span.first;
    if (from > 0 && cells[from].part == CellPart::trail) --from;
    int to = span.last;
    if (cells[to].part == CellPart::lead) ++to;
    to = std::min(to, cols_ - 1);
    // Cells changed and changed back (a piece erased and drawn again at its
    // place) show what they showed: compared with the cells last painted, in
    // place, the row is not built at all. The bottom-right cell of a
    // terminal that scrolls after it is never painted: that row is always built.
    con::Cell* const painted = &painted_[static_cast<std::size_t>(row) * model_cols_];
    if ((traits_.wraps_late || row != rows_ - 1) && std::equal(cells + from, cells + to + 1, painted + from)) continue;
    paint_row(row, Wanted{cells, screen.cols(), from, to, nullptr}, out);
    std::copy(cells + from, cells + to + 1, painted + from);
  }
  if (small) {
    build_notice(screen);
    paint_whole_row(rows_ - 1, Wanted{nullptr, 0, 0, cols_ - 1, notice_.data()}, out);
  }
  screen.clear_dirty();
  place_cursor(screen, small, out);
  notice_shown_ = small;
  text_end_row_ = screen.cursor_col() == 0 ? screen.cursor_row() : screen.cursor_row() + 1;
}

bool TerminalPainter::too_small(const ScreenModel& screen) const {
  return rows_ < screen.rows() || cols_ < screen.cols();
}

void TerminalPainter::leave(std::string& out_string) {
  Bytes out(out_string);
  if (notice_shown_) {
    move_to(rows_ - 1, 0, out);
    out.append("\x1b[m");
    out.append(traits_.erase_to_line_end);
    attr_ = -1;
  }
  out.append(terminfo::move_to_row(std::max(std::min(text_end_row_, rows_ - 1), 0)));
  cursor_row_ = cursor_col_ = -1;
}

}  // namespace con
