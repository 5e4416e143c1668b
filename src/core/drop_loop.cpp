#include "core/drop_loop.h"

#include <cstdlib>

#include "console/console.h"
#include "core/game.h"
#include "core/pieces.h"
#include "core/rows.h"
#include "gbk/gbk.h"

namespace game {

namespace {

// Start value of the drop countdown: 15000 decrements and 14999 keyboard checks between two falls.
constexpr int kDropCount = 15000;
constexpr int kSpawnRow = 0;
constexpr int kSpawnCol = 8;
constexpr int kPreviewRow = 4;  // piece position of the next-piece preview
constexpr int kPreviewCol = 23;

// Extended keys' second codes that act like R and S (Insert and Delete).
constexpr int kRestartKeys[] = {82, 114};
constexpr int kPauseKeys[] = {83, 115};

// The colour a kind falls in and is previewed in: kind 0 apart, in yellow.
int falling_colour(int kind) { return kind == 0 ? 14 : kind; }

bool is_one_of(int code, const int (&codes)[2]) { return code == codes[0] || code == codes[1]; }

// The ESC end screen: the block letters E, N and D and two lines of text.
void end_screen() {
  static const char* const kArt[] = {
      GBK("■■■■  ■      ■   ■■    "),
      GBK("■        ■■    ■   ■  ■  "),
      GBK("■■■    ■  ■  ■   ■   ■ "),
      GBK("■        ■    ■■   ■  ■  "),
  };
  static const int kArtOrder[] = {0, 1, 2, 3, 0};  // the first art row closes the letters again
  con::cls();
  for (int k = 0; k < 5; ++k) {
    con::gotoxy(11 + k, 14);
    if (k == 0) con::color(12);
    con::put_line(kArt[kArtOrder[k]]);
  }
  con::gotoxy(19, 20);
  con::put_line(GBK("---游戏结束!---\n"));
  con::gotoxy(20, 20);
  con::put_line(GBK("---按任意键退出!---"));
  con::_getch();
}

// Writes the piece into the well cell by cell, clearing rows after each cell;
// false when a cell topped out and the rest of the piece was not written.
bool lock_piece(int n, int space_c, int x, int y) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      if (dia[n][space_c].space[i][j] != 1) continue;
      face.data[x + i][y + j] = Box;
      face.color[x + i][y + j] = n;
      for (int cleared = xc(); cleared != 0; cleared = xc())
        if (cleared == XC_TOP_OUT) return false;
    }
  }
  return true;
}

}  // namespace

PieceEnd start_game() {
  int t = 0;          // t: the drop countdown; what a key leaves of it carries on to the next pass
  int x = kSpawnRow;  // x: well row of the top-left cell of the piece's box
  int y = kSpawnCol;  // y: well column of that cell
  int space_c = 0;    // space_c: rotation of the falling piece

  draw_kong(nn, 0, kPreviewRow, kPreviewCol);
  const int n = nn;  // n: kind of the falling piece, the one the preview showed
  nn = std::rand() % 7;
  con::color(falling_colour(nn));
  draw_dia(nn, 0, kPreviewRow, kPreviewCol);

  for (;;) {
    con::color(falling_colour(n));
    draw_dia(n, space_c, x, y);
    if (t == 0) t = kDropCount;
    // The countdown, `while (--t != 0 && !con::_kbhit()) {}`, in one call that
    // makes the same decrements and keyboard checks and leaves t where they
    // would, sleeping on the keyboard instead of spinning (console.h). In a
    // window too small for the screen it holds, but ESC and R act at once.
    con::kbhit_countdown(t, {ESC, kRestartKeys[0], kRestartKeys[1]});

    if (t == 0) {  // gravity: one row down, or lock
      if (pd(n, space_c, x + 1, y)) {
        draw_kong(n, space_c, x, y);
        ++x;
        continue;
      }
      return lock_piece(n, space_c, x, y) ? PieceEnd::locked : PieceEnd::game_over;
    }

    const int ch = con::_getch();  // ch: the key code read last
    if (ch == ESC) {
      end_screen();
      return PieceEnd::quit;
    }
    if (is_one_of(ch, kRestartKeys)) {
      con::cls();
      con::set_size(110, 30);
      return PieceEnd::restart;
    }
    if (is_one_of(ch, kPauseKeys)) {
      // `while (!con::_kbhit()) {}` in one call that blocks until a key
      // waits; that key stays waiting for the next pass.
      con::kbhit_wait();
      continue;
    }

    int to_row = x, to_col = y, to_rotation = space_c;
    int test_row = x;
    switch (ch) {
      case SPACE:  // the turned shape must fit one row lower, and is drawn in its own row
        to_rotation = (space_c + 1) % 4;
        test_row = x + 1;
        break;
      case LEFT:
        to_col = y - 1;
        break;
      case RIGHT:
        to_col = y + 1;
        break;
      case DOWN:
        to_row = x + 1;
        test_row = x + 1;
        break;
      default:
        continue;  // the extended-key prefixes and every other code mean nothing
    }
    if (pd(n, to_rotation, test_row, to_col)) {
      draw_kong(n, space_c, x, y);
      x = to_row;
      y = to_col;
      space_c = to_rotation;
    }
  }
}

}  // namespace game
