#include "console/screen_model.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gbk/gbk.h"

namespace {

TEST(ScreenModel, DoubleByteCharacterTakesTwoColumns) {
  con::ScreenModel screen(20, 5);
  screen.move(1, 3);
  screen.write(GBK("■x"));
  EXPECT_EQ(screen.at(1, 3).part, con::CellPart::lead);
  EXPECT_EQ(screen.at(1, 4).part, con::CellPart::trail);
  EXPECT_EQ(screen.text(1, 3, 3), GBK("■x"));
  EXPECT_EQ(screen.cursor_col(), 6);
}

// Writes at a place on a 10 x 3 screen and the rows it leaves.
TEST(ScreenModel, WritesAsTheConsoleDoes) {
  struct Case {
    const char* what;
    int row, col;
    std::string bytes;
    std::vector<std::string> rows;
    int cursor_row, cursor_col;
  };
  // Expected rows carry no trailing blanks, so a blank row is an empty string. In the case of two
  // halves, 名字 fills columns 0 to 3. The x over the lead at 0 blanks column 1; the second 名 then
  // takes columns 1 and 2, and with them the lead of 字, so its trail at 3 is blanked and the
  // cursor stops there.
  const Case cases[] = {
      {"a line end goes to column 0 of the next row", 0, 4, "ab\ncd", {"    ab", "cd", ""}, 1, 2},
      {"a backspace moves left without erasing", 0, 0, "abc\b\bX", {"aXc", "", ""}, 0, 2},
      {"a carriage return goes to column 0", 1, 3, "ab\rX", {"", "X  ab", ""}, 1, 1},
      {"the last column wraps", 0, 8, "abc", {"        ab", "c", ""}, 1, 1},
      {"a double-byte character that does not fit moves down", 0, 9, GBK("名"), {"", GBK("名"), ""}, 1, 2},
      {"writing past the last row scrolls", 2, 0, "x\ny", {"", "x", "y"}, 2, 1},
      {"one space over the lead blanks the whole character", 0, 0, GBK("名\r "), {"", "", ""}, 0, 1},
      {"one byte over the trail blanks the lead", 0, 0, GBK("名\bx"), {" x", "", ""}, 0, 2},
      {"a character over two halves blanks both partners", 0, 0, GBK("名字\rx名"), {GBK("x名"), "", ""}, 0, 3},
      {"a lead byte without its trail shows as one byte", 0, 0, std::string("\xB0") + "\n", {"\xB0", "", ""}, 1, 0},
  };
  for (const Case& c : cases) {
    con::ScreenModel screen(10, 3);
    screen.move(c.row, c.col);
    screen.write(c.bytes);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(screen.row_text(row), c.rows[row]) << c.what << ", row " << row;
    EXPECT_EQ(screen.cursor_row(), c.cursor_row) << c.what;
    EXPECT_EQ(screen.cursor_col(), c.cursor_col) << c.what;
    // Holds after every case: a cell is a lead exactly when the next one is a trail. The bound on
    // col + 1 makes a lead in the last column fail, as its other half has no cell.
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 10; ++col) {
        const bool lead = screen.at(row, col).part == con::CellPart::lead;
        const bool trail_follows = col + 1 < 10 && screen.at(row, col + 1).part == con::CellPart::trail;
        EXPECT_EQ(lead, trail_follows) << c.what << ": half a character at (" << row << ", " << col << ")";
      }
    }
  }
}

