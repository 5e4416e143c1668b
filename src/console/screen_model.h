#pragma once
// The console layer's own copy of the screen: a grid of cells in the console's
// column model, where every GBK byte takes one column. Backends bring the real
// terminal up to date from it, so a resize or a resume can redraw everything.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gbk/gbk_bytes.h"

namespace con {

// What part of a character a cell holds: a one-byte character, or the first or
// second column of a GBK double-byte character.
enum class CellPart : std::uint8_t { single, lead, trail };

struct Cell {
  std::uint16_t code = ' ';  // the byte, or (lead << 8 | trail) for both halves of a double-byte character
  CellPart part = CellPart::single;
  std::uint16_t attr = 7;  // console attribute: low nibble foreground, next nibble background

  bool operator==(const Cell& other) const { return code == other.code && part == other.part && attr == other.attr; }
  bool operator!=(const Cell& other) const { return !(*this == other); }
};

class ScreenModel {
 public:
  // The console's coordinates are 16-bit: a side longer than this could not be addressed whole.
  static constexpr int kLargestSide = 32767;

  ScreenModel(int cols = 80, int rows = 25);

  int cols() const { return cols_; }
  int rows() const { return rows_; }
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }
  bool cursor_visible() const { return cursor_visible_; }
  std::uint16_t attr() const { return attr_; }

  // The console's buffer takes a new size, two columns at least and at most
  // kLargestSide rows and columns; what fits stays, the rest is blank.
  void resize(int cols, int rows);
  // Blanks every cell in the attribute in force and puts the cursor at (0, 0).
  void clear();
  // Moves the cursor; a position outside the buffer is refused and the cursor
  // stays. Inline: the drop loop moves the cursor to each of a piece's 16 box
  // cells twice a pass.
  void move(int row, int col) {
    if (!holds(row, col)) return;
    pending_lead_ = -1;
    row_ = row;  // no version: the cursor's place is read as it stands
    col_ = col;
  }
  // Whether (row, col) lies in the buffer; unsigned, a negative position is beyond it too.
  bool holds(int row, int col) const {
    return static_cast<unsigned>(row) < static_cast<unsigned>(rows_) &&
           static_cast<unsigned>(col) < static_cast<unsigned>(cols_);
  }
  void set_attr(std::uint16_t attr) { attr_ = attr; }
  void set_cursor_visible(bool visible);

  // Writes GBK bytes at the cursor as the console does: "\n" goes to column 0 of
  // the next row, "\r" to column 0, "\b" one column left; a character written in
  // the last column wraps the cursor, and writing past the last row scrolls.
  void write(const char* bytes, std::size_t count) {
    // One cell's glyph or one printable byte (every draw of the drop loop)
    // goes to its cell at once; what else a text may hold, byte by byte.
    if (pending_lead_ < 0 && count <= 2 && count > 0) {
      const auto first = static_cast<unsigned char>(bytes[0]);
      if (count == 2 && gbk::is_lead_byte(first) && gbk::is_trail_byte(static_cast<unsigned char>(bytes[1]))) {
        const auto trail = static_cast<unsigned char>(bytes[1]);
        if (!shows_double(first, trail))
          put_double(first, trail);
        else if ((col_ += 2) >= cols_)  // a piece drawn again where it stands: the cursor alone moves
          wrap();
        return;
      }
      if (count == 1 && first >= 0x20 && first < 0x7F) {
        put_single(first);
        return;
      }
    }
    write_bytes(bytes, count);
  }
  void write(const std::string& bytes) { write(bytes.data(), bytes.size()); }

  const Cell& at(int row, int col) const { return cells_[index(row, col)]; }

  // The GBK bytes shown from (row, col) over `width` columns; a trail cell adds
  // nothing, so the text of a double-byte character counts once.
  std::string text(int row, int col, int width) const;
  // The whole row, trailing blanks removed.
  std::string row_text(int row) const;

  // Rows changed since the last clear_dirty(); a backend redraws only these.
  bool row_dirty(int row) const { return dirty_[row].first <= dirty_[row].last; }
  // The first and last column of a row that changed since clear_dirty();
  // first > last when nothing did.
  struct Span {
    int first;
    int last;
  };
  Span dirty_span(int row) const { return dirty_[row]; }
  // The first and last row that changed since clear_dirty(); first > last
  // when none did. The rows outside them are clean.
  int first_dirty_row() const { return dirty_rows_.first; }
  int last_dirty_row() const { return dirty_rows_.last; }
  bool any_dirty() const { return any_dirty_; }
  void mark_all_dirty();
  void clear_dirty();
  // Bumped when the cursor is shown or hidden and when the whole copy is
  // marked changed (a clear, a resize, a scroll); a cell's change marks its
  // row instead, and the cursor's place is not counted: a backend compares
  // cursor_row() and cursor_col() with the ones it showed.
  std::uint64_t version() const { return version_; }

 private:
  std::size_t index(int row, int col) const { return static_cast<std::size_t>(row) * cols_ + col; }
  void write_bytes(const char* bytes, std::size_t count);
  void put_single(unsigned char byte);
  void put_double(unsigned char lead, unsigned char trail);
  // Whether the cursor's two cells hold this double-byte character in the attribute in force.
  bool shows_double(unsigned char lead, unsigned char trail) const {
    if (col_ + 1 >= cols_) return false;
    const Cell* const cells = cells_.data() + index(row_, col_);
    const auto code = static_cast<std::uint16_t>(lead << 8 | trail);
    return cells[0] == Cell{code, CellPart::lead, attr_} && cells[1] == Cell{code, CellPart::trail, attr_};
  }
  // The cursor past the last column goes to the next row's first.
  void wrap();
  void advance(int columns);
  void line_feed();
  void scroll_up();
  // Marks columns first_col to last_col of a row changed.
  void touch(int row, int first_col, int last_col);

  int cols_;
  int rows_;
  int row_ = 0;
  int col_ = 0;
  bool cursor_visible_ = true;
  std::uint16_t attr_ = 7;
  int pending_lead_ = -1;  // a lead byte waiting for its trail byte
  std::vector<Cell> cells_;
  std::vector<Span> dirty_;  // what of each row changed since clear_dirty()
  Span dirty_rows_;          // the rows that did
  bool any_dirty_ = true;
  std::uint64_t version_ = 0;
};

}  // namespace con
