// Putting the Windows console back: the restore is the
// last word on the console, and the input modes the game sets and puts back.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "console/win32/win32_console.h"

namespace {

using con::win32::ConsoleUse;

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
