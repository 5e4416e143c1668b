// Long random key streams over many pieces keep the well sound: the walls and
// the floor stay, the well holds only Kong and Box, the score counts the
// cleared rows, and the screen agrees with the well.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "attached_console.h"
#include "console/game_screen.h"
#include "console/pacer.h"
#include "core/drop_loop.h"
#include "core/game.h"
#include "core_well.h"
#include "gbk/gbk.h"

namespace {

using core_well::kFallingAttr;
using core_well::kRepaintAttr;

// The keys a stream is made of.
const std::vector<std::vector<int>> kKeyPool = {
    {' '}, {' '}, {'K'}, {'M'}, {'P'}, {224, 75}, {224, 77}, {224, 80}, {224, 72},
    {'k'}, {'m'}, {'p'}, {0},   {'x'}, {'S'},     {'s'},     {224, 83},
};

// A key stream made up while the game runs: now and then a key, a random one
// or one that steers. The player keeps one column of the well, the shaft,
// open: it moves an upright I over the shaft and drops it there, clearing the
// full rows around the shaft, and moves any other piece off it.
class RandomPlayer : public con::VirtualConsole {
 public:
  RandomPlayer(unsigned seed, int keys, int shaft) : random_(seed), keys_left_(keys), shaft_(shaft) {}

  // Each keyboard check has one chance in 1500 of a key: the next key comes
  // after a count of checks drawn from that chance, at that check's time.
  bool woken_before(Nanos deadline) override {
    if (keys_left() == 0 && keys_left_ > 0) {
      std::geometric_distribution<long> checks_before(1.0 / 1500);
      const Nanos at = now() + (checks_before(random_) + 1) * con::Pacer::kCheckPace;
      if (at <= deadline) {
        advance(at - now());
        press_codes(next_key());
      }
    }
    return VirtualConsole::woken_before(deadline);
  }

 private:
  std::vector<int> next_key() {
    std::vector<int> codes;
    --keys_left_;
    if (keys_left_ == 0)
      codes.push_back('P');  // the last key never pauses: nothing would end the pause
    else if (random_() % 3 == 0 || !steer(con::screen(), codes))
      codes = kKeyPool[random_() % kKeyPool.size()];
    return codes;
  }

  // False when the piece needs no steering.
  bool steer(const con::ScreenModel& screen, std::vector<int>& codes) const {
    // The falling piece: blocks on screen over cells that the well holds empty.
    int left = 19, right = 0, cells = 0;
    for (int row = 0; row <= 27; ++row) {
      for (int col = 1; col <= 18; ++col) {
        if (screen.text(row, 2 * col, 2) != GBK("■") || game::face.data[row][col] != game::Kong) continue;
        left = std::min(left, col);
        right = std::max(right, col);
        ++cells;
      }
    }
    if (cells != 4) return false;
    if (left == right) {  // an upright I
      codes.push_back(left == shaft_ ? 'P' : left < shaft_ ? 'M' : 'K');
      return true;
    }
    if (left > shaft_ || right < shaft_) return false;
    codes.push_back(shaft_ <= 9 ? 'M' : 'K');
    return true;
  }

