#include "core/rows.h"

#include "console/console.h"
#include "core/game.h"
#include "gbk/gbk.h"

namespace game {

namespace {

constexpr int kFirstCol = 1;  // the well's columns between the walls
constexpr int kLastCol = 18;
constexpr int kScanTop = 5;    // rows above it are never tested for fullness
constexpr int kTopOutRow = 1;  // a locked cell here ends the game

int row_total(int row) {
  int sum = 0;
  for (int col = kFirstCol; col <= kLastCol; ++col) sum += face.data[row][col];
  return sum;
}

void show_score() {
  con::color(7);
  con::gotoxy(23, 42);
  con::print(GBK("分数：%d"), grade);
}

void blank_row(int row) {
  for (int col = kFirstCol; col <= kLastCol; ++col) {
    face.data[row][col] = Kong;
    con::gotoxy(row, 2 * col);
    con::put_char(' ');
  }
}

// Copies row - 1 into row and repaints all of row; the total of both rows'
// codes before the copy.
int move_row_down(int row) {
  int sum = 0;
  for (int col = kFirstCol; col <= kLastCol; ++col) {
    sum += face.data[row - 1][col] + face.data[row][col];
    face.data[row][col] = face.data[row - 1][col];
    face.color[row][col] = face.color[row - 1][col];
    con::gotoxy(row, 2 * col);
    if (face.data[row][col] == Kong) {
      con::put_char(' ');
    } else {
      con::color(face.color[row][col]);
      con::print("%s", GBK("■"));
    }
  }
  return sum;
}

}  // namespace

int xc() {
  for (int i = 27; i >= kScanTop; --i) {
    const int sum = row_total(i);
    if (sum == 0) break;  // an empty row: nothing above it is looked at
    if (sum != kLastCol) continue;
    grade += 100;
    show_score();
    blank_row(i);
    // Down to row 2 at most; two empty rows stop the move-down, row 1 is never written.
    for (int j = i; j >= 2; --j)
      if (move_row_down(j) == 0) return 1;
  }
  for (int col = kFirstCol; col <= kLastCol; ++col)
    if (face.data[kTopOutRow][col] == Box) return XC_TOP_OUT;
  return 0;
}

}  // namespace game