// A resize keeps what fits at its place, blanks the rest in the colour in
// force and asks for every row to be drawn again.
TEST(ScreenModel, ResizeKeepsWhatFitsAndMarksEveryRowForARedraw) {
  struct Case {
    const char* what;
    int cols, rows;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"larger", 14, 5, {"ab", GBK("  名x"), "", "", ""}},
      {"narrower", 4, 2, {"ab", GBK("  名")}},
      {"a double-byte character cut by the new edge goes", 3, 2, {"ab", ""}},
      {"shorter", 6, 1, {"ab"}},
  };
  for (const Case& c : cases) {
    // The old contents are ab in row 0, 名 at columns 2 and 3 of row 1, and x at column 4. At 3
    // columns only the lead of 名 would fit, so that row comes out blank; at 4 the character stays
    // and x goes.
    con::ScreenModel screen(6, 3);
    screen.write("ab");
    screen.move(1, 2);
    screen.write(GBK("名x"));
    // The last cell lies outside each of the smaller sizes, so the cursor checks at the end show
    // that resize() brings it back inside.
    screen.move(2, 5);
    screen.clear_dirty();
    // Set only after the texts are written, so 14 marks the cells resize() adds and 7 the ones it
    // keeps.
    screen.set_attr(14);
    screen.resize(c.cols, c.rows);
    ASSERT_EQ(screen.cols(), c.cols) << c.what;
    ASSERT_EQ(screen.rows(), c.rows) << c.what;
    for (int row = 0; row < c.rows; ++row) {
      EXPECT_EQ(screen.row_text(row), c.shown[row]) << c.what << ", row " << row;
      EXPECT_TRUE(screen.row_dirty(row)) << c.what << ", row " << row;
      if (c.cols > 6) {
        EXPECT_EQ(screen.at(row, 6).attr, 14) << c.what << ": a new cell";
      }
      if (row >= 3) {
        EXPECT_EQ(screen.at(row, 0).attr, 14) << c.what << ": a new row";
      }
    }
    EXPECT_TRUE(screen.any_dirty());
    EXPECT_EQ(screen.at(0, 0).attr, 7) << c.what << ": a kept cell keeps its attribute";
    EXPECT_LT(screen.cursor_row(), c.rows) << c.what;
    EXPECT_LT(screen.cursor_col(), c.cols) << c.what;
  }
}

// However narrow the console is made, a double-byte character fits in a row
// of it: each trail stands after its lead, and the dirty columns lie inside.
TEST(ScreenModel, ADoubleByteCharacterFitsAtEverySize) {
  const std::pair<int, int> sizes[] = {{1, 1}, {1, 3}, {0, 2}, {2, 1}, {3, 2}};
  for (const auto& [cols, rows] : sizes) {
    con::ScreenModel screen(20, 5);
    screen.resize(cols, rows);
    screen.write(GBK("名字x名"));
    for (int row = 0; row < screen.rows(); ++row) {
      for (int col = 0; col < screen.cols(); ++col) {
        if (screen.at(row, col).part == con::CellPart::trail) {
          EXPECT_TRUE(col > 0 && screen.at(row, col - 1).part == con::CellPart::lead)
              << cols << " x " << rows << ": a trail without its lead at (" << row << ", " << col << ")";
        }
      }
      if (screen.row_dirty(row)) {
        EXPECT_LT(screen.dirty_span(row).last, screen.cols()) << cols << " x " << rows << ", row " << row;
      }
    }
  }
}

TEST(ScreenModel, ResizeAfterAClearKeepsTheClearedCellsAttribute) {
  // Resizes once in the colour of the clear and once in another, so the second round can tell kept
  // cells from new ones.
  for (const int attr_at_resize : {7, 14}) {
    con::ScreenModel screen(4, 2);
    screen.set_attr(7);
    screen.clear();
    screen.set_attr(static_cast<std::uint16_t>(attr_at_resize));
    screen.resize(6, 3);
    EXPECT_EQ(screen.at(1, 3).attr, 7) << "kept";
    EXPECT_EQ(screen.at(1, 5).attr, attr_at_resize) << "new column";
    EXPECT_EQ(screen.at(2, 0).attr, attr_at_resize) << "new row";
    // Back at the old size, x goes to the cursor that clear() left at (0, 0). Growing again has to
    // keep it, so a resize may not take the row as still blank from the clear.
    screen.resize(4, 2);
    screen.write("x");
    screen.resize(6, 3);
    EXPECT_EQ(screen.row_text(0), "x") << "written after the clear";
  }
}

