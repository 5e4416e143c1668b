// The console layer's drawing operations on the virtual console: colour
// mapping, cursor placement, text widths, erasing a cell, and the key codes.

#include "console/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "attached_console.h"
#include "console/screen_model.h"
#include "console/virtual_console.h"
#include "gbk/gbk.h"
#include "screen_check.h"

namespace {

using Console = screen_check::OnVirtualConsole;

TEST_F(Console, ColourNumbersMapToTheirAttributes) {
  struct Case {
    int number;
    std::uint16_t attr;
  };
  // 0x10005 is cut to 16 bits after the mapping: it sets 5, not the kind colour 10.
  const Case cases[] = {
      {0, 9},   {1, 12},  {2, 12},  {3, 14},  {4, 14},  {5, 10},  {6, 13},      {7, 7},     {8, 8},       {9, 9},
      {10, 10}, {11, 11}, {12, 12}, {13, 13}, {14, 14}, {15, 15}, {-1, 0xFFFF}, {300, 300}, {0x10005, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(con::color(c.number), 0) << c.number;
    EXPECT_EQ(con::screen().attr(), c.attr) << c.number;
    con::print("x");
    EXPECT_EQ(con::screen().at(0, 0).attr, c.attr) << "text written after color(" << c.number << ")";
    con::gotoxy(0, 0);
  }
}

TEST_F(Console, ColourLastsAcrossClearAndResize) {
  con::color(3);
  con::cls();
  con::set_size(60, 30);
  con::print("x");
  EXPECT_EQ(con::screen().attr(), 14);
  EXPECT_EQ(con::screen().at(0, 0).attr, 14);
}

TEST_F(Console, GotoxyTakesRowThenColumnAndRefusesPlacesOffTheBuffer) {
  con::set_size(110, 30);
  struct Case {
    int x, y;      // gotoxy's arguments
    int row, col;  // where the cursor is afterwards, starting from (1, 1)
  };
  const Case cases[] = {
      {3, 20, 3, 20}, {20, 3, 20, 3}, {0, 0, 0, 0},   {29, 109, 29, 109}, {65536 + 3, 20, 3, 20},  // cut to 16 bits
      {-1, 5, 1, 1},  {30, 0, 1, 1},  {0, 110, 1, 1}, {5, -2, 1, 1},
  };
  for (const Case& c : cases) {
    con::gotoxy(1, 1);
    con::gotoxy(c.x, c.y);
    EXPECT_EQ(con::screen().cursor_row(), c.row) << "gotoxy(" << c.x << ", " << c.y << ")";
    EXPECT_EQ(con::screen().cursor_col(), c.col) << "gotoxy(" << c.x << ", " << c.y << ")";
  }
}

TEST_F(Console, TextCoversItsGbkByteCountInColumns) {
  con::gotoxy(2, 10);
  con::print(GBK("分数:%d"), 0);
  EXPECT_EQ(con::screen().cursor_col(), 16);
  EXPECT_EQ(con::screen().text(2, 10, 6), GBK("分数:0"));
  con::gotoxy(3, 10);
  con::print(GBK("分数：%d"), 100);
  EXPECT_EQ(con::screen().cursor_col(), 19);
  EXPECT_EQ(con::screen().text(3, 10, 9), GBK("分数：100"));
  EXPECT_EQ(con::screen().at(3, 19).code, ' ');
}

// One text handed over: "%s" goes to the screen copy as it stands, another format
// through the formatter, a result longer than the formatter's stack buffer whole.
TEST_F(Console, OneTextPrintsWithEveryFormat) {
  const std::string long_text(300, 'x');
  struct Case {
    const char* format;
    const char* text;
    std::string shown;
  };
  const Case cases[] = {
      {"%s", GBK("■"), GBK("■")},
      {"%s", "", ""},
      {"[%s]", "ab", "[ab]"},
      {"%s!", long_text.c_str(), long_text + "!"},
  };
  int row = 0;
  for (const Case& c : cases) {
    con::gotoxy(row, 0);
    con::print(c.format, c.text);
    const int width = std::min(static_cast<int>(c.shown.size()), con::screen().cols());
    EXPECT_EQ(con::screen().text(row, 0, width), c.shown.substr(0, static_cast<std::size_t>(width))) << c.format;
    EXPECT_EQ(
        con::screen().cursor_col() + con::screen().cursor_row() * con::screen().cols() - row * con::screen().cols(),
        static_cast<int>(c.shown.size()))
        << c.format;
    row += 4;
  }
}

TEST_F(Console, ErasingACellWritesOneSpaceAndBlanksTheWholeCell) {
  con::gotoxy(4, 2 * 5);
  con::print("%s", GBK("■"));
  con::gotoxy(4, 2 * 6);
  con::print("%s", GBK("●"));
  con::gotoxy(4, 2 * 5);
  con::put_char(' ');
  EXPECT_EQ(con::screen().cursor_col(), 2 * 5 + 1);  // one space, no second one
  EXPECT_EQ(con::screen().text(4, 10, 4), GBK("  ●"));
  EXPECT_EQ(con::screen().at(4, 11).part, con::CellPart::single);
  EXPECT_EQ(con::screen().at(4, 11).code, ' ');
}

TEST_F(Console, PutLineEndsAtTheStartOfTheNextRow) {
  con::gotoxy(5, 7);
  con::put_line("ab");
  EXPECT_EQ(con::screen().text(5, 7, 2), "ab");
  EXPECT_EQ(con::screen().cursor_row(), 6);
  EXPECT_EQ(con::screen().cursor_col(), 0);
}

TEST_F(Console, AnExtendedKeyGivesItsPrefixThenItsCode) {
  struct Case {
    std::vector<int> codes;
  };
  const Case cases[] = {{{224, 75}}, {{224, 77}}, {{224, 80}}, {{224, 133}}, {{0, 59}}, {{0, 68}}};
  for (const Case& c : cases) {
    console.press_codes(c.codes);
    EXPECT_EQ(con::_getch(), c.codes[0]);
    EXPECT_NE(con::_kbhit(), 0) << "the second code waits";
    EXPECT_EQ(con::_getch(), c.codes[1]);
    EXPECT_EQ(con::_kbhit(), 0);
  }
}

TEST_F(Console, KbhitNeverTakesTheKey) {
  EXPECT_EQ(con::_kbhit(), 0);
  console.press({'a'});
  EXPECT_NE(con::_kbhit(), 0);
  EXPECT_NE(con::_kbhit(), 0);
  EXPECT_EQ(con::_getch(), 'a');
  EXPECT_EQ(con::_kbhit(), 0);
}

// A virtual console that notes, at each wait, what the last present showed on row 0.
class WaitWatcher : public con::VirtualConsole {
 public:
  std::vector<std::string> shown_at_waits;

  void present(con::ScreenModel& screen) override {
    VirtualConsole::present(screen);
    shown_ = screen.row_text(0);
  }
  bool woken_before(Nanos deadline) override {
    shown_at_waits.push_back(shown_);
    return VirtualConsole::woken_before(deadline);
  }
  bool read_piped_line(std::string& line) override {
    shown_at_waits.push_back(shown_);
    return VirtualConsole::read_piped_line(line);
  }

 private:
  std::string shown_;
};

// Every wait, in every backend, comes after the screen is brought up to date:
// what was drawn before it shows while the program waits.
TEST(ConsoleWaits, ComeAfterTheScreenIsUpToDate) {
  int number = 0;
  const struct {
    const char* what;
    void (*input)(WaitWatcher&);
    void (*wait)(int&);
  } cases[] = {
      {"a key", [](WaitWatcher& c) { c.press_at(5, {'a'}); }, [](int&) { con::_getch(); }},
      {"a keyboard check", [](WaitWatcher&) {}, [](int&) { con::_kbhit(); }},
      {"the countdown", [](WaitWatcher&) {},
       [](int&) {
         int t = 100;
         con::kbhit_countdown(t);
       }},
      {"a pause", [](WaitWatcher& c) { c.press_at(5, {'a'}); }, [](int&) { con::kbhit_wait(); }},
      {"a typed line", [](WaitWatcher& c) { c.type("5\n"); }, [](int& n) { con::scan_int(&n); }},
      {"a piped line", [](WaitWatcher& c) { c.pipe_input("5\n"); }, [](int& n) { con::scan_int(&n); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WaitWatcher console;
    const test_console::Attached attached(console);
    c.input(console);
    con::print("prompt");
    c.wait(number);
    ASSERT_FALSE(console.shown_at_waits.empty());
    EXPECT_EQ(console.shown_at_waits.front(), "prompt");
  }
}

// A wait that ends without a key (a resize of the window, a resume) is
// followed by a present before the next wait: the console draws anew what it
// shows from that present, not from the event.
TEST(ConsoleWaits, AnEventWithoutAKeyBringsThePresentBeforeTheNextWait) {
  struct EventConsole : con::VirtualConsole {
    bool event_pending = true;
    std::vector<std::uint64_t> presents_at_waits;
    bool woken_before(Nanos deadline) override {
      presents_at_waits.push_back(presents());
      if (std::exchange(event_pending, false)) return true;
      return VirtualConsole::woken_before(deadline);
    }
  };
  const struct {
    const char* what;
    void (*wait)();
  } cases[] = {
      {"a wait for a key", [] { con::_getch(); }},
      {"the countdown",
       [] {
         int countdown = 100;
         con::kbhit_countdown(countdown);
       }},
      {"a pause", [] { con::kbhit_wait(); }},
  };
  for (const auto& c : cases) {
    EventConsole console;
    const test_console::Attached attached(console);
    console.press_at(5, {'a'});
    c.wait();
    ASSERT_GE(console.presents_at_waits.size(), 2u) << c.what;
    EXPECT_GT(console.presents_at_waits[1], console.presents_at_waits[0]) << c.what;
  }
}

// Detaching leaves the console with the last screen, before the screen copy
// starts afresh: a backend places its cursor or keeps its last frame so.
TEST(ConsoleLayer, DetachingLeavesTheConsoleWithTheLastScreen) {
  struct LeftConsole : con::VirtualConsole {
    std::vector<std::string> left;  // row 2 at each leave
    void leave(con::ScreenModel& screen) override { left.push_back(screen.text(2, 4, 4)); }
  } console;
  {
    const test_console::Attached attached(console);
    con::gotoxy(2, 4);
    con::print("last");
    EXPECT_TRUE(console.left.empty());
  }
  EXPECT_EQ(console.left, std::vector<std::string>{"last"});
}

}  // namespace
