#include "console/web/page_painter.h"

#include <algorithm>

namespace con::web {

namespace {

constexpr std::uint16_t kBlankAttr = 0x07;  // light grey on black, the terminal's own colours

bool is_blank(const Cell& cell) { return cell.part == CellPart::single && cell.code == ' '; }

// A blank shows only its background.
bool looks_same(const Cell& a, const Cell& b) {
  if (a.code != b.code || a.part != b.part) return false;
  return is_blank(a) ? (a.attr & 0xF0) == (b.attr & 0xF0) : a.attr == b.attr;
}

// Console colour bits are blue 1, green 2, red 4; the terminal's colours
// number red 1, green 2, blue 4.
int ansi_colour(int console_colour) {
  return ((console_colour & 1) << 2) | (console_colour & 2) | ((console_colour & 4) >> 2);
}

std::string cursor_address(int row, int col) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

}  // namespace

// The cells of one row as the terminal shows them: a byte that is no
// printable ASCII character shows as "?" (it could be a control code), and a
// half of a double-byte character without its other half as a blank.
void PagePainter::build_row(const ScreenModel& screen, int row) {
  line_.resize(static_cast<std::size_t>(cols_));
  for (int col = 0; col < cols_; ++col) {
    Cell cell = screen.at(row, col);
    if (cell.part == CellPart::lead) {
      const bool whole = col + 1 < cols_ && screen.at(row, col + 1).part == CellPart::trail;
      if (whole) {
        line_[col] = cell;
        line_[col + 1] = screen.at(row, col + 1);
        ++col;
        continue;
      }
      cell = Cell{' ', CellPart::single, cell.attr};
    } else if (cell.part == CellPart::trail) {
      cell = Cell{' ', CellPart::single, cell.attr};
    } else if (cell.code < 0x20 || cell.code >= 0x7F) {
      cell.code = '?';
    }
    line_[col] = cell;
  }
}

void PagePainter::move_to(int row, int col, std::string& out) {
  if (row == cursor_row_ && col == cursor_col_) return;
  out += cursor_address(row, col);
  cursor_row_ = row;
  cursor_col_ = col;
}

void PagePainter::set_attr(std::uint16_t attr, std::string& out) {
  if (attr_ == attr) return;
  const int foreground = attr & 0x0F;
  const int background = (attr >> 4) & 0x0F;
  out += "\x1b[" + std::to_string((foreground & 8 ? 90 : 30) + ansi_colour(foreground)) + ";" +
         std::to_string((background & 8 ? 100 : 40) + ansi_colour(background)) + "m";
  attr_ = attr;
}

void PagePainter::put(const Cell& cell, std::string& out) {
  // A blank keeps the colour in force when only its foreground would differ.
  if (!is_blank(cell) || attr_ < 0 || ((attr_ ^ cell.attr) & 0xF0) != 0) set_attr(cell.attr, out);
  if (cell.part == CellPart::lead) {
    out += static_cast<char>(cell.code >> 8);
    out += static_cast<char>(cell.code & 0xFF);
    cursor_col_ += 2;
  } else {
    out += static_cast<char>(cell.code);
    cursor_col_ += 1;
  }
  // At the last column the terminal waits to wrap: the next cell gets an address.
  if (cursor_col_ >= cols_) cursor_row_ = cursor_col_ = -1;
}

void PagePainter::paint_row(int row, std::string& out) {
  Cell* const shown = &shown_[static_cast<std::size_t>(row) * cols_];
  for (int col = 0; col < cols_;) {
    if (looks_same(line_[col], shown[col])) {
      ++col;
      continue;
    }
    // A double-byte character, wanted or shown, is written whole.
    int start = col;
    while (start > 0 && (line_[start].part == CellPart::trail || shown[start].part == CellPart::trail)) --start;
    int end = col;
    while (end + 1 < cols_ && (line_[end + 1].part == CellPart::trail || shown[end + 1].part == CellPart::trail)) ++end;
    move_to(row, start, out);
    for (int i = start; i <= end; ++i) {
      if (line_[i].part != CellPart::trail) put(line_[i], out);
      shown[i] = line_[i];
    }
    col = end + 1;
  }
}

void PagePainter::repaint_all(const ScreenModel& screen, std::string& out) {
  rows_ = screen.rows();
  cols_ = screen.cols();
  // "mode con" as the window-size request, which the page's terminal obeys.
  out += "\x1b[8;" + std::to_string(rows_) + ";" + std::to_string(cols_) + "t";
  attr_ = -1;
  set_attr(kBlankAttr, out);
  out += "\x1b[H\x1b[2J";
  cursor_row_ = cursor_col_ = 0;
  shown_.assign(static_cast<std::size_t>(rows_) * cols_, Cell{' ', CellPart::single, kBlankAttr});
}

void PagePainter::paint(ScreenModel& screen, std::string& out) {
  const bool resized = screen.rows() != rows_ || screen.cols() != cols_;
  if (resized) repaint_all(screen, out);
  for (int row = 0; row < rows_; ++row) {
    if (!resized && !screen.row_dirty(row)) continue;
    build_row(screen, row);
    paint_row(row, out);
  }
  screen.clear_dirty();
  // Hidden or not, the cursor stands at the input point: the page's input
  // method opens its composition at the terminal's cursor.
  move_to(screen.cursor_row(), screen.cursor_col(), out);
  const bool visible = screen.cursor_visible();
  if (cursor_shown_ != (visible ? 1 : 0)) {
    cursor_shown_ = visible ? 1 : 0;
    out += visible ? "\x1b[?25h" : "\x1b[?25l";
  }
}

}  // namespace con::web
