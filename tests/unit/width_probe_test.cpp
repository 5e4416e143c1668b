/*
 * Checks how the width of an ambiguous character is read from a terminal's cursor report, ESC [
 * row ; column R. answer_complete() tells whether a whole report is there,
 * ambiguous_width_from_answer() turns its column into 1 or 2, and take_late_answer() picks a
 * report out of the typed keys.
 */
#include "console/width_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ProbeCase {
  const char* what;
  std::string answer;
  bool complete;
  int width;
};

TEST(WidthProbe, DecidesFromTheCursorReport) {
  // Column 2 in the report means the character took one column, 3 that it took two. Another
  // column, such as 7, and a missing or broken report give 1.
  const ProbeCase cases[] = {
      {"one column", "\x1b[12;2R", true, 1},
      {"two columns", "\x1b[12;3R", true, 2},
      {"no answer", "", false, 1},
      {"cut short", "\x1b[12;3", false, 1},
      {"typed keys before the report", "ab\x1b[5;3R", true, 2},
      {"an arrow key, then the report", "\x1b[A\x1b[1;2R", true, 1},
      {"garbage", "\x1b[;R\x1b[x;3R", false, 1},
      {"an odd column", "\x1b[1;7R", true, 1},
  };
  for (const ProbeCase& c : cases) {
    EXPECT_EQ(con::answer_complete(c.answer), c.complete) << c.what;
    EXPECT_EQ(con::ambiguous_width_from_answer(c.answer), c.width) << c.what;
  }
}

TEST(WidthProbe, TakesALateAnswerOutOfTheKeys) {
  const int kArrow = -259;  // a key without a character
  const struct {
    const char* what;
    std::vector<int> keys;
    bool taken;
    std::string report;
    std::vector<int> left;
  } cases[] = {
      {"the report alone", {27, '[', '1', ';', '3', 'R'}, true, "\x1b[1;3R", {}},
      {"among typed keys", {'4', 27, '[', '9', ';', '2', 'R', 13}, true, "\x1b[9;2R", {'4', 13}},
      {"a lone Esc and keys stay", {27, 'a', 'b'}, false, "", {27, 'a', 'b'}},
      {"Esc then an arrow stays", {27, kArrow}, false, "", {27, kArrow}},
      {"a report cut short stays", {27, '[', '1', ';'}, false, "", {27, '[', '1', ';'}},
      {"another control sequence stays", {27, '[', '2', '~'}, false, "", {27, '[', '2', '~'}},
  };
  for (const auto& c : cases) {
    // A copy, as take_late_answer() removes the report in place; of the eight keys in the second
    // case, 4 and 13 stay, in their order.
    std::vector<int> keys = c.keys;
    std::string report;
    EXPECT_EQ(con::take_late_answer(keys, report), c.taken) << c.what;
    EXPECT_EQ(report, c.report) << c.what;
    EXPECT_EQ(keys, c.left) << c.what;
  }
}

}  // namespace
