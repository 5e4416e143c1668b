// The least a falling-block game can do per gravity step: sleep in poll() on
// the terminal until 0.5 s have passed, then write 40 bytes (a cursor move and
// a piece's cells). A key ends the sleep early and is read and dropped. The
// benchmark's reference for the CPU of one untouched gravity step.
//
//     bare_poll_write      (runs until its terminal hangs up or a q is typed)

#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace {

long long now_ms() {
  timespec clock{};
  clock_gettime(CLOCK_MONOTONIC, &clock);
  return clock.tv_sec * 1000LL + clock.tv_nsec / 1'000'000;
}

}  // namespace

int main() {
  termios saved{};
  const bool terminal = tcgetattr(0, &saved) == 0;
  if (terminal) {
    termios raw = saved;
    cfmakeraw(&raw);
    tcsetattr(0, TCSANOW, &raw);
  }
  // 40 bytes: the cursor to a row and column, the colour, two cells, a blank.
  char step[41];
  long long next = now_ms() + 500;
  bool running = true;
  for (int row = 1; running; row = row % 20 + 1) {
    for (long long left; running && (left = next - now_ms()) > 0;) {
      pollfd input{0, POLLIN, 0};
      char key;
      if (poll(&input, 1, static_cast<int>(left)) > 0) running = read(0, &key, 1) > 0 && key != 'q';
    }
    next += 500;
    const int length =
        std::snprintf(step, sizeof step, "\x1b[%02d;17H\x1b[1;33m\xe2\x96\xa0 \xe2\x96\xa0 \x1b[%02d;17H         ", row,
                      row % 20 + 1);
    if (running && write(1, step, static_cast<std::size_t>(length)) < 0) running = false;
  }
  if (terminal) tcsetattr(0, TCSANOW, &saved);
  return 0;
}
