#include "console/game_screen.h"

#include <string>

#include "console/console.h"
#include "core/game.h"
#include "gbk/gbk.h"
#include "records/records.h"

namespace con {

namespace {

struct PanelLine {
  int row;
  const char* text;
};

// The key legend, one line each, in the colour of the line before it.
const PanelLine kLegend[] = {
    {13, GBK("右移：→")},   {15, GBK("旋转：space")}, {17, GBK("暂停: S")},
    {19, GBK("退出: ESC")}, {21, GBK("重新开始:R")},
};

constexpr int kPanelCol = 42;

// Resets every cell of the grid, the ten columns beyond the right wall
// included, drawing a "●" for each wall and floor cell.
void reset_well() {
  using namespace game;
  for (int i = 0; i < FACE_X; ++i) {
    for (int j = 0; j < FACE_COLS; ++j) {
      if (j == 0 || j == FACE_Y - 1) {
        face.data[i][j] = Wall;
      } else if (i == FACE_X - 1 && j <= FACE_Y - 1) {
        face.data[i][j] = Box;  // the floor: a locked row to the placement test
      } else {
        face.data[i][j] = Kong;
        continue;
      }
      gotoxy(i, 2 * j);
      print("%s", GBK("●"));
    }
  }
}

}  // namespace

void inter_face() {
  reset_well();  // in the colour in force: the game set-up's 15

  gotoxy(1, kPanelCol);
  color(11);
  print("%s", GBK(" *云阶叠星谣*"));
  gotoxy(11, kPanelCol);
  color(15);
  print("%s", GBK("左移：←"));
  for (const PanelLine& line : kLegend) {
    gotoxy(line.row, kPanelCol);
    print("%s", line.text);
  }
  gotoxy(25, kPanelCol);
  print(GBK("最高纪录:%d"), game::max);
  gotoxy(26, kPanelCol);
  print(GBK("名字:%s"), records::shown_name(game::name).c_str());
  gotoxy(23, kPanelCol);
  print(GBK("分数:%d"), game::grade);

  gotoxy(29, 0);
  color(14);
  print("%s", GBK("～(￣▽￣～)~ ～(￣▽￣～)~ ～(￣▽￣～)~ ～(￣▽￣～)~ ～("));
}

}  // namespace con
