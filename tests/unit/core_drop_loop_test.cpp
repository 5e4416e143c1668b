// The life of one falling piece: the drop countdown, the key table, gravity,
// locking, the turn one row lower, the pause and the two ways out.

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/pacer.h"
#include "core/drop_loop.h"
#include "core/game.h"
#include "core_well.h"
#include "gbk/gbk.h"
#include "screen_check.h"

namespace {

using core_well::CoreTest;
using core_well::Rows;
using game::PieceEnd;

// Keyboard checks from one gravity step to the next. Script times are built from it: while no key
// moves the piece down, check n * F + k is the k-th with the box at row n, so 4 * F + 1 is the
// first at row 4.
constexpr std::uint64_t F = core_well::kChecksPerFall;
constexpr int kPrefix = 224;

// One key press: its codes (a second code for an extended key), arriving at
// the time of keyboard check `at`, counted from the start of the piece.
struct Key {
  // Handed to press_at() as it is, without adding the console's running check count.
  std::uint64_t at;
  int code;
  // Negative marks a key with a single code; 0 could not serve, as it is a code that the scripts
  // send.
  int second = -1;
};

// One press at each of `count` consecutive checks: repeated('K', 1, 10) presses at checks 1 to 10,
// so a key that is to follow them goes at 11.
std::vector<Key> repeated(int code, std::uint64_t first_at, int count) {
  std::vector<Key> keys;
  for (int k = 0; k < count; ++k) keys.push_back({first_at + k, code});
  return keys;
}

// Works on its own copy of the list and appends without sorting, so the caller gives a key that is
// due after the others.
std::vector<Key> then(std::vector<Key> keys, const Key& key) {
  keys.push_back(key);
  return keys;
}

// Whole rows are replaced, not combined cell by cell: where both sides have a row, the one in
// `more` wins. The callers here merge rows that do not overlap.
Rows merged(Rows rows, const Rows& more) {
  for (const auto& [row, cells] : more) rows[row] = cells;
  return rows;
}

// Kind 5, the O, resting on the floor with its left cells in well column `col`.
Rows o_on_floor(int col) {
  // The string starts at well column 1, so column c is index c - 1. For col 9 the indexes 8 and 9
  // are set, which are columns 9 and 10; col must be from 1 to 17.
  std::string cells(18, '.');
  cells[col - 1] = cells[col] = '5';
  return {{26, cells}, {27, cells}};
}

// One piece of a given kind on the fixture's well, with a script of keys.
class DropLoop : public CoreTest {
 protected:
  // Queues the whole script before the piece starts, then plays the piece to its end. The well is
  // left as the caller laid it out, so a test that loops over cases must reset it itself.
  PieceEnd run(int kind, const std::vector<Key>& keys) {
    // The console's check count runs on through all cases of a test, so checks() needs the value
    // from before this piece.
    start_ = console.checks();
    for (const Key& key : keys) {
      if (key.second < 0)
        console.press_at(key.at, {key.code});
      else
        console.press_at(key.at, {key.code, key.second});
    }
    // start_game() takes the falling kind from nn and leaves the next kind there, so it has to be
    // set again for every run.
    game::nn = kind;
    return game::start_game();
  }
  // Keyboard checks made by the last run().
  std::uint64_t checks() const { return console.checks() - start_; }

