// The processor time a program spends only on sleeping and waking at a given
// pace, on this machine: the floor under the CPU share of any program that
// wakes that often, whatever it does when awake.
//
//     yunjie_wake_cost [milliseconds per sleep, default 20] [seconds, default 5]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

int main(int argc, char** argv) {
  const int slice_ms = argc > 1 ? std::atoi(argv[1]) : 20;
  const double seconds = argc > 2 ? std::atof(argv[2]) : 5.0;
  if (slice_ms <= 0 || seconds <= 0) {
    std::fprintf(stderr, "usage: %s [milliseconds per sleep] [seconds]\n", argv[0]);
    return 2;
  }
  const auto slice = std::chrono::milliseconds(slice_ms);
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpu_start = std::clock();
  long wakes = 0;
  for (auto next = start + slice; next - start < std::chrono::duration<double>(seconds); next += slice, ++wakes)
    std::this_thread::sleep_until(next);
  const double cpu = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("sleeping %d ms at a time: %ld wakes in %.2f s, CPU %.3f%% of one core, %.1f us per wake\n", slice_ms,
              wakes, wall, cpu / wall * 100, wakes > 0 ? cpu / wakes * 1e6 : 0.0);
  return 0;
}
