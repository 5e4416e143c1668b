// The shape table, the placement test and the drawing of a piece.

#include <set>
#include <utility>
#include <vector>

#include "core_well.h"

namespace {

using core_well::CoreTest;
using core_well::Rows;
using Cells = std::set<std::pair<int, int>>;  // solid cells as (box row, box column)

Cells solid_cells(int kind, int rotation) {
  Cells cells;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (game::dia[kind][rotation].space[i][j] == 1) cells.insert({i, j});
  return cells;
}

TEST_F(CoreTest, ShapeTableHoldsTheSevenKindsInRotationZero) {
  const Cells expected[7] = {
      {{1, 0}, {1, 1}, {1, 2}, {2, 1}},  // T, stem down
      {{1, 1}, {1, 2}, {2, 1}, {3, 1}},  // J
      {{1, 1}, {1, 2}, {2, 2}, {3, 2}},  // L
      {{1, 0}, {1, 1}, {2, 1}, {2, 2}},  // Z
      {{1, 1}, {1, 2}, {2, 0}, {2, 1}},  // S
      {{1, 1}, {1, 2}, {2, 1}, {2, 2}},  // O
      {{0, 2}, {1, 2}, {2, 2}, {3, 2}},  // I, upright
  };
  for (int kind = 0; kind < 7; ++kind) EXPECT_EQ(solid_cells(kind, 0), expected[kind]) << "kind " << kind;
}

TEST_F(CoreTest, EveryShapeHasFourCellsAndFourTurnsGiveItBack) {
  for (int kind = 0; kind < 7; ++kind) {
    for (int rotation = 0; rotation < 4; ++rotation) {
      EXPECT_EQ(solid_cells(kind, rotation).size(), 4u) << "kind " << kind << " rotation " << rotation;
      // One more quarter turn, by the table's own rule, is the next rotation in the cycle.
      Cells turned;
      for (const auto& [row, col] : solid_cells(kind, rotation)) turned.insert({col, 3 - row});
      EXPECT_EQ(turned, solid_cells(kind, (rotation + 1) % 4)) << "kind " << kind << " rotation " << rotation;
    }
  }
}

TEST_F(CoreTest, RotationsOfTheExampleKinds) {
  struct Case {
    int kind;
    Cells rotations[4];
  };
  const Case cases[] = {
      {0,
       {{{1, 0}, {1, 1}, {1, 2}, {2, 1}},
        {{0, 2}, {1, 1}, {1, 2}, {2, 2}},
        {{1, 2}, {2, 1}, {2, 2}, {2, 3}},
        {{1, 1}, {2, 1}, {2, 2}, {3, 1}}}},
      {5,
       {{{1, 1}, {1, 2}, {2, 1}, {2, 2}},
        {{1, 1}, {1, 2}, {2, 1}, {2, 2}},
        {{1, 1}, {1, 2}, {2, 1}, {2, 2}},
        {{1, 1}, {1, 2}, {2, 1}, {2, 2}}}},
      {6,
       {{{0, 2}, {1, 2}, {2, 2}, {3, 2}},
        {{2, 0}, {2, 1}, {2, 2}, {2, 3}},
        {{0, 1}, {1, 1}, {2, 1}, {3, 1}},
        {{1, 0}, {1, 1}, {1, 2}, {1, 3}}}},
  };
  for (const Case& c : cases)
    for (int rotation = 0; rotation < 4; ++rotation)
      EXPECT_EQ(solid_cells(c.kind, rotation), c.rotations[rotation]) << "kind " << c.kind << " rotation " << rotation;
}

TEST_F(CoreTest, BuildingTheTableAgainChangesNothing) {
  game::Diamonds first[7][4];
  std::memcpy(first, game::dia, sizeof first);
  game::init_dia();
  EXPECT_EQ(std::memcmp(first, game::dia, sizeof first), 0);
}

TEST_F(CoreTest, PlacementTest) {
  struct Case {
    const char* what;
    int kind, rotation, x, y;
    Rows well;
    int fits;
  };
  const Case cases[] = {
      {"spawn place, empty well", 0, 0, 0, 8, {}, 1},
      {"O resting on the floor", 5, 0, 25, 8, {}, 1},
      {"O one row into the floor", 5, 0, 26, 8, {}, 0},
      {"upright I against the left wall, box at column -1", 6, 0, 0, -1, {}, 1},
      {"upright I on the left wall", 6, 0, 0, -2, {}, 0},
      {"upright I against the right wall, box reaching column 20", 6, 2, 0, 17, {}, 1},
      {"upright I on the right wall", 6, 2, 0, 18, {}, 0},
      {"upright I at column -1 turned flat: a cell beyond the grid", 6, 1, 1, -1, {}, 0},
      {"flat I on the left wall", 6, 1, 0, 0, {}, 0},
      {"flat I between the walls", 6, 1, 0, 1, {}, 1},
      {"flat I on the right wall", 6, 1, 0, 16, {}, 0},
      {"I lowest cell on the floor", 6, 0, 25, 8, {}, 0},
      {"a locked cell under a solid cell", 5, 0, 10, 8, {{11, ".........1........"}}, 0},
      {"a locked cell under an empty box cell only", 5, 0, 10, 8, {{11, ".......1.........."}}, 1},
      {"a locked cell in row 0 under an empty box row", 5, 0, 0, 8, {{0, ".........1........"}}, 1},
      // Cells that, read past the grid's edge, would land on empty cells of the grid.
      {"a solid cell above the grid", 6, 0, -1, 8, {}, 0},
      {"a solid cell below the grid, beyond the floor's end", 6, 0, 26, 20, {}, 0},
      {"a solid cell beyond the grid's last column", 6, 0, 0, 29, {}, 0},
  };
  for (const Case& c : cases) {
    core_well::lay_out_empty_well();
    core_well::set_rows(c.well);
    EXPECT_EQ(game::pd(c.kind, c.rotation, c.x, c.y), c.fits) << c.what;
  }
}

// The turn of the upright I is tested one row lower as the flat shape it turns
// into, which needs box columns 0 to 3 inside the well.
TEST_F(CoreTest, UprightITurnsOnlyAwayFromTheWalls) {
  for (int y = -1; y <= 16; ++y) {
    const int column = y + 2;  // rotation 0 stands in box column 2
    EXPECT_EQ(game::pd(6, 1, 1, y), column >= 3 && column <= 17 ? 1 : 0) << "rotation 0 in column " << column;
  }
  for (int y = 0; y <= 17; ++y) {
    const int column = y + 1;  // rotation 2 stands in box column 1
    EXPECT_EQ(game::pd(6, 3, 1, y), column >= 2 && column <= 16 ? 1 : 0) << "rotation 2 in column " << column;
  }
}

TEST_F(CoreTest, DrawingPutsABlockOnEachSolidCellAndErasingBlanksIt) {
  struct Case {
    int kind, rotation, x, y;
  };
  const Case cases[] = {{0, 1, 3, 4}, {6, 0, 2, -1}, {6, 2, 10, 17}, {2, 3, 20, 9}};
  for (const Case& c : cases) {
    con::cls();
    con::color(13);
    game::draw_dia(c.kind, c.rotation, c.x, c.y);
    for (int row = 0; row < 28; ++row) {
      for (int col = 0; col < 20; ++col) {
        const int i = row - c.x, j = col - c.y;
        const bool solid = i >= 0 && i < 4 && j >= 0 && j < 4 && game::dia[c.kind][c.rotation].space[i][j] == 1;
        EXPECT_EQ(core_well::shows_block(row, col), solid) << "cell (" << row << ", " << col << ")";
        if (solid) {
          EXPECT_EQ(core_well::attr_at(row, col), 13);
        }
      }
    }
    game::draw_kong(c.kind, c.rotation, c.x, c.y);
    for (int row = 0; row < 30; ++row) EXPECT_EQ(con::screen().row_text(row), "") << "row " << row;
  }
}

TEST_F(CoreTest, EmptyBoxCellsLeaveWhatIsUnderThem) {
  con::gotoxy(4, 16);
  con::print("ab");  // under box cell (0, 0) of an O at (4, 8): empty
  con::gotoxy(5, 18);
  con::print("cd");  // under box cell (1, 1): solid
  game::draw_dia(5, 0, 4, 8);
  game::draw_kong(5, 0, 4, 8);
  EXPECT_EQ(con::screen().row_text(4), std::string(16, ' ') + "ab");
  EXPECT_EQ(con::screen().row_text(5), "");
  // One space at the first column of the cell erases the whole two-column glyph.
  EXPECT_EQ(con::screen().at(5, 19).code, ' ');
}

}  // namespace
