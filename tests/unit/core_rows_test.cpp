// Row clearing and scoring: wells before and after a series of xc() calls,
// with the score and what the screen shows.

#include <set>
#include <vector>

#include "core/rows.h"
#include "core_well.h"
#include "gbk/gbk.h"

namespace {

using core_well::CoreTest;
using core_well::Rows;

// One character for each of the well columns 1 to 18; the walls in columns 0 and 19 are not part
// of a row string. The digit makes these locked cells of kind 1.
const std::string kFull(18, '1');
const std::string kEmpty(18, '.');

// A partly filled row that differs from row to row, in the kind row % 7.
std::string partial(int row) {
  // Six of the 18 cells are locked in whatever row, so a partial row is neither full, which would
  // clear it, nor empty, which would end the scan. Row 20 gives kind 6 at string indexes 1, 4, 7,
  // 10, 13 and 16.
  std::string cells(18, '.');
  for (int col = 0; col < 18; ++col)
    if ((col + row) % 3 == 0) cells[col] = static_cast<char>('0' + row % 7);
  return cells;
}

// Rows from..to (inclusive) filled with partial rows.
Rows stack(int from, int to) {
  Rows rows;
  for (int row = from; row <= to; ++row) rows[row] = partial(row);
  return rows;
}

// rows, each listed row moved down by one; row top_copy also keeps its content.
Rows moved_down(const Rows& rows, int top_copy) {
  Rows moved;
  // The cleared row must be left out of the argument: a row 27 passed in here would land on the
  // floor, row 28.
  for (const auto& [row, cells] : rows) moved[row + 1] = cells;
  // Passing -1 matches no row, so nothing is kept in place. With 1, the content of row 1 ends up
  // in both row 1 and row 2.
  if (rows.count(top_copy)) moved[top_copy] = rows.at(top_copy);
  return moved;
}

Rows with(Rows rows, const Rows& more) {
  for (const auto& [row, cells] : more) rows[row] = cells;
  return rows;
}

Rows without(Rows rows, int row) {
  // A row that is not listed counts as empty, so erasing the entry empties the row.
  rows.erase(row);
  return rows;
}

// Rows from..27.
std::set<int> rows_from(int from) {
  std::set<int> rows;
  for (int row = from; row <= 27; ++row) rows.insert(row);
  return rows;
}

struct Case {
  const char* what;
  Rows before;
  std::vector<int> answers;  // xc() called again while it answers 1
  Rows after;
  int grade;
  std::set<int> repainted;  // rows drawn by xc; every other row of the well stays blank
};

std::vector<Case> cases() {
  const std::set<int> rows_19_to_27 = rows_from(19), rows_24_to_27 = rows_from(24), rows_2_to_27 = rows_from(2);
  // No empty row stops the move-down below row 2. Such a clearing scores 100 yet answers 0, not 1.
  const Rows tall = stack(2, 26);
  return {
      {"empty row 27 ends the scan at once", {{20, kFull}, {26, kFull}}, {0}, {{20, kFull}, {26, kFull}}, 0, {}},
      {"a full row 27 under a stack whose top row is 20, with kind-0 cells",
       with(stack(20, 26), {{27, kFull}}),
       {1, 0},
       moved_down(stack(20, 26), -1),
       100,
       rows_19_to_27},
      {"a full row on top of the stack is blanked twice", {{27, kFull}}, {1, 0}, {}, 100, {27}},
      {"two full rows: one per call",
       {{25, partial(25)}, {26, kFull}, {27, kFull}},
       {1, 1, 0},
       {{27, partial(25)}},
       200,
       rows_24_to_27},
      {"row 5 is the highest row tested", with(stack(6, 27), {{5, kFull}}), {1, 0}, stack(6, 27), 100, {5}},
      {"a full row 4 is never cleared", with(stack(5, 27), {{4, kFull}}), {0}, with(stack(5, 27), {{4, kFull}}), 0, {}},
      {"a stack reaching row 2: the move-down runs through to row 2",
       with(tall, {{27, kFull}}),
       {0},
       moved_down(tall, -1),
       100,
       rows_2_to_27},
      {"the run-through copies row 1 into row 2, and the top-out check follows",
       with(with(tall, {{27, kFull}}), {{1, partial(1)}}),
       {game::XC_TOP_OUT},
       moved_down(with(tall, {{1, partial(1)}}), 1),
       100,
       rows_2_to_27},
      {"the row moved into a cleared row's place is not tested again in that call",
       with(without(tall, 26), {{26, kFull}, {27, kFull}}),
       {0},
       moved_down(with(without(tall, 26), {{26, kFull}}), -1),
       100,
       rows_2_to_27},
      {"a locked cell in row 0 does not end the game",
       {{0, "1................."}},
       {0},
       {{0, "1................."}},
       0,
       {}},
      {"a locked cell in row 1 ends the game",
       {{1, ".................1"}, {27, "1................."}},
       {game::XC_TOP_OUT},
       {{1, ".................1"}, {27, "1................."}},
       0,
       {}},
      {"a full row 1 is never cleared: it ends the game", {{1, kFull}}, {game::XC_TOP_OUT}, {{1, kFull}}, 0, {}},
  };
}

TEST_F(CoreTest, RowClearing) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    core_well::lay_out_empty_well();
    core_well::set_rows(c.before);
    game::grade = 0;
    con::cls();

