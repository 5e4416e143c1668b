// Both help pages item by item, and the key press that ends a page.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "attached_console.h"
#include "console/console.h"
#include "console/screen_model.h"
#include "screen_check.h"
#include "start_screen.h"

namespace {

using namespace screen_check;
using Sizes = std::vector<std::pair<int, int>>;

TEST(HelpPages, EachPageDrawsItsItemsOnAClearedConsoleOf100By30) {
  struct Case {
    const char* answer;
    std::vector<Item> items;
  };
  const Case cases[] = {{"2\n", key_help_items()}, {"3\n", rules_items()}};
  for (const Case& c : cases) {
    con::VirtualConsole console;
    const test_console::Attached attached(console);
    console.type(c.answer);
    EXPECT_EQ(run_until_script_ends(), kStillWaiting) << c.answer;
    EXPECT_EQ(console.size_requests(), (Sizes{{110, 30}, {100, 30}})) << c.answer;
    EXPECT_EQ(con::screen().cols(), 100);
    EXPECT_EQ(con::screen().rows(), 30);
    EXPECT_TRUE(con::screen().cursor_visible());
    {
      SCOPED_TRACE(c.answer);
      expect_screen(con::screen(), c.items);
    }
  }
}

// Any key ends the page, and the fresh start screen then waits: Enter alone
// keeps it waiting, so a key that leaked into its typed line would show.
TEST(HelpPages, AnyKeyEndsThePageAndIsUsedUp) {
  const std::vector<int> keys[] = {{'a'}, {'7'}, {'3'}, {' '}, {13}, {27}, {224, 72}, {224, 75}, {0, 59}, {224, 134}};
  for (const char* answer : {"2\n", "3\n"}) {
    for (const std::vector<int>& key : keys) {
      con::VirtualConsole console;
      const test_console::Attached attached(console);
      console.type(answer);
      console.press_codes(key);
      console.type("\n");
      const std::string what = std::string(answer) + " then key " + std::to_string(key.back());
      EXPECT_EQ(run_until_script_ends(), kStillWaiting) << what;
      EXPECT_EQ(console.size_requests(), (Sizes{{110, 30}, {100, 30}, {110, 30}})) << what;
      {
        SCOPED_TRACE(what);
        expect_screen(con::screen(), start_screen_items(""));
      }
    }
  }
}

// A two-code key ends a page on its first code; its second code ends the
// next page at once.
TEST(HelpPages, TheSecondCodeOfAKeyEndsTheNextPage) {
  const char* pages[][2] = {{"2\n", "3\n"}, {"3\n", "2\n"}, {"2\n", "2\n"}};
  for (const auto& page : pages) {
    con::VirtualConsole console;
    const test_console::Attached attached(console);
    console.type(page[0]);
    console.press_arrow(con::VirtualConsole::kUp);
    console.type(page[1]);
    const std::string what = std::string(page[0]) + " then " + page[1];
    EXPECT_EQ(run_until_script_ends(), kStillWaiting) << what;
    EXPECT_EQ(console.size_requests(), (Sizes{{110, 30}, {100, 30}, {110, 30}, {100, 30}, {110, 30}})) << what;
    {
      SCOPED_TRACE(what);
      expect_screen(con::screen(), start_screen_items(""));
    }
    EXPECT_EQ(con::_kbhit(), 0) << what;
  }
}

TEST(HelpPages, AnAnswerOutsideTheMenuAfterAPageEndsTheProgram) {
  for (const char* answer : {"2\n", "3\n"}) {
    con::VirtualConsole console;
    const test_console::Attached attached(console);
    console.type(answer);
    console.press({'k'});
    console.type("0\n");
    EXPECT_EQ(run_until_script_ends(), 0) << answer;
    {
      SCOPED_TRACE(answer);
      expect_screen(con::screen(), start_screen_items("0"));
    }
  }
}

}  // namespace
