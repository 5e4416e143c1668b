#include "core/pieces.h"

#include "console/console.h"
#include "core/game.h"
#include "gbk/gbk.h"

namespace game {

namespace {

// The solid cells (box row, box column) of every kind in rotation 0:
// T, J, L, Z, S, O and the upright I.
constexpr int kBaseCells[7][4][2] = {
    {{1, 0}, {1, 1}, {1, 2}, {2, 1}},  // 0 T, stem down
    {{1, 1}, {1, 2}, {2, 1}, {3, 1}},  // 1 J
    {{1, 1}, {1, 2}, {2, 2}, {3, 2}},  // 2 L
    {{1, 0}, {1, 1}, {2, 1}, {2, 2}},  // 3 Z
    {{1, 1}, {1, 2}, {2, 0}, {2, 1}},  // 4 S
    {{1, 1}, {1, 2}, {2, 1}, {2, 2}},  // 5 O
    {{0, 2}, {1, 2}, {2, 2}, {3, 2}},  // 6 I, upright
};

// Draws one glyph at each solid cell of the piece, after a cursor move for
// every one of the 16 box cells.
template <typename Glyph>
void walk_box(int base, int space_c, int x, int y, Glyph glyph) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      con::gotoxy(x + i, 2 * (y + j));
      if (dia[base][space_c].space[i][j] == 1) glyph();
    }
  }
}

}  // namespace

void init_dia() {
  for (int kind = 0; kind < 7; ++kind)
    for (const auto& cell : kBaseCells[kind]) dia[kind][0].space[cell[0]][cell[1]] = 1;

  // Each rotation is the one before it turned a quarter clockwise about the box's centre.
  for (int kind = 0; kind < 7; ++kind) {
    for (int rotation = 0; rotation < 3; ++rotation) {
      std::int32_t tmp[4][4];
      for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) tmp[row][col] = dia[kind][rotation].space[row][col];
      for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) dia[kind][rotation + 1].space[row][col] = tmp[3 - col][row];
    }
  }
}

int pd(int n, int space_c, int x, int y) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      if (dia[n][space_c].space[i][j] == 0) continue;
      const int row = x + i;
      const int col = y + j;
      if (row < 0 || row >= FACE_X || col < 0 || col >= FACE_COLS) return 0;  // beyond the grid: blocked
      if (face.data[row][col] == Wall || face.data[row][col] == Box) return 0;
    }
  }
  return 1;
}

void draw_dia(int base, int space_c, int x, int y) {
  walk_box(base, space_c, x, y, [] { con::print("%s", GBK("■")); });
}

void draw_kong(int base, int space_c, int x, int y) {
  walk_box(base, space_c, x, y, [] { con::put_char(' '); });
}

}  // namespace game
