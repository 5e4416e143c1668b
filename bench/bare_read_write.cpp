// The least a program can do per key: block in read() on the terminal, then
// write 40 bytes in answer (a cursor move and a piece's cells). The
// benchmark's reference for the CPU of one key press.
//
//     bare_read_write      (runs until its terminal hangs up or a q is typed)

#include <termios.h>
#include <unistd.h>

#include <cstdio>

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
  char keys[64];
  for (ssize_t got; (got = read(0, keys, sizeof keys)) > 0;) {
    if (keys[0] == 'q') break;
    col = col == 17 ? 19 : 17;
    const int length =
        std::snprintf(answer, sizeof answer, "\x1b[05;%02dH\x1b[1;33m\xe2\x96\xa0 \xe2\x96\xa0 \x1b[06;%02dH         ",
                      col, 36 - col);
    if (write(1, answer, static_cast<std::size_t>(length)) < 0) break;
  }
  if (terminal) tcsetattr(0, TCSANOW, &saved);
  return 0;
}
