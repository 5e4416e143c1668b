// The start screen: title banner with its block figures, credits, menu box and
// the menu number that decides what runs next.

#include <iterator>

#include "console/console.h"
#include "frontend/flow.h"
#include "frontend/screen_item.h"
#include "gbk/gbk.h"

namespace frontend {

const char* const kCredits = GBK("云阶叠星谣开发组");

namespace {

// title: the banner and five block figures (a T, two O, an I and an L).
const ScreenItem kTitle[] = {
    {3, 20, 15, GBK(" 云     阶     叠     星     谣")},
    {5, 18, 11, GBK("■")},
    {6, 18, 11, GBK("■■")},
    {7, 18, 11, GBK("■")},
    {6, 28, 14, GBK("■■")},
    {7, 28, 14, GBK("■■")},
    {6, 36, 10, GBK("■■")},
    {7, 36, 10, GBK("■■")},
    {5, 45, 13, GBK("■")},
    {6, 45, 13, GBK("■")},
    {7, 45, 13, GBK("■")},
    {8, 45, 13, GBK("■")},
    {6, 56, 12, GBK("■")},
    {7, 52, 12, GBK("■■■")},
};

const ScreenItem kMenuItems[] = {
    {12, 25, 12, GBK("1.开始游戏")},
    {12, 40, 12, GBK("2.按键说明")},
    {17, 25, 12, GBK("3.游戏规则")},
    {17, 40, 12, GBK("4.退出")},
};

void title() { draw_items(kTitle, static_cast<int>(std::size(kTitle))); }

// flower: the credits line and the rule under it.
void flower() {
  con::gotoxy(9, 64);
  con::color(14);
  con::print(GBK("制作：%s"), kCredits);
  con::color(15);
  con::gotoxy(10, 64);
  con::print("____________________");
}

void draw_menu_box() {
  con::color(15);
  for (int row = 9; row <= 20; ++row) {
    for (int col = 15; col <= 60; ++col) {
      con::gotoxy(row, col);
      if (row == 9 || row == 20)
        con::put_char('=');
      else if (col == 15 || col == 59)
        con::print("||");
    }
  }
}

// welcom: the menu box, its items and prompt; reads the menu number.
Next welcom() {
  draw_menu_box();
  con::color(12);
  for (const ScreenItem& item : kMenuItems) {
    con::gotoxy(item.row, item.col);
    con::print("%s", item.text);
  }
  con::gotoxy(21, 22);
  con::color(13);
  con::print("%s", GBK("请选择[1] [2] [3] [4]:[   ]\b\b\b"));
  con::color(14);  // the typed answer echoes in this colour
  int n = 0;
  if (con::scan_int(&n) != 1) return Next::end;  // no number, or the end of input
  switch (n) {
    case 1:
      return Next::game;
    case 2:
      return exlation();
    case 3:
      return regulation();
    default:
      return Next::end;  // 4 is close(); every other number ends the program too
  }
}

}  // namespace

Next start_sequence() {
  con::set_size(110, 30);
  title();
  flower();
  return welcom();
}

}  // namespace frontend
