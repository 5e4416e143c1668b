#include "console/width_probe.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ProbeCase {
  const char* what;
  std::string answer;
  bool complete;
  int width;
};

TEST(WidthProbe, DecidesFromTheCursorReport) {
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

}  // namespace
