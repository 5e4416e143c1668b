// The game screen: the reset of the well and the screen it draws, item by item.

#include "console/game_screen.h"

#include <cstring>
#include <string>
#include <vector>

#include "core_well.h"
#include "gbk/gbk.h"
#include "records/records.h"
#include "screen_check.h"

namespace {

using core_well::CoreTest;
using screen_check::Item;

// The walls and the floor, in the colour the game set-up chose.
std::vector<Item> walls_and_floor() {
  std::vector<Item> items;
  for (int row = 0; row <= 28; ++row) {
    items.push_back({row, 0, 15, GBK("●")});
    items.push_back({row, 38, 15, GBK("●")});
  }
  // A well column is two screen columns wide, so columns 1 to 18 land at 2 to 36. The corners at 0
  // and 38 are already in the list from row 28 of the loop above.
  for (int col = 1; col <= 18; ++col) items.push_back({28, 2 * col, 15, GBK("●")});
  return items;
}

TEST_F(CoreTest, GameScreenItemByItem) {
  struct Case {
    std::int32_t best;
    std::string name;
    // An empty name_line means the expected text is built from records::shown_name instead of
    // being spelled out.
    std::string best_line, name_line;
  };
  const Case cases[] = {
      {0, "", GBK("最高纪录:0"), GBK("名字:")},
      {2600, GBK("小明"), GBK("最高纪录:2600"), GBK("名字:小明")},
      {-5, "a\x1b[2Jb", GBK("最高纪录:-5"), ""},  // a name from a file is shown the way the records make it safe
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.best_line);
    con::cls();
    // The screen leaves colour 14 set, so each case must go back to 15 or the next walls would be
    // expected in the wrong colour.
    con::color(15);
    game::max = c.best;
    // Zeroing first ends the name, since the copy below brings no terminator, and clears what a
    // longer name of an earlier case left.
    std::memset(game::name, 0, sizeof game::name);
    std::memcpy(game::name, c.name.data(), c.name.size());
    game::grade = 0;
    con::inter_face();

    std::vector<Item> items = walls_and_floor();
    const std::vector<Item> panel = {
        {1, 42, 11, GBK(" *云阶叠星谣*")},
        {11, 42, 15, GBK("左移：←")},
        {13, 42, 15, GBK("右移：→")},
        {15, 42, 15, GBK("旋转：space")},
        {17, 42, 15, GBK("暂停: S")},
        {19, 42, 15, GBK("退出: ESC")},
        {21, 42, 15, GBK("重新开始:R")},
        {25, 42, 15, c.best_line},
        {26, 42, 15, c.name_line.empty() ? GBK("名字:") + records::shown_name(game::name) : c.name_line},
        {23, 42, 15, GBK("分数:0")},
        {29, 0, 14, GBK("～(￣▽￣～)~ ～(￣▽￣～)~ ～(￣▽￣～)~ ～(￣▽￣～)~ ～(")},
    };
    items.insert(items.end(), panel.begin(), panel.end());
    screen_check::expect_screen(con::screen(), items);
    EXPECT_EQ(con::screen().cursor_row(), 29);
    // The bottom line is four faces of 14 columns and a cut-off one of 3: 4 * 14 + 3 = 59.
    EXPECT_EQ(con::screen().cursor_col(), 59);
    EXPECT_EQ(con::screen().attr(), 14);
  }
}

TEST_F(CoreTest, GameScreenResetsTheWholeGridAndLeavesTheColoursAlone) {
  for (int row = 0; row < game::FACE_X; ++row) {
    for (int col = 0; col < game::FACE_COLS; ++col) {
      // Box and colour 3 are marks: a wall or empty cell that the reset skips still holds Box and
      // fails, and a colour it touches is no longer 3.
      game::face.data[row][col] = game::Box;
      game::face.color[row][col] = 3;
    }
  }
  con::inter_face();
  for (int row = 0; row < game::FACE_X; ++row) {
    for (int col = 0; col < game::FACE_COLS; ++col) {
      // The walls win at row 28, so its corners are Wall and just columns 1 to 18 are Box.
      const int expected = (col == 0 || col == 19) ? game::Wall : (row == 28 && col <= 18) ? game::Box : game::Kong;
      EXPECT_EQ(game::face.data[row][col], expected) << "cell (" << row << ", " << col << ")";
      EXPECT_EQ(game::face.color[row][col], 3) << "cell (" << row << ", " << col << ")";
    }
  }
}

}  // namespace