TEST(ScreenModel, ClearBlanksInTheColourInForceAndHomesTheCursor) {
  con::ScreenModel screen(5, 3);
  screen.move(2, 2);
  screen.write(GBK("名"));
  screen.set_attr(12);
  screen.clear_dirty();
  screen.clear();
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(screen.row_text(row), "");
    EXPECT_TRUE(screen.row_dirty(row));
    for (int col = 0; col < 5; ++col) EXPECT_EQ(screen.at(row, col).attr, 12);
  }
  EXPECT_EQ(screen.cursor_row(), 0);
  EXPECT_EQ(screen.cursor_col(), 0);
}

TEST(ScreenModel, OnlyChangedRowsAreDirty) {
  con::ScreenModel screen(5, 4);
  screen.clear_dirty();
  screen.move(2, 1);
  screen.write("ab");
  for (int row = 0; row < 4; ++row) EXPECT_EQ(screen.row_dirty(row), row == 2) << row;
  screen.move(0, 1);
  screen.write(GBK("■"));
  EXPECT_EQ(screen.first_dirty_row(), 0);
  EXPECT_EQ(screen.last_dirty_row(), 2);
  screen.clear_dirty();
  for (int row = 0; row < 4; ++row) EXPECT_FALSE(screen.row_dirty(row)) << row;
  EXPECT_GT(screen.first_dirty_row(), screen.last_dirty_row());
  screen.move(3, 0);
  screen.write("z");
  EXPECT_EQ(screen.first_dirty_row(), 3);
  EXPECT_EQ(screen.last_dirty_row(), 3);
  screen.clear_dirty();
  screen.move(2, 1);
  screen.write("ab");  // the same text again changes nothing
  EXPECT_FALSE(screen.any_dirty());
}

TEST(ScreenModel, ARowOfOneColumnHoldsNoDoubleByteCharacter) {
  con::ScreenModel screen(1, 2);
  screen.write(GBK("■■"));  // shows as blanks; nothing is written beyond the rows
  EXPECT_EQ(screen.at(0, 0).part, con::CellPart::single);
  EXPECT_EQ(screen.at(1, 0).part, con::CellPart::single);
  EXPECT_EQ(screen.row_text(1), "");
}

TEST(ScreenModel, ADirtyRowSaysWhichColumnsChanged) {
  // Each case: what stood on row 1 before, then a write at a column; the
  // columns that changed, both halves of a double-byte character included.
  const struct {
    const char* before;
    int col;
    const char* text;
    int first, last;
  } cases[] = {
      {"", 3, "ab", 3, 4},
      {"", 3, GBK("■"), 3, 4},
      {"  ab", 2, "xb", 2, 2},            // an unchanged cell is no change
      {GBK("  ■"), 3, "x", 2, 3},         // the trail overwritten blanks the lead
      {GBK("  ■"), 1, GBK("云"), 1, 3},   // the lead overwritten blanks the trail
      {"         z", 9, GBK("■"), 9, 9},  // no room at the row's end: a blank there, the glyph on the next row
  };
  for (const auto& c : cases) {
    con::ScreenModel screen(10, 4);
    screen.move(1, 0);
    screen.write(c.before);
    screen.clear_dirty();
    screen.move(1, c.col);
    screen.write(c.text);
    // Both ends are inclusive. With ■ at columns 2 and 3, an x at column 3 also blanks the lead at
    // 2, which makes the span 2 to 3.
    const con::ScreenModel::Span span = screen.dirty_span(1);
    EXPECT_EQ(span.first, c.first) << c.text << " at " << c.col;
    EXPECT_EQ(span.last, c.last) << c.text << " at " << c.col;
  }
  con::ScreenModel screen(10, 4);
  screen.clear_dirty();
  // An unchanged row gives an empty span, told by first being greater than last.
  EXPECT_GT(screen.dirty_span(1).first, screen.dirty_span(1).last) << "nothing changed";
}

}  // namespace
