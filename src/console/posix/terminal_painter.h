#pragma once
// Brings a terminal up to date with the layer's screen copy. It remembers what
// the terminal shows, cell by cell, and writes only the cells that differ:
// a cursor motion, a colour change where the colour changes, the glyphs. The
// colours and the cursor stay as the last update left them, so a piece moved
// one column costs a few dozen bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace gbk {
class GbkText;
}

namespace con {

class ScreenModel;

// What the painter needs to know of the terminal (from terminfo).
struct TerminalTraits {
  int colours = 8;                // 16 or more, 8, or 0 for none
  bool erases_in_colour = false;  // a clear fills with the current background
  bool wraps_late = true;         // the last column can be written without a scroll
  std::string blank_screen;       // clears and homes the cursor
  std::string normal_cursor;      // shows the cursor
  std::string invisible_cursor;   // hides it
  std::string erase_to_line_end;
};

class TerminalPainter {
 public:
  // Takes the cursor motions from the loaded terminfo entry.
  TerminalPainter(gbk::GbkText& gbk, TerminalTraits traits);

  // The terminal's size; the next paint repaints everything.
  void set_size(int rows, int cols);
  // Forgets what the terminal shows (after a resume, say): the next paint
  // clears it and repaints everything.
  void invalidate() { valid_ = false; }

  // Appends to `out` what brings the terminal up to date with `screen`, and
  // marks the screen's rows clean. A terminal smaller than the screen shows
  // what fits, with a notice of the size needed over its last row.
  void paint(ScreenModel& screen, std::string& out);

  // Where no alternate screen gives the shell its own back, the shell goes on
  // below the last screen: appends what erases the size notice, if one shows,
  // and puts the cursor on the line after the last text.
  void leave(std::string& out);

  // Whether the terminal is smaller than the screen copy, so that a paint
  // shows the size notice.
  bool too_small(const ScreenModel& screen) const;

 private:
  // One terminal cell: a glyph of one column, the left half of a glyph of two
  // (the right half has width 0), in a console attribute.
  struct Cell {
    wchar_t glyph = L' ';
    std::uint8_t width = 1;
    std::uint16_t attr = 7;
    bool operator==(const Cell& other) const;
    bool operator!=(const Cell& other) const { return !(*this == other); }
  };

  // Builds the cells from..to of `line` (a double-byte character across
  // either end whole) from the screen copy's row; the rest of `line` stays.
  void build_cells(const ScreenModel& screen, int row, int from, int to, std::vector<Cell>& line);
  void build_notice(const ScreenModel& screen, std::vector<Cell>& line);
  // Writes what differs between `line` and what the row shows, looking for
  // differences from column `from` to column `to`.
  void paint_row(int row, int from, int to, const std::vector<Cell>& line, std::string& out);
  void move_to(int row, int col, std::string& out);
  std::string address(int row, int col) const;
  std::string column_motion(int col) const;
  std::string right_motion(int columns) const;
  void set_attr(std::uint16_t attr, bool blank, std::string& out);
  void put(const Cell& cell, std::string& out);
  void place_cursor(const ScreenModel& screen, bool small, std::string& out);

  gbk::GbkText& gbk_;
  TerminalTraits traits_;
  int rows_ = 0;
  int cols_ = 0;
  std::vector<Cell> shown_;  // what the terminal shows, rows_ x cols_
  bool valid_ = false;
  int cursor_row_ = -1;  // where the terminal's cursor is; -1 unknown
  int cursor_col_ = -1;
  int attr_ = -1;  // the terminal's current attribute; -1 unknown
  int cursor_shown_ = -1;
  int model_rows_ = -1;
  int model_cols_ = -1;
  int text_end_row_ = 0;       // the screen copy's cursor row, one further when text stands before it
  bool notice_shown_ = false;  // the size notice shows on the last row
  std::vector<Cell> line_;     // scratch row
  // Which motions take the ANSI forms (ESC [ row ; col H, ESC [ col G,
  // ESC [ n C): those are written here, without terminfo's parameter
  // interpreter, which would cost more than the rest of an update.
  bool ansi_address_ = false;
  bool ansi_column_ = false;
  bool ansi_right_ = false;
};

}  // namespace con