    std::vector<int> answers;
    // Any answer other than 1 ends the series. The cap of ten turns an endless run of 1s into a
    // failed comparison instead of a hang.
    do answers.push_back(game::xc());
    while (answers.back() == 1 && answers.size() < 10);

    EXPECT_EQ(answers, c.answers);
    EXPECT_EQ(core_well::well_rows(), c.after);
    EXPECT_EQ(game::grade, c.grade);
    for (int col = 1; col <= 18; ++col) EXPECT_EQ(game::face.data[28][col], game::Box) << "the floor stays";
    for (int row = 0; row <= 27; ++row) {
      const bool repainted = c.repainted.count(row) > 0;
      for (int col = 1; col <= 18; ++col) {
        const char cell = core_well::well_row(row)[col - 1];
        // The well was laid out without drawing, so a locked cell that xc() left alone must still
        // look blank. With row 5 cleared over rows 6 to 27, none of those lower rows may show a
        // block.
        const bool block = repainted && cell != '.';
        ASSERT_EQ(core_well::shows_block(row, col), block) << "cell (" << row << ", " << col << ")";
        // An empty cell has no kind: '.' - '0' is -2, outside the attribute table.
        if (block) {
          EXPECT_EQ(core_well::attr_at(row, col), core_well::kRepaintAttr[cell - '0']);
        }
      }
    }
    if (c.grade > 0) {
      // The colon here is the full-width one, two bytes in GBK. The label takes 6 bytes and "100"
      // three more, so 9 columns are compared.
      const std::string score = GBK("分数：") + std::to_string(c.grade);
      EXPECT_EQ(con::screen().text(23, 42, static_cast<int>(score.size())), score);
      EXPECT_EQ(con::screen().at(23, 42).attr, 7);
    } else {
      EXPECT_EQ(con::screen().text(23, 40, 20), std::string(20, ' '));
    }
  }
}

// A cell of kind 0 falls in colour 14 and shows in colour 9 once a move-down repaints it.
TEST_F(CoreTest, RepaintedKindZeroTurnsLightBlue) {
  core_well::set_rows({{26, "0................."}, {27, kFull}});
  // set_rows fills only the grid, so the block is drawn by hand: well column 1 starts at screen
  // column 2. Without it, neither the change of colour nor the erasing of row 26 would be put to
  // the test.
  con::gotoxy(26, 2);
  con::color(14);
  con::print("%s", GBK("■"));
  EXPECT_EQ(game::xc(), 1);
  EXPECT_EQ(core_well::attr_at(27, 1), 9);
  EXPECT_FALSE(core_well::shows_block(26, 1));
}

}  // namespace
