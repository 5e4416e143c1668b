// The cost of the drop loop's own work, measured on the virtual console, whose
// clock is simulated, so that nothing sleeps: what a piece's whole fall costs
// (its countdowns taken in one layer call each), what one keyboard check
// costs, and what a pass that moves a piece costs.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "console/console.h"
#include "console/game_screen.h"
#include "console/virtual_console.h"
#include "core/drop_loop.h"
#include "core/game.h"
#include "core/pieces.h"

namespace {

constexpr int kO = 5;  // the kind that falls straight to the floor
constexpr int kT = 0;

// A fresh game screen of the game's size on the virtual console.
void set_up(con::VirtualConsole& console) {
  con::attach(&console);
  con::set_size(60, 30);
  game::init_dia();
  con::inter_face();
}

// One O piece falls untouched from the spawn place to the floor and locks:
// every gravity step's countdown, with no sleeping in between.
void BM_PieceFallsToTheFloor(benchmark::State& state) {
  con::VirtualConsole console;
  set_up(console);
  double steps = 0;  // 14999 keyboard checks each
  for (auto _ : state) {
    state.PauseTiming();
    con::inter_face();
    game::nn = kO;
    const std::uint64_t before = console.checks();
    state.ResumeTiming();
    benchmark::DoNotOptimize(game::start_game());
    steps += static_cast<double>(console.checks() - before) / 14999;
  }
  state.counters["time_per_step"] =
      benchmark::Counter(steps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  con::attach(nullptr);
}
BENCHMARK(BM_PieceFallsToTheFloor)->Unit(benchmark::kMillisecond);

// One keyboard check through the console layer with no key waiting.
void BM_KeyboardCheck(benchmark::State& state) {
  con::VirtualConsole console;
  set_up(console);
  for (auto _ : state) benchmark::DoNotOptimize(con::_kbhit());
  con::attach(nullptr);
}
BENCHMARK(BM_KeyboardCheck);

// The work of one sideways move and the pass after it: the placement test,
// the erase at the old place and the drawing at the new one, into the
// screen copy. A T goes right and left by turns in the middle of the well.
void BM_SidewaysMovePass(benchmark::State& state) {
  con::VirtualConsole console;
  set_up(console);
  const int row = 10;
  int col = 8;
  int step = 1;
  for (auto _ : state) {
    if (game::pd(kT, 0, row, col + step)) {
      game::draw_kong(kT, 0, row, col);
      col += step;
    }
    con::color(14);
    game::draw_dia(kT, 0, row, col);
    step = -step;
  }
  con::attach(nullptr);
}
BENCHMARK(BM_SidewaysMovePass);

}  // namespace

BENCHMARK_MAIN();
