// The start screen item by item, and what each menu answer does.

#include "start_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "attached_console.h"
#include "console/console.h"
#include "console/screen_model.h"
#include "frontend/flow.h"
#include "screen_check.h"

namespace {

using namespace screen_check;
using Sizes = std::vector<std::pair<int, int>>;

using StartScreen = OnVirtualConsole;

TEST_F(StartScreen, DrawsEveryItemAtItsPlaceAndWaitsAtColumn46) {
  // No key is scripted here, so the menu's first read throws ScriptEnd, which
  // run_until_script_ends() turns into kStillWaiting, and the screen stays as it was drawn.
  ASSERT_EQ(run_until_script_ends(), kStillWaiting);
  const con::ScreenModel& screen = con::screen();
  EXPECT_EQ(console.size_requests(), (Sizes{{110, 30}}));
  ASSERT_EQ(screen.cols(), 110);
  ASSERT_EQ(screen.rows(), 30);
  expect_screen(screen, start_screen_items());
  EXPECT_EQ(screen.cursor_row(), 21);
  EXPECT_EQ(screen.cursor_col(), 46);
  EXPECT_EQ(screen.attr(), 14);                     // the typed answer's colour
  EXPECT_TRUE(screen.cursor_visible());             // the start screen leaves the cursor alone
  EXPECT_LE(std::strlen(frontend::kCredits), 40u);  // the credits line ends before column 110
}

TEST_F(StartScreen, DrawsOverWhatTheConsoleShowsInsideTheBox) {
  // Row 14 lies inside the box, between the menu items in rows 12 and 17. The text is printed
  // before the program runs and has to be there afterwards in attribute 7, so the program may not
  // clear the screen before it draws.
  con::gotoxy(14, 30);
  con::print("kept");
  ASSERT_EQ(run_until_script_ends(), kStillWaiting);
  std::vector<Item> items = start_screen_items();
  items.push_back({14, 30, 7, "kept"});
  expect_screen(con::screen(), items);
}

// Which screen the run leaves showing.
enum class Shows { start_screen, key_help, rules };

struct MenuCase {
  const char* what;
  std::vector<int> keys;  // typed on the keyboard
  int exit_code;          // or kStillWaiting
  Shows shows;
  std::string echoed;           // the answer shown from (21, 46) on the start screen
  // Each Enter moves the echo down a row from 21, so a 4 typed after two of them shows at (23, 0)
  // and needs an entry here.
  std::vector<Item> more = {};  // further texts the keys leave on screen
  Sizes sizes = {{110, 30}};    // the console sizes asked for, in order
  // Null means the keyboard is used; an empty string is a pipe that ends at once. The test
  // therefore looks at the pointer and not at the length.
  const char* piped = nullptr;  // standard input as a pipe instead
};

// In the 2x case the 2 opens the key help at 100 x 30 and x stays pending. The key k leaves that
// page, the menu is drawn again at 110 x 30, and its read meets the x, which is no number, so the
// program ends with 0. Nothing is echoed on the fresh screen, as the x was typed on the one
// before.
const MenuCase kMenuCases[] = {
    {"4 quits", keys_of("4\n"), 0, Shows::start_screen, "4"},
    {"0", keys_of("0\n"), 0, Shows::start_screen, "0"},
    {"5", keys_of("5\n"), 0, Shows::start_screen, "5"},
    {"-1", keys_of("-1\n"), 0, Shows::start_screen, "-1"},
    {"42", keys_of("42\n"), 0, Shows::start_screen, "42"},
    {"a word", keys_of("abc\n"), 0, Shows::start_screen, "abc"},
    {"the end of input", {4}, 0, Shows::start_screen, ""},
    {"the end of piped input", {}, 0, Shows::start_screen, "", {}, {{110, 30}}, ""},
    {"a piped answer is not echoed", {}, 0, Shows::start_screen, "", {}, {{110, 30}}, "9\n"},
    {"Enter alone keeps waiting", keys_of("\n"), kStillWaiting, Shows::start_screen, ""},
    {"blanks keep waiting", keys_of("   \n"), kStillWaiting, Shows::start_screen, "   "},
    {"a number after Enter and blanks", keys_of("\n  \n4\n"), 0, Shows::start_screen, "", {{23, 0, 14, "4"}}},
    {"3 after blanks opens the rules", keys_of("  3\n"), kStillWaiting, Shows::rules, "", {}, {{110, 30}, {100, 30}}},
    {"2 opens the key help", keys_of("2\n"), kStillWaiting, Shows::key_help, "", {}, {{110, 30}, {100, 30}}},
    {"2x: the fresh menu meets the x",
     keys_of("2x\n") + std::vector<int>{'k'},
     0,
     Shows::start_screen,
     "",
     {},
     {{110, 30}, {100, 30}, {110, 30}}},
    {"a piped 3 opens the rules", {}, kStillWaiting, Shows::rules, "", {}, {{110, 30}, {100, 30}}, "3\n"},
};

TEST(MenuAnswers, EachAnswerDoesWhatItSays) {
  for (const MenuCase& c : kMenuCases) {
    // A console of its own for each case, so keys left over from one can't answer the next.
    con::VirtualConsole console;
    const test_console::Attached attached(console);
    if (c.piped) console.pipe_input(c.piped);
    press_all(console, c.keys);
    EXPECT_EQ(run_until_script_ends(), c.exit_code) << c.what;
    EXPECT_EQ(console.size_requests(), c.sizes) << c.what;
    std::vector<Item> items = c.shows == Shows::key_help ? key_help_items()
                              : c.shows == Shows::rules  ? rules_items()
                                                         : start_screen_items(c.echoed);
    items.insert(items.end(), c.more.begin(), c.more.end());
    {
      SCOPED_TRACE(c.what);
      expect_screen(con::screen(), items);
    }
  }
}

}  // namespace
