#include "console/screen_model.h"

#include <algorithm>

#include "gbk/gbk_bytes.h"

namespace con {

namespace {

constexpr int kTabWidth = 8;

}  // namespace

ScreenModel::ScreenModel(int cols, int rows)
    : cols_(std::clamp(cols, 1, kLargestSide)),
      rows_(std::clamp(rows, 1, kLargestSide)),
      cells_(cols_ * rows_),
      dirty_(rows_, Span{0, cols_ - 1}),
      dirty_rows_{0, rows_ - 1} {}

void ScreenModel::resize(int cols, int rows) {
  cols = std::clamp(cols, 2, kLargestSide);  // room for a double-byte character
  rows = std::clamp(rows, 1, kLargestSide);
  if (cols == cols_ && rows == rows_) return;
  std::vector<Cell> cells(static_cast<std::size_t>(cols) * rows, Cell{' ', CellPart::single, attr_});
  const int kept_cols = std::min(cols, cols_);
  for (int kept_row = 0; kept_row < std::min(rows, rows_); ++kept_row) {
    Cell* const row = cells.data() + static_cast<std::size_t>(kept_row) * cols;
    std::copy_n(cells_.data() + index(kept_row, 0), kept_cols, row);
    // A double-byte character cut in half by the new right edge does not survive.
    Cell& last = row[cols - 1];
    if (last.part == CellPart::lead) last = Cell{' ', CellPart::single, last.attr};
  }
  cells_.swap(cells);
  cols_ = cols;
  rows_ = rows;
  row_ = std::min(row_, rows_ - 1);
  col_ = std::min(col_, cols_ - 1);
  pending_lead_ = -1;
  dirty_.resize(rows_);
  mark_all_dirty();
}

void ScreenModel::clear() {
  std::fill(cells_.begin(), cells_.end(), Cell{' ', CellPart::single, attr_});
  row_ = 0;
  col_ = 0;
  pending_lead_ = -1;
  mark_all_dirty();
}

void ScreenModel::set_cursor_visible(bool visible) {
  if (visible == cursor_visible_) return;
  cursor_visible_ = visible;
  ++version_;
}

void ScreenModel::write_bytes(const char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (pending_lead_ >= 0) {
      const auto lead = static_cast<unsigned char>(pending_lead_);
      pending_lead_ = -1;
      if (gbk::is_trail_byte(byte)) {
        put_double(lead, byte);
        continue;
      }
      put_single(lead);  // a lead byte without its trail shows as a stray byte
    }
    switch (byte) {
      case '\n':
        col_ = 0;
        line_feed();
        break;
      case '\r':
        col_ = 0;
        break;
      case '\b':
        if (col_ > 0) --col_;
        break;
      case '\t':
        do put_single(' ');
        while (col_ % kTabWidth != 0);
        break;
      case '\a':
        break;
      default:
        if (gbk::is_lead_byte(byte))
          pending_lead_ = byte;
        else
          put_single(byte);
    }
  }
}

// The two writes below run for every byte that any screen draws, so they work
// on the grid directly, with few calls. Overwriting one half of a double-byte
// character blanks its other half.
void ScreenModel::put_single(unsigned char byte) {
  const int row = row_;
  const int col = col_;
  Cell* const cell = cells_.data() + index(row, col);
  const Cell wanted{byte, CellPart::single, attr_};
  if (*cell != wanted) {
    int first = col;
    int last = col;
    const Cell partner_blank{' ', CellPart::single, cell->attr};
    if (cell->part == CellPart::lead && col + 1 < cols_ && cell[1] != partner_blank) {
      cell[1] = partner_blank;
      last = col + 1;
    } else if (cell->part == CellPart::trail && col > 0 && cell[-1] != partner_blank) {
      cell[-1] = partner_blank;
      first = col - 1;
    }
    *cell = wanted;
    touch(row, first, last);
  }
  advance(1);
}

void ScreenModel::put_double(unsigned char lead, unsigned char trail) {
  if (cols_ < 2) {  // no row holds a double-byte character: it shows as a blank
    put_single(' ');
    return;
  }
  if (col_ == cols_ - 1) put_single(' ');  // the console moves a character that does not fit to the next row
  const int row = row_;
  const int col = col_;
  Cell* const cells = cells_.data() + index(row, col);
  const std::uint16_t code = static_cast<std::uint16_t>(lead << 8 | trail);
  const Cell first_half{code, CellPart::lead, attr_};
  const Cell second_half{code, CellPart::trail, attr_};
  if (cells[0] != first_half || cells[1] != second_half) {
    int first = col;
    int last = col + 1;
    if (cells[0].part == CellPart::trail && col > 0) {
      const Cell blank{' ', CellPart::single, cells[0].attr};
      if (cells[-1] != blank) {
        cells[-1] = blank;
        first = col - 1;
      }
    }
    if (cells[1].part == CellPart::lead && col + 2 < cols_) {
      const Cell blank{' ', CellPart::single, cells[1].attr};
      if (cells[2] != blank) {
        cells[2] = blank;
        last = col + 2;
      }
    }
    cells[0] = first_half;
    cells[1] = second_half;
    touch(row, first, last);
  }
  advance(2);
}

void ScreenModel::advance(int columns) {
  col_ += columns;
  if (col_ >= cols_) wrap();
}

void ScreenModel::wrap() {
  col_ = 0;
  line_feed();
}

void ScreenModel::line_feed() {
  if (row_ + 1 < rows_)
    ++row_;
  else
    scroll_up();
}

void ScreenModel::scroll_up() {
  // The ranges overlap, which a forward copy allows because the destination starts before the
  // source.
  std::copy(cells_.begin() + cols_, cells_.end(), cells_.begin());
  std::fill(cells_.end() - cols_, cells_.end(), Cell{' ', CellPart::single, attr_});
  mark_all_dirty();
}

void ScreenModel::touch(int row, int first_col, int last_col) {
  Span& span = dirty_[row];
  span.first = std::min(span.first, first_col);
  span.last = std::max(span.last, last_col);
  dirty_rows_.first = std::min(dirty_rows_.first, row);
  dirty_rows_.last = std::max(dirty_rows_.last, row);
  any_dirty_ = true;
}

void ScreenModel::mark_all_dirty() {
  std::fill(dirty_.begin(), dirty_.end(), Span{0, cols_ - 1});
  dirty_rows_ = Span{0, rows_ - 1};
  any_dirty_ = true;
  ++version_;
}

void ScreenModel::clear_dirty() {
  // Only the rows that changed: an update touches a few of them.
  for (int row = dirty_rows_.first; row <= dirty_rows_.last; ++row) dirty_[row] = Span{cols_, -1};
  dirty_rows_ = Span{rows_, -1};
  any_dirty_ = false;
}

// A lead in the last requested column still yields both bytes, so the result can be one byte
// longer than `width`; a range that starts on a trail skips that character.
std::string ScreenModel::text(int row, int col, int width) const {
  std::string out;
  for (int column = col; column < std::min(col + width, cols_); ++column) {
    const Cell& cell = at(row, column);
    if (cell.part == CellPart::lead) {
      out += static_cast<char>(cell.code >> 8);
      out += static_cast<char>(cell.code & 0xFF);
    } else if (cell.part == CellPart::single) {
      out += static_cast<char>(cell.code);
    }
  }
  return out;
}

std::string ScreenModel::row_text(int row) const {
  std::string out = text(row, 0, cols_);
  // For a row of blanks the search returns npos, and adding 1 wraps it to 0, so the whole string
  // is erased.
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

}  // namespace con
