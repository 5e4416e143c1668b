#pragma once
// The texts of the start screen and of the two help pages, as they show:
// (row, column, attribute, GBK text).

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "console/virtual_console.h"
#include "frontend/flow.h"
#include "frontend/screen_item.h"
#include "gbk/gbk.h"
#include "gbk/gbk_unicode.h"
#include "screen_check.h"
#include "start_screen_data.h"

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

// The GBK bytes of UTF-8 text (every character of it has a GBK code).
inline std::string gbk_of(const std::string& utf8) {
  std::string gbk;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t character = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
      character = character << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += length;
    if (character < 0x80) {
      gbk += static_cast<char>(character);
      continue;
    }
    const unsigned code = gbk::code_of(character);
    gbk += static_cast<char>(code >> 8);
    gbk += static_cast<char>(code & 0xFF);
  }
  return gbk;
}

// The start screen as welcom leaves it waiting for the menu number: the
// items of tests/data/start_screen.tsv (part, row, column, colour, UTF-8
// text), and the makers' names after their label.
inline std::vector<Item> start_screen_items() {
  std::vector<Item> items;
  std::istringstream data(kStartScreenData);
  for (std::string line; std::getline(data, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string part, row, col, colour, text;
    std::getline(fields, part, '\t');
    std::getline(fields, row, '\t');
    std::getline(fields, col, '\t');
    std::getline(fields, colour, '\t');
    std::getline(fields, text);
    items.push_back({std::stoi(row), std::stoi(col), std::stoi(colour), gbk_of(text)});
  }
  items.push_back({9, 70, 14, frontend::kCredits});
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
