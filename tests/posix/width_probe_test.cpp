/*
 * Feeds raw terminal bytes through con::KeyDecoder and offers the decoded events, in order, to
 * con::ambiguous_width_from until one gives a nonzero width; 0 means that no event decided.
 */
#include "console/posix/width_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The terminal's answer, decoded as the keys are: the first report decides.
int width_from_answer(const std::string& answer) {
  con::KeyDecoder decoder;
  std::vector<con::KeyEvent> events;
  decoder.feed(answer.data(), answer.size(), events);
  for (const con::KeyEvent& event : events)
    if (const int width = con::ambiguous_width_from(event)) return width;
  return 0;
}

// The report's column decides: 2 gives width 1 and 3 gives 2, while an unexpected 7 falls back to
// 1.
TEST(WidthProbe, DecidesFromTheCursorReport) {
  const struct {
    const char* what;
    std::string answer;
    int width;  // 0: no answer yet
  } cases[] = {
      {"one column", "\x1b[2;2R", 1},
      {"two columns", "\x1b[2;3R", 2},
      {"no answer", "", 0},
      {"cut short", "\x1b[2;3", 0},
      {"typed keys before the report", "ab\x1b[5;3R", 2},
      {"an arrow key, then the report", "\x1b[A\x1b[12;2R", 1},
      {"F3 with a modifier is no report", "\x1b[1;3R", 0},
      {"garbage", "\x1b[;R\x1b[x;3R", 0},
      {"an odd column", "\x1b[2;7R", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(width_from_answer(c.answer), c.width) << c.what;
}

}  // namespace
