#pragma once
// What the Windows console is asked to do to show the layer's screen copy,
// worked out apart from the console itself (free of platform headers, so that
// it reads and tests on its own). Every call to the console is a round trip
// to the console's host: the plan writes only the cells that differ from what
// the console shows, each row's changes in as few runs as will do, and lets a
// blank take the colour in force when that shows the same background.

#include <cstdint>
#include <string>
#include <vector>

#include "console/screen_model.h"

namespace con::win32 {

// One call to the console.
struct ConsoleCall {
  enum class Kind : std::uint8_t {
    move,    // the cursor to (row, col)
    attr,    // `attr` becomes the attribute in force
    text,    // `bytes` at the cursor, one byte a cell
    cursor,  // the cursor shows (`visible`) or not
  };
  explicit ConsoleCall(Kind what) : kind(what) {}
  Kind kind;
  int row = 0;
  int col = 0;
  std::uint16_t attr = 0;
  bool visible = false;
  std::string bytes;
};

class ConsolePainter {
 public:
  // The part of the console the user sees, from its top-left cell. Nothing
  // is known of what it shows afterwards: the next plan draws it whole.
  void set_visible(int cols, int rows);
  int visible_cols() const { return cols_; }
  int visible_rows() const { return rows_; }
  // True while the visible part is smaller than the screen copy.
  bool too_small(const ScreenModel& screen) const { return cols_ < screen.cols() || rows_ < screen.rows(); }

  // What the console shows is not known (it was blanked, or a call failed).
  void invalidate() { known_ = false; }
  // False until a plan has drawn the whole of the console since the last
  // invalidate or set_visible: the next plan draws every cell.
  bool knows_console() const { return known_; }

  // Appends the calls that bring the console up to date with the screen copy
  // (its dirty rows, or everything after invalidate or set_visible), and
  // takes them as done. Within the visible part only: what does not fit is
  // left out, and when the screen does not fit, its last visible row shows
  // the size notice instead.
  void plan(const ScreenModel& screen, std::vector<ConsoleCall>& calls);

 private:
  // A cell as the console shows it; `known` false for one not known.
  struct Shown {
    std::uint8_t byte = ' ';
    CellPart part = CellPart::single;
    std::uint16_t attr = 0;
    bool known = false;
  };
  bool same(const Shown& wanted, const Shown& shown) const;
  void wanted_row(const ScreenModel& screen, int row, bool notice, std::vector<Shown>& line) const;
  void plan_row(int row, const std::vector<Shown>& line, std::vector<ConsoleCall>& calls);
  void put(const Shown& cell, std::vector<ConsoleCall>& calls);
  void move_to(int row, int col, std::vector<ConsoleCall>& calls);
  void place_cursor(const ScreenModel& screen, bool small, std::vector<ConsoleCall>& calls);

  int cols_ = 0;
  int rows_ = 0;
  bool known_ = false;
  std::vector<Shown> shown_;  // rows_ x cols_
  std::vector<Shown> line_;   // the row being planned, kept for its storage
  int attr_ = -1;             // the attribute in force; -1 when not known
  int cursor_row_ = -1;       // the console's cursor; -1 when not known
  int cursor_col_ = -1;
  int cursor_visible_ = -1;
  int model_cols_ = 0;  // the screen copy's size at the last plan
  int model_rows_ = 0;
};

}  // namespace con::win32
