#pragma once
// Brings a terminal up to date with the layer's screen copy. It remembers what
// the terminal shows, cell by cell, and writes only the cells that differ:
// a cursor motion, a colour change where the colour changes, the glyphs. The
// colours and the cursor stay as the last update left them, so a piece moved
// one column costs a few dozen bytes.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "console/screen_model.h"

namespace gbk {
class GbkText;
}

namespace con {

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
  // Forgets what the terminal shows (after a resume, or once the terminal's
  // width of ambiguous glyphs is known): the next paint clears it and
  // repaints everything.
  void invalidate();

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
  // (the right half has width 0), in a console attribute's colours (its low
  // byte: the rest shows nothing on a terminal). The glyph is named by its GBK
  // code (an ASCII byte, or lead << 8 | trail), which names one character as
  // its wide form would. Four bytes, compared as one word.
  // No default values: a row's cells are built on the stack without filling them first.
  struct Cell {
    std::uint16_t code;
    std::uint8_t width;
    std::uint8_t attr;

    Cell() = default;
    constexpr Cell(std::uint16_t glyph, std::uint8_t columns, std::uint16_t attribute)
        : code(glyph), width(columns), attr(static_cast<std::uint8_t>(attribute)) {}
    // A blank shows only its background.
    bool operator==(const Cell& other) const {
      const std::uint32_t differ = word() ^ other.word();
      return differ == 0 || (code == ' ' && (differ & ~foreground_bits()) == 0);
    }
    bool operator!=(const Cell& other) const { return !(*this == other); }

   private:
    std::uint32_t word() const {
      std::uint32_t bits;
      std::memcpy(&bits, this, sizeof bits);
      return bits;
    }
    // The foreground's bits of word(), in this machine's byte order.
    static std::uint32_t foreground_bits() { return Cell{0, 0, 0x0F}.word(); }
  };
  static_assert(sizeof(Cell) == sizeof(std::uint32_t));
  // What a GBK character is on this terminal, looked up once: the glyphs of
  // an update are a few, again and again.
  struct Glyph {
    std::uint16_t code = 0;    // 0: an empty entry (no GBK code is below 0x8140)
    std::uint8_t columns = 0;  // 1 or 2; 0 when the code holds no character
    std::uint8_t size = 0;     // bytes in the locale; 0 when it cannot hold the character
    char bytes[16] = {};       // the character in the locale's encoding
  };
  // What one row of the terminal should show: the screen copy's cells from
  // column `from` to `to`, read where they stand, and what the terminal shows
  // elsewhere; blanks past the screen copy's last row or column; or the size
  // notice's cells.
  struct Wanted {
    const con::Cell* row;  // the screen copy's row, or nullptr past its last row
    int row_cols;
    int from;
    int to;
    const Cell* notice;  // the notice's cells, or nullptr
  };
  class Bytes;

  wchar_t wide_of(std::uint16_t code) const;
  const Glyph& glyph(std::uint16_t code) {
    Glyph& entry = glyphs_[code & 15];
    return entry.code == code ? entry : look_up(entry, code);
  }
  const Glyph& look_up(Glyph& entry, std::uint16_t code);
  // Writes the cells of columns row.from to row.to into `cells`.
  [[gnu::always_inline]] void build(const Wanted& row, Cell* cells);
  void build_notice(const ScreenModel& screen);
  // Writes what differs between what the row should show and what it shows,
  // looking for differences from column `row.from` to column `row.to`.
  // Inline in the update's loop over the changed rows; a whole row (after a
  // clear, or the size notice) goes through paint_whole_row, one copy of it.
  [[gnu::always_inline]] void paint_row(int row, const Wanted& wanted, Bytes& out);
  [[gnu::noinline]] void paint_whole_row(int row, const Wanted& wanted, Bytes& out);
  // Writes columns start to end of what the row should show (`built`, as
  // paint_row built it), widened to whole glyphs.
  [[gnu::always_inline]] void write_run(int row, int start, int end, const Wanted& wanted, const Cell* built,
                                        Bytes& out);
  [[gnu::always_inline]] void move_to(int row, int col, Bytes& out);
  // The last column of a row that may be written: the terminal may scroll
  // after its bottom-right cell is written.
  int last_writable_col(int row) const { return !traits_.wraps_late && row == rows_ - 1 ? cols_ - 2 : cols_ - 1; }
  [[gnu::noinline]] void move_by_terminfo(int row, int col, bool on_row, Bytes& out);
  std::string address(int row, int col) const;
  std::string column_motion(int col) const;
  std::string right_motion(int columns) const;
  void set_attr(std::uint8_t attr, bool blank, Bytes& out);
  void put(const Cell& cell, Bytes& out);
  void put_unusual(const Cell& cell, Bytes& out);
  void place_cursor(const ScreenModel& screen, bool small, Bytes& out);

  gbk::GbkText& gbk_;
  TerminalTraits traits_;
  int rows_ = 0;
  int cols_ = 0;
  std::vector<Cell> shown_;  // what the terminal shows, rows_ x cols_
  // The screen copy's cells as the paints took them, model_rows_ x
  // model_cols_: where they are the same, the terminal shows what they make.
  std::vector<con::Cell> painted_;
  bool valid_ = false;
  int cursor_row_ = -1;  // where the terminal's cursor is; -1 unknown
  int cursor_col_ = -1;
  int attr_ = -1;  // the terminal's current attribute; -1 unknown
  int cursor_shown_ = -1;
  int model_rows_ = -1;
  int model_cols_ = -1;
  int text_end_row_ = 0;        // the screen copy's cursor row, one further when text stands before it
  bool notice_shown_ = false;   // the size notice shows on the last row
  std::vector<Cell> wide_row_;  // a row's cells where they are too many for the stack
  std::vector<Cell> notice_;    // the notice's row, built for the sizes below
  int notice_cols_ = -1;
  int notice_model_rows_ = -1;
  int notice_model_cols_ = -1;
  Glyph glyphs_[16];  // by the code's low bits; emptied with every repaint (a new glyph width)
  // Which motions take the ANSI forms (ESC [ row ; col H, ESC [ col G,
  // ESC [ n C): those are written here, without terminfo's parameter
  // interpreter, which would cost more than the rest of an update.
  bool ansi_address_ = false;
  bool ansi_column_ = false;
  bool ansi_right_ = false;
};

}  // namespace con