 private:
  std::uint64_t start_ = 0;
};

// Without keys the O lands with its left cells in column 9 after 26 gravity steps: 25 bring its
// box to row 25 and the 26th locks it. A move shows as column 8 or 10, and one step down saves a
// whole fall, hence 25 * F.
TEST_F(DropLoop, KeyTable) {
  struct Case {
    const char* what;
    Key key;
    PieceEnd end;
    Rows well;
    std::uint64_t checks;
  };
  // The two codes of an extended key are read at two successive checks. That is why R restarts
  // after 1 check and Insert after 2.
  const Case cases[] = {
      {"K moves left", {1, 'K'}, PieceEnd::locked, o_on_floor(8), 26 * F},
      {"left arrow", {1, kPrefix, 75}, PieceEnd::locked, o_on_floor(8), 26 * F},
      {"left arrow with the prefix 0", {1, 0, 75}, PieceEnd::locked, o_on_floor(8), 26 * F},
      {"M moves right", {1, 'M'}, PieceEnd::locked, o_on_floor(10), 26 * F},
      {"right arrow", {1, kPrefix, 77}, PieceEnd::locked, o_on_floor(10), 26 * F},
      {"P moves down", {1, 'P'}, PieceEnd::locked, o_on_floor(9), 25 * F},
      {"down arrow", {1, kPrefix, 80}, PieceEnd::locked, o_on_floor(9), 25 * F},
      {"space turns the O onto its own cells", {1, ' '}, PieceEnd::locked, o_on_floor(9), 26 * F},
      {"k does nothing", {1, 'k'}, PieceEnd::locked, o_on_floor(9), 26 * F},
      {"m does nothing", {1, 'm'}, PieceEnd::locked, o_on_floor(9), 26 * F},
      {"p does nothing", {1, 'p'}, PieceEnd::locked, o_on_floor(9), 26 * F},
      {"up arrow does nothing", {1, kPrefix, 72}, PieceEnd::locked, o_on_floor(9), 26 * F},
      {"a lone prefix does nothing", {1, kPrefix}, PieceEnd::locked, o_on_floor(9), 26 * F},
      {"R restarts", {1, 'R'}, PieceEnd::restart, {}, 1},
      {"r restarts", {1, 'r'}, PieceEnd::restart, {}, 1},
      {"Insert restarts after its prefix", {1, kPrefix, 82}, PieceEnd::restart, {}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The well is global and still holds what the case before locked.
    core_well::lay_out_empty_well();
    EXPECT_EQ(run(5, {c.key}), c.end);
    EXPECT_EQ(core_well::well_rows(), c.well);
    EXPECT_EQ(checks(), c.checks);
  }
}

TEST_F(DropLoop, RestartClearsTheConsoleAndSizesItForTheStartScreen) {
  EXPECT_EQ(run(5, {{1, 'R'}}), PieceEnd::restart);
  // The last request counts, since the game may have asked for other sizes earlier in the run.
  EXPECT_EQ(console.size_requests().back(), std::make_pair(110, 30));
  EXPECT_EQ(con::screen().cols(), 110);
  for (int row = 0; row < con::screen().rows(); ++row) EXPECT_EQ(con::screen().row_text(row), "") << "row " << row;
}

TEST_F(DropLoop, EscShowsTheEndScreenAndReadsOneKey) {
  // All three keys are due at the same check, so 'y' is already waiting when the end screen takes
  // 'x'. A second read there would swallow it.
  EXPECT_EQ(run(5, {{1, 27}, {1, 'x'}, {1, 'y'}}), PieceEnd::quit);
  EXPECT_EQ(con::_getch(), 'y') << "'x' ended the wait, 'y' was never read";
  const int kAttr = 12;
  screen_check::expect_screen(con::screen(), {
                                                 {11, 14, kAttr, GBK("■■■■  ■      ■   ■■    ")},
                                                 {12, 14, kAttr, GBK("■        ■■    ■   ■  ■  ")},
                                                 {13, 14, kAttr, GBK("■■■    ■  ■  ■   ■   ■ ")},
                                                 {14, 14, kAttr, GBK("■        ■    ■■   ■  ■  ")},
                                                 {15, 14, kAttr, GBK("■■■■  ■      ■   ■■    ")},
                                                 {19, 20, kAttr, GBK("---游戏结束!---")},
                                                 {20, 20, kAttr, GBK("---按任意键退出!---")},
                                             });
  // Quitting keeps the 60 columns, unlike a restart, which widens the console to 110.
  EXPECT_EQ(con::screen().cols(), 60);
}

// Between two gravity steps the countdown makes 14999 keyboard checks, however
// the keys in between split it into passes, and it never checks at 0.
TEST_F(DropLoop, KeysNeverChangeTheCountBetweenTwoFalls) {
  // The times F - 1, F and F + 1 lie around the first fall, and the up arrow at F has its two
  // codes on either side of it. Every K is paired with an M, so the O still lands in column 9 and
  // one expected well serves all scripts.
  const std::vector<Key> scripts[] = {
      {{1, 'k'}},
      repeated('k', 1, 4),
      {{F - 1, 'k'}},
      {{F, 'k'}},
      {{F + 1, 'k'}},
      {{F, kPrefix, 72}},
      {{100, 'K'}, {200, 'M'}, {F + 7, ' '}, {3 * F, 'K'}, {3 * F + 1, 'M'}},
      {{10, 'k'}, {20, 'm'}, {30, 'p'}, {40, 0}, {50, kPrefix}, {60, 'x'}, {70, '1'}},
  };
  for (const auto& keys : scripts) {
    core_well::lay_out_empty_well();
    EXPECT_EQ(run(5, keys), PieceEnd::locked);
    EXPECT_EQ(core_well::well_rows(), o_on_floor(9));
    EXPECT_EQ(checks(), 26 * F) << keys.size() << " keys, the first at " << keys.front().at;
  }
}

// A locked cell at (7, 8) keeps the O from moving left once its box is at
// row 5: a key at the last check before a fall acts before it, a key one
// check later after it.
TEST_F(DropLoop, AKeyAtTheLastCheckActsBeforeTheFall) {
  struct Case {
    const char* what;
    std::uint64_t at;
    Rows well;
    std::uint64_t checks;
  };
  const std::string left_o = ".......55.........";
  const Rows obstacle = {{7, ".......3.........."}};
  // With the box at row 4 the O fills rows 5 and 6. Moved left it covers columns 8 and 9, lands on
  // the locked cell at (7, 8) and locks at the fifth fall. With the box at row 5 it fills rows 6
  // and 7, the move would need (7, 8) itself and is refused, and the O falls on in columns 9 and
  // 10 to the floor.
  const Case cases[] = {
      {"the first check with the box at row 4", 4 * F + 1, merged({{5, left_o}, {6, left_o}}, obstacle), 5 * F},
      {"the last check with the box at row 4", 5 * F, merged({{5, left_o}, {6, left_o}}, obstacle), 5 * F},
      {"the first check after the fall to row 5", 5 * F + 1, merged(o_on_floor(9), obstacle), 26 * F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    core_well::lay_out_empty_well();
    core_well::set_rows(obstacle);
    EXPECT_EQ(run(5, {{c.at, 'K'}}), PieceEnd::locked);
    EXPECT_EQ(core_well::well_rows(), c.well);
    EXPECT_EQ(checks(), c.checks);
  }
}

// The number of falls follows from the lowest cell in the kind's box. Kinds 0, 3, 4 and 5 end in
// box row 2, so the box rests at row 25 and the 26th step locks; kinds 1, 2 and 6 reach box row 3,
// rest one row higher and lock at the 25th.
TEST_F(DropLoop, EachKindFallsToTheFloorAndStaysInItsFallingColour) {
  struct Case {
    int kind;
    Rows well;
    std::uint64_t falls;  // gravity steps, the locking one included
  };
  const std::string i_column = ".........6........";
  const Case cases[] = {
      {0, {{26, ".......000........"}, {27, "........0........."}}, 26},
      {1, {{25, "........11........"}, {26, "........1........."}, {27, "........1........."}}, 25},
      {2, {{25, "........22........"}, {26, ".........2........"}, {27, ".........2........"}}, 25},
      {3, {{26, ".......33........."}, {27, "........33........"}}, 26},
      {4, {{26, "........44........"}, {27, ".......44........."}}, 26},
      {5, o_on_floor(9), 26},
      {6, {{24, i_column}, {25, i_column}, {26, i_column}, {27, i_column}}, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    core_well::lay_out_empty_well();
    // The loop below compares the whole well area with the screen, so blocks drawn for the case
    // before must be gone.
    con::cls();
    EXPECT_EQ(run(c.kind, {}), PieceEnd::locked);
    EXPECT_EQ(core_well::well_rows(), c.well);
    EXPECT_EQ(checks(), c.falls * F);
    // Empty cells are compared too, so a block left behind on the way down fails the test as much
    // as a missing one does.
    for (int row = 0; row <= 27; ++row) {
      for (int col = 1; col <= 18; ++col) {
        const bool locked = game::face.data[row][col] == game::Box;
        ASSERT_EQ(core_well::shows_block(row, col), locked) << "cell (" << row << ", " << col << ")";
        if (locked) {
          EXPECT_EQ(core_well::attr_at(row, col), core_well::kFallingAttr[c.kind]);
        }
      }
    }
  }
}

TEST_F(DropLoop, ThePreviewShowsTheNextKindAndTheNextPieceTakesIt) {
  constexpr int kEarlier = 100;  // a colour no piece has: marks the cells locked before
  // The same seed is set twice: first to note the four kinds that rand() will give, then to let
  // the game draw the same ones. This works as long as the game takes one rand() % 7 for each
  // piece and nothing else calls rand() in between.
  std::srand(7);
  std::vector<int> next_kinds;
  for (int piece = 0; piece < 4; ++piece) next_kinds.push_back(std::rand() % 7);
  std::srand(7);
  int falling = 2;
  game::nn = falling;
  for (int next : next_kinds) {
    // face.color holds the kind of a locked cell. Without this repainting, a second piece of the
    // same kind would be counted together with the cells of the first.
    for (int row = 0; row <= 27; ++row)
      for (int col = 1; col <= 18; ++col)
        if (game::face.data[row][col] == game::Box) game::face.color[row][col] = kEarlier;

    // No keys are sent, so the four pieces pile up in the middle. No row can fill and be cleared,
    // which keeps the count of four new cells exact.
    ASSERT_EQ(game::start_game(), PieceEnd::locked);
    EXPECT_EQ(game::nn, next);
    int new_cells = 0;
    for (int row = 0; row <= 27; ++row)
      for (int col = 1; col <= 18; ++col) new_cells += game::face.color[row][col] == falling;
    EXPECT_EQ(new_cells, 4) << "the piece that locked is the kind the preview showed";
    // The preview is the first turn state of the next kind, drawn with its box at row 4, column
    // 23, to the right of the well's 18 columns. All 16 cells are compared, so remains of the
    // previous preview would show up.
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        const bool solid = game::dia[next][0].space[i][j] == 1;
        ASSERT_EQ(core_well::shows_block(4 + i, 23 + j), solid) << "preview cell (" << i << ", " << j << ")";
        if (solid) {
          EXPECT_EQ(core_well::attr_at(4 + i, 23 + j), core_well::kFallingAttr[next]);
        }
      }
    }
    falling = next;
  }
}

// The upright T covers box rows 0 to 2. Resting at box row 25 it would be tested at 26 and need
// row 28, which is the floor, so the turn is refused. At box row 24 it is tested at 25, fits rows
// 25 to 27, turns, and still has one row to fall.
TEST_F(DropLoop, TurnIsTestedOneRowLower) {
  struct Case {
    const char* what;
    int kind;
    Rows before;
    std::vector<Key> keys;
    Rows after;
    std::uint64_t falls;
  };
  const Rows t_turned_on_floor = {{25, ".........0........"}, {26, "........00........"}, {27, ".........0........"}};
  // Cell (0, 10) is one the T takes when it turns at box row 0. The test one row lower looks at
  // (1, 10), (2, 9), (2, 10) and (3, 10), all free, so the turn goes through.
  const Rows overhang = {{0, ".........3........"}};
  const std::string left_i = "6.................", right_i = ".................6";
  const Case cases[] = {
      {"a T resting on the floor does not turn: one row lower it would stand in the floor",
       0,
       {},
       {{25 * F + 10, ' '}},
       {{26, ".......000........"}, {27, "........0........."}},
       26},
      {"a T one row above its rest turns", 0, {}, {{24 * F + 10, ' '}}, t_turned_on_floor, 26},
      {"a turn is made over a locked cell in its own row when it fits one row lower",
       0,
       overhang,
       {{1, ' '}},
       merged(t_turned_on_floor, overhang),
       26},
      {"four turns give the Z its own cells back",
       3,
       {},
       repeated(' ', 1, 4),
       {{26, ".......33........."}, {27, "........33........"}},
       26},
      {"the upright I against the left wall does not turn and is not shifted",
       6,
       {},
       then(repeated('K', 1, 10), {11, ' '}),
       {{24, left_i}, {25, left_i}, {26, left_i}, {27, left_i}},
       25},
      {"the upright I against the right wall does not turn and is not shifted",
       6,
       {},
       then(repeated('M', 1, 10), {11, ' '}),
       {{24, right_i}, {25, right_i}, {26, right_i}, {27, right_i}},
       25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    core_well::lay_out_empty_well();
    core_well::set_rows(c.before);
    EXPECT_EQ(run(c.kind, c.keys), PieceEnd::locked);
    EXPECT_EQ(core_well::well_rows(), c.after);
    EXPECT_EQ(checks(), c.falls * F);
  }
}

// The turned T stands in its own row, on the cell (0, 10) that its turn was not tested on.
TEST_F(DropLoop, TurnedPieceIsDrawnInItsOwnRow) {
  core_well::set_rows({{0, ".........3........"}});
  // The turn acts at check 1, long before the first fall at F, so the snapshot has the box still
  // at row 0. The final screen would not do, as the piece has fallen by then.
  console.snapshot_at = 2;
  run(0, {{1, ' '}});
  const std::set<std::pair<int, int>> expected = {{0, 10}, {1, 9}, {1, 10}, {2, 10}};
  // A well column is two screen columns wide, hence 2 * col. Checking the area around the piece
  // also proves that (1, 8) and (2, 9), which the T covered before its turn, were erased.
  for (int row = 0; row <= 5; ++row)
    for (int col = 1; col <= 18; ++col)
      EXPECT_EQ(console.snapshot.text(row, 2 * col, 2) == GBK("■"), expected.count({row, col}) > 0)
          << "cell (" << row << ", " << col << ")";
}

TEST_F(DropLoop, DownNeverLocks) {
  struct Case {
    const char* what;
    std::vector<Key> keys;
    std::uint64_t falls;
  };
  // In the first case 25 presses take the box from row 0 to row 25 and the other five are refused;
  // the first gravity step then locks the piece, after F checks. In the other two the piece
  // already rests, so the 26th step still does the locking.
  const Case cases[] = {
      {"thirty downs in the first fall: the box reaches row 25 and waits there", repeated('P', 1, 30), 1},
      {"downs while the piece rests on the floor", repeated('P', 25 * F + 1, 20), 26},
      {"down arrows while it rests", {{25 * F + 1, kPrefix, 80}, {25 * F + 9, kPrefix, 80}}, 26},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    core_well::lay_out_empty_well();
    EXPECT_EQ(run(5, c.keys), PieceEnd::locked);
    EXPECT_EQ(core_well::well_rows(), o_on_floor(9));
    EXPECT_EQ(checks(), c.falls * F);
  }
}

// A pause keeps checking the keyboard until a key waits, and leaves that key
// for the next pass; the countdown stands still meanwhile.
TEST_F(DropLoop, PauseWaitsForAKeyThatThenActs) {
  struct Case {
    const char* what;
    std::vector<Key> keys;
    PieceEnd end;
    Rows well;
    std::uint64_t checks;
  };
  // The pause's own checks come on top of the 26 falls. S at check 100 makes it check from 101 to
  // 5000, which is 4900; Delete is complete only at 101, which leaves 4899. A second S is read at
  // 5001, so its pause runs from 5002 to 9000, another 3999. ESC is read at 5001 and ends the
  // count there.
  const Case cases[] = {
      {"S, then K", {{100, 'S'}, {5000, 'K'}}, PieceEnd::locked, o_on_floor(8), 26 * F + 4900},
      {"s, then the left arrow", {{100, 's'}, {5000, kPrefix, 75}}, PieceEnd::locked, o_on_floor(8), 26 * F + 4900},
      {"Delete, then K", {{100, kPrefix, 83}, {5000, 'K'}}, PieceEnd::locked, o_on_floor(8), 26 * F + 4899},
      {"S, then S pauses again at once, then K",
       {{100, 'S'}, {5000, 'S'}, {9000, 'K'}},
       PieceEnd::locked,
       o_on_floor(8),
       26 * F + 4900 + 3999},
      {"S, then ESC ends the game", {{100, 'S'}, {5000, 27}, {5000, 'x'}}, PieceEnd::quit, {}, 5001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    core_well::lay_out_empty_well();
    EXPECT_EQ(run(5, c.keys), c.end);
    EXPECT_EQ(core_well::well_rows(), c.well);
    EXPECT_EQ(checks(), c.checks);
  }
}

// While the window is too small for the screen the piece stands still, keys
// wait, and the countdown goes on with what it had left once the window fits.
TEST_F(DropLoop, AWindowTooSmallHoldsThePieceUntilItFitsAgain) {
  // About six falls' worth of time, so a piece that kept falling during the hold would clearly
  // change rows.
  constexpr std::uint64_t kHeld = 90000;  // checks' time the window stays small
  struct Case {
    const char* what;
    std::uint64_t small_at;
    std::vector<Key> keys;
    Rows well;
    std::uint64_t checks;
  };
  const Case cases[] = {
      {"small in the middle of the first countdown", 100, {}, o_on_floor(9), 26 * F},
      {"small before the first check", 0, {}, o_on_floor(9), 26 * F},
      {"small in a later countdown", 3 * F + 7, {}, o_on_floor(9), 26 * F},
      {"K typed while small moves the piece once it fits", 100, {{200, 'K'}}, o_on_floor(8), 26 * F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    core_well::lay_out_empty_well();
    // Both sizes are scheduled before the piece starts: 50 by 20 is too small for the game screen,
    // 60 by 30 fits it again.
    console.resize_at(c.small_at, 50, 20);
    console.resize_at(c.small_at + kHeld, 60, 30);
    // What the well shows at each wait of the hold: the same as where it began.
    std::vector<std::string> held;
    console.on_wait = [&] {
      std::string rows;
      for (int row = 0; row < 28; ++row) rows += con::screen().row_text(row) + "\n";
      held.push_back(rows);
    };
    const con::Backend::Nanos start = console.now();
    EXPECT_EQ(run(5, c.keys), PieceEnd::locked);
    // The hook refers to `held`, which ends with this pass of the loop, so it must not stay on the
    // console.
    console.on_wait = nullptr;
    EXPECT_EQ(core_well::well_rows(), c.well);
    EXPECT_EQ(checks(), c.checks) << "the hold makes no checks and loses none";
    ASSERT_FALSE(held.empty()) << "the game never waited while the window was small";
    for (const std::string& rows : held) EXPECT_EQ(rows, held.front()) << "the piece moved while the window was small";
    // The game's own clock: the falls took their time and the hold's on top.
    const auto paces = (console.now() - start) / con::Pacer::kCheckPace;
    // The clock counts the hold although checks() does not, so the two together tell a held
    // countdown from one that ran on. Two paces either way are allowed.
    EXPECT_GE(paces, static_cast<std::int64_t>(26 * F + kHeld) - 2);
    EXPECT_LE(paces, static_cast<std::int64_t>(26 * F + kHeld) + 2);
  }
}

// ESC and R act at once in a window that stays too small, the keys held
// before them dropped; the end screen's key is read in the small window too.
TEST_F(DropLoop, InAWindowTooSmallEscAndRActAtOnce) {
  struct Case {
    const char* what;
    std::vector<Key> keys;
    PieceEnd end;
  };
  const Case cases[] = {
      {"ESC, then a key for the end screen", {{200, 'K'}, {300, 27}, {400, 'x'}}, PieceEnd::quit},
      {"R", {{200, 'K'}, {300, 'R'}}, PieceEnd::restart},
      {"r", {{300, 'r'}}, PieceEnd::restart},
      {"Insert", {{300, kPrefix, 82}}, PieceEnd::restart},
      {"S, held, then ESC", {{200, 'S'}, {300, 27}, {400, 'x'}}, PieceEnd::quit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    core_well::lay_out_empty_well();
    console.resize_at(100, 50, 20);  // and it never fits again
    const con::Backend::Nanos start = console.now();
    EXPECT_EQ(run(5, c.keys), c.end);
    EXPECT_EQ(console.keys_left(), 0U);
    EXPECT_LE((console.now() - start) / con::Pacer::kCheckPace, 401) << "the way out waited for the window";
    if (c.end == PieceEnd::quit) {
      EXPECT_EQ(con::screen().row_text(19), std::string(20, ' ') + GBK("---游戏结束!---"));
      EXPECT_EQ(con::screen().row_text(20), std::string(20, ' ') + GBK("---按任意键退出!---"));
    } else {
      EXPECT_EQ(con::screen().cols(), 110);
    }
  }
}

TEST_F(DropLoop, LockingWritesCellByCellAndClearsRowsBetween) {
  struct Case {
    const char* what;
    int kind;
    Rows before;
    PieceEnd end;
    Rows after;
    int grade;
  };
  // The J's cells are written from the top: (25, 9), (25, 10), then (26, 9), which fills row 26.
  // That row is cleared at once and the two cells above drop into it; (27, 9) is written
  // afterwards and stays in row 27. The O cannot fall because of (3, 9), and the game ends once
  // (1, 9) is written, so its other three cells never reach the well.
  const Case cases[] = {
      {"a J completing row 26 with its middle cell: its top cells move down, its bottom cell is written in place",
       1,
       {{26, "44444444.444444444"}},
       PieceEnd::locked,
       {{26, "........11........"}, {27, "........1........."}},
       100},
      {"an O locking in rows 1 and 2 ends the game at its first cell",
       5,
       {{3, "........3........."}},
       PieceEnd::game_over,
       {{1, "........5........."}, {3, "........3........."}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    core_well::lay_out_empty_well();
    core_well::set_rows(c.before);
    // The score is global as well; from 0, the value afterwards is just what this piece earned.
    game::grade = 0;
    EXPECT_EQ(run(c.kind, {}), c.end);
    EXPECT_EQ(core_well::well_rows(), c.after);
    EXPECT_EQ(game::grade, c.grade);
  }
}

}  // namespace
