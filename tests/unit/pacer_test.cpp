// The pace of the keyboard check on a simulated clock: the times at which a
// piece falls, run through the real drop loop and console layer on the
// virtual console, whose time passes only while the layer waits. A step is
// the time of the 14999 keyboard checks between two falls.

#include "console/pacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "attached_console.h"
#include "console/console.h"
#include "console/screen_model.h"
#include "core/drop_loop.h"
#include "core_well.h"
#include "gbk/gbk.h"

namespace {

using Nanos = std::chrono::nanoseconds;
using namespace std::chrono_literals;

constexpr Nanos kPace = con::Pacer::kCheckPace;
constexpr std::int64_t kStep = 14999;  // checks between two falls
constexpr int kO = 5;                  // falls straight down in well columns 9 and 10

// A virtual console that notes, at every present, where the falling O stands,
// and that can stall once (a slow terminal, a suspended process).
class TimedConsole : public core_well::SnapshotConsole {
 public:
  struct Shown {
    Nanos at;
    int row;  // the O's top row on screen, -1 while none shows
  };
  std::vector<Shown> shown;

  int stall_after_row = -1;  // the stall comes once the O shows at this row
  Nanos stall{0};
  bool stall_in_wait = false;  // in the wait that follows, not in the present

  void present(con::ScreenModel& screen) override {
    SnapshotConsole::present(screen);
    int row = -1;
    for (int r = 27; r >= 0; --r)
      if (screen.text(r, 18, 2) == GBK("■")) row = r;  // well column 9
    if (shown.empty() || shown.back().row != row) shown.push_back({now(), row});
    if (row == stall_after_row && stall.count() && !stall_in_wait) take_stall();
  }

  bool woken_before(Nanos deadline) override {
    const bool input = VirtualConsole::woken_before(deadline);
    if (!shown.empty() && shown.back().row == stall_after_row && stall_in_wait) take_stall();
    return input;
  }

 private:
  void take_stall() {
    advance(stall);
    stall = Nanos{0};
  }
};

class KeyPace : public ::testing::Test {
 protected:
  void SetUp() override {
    con::set_size(60, 30);
    core_well::reset_game_state();
  }

  // One O from the spawn place to the floor, with keys scripted beforehand;
  // the times it showed at each row, in checks since the piece began.
  std::vector<std::int64_t> fall(const std::vector<std::pair<std::uint64_t, int>>& keys = {}) {
    for (const auto& [at, code] : keys) console.press_at(at, {code});
    start_ = console.now();
    console.shown.clear();
    core_well::lay_out_empty_well();
    game::nn = kO;
    EXPECT_EQ(game::start_game(), game::PieceEnd::locked);
    std::vector<std::int64_t> at;
    // To the nearest check: a present after a key comes at the key's time,
    // a little before the time of the check that sees it.
    for (const auto& s : console.shown)
      if (s.row >= 0) at.push_back((s.at - start_ + kPace / 2) / kPace);
    return at;
  }

  // Arrival times of rows 0, 1, 2, ... when every step is whole.
  static std::vector<std::int64_t> whole_steps(std::int64_t first = 0, int rows = 26) {
    std::vector<std::int64_t> at;
    for (int row = 0; row < rows; ++row) at.push_back(row == 0 ? 0 : first + (row - 1) * kStep);
    return at;
  }

  TimedConsole console;
  const test_console::Attached attached{console};
  Nanos start_{0};
};

std::string shown_rows(const std::vector<std::int64_t>& at) {
  std::string text;
  for (std::size_t row = 0; row < at.size(); ++row) text += std::to_string(row) + "@" + std::to_string(at[row]) + " ";
  return text;
}

// A fresh layer's first piece, and the first piece after a wait for a key
// (the menu, R, the answer y), stays at row 0 a whole step; so does a piece
// whose wait for a key was so short that the schedule still stood.
TEST_F(KeyPace, TheFirstPieceStaysAtRowZeroAWholeStep) {
  EXPECT_EQ(fall(), whole_steps(kStep)) << "a fresh layer";
  const struct {
    const char* what;
    std::uint64_t key_after;  // checks after the last fall
  } waits[] = {{"a menu answered after a minute", 1'800'000}, {"a key a few milliseconds after the last check", 90}};
  for (const auto& wait : waits) {
    SCOPED_TRACE(wait.what);
    console.press_at(wait.key_after, {'1'});
    con::_getch();
    const auto at = fall();
    EXPECT_EQ(at, whole_steps(kStep)) << shown_rows(at);
  }
}

// A stall, in a present or in a sleep that ends late, delays the fall that
// was due, and the steps after it are whole again: lost time is not made up.
TEST_F(KeyPace, AStallIsNotMadeUpByHurrying) {
  const struct {
    const char* what;
    bool in_wait;
  } cases[] = {{"a present that takes 3 s", false}, {"a sleep that ends 3 s late", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    console.stall_after_row = 3;
    console.stall = 3s;
    console.stall_in_wait = c.in_wait;
    const auto at = fall();
    ASSERT_EQ(at.size(), 26u) << shown_rows(at);
    EXPECT_EQ(at[2], 2 * kStep) << shown_rows(at);
    EXPECT_EQ(at[3], 3 * kStep + (3s + kPace / 2) / kPace) << shown_rows(at);  // the stall to the nearest check
    for (std::size_t row = 4; row < at.size(); ++row) EXPECT_EQ(at[row] - at[row - 1], kStep) << shown_rows(at);
  }
}

// A pause keeps what was left of the countdown: S 0.2 s after a fall and a
// key that does nothing 2.67 s later give the next fall 0.3 s after that key.
TEST_F(KeyPace, APauseKeepsTheRestOfTheCountdown) {
  constexpr std::int64_t kS = kStep + 6000;  // S at the 6000th check after the first fall
  constexpr std::int64_t kX = kS + 80'000;   // 'x' 2.67 s later
  const auto at = fall({{kS, 'S'}, {kX, 'x'}});
  ASSERT_EQ(at.size(), 26u);
  EXPECT_EQ(at[1], kStep);
  // The 6000 checks before the pause, one for S and one for 'x' waiting, and the rest.
  EXPECT_EQ(at[2], kX + 1 + (kStep - 6000 - 1)) << shown_rows(at);
  EXPECT_EQ(at[3], at[2] + kStep);
}

// Keys that do nothing, however fast, neither hurry nor hold up the falls.
TEST_F(KeyPace, KeysKeepTheFallsOnTime) {
  const struct {
    const char* what;
    std::uint64_t every;  // checks between two keys
  } cases[] = {{"30 a second", 1000}, {"60 a second", 500}, {"1000 a second", 30}, {"at every check", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<std::uint64_t, int>> keys;
    for (std::uint64_t at = c.every; at < 25 * kStep; at += c.every) keys.push_back({at, 'k'});
    const auto at = fall(keys);
    EXPECT_EQ(at, whole_steps(kStep)) << shown_rows(at);
  }
}

}  // namespace
