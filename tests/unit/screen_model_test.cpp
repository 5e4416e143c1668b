#include "console/screen_model.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenModel, DoubleByteCharacterTakesTwoColumns) {
  con::ScreenModel screen(20, 5);
  screen.move(1, 3);
  screen.write("■x");
  EXPECT_EQ(screen.at(1, 3).part, con::CellPart::lead);
  EXPECT_EQ(screen.at(1, 4).part, con::CellPart::trail);
  EXPECT_EQ(screen.text(1, 3, 3), "■x");
  EXPECT_EQ(screen.cursor_col(), 6);
}

}  // namespace
