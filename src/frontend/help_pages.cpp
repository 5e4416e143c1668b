// The two help pages of the menu: key help and rules.

#include "console/console.h"
#include "frontend/flow.h"
#include "frontend/screen_item.h"
#include "gbk/gbk.h"

namespace frontend {

namespace {

const ScreenItem kKeyHelp[] = {
    {3, 32, 13, GBK("按键说明")},
    {7, 18, 3, GBK("tip1:玩家可以通过左右方向键来移动方块")},
    {9, 18, 10, GBK("tip2:通过空格使方块旋转")},
    {11, 18, 14, GBK("tip3:通过下方向键")},
    {13, 18, 11, GBK("tip4:通过s键来停止游戏，再按其他键键继续游戏")},
    {15, 18, 4, GBK("tip5:按ESC退出游戏")},
};

const ScreenItem kRules[] = {
    {3, 34, 13, GBK("游戏规则")},
    {7, 16, 12, GBK("tip1:不同形状的小方块从屏幕上方落下，玩家通过调整")},
    {9, 22, 12, GBK("方块的位置和方向，使他们在屏幕底端拼出完整的")},
    {11, 22, 12, GBK("一条或几条")},
    {13, 16, 14, GBK("tip2:每消除一行，积分增加100")},
};

template <int N>
Next show_page(const ScreenItem (&items)[N]) {
  con::cls();
  con::set_size(100, 30);
  draw_items(items, N);
  con::_getch();  // any key; the second code of a two-code key stays waiting
  con::cls();
  return Next::start_sequence;
}

}  // namespace

Next exlation() { return show_page(kKeyHelp); }
Next regulation() { return show_page(kRules); }

}  // namespace frontend
