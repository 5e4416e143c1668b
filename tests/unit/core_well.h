#pragma once
// A well on a virtual console of the game's size, and the helpers the core's
// tests share: a row of the well written as 18 characters ('.' empty, a digit
// for a locked cell of that kind), and the screen read back the same way.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "attached_console.h"
#include "console/console.h"
#include "console/screen_model.h"
#include "console/virtual_console.h"
#include "core/game.h"
#include "core/pieces.h"
#include "gbk/gbk.h"

namespace core_well {

// Rows of the well by row number; rows not listed are empty.
using Rows = std::map<int, std::string>;

// The attribute a locked cell of each kind is repainted in.
constexpr int kRepaintAttr[7] = {9, 12, 12, 14, 14, 10, 13};
// The attribute a piece of each kind falls and is previewed in.
constexpr int kFallingAttr[7] = {14, 12, 12, 14, 14, 10, 13};

// Zeroes the program-wide state, as at program start, and builds the shape table.
inline void reset_game_state() {
  std::memset(&game::face, 0, sizeof game::face);
  std::memset(game::dia, 0, sizeof game::dia);
  std::memset(game::name, 0, sizeof game::name);
  game::grade = 0;
  game::max = 0;
  game::nn = 0;
  game::init_dia();
}

// The walls, the floor and an empty well in face.data, drawing nothing.
inline void lay_out_empty_well() {
  for (int row = 0; row < game::FACE_X; ++row)
    for (int col = 0; col < game::FACE_COLS; ++col)
      game::face.data[row][col] = (col == 0 || col == game::FACE_Y - 1)             ? game::Wall
                                  : (row == game::FACE_X - 1 && col < game::FACE_Y) ? game::Box
                                                                                    : game::Kong;
}

inline void set_rows(const Rows& rows) {
  for (const auto& [row, cells] : rows) {
    for (int col = 1; col <= 18; ++col) {
      const char cell = cells.at(col - 1);
      game::face.data[row][col] = cell == '.' ? game::Kong : game::Box;
      if (cell != '.') game::face.color[row][col] = cell - '0';
    }
  }
}

// Row `row` of the well in the 18-character form.
inline std::string well_row(int row) {
  std::string cells;
  for (int col = 1; col <= 18; ++col) {
    const int code = game::face.data[row][col];
    cells += code == game::Kong ? '.' : code == game::Box ? static_cast<char>('0' + game::face.color[row][col]) : '?';
  }
  return cells;
}

// Every row of the well, 0 to 27, that is not empty.
inline Rows well_rows() {
  Rows rows;
  for (int row = 0; row <= 27; ++row)
    if (well_row(row) != std::string(18, '.')) rows[row] = well_row(row);
  return rows;
}

// True when well cell (row, col) shows "■" on screen.
inline bool shows_block(int row, int col) { return con::screen().text(row, 2 * col, 2) == GBK("■"); }
inline int attr_at(int row, int col) { return con::screen().at(row, 2 * col).attr; }

// A virtual console that keeps a copy of the screen as it stood at one
// keyboard check, to look at the game in the middle of a piece's fall: the
// screen that the layer presents before it makes check `snapshot_at`.
class SnapshotConsole : public con::VirtualConsole {
 public:
  std::uint64_t snapshot_at = 0;
  con::ScreenModel snapshot;

  void present(con::ScreenModel& screen) override {
    VirtualConsole::present(screen);
    if (checks() + 1 == snapshot_at) snapshot = screen;
  }
};

// The game's console (60 x 30) and an empty well with a fresh shape table.
class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    con::set_size(60, 30);
    reset_game_state();
    lay_out_empty_well();
  }

  SnapshotConsole console;
  const test_console::Attached attached{console};
};

// Keyboard checks of the drop countdown between two gravity steps.
constexpr std::uint64_t kChecksPerFall = 14999;

}  // namespace core_well
