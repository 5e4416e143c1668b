// The game set-up of menu choice 1 and its loop of pieces, run in a fresh
// working directory on the virtual console, until one of the game's ways out.

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "attached_console.h"
#include "core_well.h"
#include "fresh_work_dir.h"
#include "frontend/flow.h"
#include "gbk/gbk.h"

namespace {

using fresh_work_dir::FreshWorkDir;
using frontend::Next;

// A key beyond any check a game makes: only a blocking wait takes it.
constexpr std::uint64_t kAtAWait = 1ull << 60;

class GameSetUp : public FreshWorkDir {
 protected:
  void SetUp() override {
    FreshWorkDir::SetUp();
    core_well::reset_game_state();
    std::memset(game::dia, 0, sizeof game::dia);
    game::grade = 700;  // left from an earlier game
  }

  core_well::SnapshotConsole console;
  const test_console::Attached attached{console};
};

TEST_F(GameSetUp, DrawsTheGameScreenWithTheRecordThenThePiecesFall) {
  fresh_work_dir::put_file(fresh_work_dir::kScoreFile, fresh_work_dir::hex("28 0D 0A 00 00"));
  fresh_work_dir::put_file(fresh_work_dir::kNameFile, fresh_work_dir::field(GBK("小明")));
  console.snapshot_at = 1;  // the first keyboard check of the first piece
  console.press_at(2, {27});
  console.press({'x'});

  EXPECT_EQ(frontend::play_game(), Next::end);

  EXPECT_EQ(console.title(), GBK("云阶叠星谣"));
  EXPECT_EQ(console.size_requests(), (std::vector<std::pair<int, int>>{{60, 30}}));
  EXPECT_FALSE(con::screen().cursor_visible());
  EXPECT_EQ(game::grade, 0);
  EXPECT_EQ(game::max, 2600);
  EXPECT_GE(game::nn, 0);
  EXPECT_LT(game::nn, 7);
  int solid = 0;
  for (const auto& kind : game::dia)
    for (const auto& shape : kind)
      for (const auto& row : shape.space)
        for (int cell : row) solid += cell;
  EXPECT_EQ(solid, 7 * 4 * 4) << "the shape table is built";

  const con::ScreenModel& shot = console.snapshot;
  EXPECT_EQ(shot.text(0, 0, 2), GBK("●"));
  EXPECT_EQ(shot.at(0, 0).attr, 15) << "walls in the set-up's colour";
  EXPECT_EQ(shot.text(1, 42, 13), GBK(" *云阶叠星谣*"));
  EXPECT_EQ(shot.text(23, 42, 6), GBK("分数:0"));
  EXPECT_EQ(shot.text(25, 42, 13), GBK("最高纪录:2600"));
  EXPECT_EQ(shot.text(26, 42, 9), GBK("名字:小明"));
  EXPECT_EQ(shot.at(29, 0).attr, 14);
  int spawn_blocks = 0;
  for (int row = 0; row < 4; ++row)
    for (int col = 8; col < 12; ++col) spawn_blocks += shot.text(row, 2 * col, 2) == GBK("■");
  EXPECT_EQ(spawn_blocks, 4) << "the first piece at its spawn place";
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_EQ(shot.text(4 + i, 2 * (23 + j), 2) == GBK("■"), game::dia[game::nn][0].space[i][j] == 1) << "preview";

  EXPECT_EQ(con::screen().text(19, 20, 15), GBK("---游戏结束!---")) << "ESC showed the end screen";
  EXPECT_EQ(console.keys_left(), 0u);
}

TEST_F(GameSetUp, RestartHandsOverToTheStartSequence) {
  console.press_at(5, {'R'});
  EXPECT_EQ(frontend::play_game(), Next::start_sequence);
  EXPECT_EQ(console.size_requests(), (std::vector<std::pair<int, int>>{{60, 30}, {110, 30}}));
  for (int row = 0; row < con::screen().rows(); ++row) EXPECT_EQ(con::screen().row_text(row), "") << "row " << row;
}

// Untouched, the pieces pile up in the middle of the well until a locked cell
// reaches row 1; the game-over screen then asks whether to play again.
TEST_F(GameSetUp, PiecesPileUpUntilTheGameOverScreen) {
  console.press_at(kAtAWait, {'n'});
  console.press_at(kAtAWait, {13});
  console.press_at(kAtAWait, {'x'});
  EXPECT_EQ(frontend::play_game(), Next::end);
  bool row_1_reached = false;
  for (int col = 1; col <= 18; ++col) row_1_reached |= game::face.data[1][col] == game::Box;
  EXPECT_TRUE(row_1_reached);
  EXPECT_EQ(con::screen().text(14, 12, 10), "GAME OVER!");
  EXPECT_EQ(console.keys_left(), 0u);
}

}  // namespace
