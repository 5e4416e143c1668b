#pragma once
// Checks a screen copy against a table of the texts a screen draws, and runs
// the front end on a virtual console attached to the console layer.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "attached_console.h"
#include "console/console.h"
#include "console/screen_model.h"
#include "console/virtual_console.h"

namespace screen_check {

// One text on screen: where it starts, the attribute it shows in and its GBK bytes.
struct Item {
  int row;
  int col;
  int attr;
  std::string text;
};

// Each item stands at its place in its attribute, a GBK byte to a column, and
// every cell that no item covers is blank.
inline void expect_screen(const con::ScreenModel& screen, const std::vector<Item>& items) {
  std::vector<bool> covered(static_cast<std::size_t>(screen.rows()) * screen.cols(), false);
  for (const Item& item : items) {
    const int width = static_cast<int>(item.text.size());
    EXPECT_EQ(screen.text(item.row, item.col, width), item.text) << "at (" << item.row << ", " << item.col << ")";
    for (int col = item.col; col < item.col + width && col < screen.cols(); ++col) {
      EXPECT_EQ(screen.at(item.row, col).attr, item.attr) << "at (" << item.row << ", " << col << ")";
      covered[static_cast<std::size_t>(item.row) * screen.cols() + col] = true;
    }
  }
  for (int row = 0; row < screen.rows(); ++row) {
    for (int col = 0; col < screen.cols(); ++col) {
      if (!covered[static_cast<std::size_t>(row) * screen.cols() + col]) {
        EXPECT_EQ(screen.at(row, col).code, ' ') << "stray text at (" << row << ", " << col << ")";
      }
    }
  }
}

// The key codes of typed text, one a byte; "\n" is the Enter key (13).
inline std::vector<int> keys_of(const std::string& text) {
  std::vector<int> keys;
  for (unsigned char byte : text) keys.push_back(byte == '\n' ? 13 : byte);
  return keys;
}

inline std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Presses the keys one after another; a prefix (0 or 224) and the code after
// it are one key press.
inline void press_all(con::VirtualConsole& console, const std::vector<int>& codes) {
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if ((codes[i] == 0 || codes[i] == 224) && i + 1 < codes.size()) {
      console.press_codes({codes[i], codes[i + 1]});
      ++i;
    } else {
      console.press({codes[i]});
    }
  }
}

// A virtual console attached to the layer for the length of a test.
class OnVirtualConsole : public ::testing::Test {
 protected:
  con::VirtualConsole console;
  const test_console::Attached attached{console};
};

}  // namespace screen_check
