// The least a program that also waits on a deadline can do per key: sleep in
// poll() on the terminal until a key or the next 0.5 s deadline, read the key
// and write 40 bytes in answer (a cursor move and a piece's cells); at the
// deadline, write 40 bytes as a gravity step. The benchmark's reference for
// the CPU of one key press of a game whose piece also falls on its own.
//
//     bare_poll_read_write      (runs until its terminal hangs up or a q is typed)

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
  char answer[41];
  int col = 17;
  int row = 1;
  long long next = now_ms() + 500;
  for (;;) {
    const long long left = next - now_ms();
    pollfd input{0, POLLIN, 0};
    const int ready = poll(&input, 1, left > 0 ? static_cast<int>(left) : 0);
    int length;
    if (ready > 0) {
      char keys[64];
      const ssize_t got = read(0, keys, sizeof keys);
      if (got <= 0 || keys[0] == 'q') break;
      col = col == 17 ? 19 : 17;
      length = std::snprintf(answer, sizeof answer,
                             "\x1b[05;%02dH\x1b[1;33m\xe2\x96\xa0 \xe2\x96\xa0 \x1b[06;%02dH         ", col, 36 - col);
    } else if (ready == 0) {
      next += 500;
      row = row % 20 + 1;
      length =
          std::snprintf(answer, sizeof answer,
                        "\x1b[%02d;17H\x1b[1;33m\xe2\x96\xa0 \xe2\x96\xa0 \x1b[%02d;17H         ", row, row % 20 + 1);
    } else {
      continue;  // a signal
    }
    if (write(1, answer, static_cast<std::size_t>(length)) < 0) break;
  }
  if (terminal) tcsetattr(0, TCSANOW, &saved);
  return 0;
}
