#pragma once
// Brings the page's terminal (xterm.js, with every GBK double-byte character
// two columns wide) up to date with the layer's screen copy: the terminal's
// size, then the cells that differ from what it shows, then the cursor. The
// text goes out as GBK bytes; the page decodes it.

#include <string>
#include <vector>

#include "console/screen_model.h"

namespace con::web {

class PagePainter {
 public:
  // Appends to `out` what brings the terminal up to date with `screen`, and
  // marks the screen's rows clean.
  void paint(ScreenModel& screen, std::string& out);

 private:
  void repaint_all(const ScreenModel& screen, std::string& out);
  void build_row(const ScreenModel& screen, int row);
  void paint_row(int row, std::string& out);
  void move_to(int row, int col, std::string& out);
  void set_attr(std::uint16_t attr, std::string& out);
  void put(const Cell& cell, std::string& out);

  int rows_ = 0;
  int cols_ = 0;
  std::vector<Cell> shown_;  // what the terminal shows, rows_ x cols_
  std::vector<Cell> line_;   // the row being painted, as the terminal must show it
  int cursor_row_ = -1;      // where the terminal's cursor is; -1 unknown
  int cursor_col_ = -1;
  int attr_ = -1;  // the terminal's current attribute; -1 unknown
  int cursor_shown_ = -1;
};

}  // namespace con::web