  std::mt19937 random_;
  int keys_left_;
  int shaft_;
};

struct Grids {
  std::int32_t data[game::FACE_X][game::FACE_COLS];
  std::int32_t color[game::FACE_X][game::FACE_COLS];
};

Grids grids() {
  Grids now;
  std::memcpy(now.data, game::face.data, sizeof now.data);
  std::memcpy(now.color, game::face.color, sizeof now.color);
  return now;
}

int well_boxes(const std::int32_t (&data)[game::FACE_X][game::FACE_COLS]) {
  int boxes = 0;
  for (int row = 0; row <= 27; ++row)
    for (int col = 1; col <= 18; ++col) boxes += data[row][col] == game::Box;
  return boxes;
}

// True when rows 0 to `last` hold no locked cell.
bool empty_down_to(const std::int32_t (&data)[game::FACE_X][game::FACE_COLS], int last) {
  for (int row = 0; row <= last; ++row)
    for (int col = 1; col <= 18; ++col)
      if (data[row][col] == game::Box) return false;
  return true;
}

// Rows 16 to 27 full but for the shaft, drawn as repainted locked cells.
void fill_bottom(std::mt19937& random, int shaft) {
  for (int row = 16; row <= 27; ++row) {
    for (int col = 1; col <= 18; ++col) {
      if (col == shaft) continue;
      const int kind = static_cast<int>(random() % 7);
      game::face.data[row][col] = game::Box;
      game::face.color[row][col] = kind;
      con::gotoxy(row, 2 * col);
      con::color(kind);
      con::print("%s", GBK("■"));
    }
  }
}

// What holds after every piece that locked. `before` is the well and the
// score as the piece found them; rows in which a cell was emptied or moved
// were repainted in full.
void expect_sound_well(const Grids& before, int grade_before) {
  for (int row = 0; row < game::FACE_X; ++row) {
    ASSERT_EQ(game::face.data[row][0], game::Wall);
    ASSERT_EQ(game::face.data[row][19], game::Wall);
    ASSERT_EQ(con::screen().text(row, 0, 2), GBK("●"));
    ASSERT_EQ(con::screen().text(row, 38, 2), GBK("●"));
    for (int col = 20; col < game::FACE_COLS; ++col) ASSERT_EQ(game::face.data[row][col], game::Kong);
  }
  for (int col = 1; col <= 18; ++col) {
    ASSERT_EQ(game::face.data[28][col], game::Box);
    ASSERT_EQ(con::screen().text(28, 2 * col, 2), GBK("●"));
    ASSERT_NE(game::face.data[1][col], game::Box) << "a locked piece left a cell in row 1";
  }
  ASSERT_EQ(game::grade % 100, 0);
  ASSERT_GE(game::grade, grade_before);
  // The piece's four cells, less 18 for every 100 points. Near the top a
  // move-down can run through to row 2 and leave a full row for the next cell
  // written, whose clearing may shift a locked cell under a cell of the piece
  // not yet written; a stack whose top is below row 6 never gets there.
  const int expected = well_boxes(before.data) + 4 - 18 * ((game::grade - grade_before) / 100);
  if (empty_down_to(before.data, 6)) {
    ASSERT_EQ(well_boxes(game::face.data), expected) << "100 points for every 18 cells cleared";
  } else {
    ASSERT_LE(well_boxes(game::face.data), expected);
  }

  for (int row = 0; row <= 27; ++row) {
    bool repainted = false;
    for (int col = 1; col <= 18; ++col) {
      const int code = game::face.data[row][col];
      ASSERT_TRUE(code == game::Kong || code == game::Box) << "cell (" << row << ", " << col << ")";
      repainted |= before.data[row][col] == game::Box &&
                   (code == game::Kong || before.color[row][col] != game::face.color[row][col]);
    }
    for (int col = 1; col <= 18; ++col) {
      const bool box = game::face.data[row][col] == game::Box;
      const int kind = game::face.color[row][col];
      const bool block = core_well::shows_block(row, col);
      const int attr = core_well::attr_at(row, col);
      if (block) {
        ASSERT_TRUE(box) << "a block on screen over an empty cell (" << row << ", " << col << ")";
        ASSERT_TRUE(attr == kRepaintAttr[kind] || attr == kFallingAttr[kind]) << "cell (" << row << ", " << col << ")";
      }
      if (repainted) {
        ASSERT_EQ(block, box) << "repainted cell (" << row << ", " << col << ")";
        if (box) {
          ASSERT_EQ(attr, kRepaintAttr[kind]) << "repainted cell (" << row << ", " << col << ")";
        }
      }
    }
  }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      ASSERT_EQ(core_well::shows_block(4 + i, 23 + j), game::dia[game::nn][0].space[i][j] == 1) << "preview";
}

TEST(CoreProperty, RandomKeyStreamsKeepTheWellSound) {
  int pieces = 0;
  int cleared_rows = 0;
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const int shaft = 1 + static_cast<int>(random() % 18);
    RandomPlayer player(seed, 500 + static_cast<int>(random() % 3000), shaft);
    const test_console::Attached attached(player);
    con::set_size(60, 30);
    core_well::reset_game_state();
    con::color(15);
    con::inter_face();
    fill_bottom(random, shaft);
    std::srand(seed);
    game::nn = std::rand() % 7;

    bool over = false;
    for (int locked = 0; !over && locked < 2000; ++locked) {
      const Grids before = grids();
      const int grade_before = game::grade;
      const game::PieceEnd end = game::start_game();
      over = end == game::PieceEnd::game_over;
      if (over) break;
      ASSERT_EQ(end, game::PieceEnd::locked);
      ++pieces;
      expect_sound_well(before, grade_before);
      if (HasFatalFailure()) break;
    }
    EXPECT_TRUE(over) << "once the keys run out, pieces that fall untouched end the game";
    cleared_rows += game::grade / 100;
  }
  EXPECT_GT(pieces, 100);
  EXPECT_GT(cleared_rows, 10) << "the streams cleared rows";
}

}  // namespace
