#pragma once
// The texts of the start screen and of the two help pages, as they show:
// (row, column, attribute, GBK text).

#include <cstring>
#include <string>
#include <vector>

#include "console/virtual_console.h"
#include "frontend/flow.h"
#include "frontend/screen_item.h"
#include "gbk/gbk.h"
#include "screen_check.h"

namespace screen_check {

// What run_until_script_ends() gives when the program still waits for a key.
constexpr int kStillWaiting = -1;

// Runs the program on the attached virtual console: its exit code, or
// kStillWaiting when it waits for a key after the last one of the script.
inline int run_until_script_ends() {
  try {
    return frontend::run_program();
  } catch (const con::ScriptEnd&) {
    return kStillWaiting;
  }
}

// The start screen as welcom leaves it waiting for the menu number.
inline std::vector<Item> start_screen_items() {
  std::vector<Item> items = {
      // title: the banner and the five block figures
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
      // flower: the credits and the rule under them
      {9, 64, 14, GBK("制作：")},
      {9, 70, 14, frontend::kCredits},
      {10, 64, 15, "____________________"},
      // welcom: the items and the prompt; the cursor waits at column 46
      {12, 25, 12, GBK("1.开始游戏")},
      {12, 40, 12, GBK("2.按键说明")},
      {17, 25, 12, GBK("3.游戏规则")},
      {17, 40, 12, GBK("4.退出")},
      {21, 22, 13, GBK("请选择[1] [2] [3] [4]:[   ]")},
  };
  // the menu box
  items.push_back({9, 15, 15, std::string(46, '=')});
  items.push_back({20, 15, 15, std::string(46, '=')});
  for (int row = 10; row <= 19; ++row) {
    items.push_back({row, 15, 15, "||"});
    items.push_back({row, 59, 15, "||"});
  }
  return items;
}

// The start screen after the typed answer has been echoed from column 46 on,
// over the middle of the answer field "[   ]" (columns 44 to 48).
inline std::vector<Item> start_screen_items(const std::string& answer) {
  std::vector<Item> items = start_screen_items();
  for (Item& item : items)
    if (item.row == 21) item.text = GBK("请选择[1] [2] [3] [4]:[ ");  // columns 22 to 45
  const std::string field_end = "  ]";                                // columns 46 to 48
  if (answer.size() < field_end.size())
    items.push_back({21, 46 + static_cast<int>(answer.size()), 13, field_end.substr(answer.size())});
  items.push_back({21, 46, 14, answer});
  return items;
}

// exlation: the key-help page; colours 3 and 4 show as 14.
inline std::vector<Item> key_help_items() {
  return {
      {3, 32, 13, GBK("按键说明")},
      {7, 18, 14, GBK("tip1:玩家可以通过左右方向键来移动方块")},
      {9, 18, 10, GBK("tip2:通过空格使方块旋转")},
      {11, 18, 14, GBK("tip3:通过下方向键")},
      {13, 18, 11, GBK("tip4:通过s键来停止游戏，再按其他键键继续游戏")},
      {15, 18, 14, GBK("tip5:按ESC退出游戏")},
  };
}

// regulation: the rules page.
inline std::vector<Item> rules_items() {
  return {
      {3, 34, 13, GBK("游戏规则")},
      {7, 16, 12, GBK("tip1:不同形状的小方块从屏幕上方落下，玩家通过调整")},
      {9, 22, 12, GBK("方块的位置和方向，使他们在屏幕底端拼出完整的")},
      {11, 22, 12, GBK("一条或几条")},
      {13, 16, 14, GBK("tip2:每消除一行，积分增加100")},
  };
}

}  // namespace screen_check
