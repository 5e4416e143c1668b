// A run of many fresh start sequences keeps its stack and its memory flat:
// each help page hands back to the loop at the top instead of calling the
// start sequence from inside itself. A binary of its own, as it counts every
// allocation of the program through its own operator new and delete.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "attached_console.h"
#include "console/console.h"
#include "console/virtual_console.h"
#include "frontend/flow.h"

namespace {

// Live allocations of this test program, counted by the operators below.
std::atomic<long> live_allocations{0};

void* allocate(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  ++live_allocations;
  return block;
}

void release(void* block) {
  if (block == nullptr) return;
  --live_allocations;
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }

namespace {

// Enough rounds that a frame or an allocation kept per round shows far beyond
// the bounds below: a start sequence called from a help page grows the stack
// by some hundred bytes a round.
constexpr int kFreshStarts = 5000;
constexpr int kWarmUpRounds = 500;

TEST(FreshStarts, FiveThousandKeepStackAndMemoryFlat) {
  con::VirtualConsole console;
  const test_console::Attached attached(console);
  // Each round answers the menu with 2 or 3 and leaves the page with a key;
  // the keys are handed over one round at a time, as the waits come.
  int waits = 0;
  int rounds = 0;
  std::uintptr_t first_frame = 0, last_frame = 0;
  long allocations_at_warm_up = 0, allocations_at_end = 0;
  console.on_wait = [&] {
    const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (waits++ == 0) first_frame = frame;
    last_frame = frame;
    if (console.keys_left() > 0) return;
    if (rounds == kWarmUpRounds) allocations_at_warm_up = live_allocations;
    if (rounds < kFreshStarts) {
      console.type(rounds % 2 == 0 ? "2\n" : "3\n");
      console.press({'k'});
    } else {
      allocations_at_end = live_allocations;
      console.type("0\n");
    }
    ++rounds;
  };
  EXPECT_EQ(frontend::run_program(), 0);
  console.on_wait = nullptr;

  EXPECT_EQ(rounds, kFreshStarts + 1);
  EXPECT_EQ(console.size_requests().size(), 2u * kFreshStarts + 1);  // 110 x 30 for each start, 100 x 30 per page
  const std::uintptr_t depth = first_frame > last_frame ? first_frame - last_frame : last_frame - first_frame;
  EXPECT_LT(depth, 4096u) << "the stack grew between the first and the last wait";
  EXPECT_LE(allocations_at_end - allocations_at_warm_up, 8) << "allocations still live keep growing";
}

}  // namespace
