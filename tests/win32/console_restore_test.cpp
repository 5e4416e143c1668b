// Putting the Windows console back: the restore is the
// last word on the console, and the input modes the game sets and puts back.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "console/win32/win32_console.h"

namespace {

using con::win32::ConsoleUse;

// A clock of the test's own: each pause lasts a tick of Windows' default
// timer, as Sleep(1) does there.
constexpr std::uint64_t kTickMillis = 16;
std::uint64_t fake_millis = 0;
int pauses = 0;
std::uint64_t fake_now() { return fake_millis; }
void fake_pause() {
  fake_millis += kTickMillis;
  ++pauses;
}
constexpr con::win32::WaitClock kFakeClock{fake_now, fake_pause};

// The restore waits 2 s for a drawing that does not end, by the clock: not
// 2000 pauses, which would take 31 s where a pause is a 15.6 ms tick.
TEST(Win32ConsoleRestore, TheWaitForADrawingEndsByTheClock) {
  con::win32::enter_game_mode(GetStdHandle(STD_OUTPUT_HANDLE), GetStdHandle(STD_INPUT_HANDLE));
  std::atomic<bool> drawing{false};
  std::atomic<bool> stop{false};
  std::thread held([&] {
    const ConsoleUse use;
    drawing = true;
    while (!stop) std::this_thread::yield();
  });
  while (!drawing) std::this_thread::yield();
  fake_millis = 1'000'000;
  pauses = 0;
  EXPECT_FALSE(con::win32::wait_for_drawing(2000, kFakeClock));
  EXPECT_GE(fake_millis, 1'002'000u);
  EXPECT_LT(fake_millis, 1'002'000u + kTickMillis);
  EXPECT_EQ(pauses, 125);
  stop = true;
  held.join();

  // No drawing, or one of this thread's own: no wait at all.
  pauses = 0;
  EXPECT_TRUE(con::win32::wait_for_drawing(2000, kFakeClock));
  {
    const ConsoleUse use;
    EXPECT_TRUE(con::win32::wait_for_drawing(2000, kFakeClock));
  }
  EXPECT_EQ(pauses, 0);
  con::win32::restore_console();
}

// A restore from another thread (as a Ctrl-C comes) waits for a drawing in
// progress, and no drawing follows it.
TEST(Win32ConsoleRestore, NothingIsDrawnAfterTheRestore) {
  con::win32::enter_game_mode(GetStdHandle(STD_OUTPUT_HANDLE), GetStdHandle(STD_INPUT_HANDLE));
  std::atomic<bool> restored{false};
  std::atomic<bool> stop{false};
  std::atomic<int> drawings{0};
  std::atomic<int> after_restore{0};
  std::thread game([&] {
    while (!stop) {
      const ConsoleUse use;
      if (!use.open()) continue;
      ++drawings;
      // A drawing long enough for a restore to come in the middle of it.
      for (int step = 0; step < 20000; ++step)
        if (restored) ++after_restore;
    }
  });
  while (drawings < 50) std::this_thread::yield();
  con::win32::restore_console();
  restored = true;
  const int seen = drawings;
  for (int pass = 0; pass < 1000 && drawings == seen; ++pass) std::this_thread::yield();
  stop = true;
  game.join();
  EXPECT_EQ(after_restore, 0);
  EXPECT_EQ(drawings, seen);
}

TEST(Win32ConsoleRestore, QuickEditIsOffDuringTheGameAndPutBack) {
  struct Case {
    DWORD saved, game, restored;
  };
  const Case cases[] = {
      // Windows' own default: line input, echo, QuickEdit and insert mode.
      {0x1F7, 0x1BF, 0x1F7},
      // QuickEdit already off stays off; the window events are the game's own.
      {0x0A7, 0x0AF, 0x0A7},
      // A mode read without the extended flags is put back with them, QuickEdit off.
      {0x007, 0x08F, 0x087},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(con::win32::game_input_mode(c.saved), c.game) << std::hex << c.saved;
    EXPECT_EQ(con::win32::restored_input_mode(c.saved), c.restored) << std::hex << c.saved;
  }
}

}  // namespace
