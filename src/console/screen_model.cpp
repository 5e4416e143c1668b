#include "console/screen_model.h"

#include <algorithm>

#include "gbk/gbk_bytes.h"

namespace con {

namespace {

constexpr int kTabWidth = 8;

}  // namespace

ScreenModel::ScreenModel(int cols, int rows)
    : cols_(std::max(cols, 1)), rows_(std::max(rows, 1)), cells_(cols_ * rows_), dirty_(rows_, Span{0, cols_ - 1}) {}

void ScreenModel::resize(int cols, int rows) {
  cols = std::max(cols, 2);  // room for a double-byte character
  rows = std::max(rows, 1);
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

void ScreenModel::write(const char* bytes, std::size_t count) {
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
        ++version_;
        break;
      case '\b':
        if (col_ > 0) --col_;
        ++version_;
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
// on the grid directly, with few calls.
void ScreenModel::put_single(unsigned char byte) {
  const int row = row_;
  Cell* const cell = cells_.data() + index(row, col_);
  if (cell->part != CellPart::single) blank_partner(row, col_);
  const std::uint16_t attr = attr_;
  if (cell->code != byte || cell->part != CellPart::single || cell->attr != attr) {
    *cell = Cell{byte, CellPart::single, attr};
    touch(row, col_, col_);
  }
  advance(1);
}

void ScreenModel::put_double(unsigned char lead, unsigned char trail) {
  if (col_ == cols_ - 1) put_single(' ');  // the console moves a character that does not fit to the next row
  const int row = row_;
  Cell* const cells = cells_.data() + index(row, col_);
  if (cells[0].part == CellPart::trail) blank_partner(row, col_);
  if (cells[1].part == CellPart::lead) blank_partner(row, col_ + 1);
  const std::uint16_t code = static_cast<std::uint16_t>(lead << 8 | trail);
  const std::uint16_t attr = attr_;
  if (cells[0].code != code || cells[0].part != CellPart::lead || cells[0].attr != attr || cells[1].code != code ||
      cells[1].part != CellPart::trail || cells[1].attr != attr) {
    cells[0] = Cell{code, CellPart::lead, attr};
    cells[1] = Cell{code, CellPart::trail, attr};
    touch(row, col_, col_ + 1);
  }
  advance(2);
}

// Overwriting one half of a double-byte character blanks its other half.
void ScreenModel::blank_partner(int row, int col) {
  const Cell& cell = at(row, col);
  if (cell.part == CellPart::lead && col + 1 < cols_)
    set_cell(row, col + 1, Cell{' ', CellPart::single, cell.attr});
  else if (cell.part == CellPart::trail && col > 0)
    set_cell(row, col - 1, Cell{' ', CellPart::single, cell.attr});
}

void ScreenModel::set_cell(int row, int col, const Cell& cell) {
  Cell& target = cells_[index(row, col)];
  if (target == cell) return;
  target = cell;
  touch(row, col, col);
}

void ScreenModel::advance(int columns) {
  col_ += columns;
  ++version_;
  if (col_ >= cols_) {
    col_ = 0;
    line_feed();
  }
}

void ScreenModel::line_feed() {
  ++version_;
  if (row_ + 1 < rows_)
    ++row_;
  else
    scroll_up();
}

void ScreenModel::scroll_up() {
  std::copy(cells_.begin() + cols_, cells_.end(), cells_.begin());
  std::fill(cells_.end() - cols_, cells_.end(), Cell{' ', CellPart::single, attr_});
  mark_all_dirty();
}

void ScreenModel::touch(int row, int first_col, int last_col) {
  Span& span = dirty_[row];
  span.first = std::min(span.first, first_col);
  span.last = std::max(span.last, last_col);
  any_dirty_ = true;
  ++version_;
}

void ScreenModel::mark_all_dirty() {
  std::fill(dirty_.begin(), dirty_.end(), Span{0, cols_ - 1});
  any_dirty_ = true;
  ++version_;
}

void ScreenModel::clear_dirty() {
  std::fill(dirty_.begin(), dirty_.end(), Span{cols_, -1});
  any_dirty_ = false;
}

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
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

}  // namespace con
