// The least a program can do to show a screen: read the bytes of the game's
// first screen from a file and write them to the terminal in one write().
// The reference of terminal_figures.py for the start to the whole first
// screen, built with the game's own link options.
//
//     one_write FILE

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  static char bytes[1 << 16];
  const int file = open(argv[1], O_RDONLY);
  if (file < 0) return 1;
  const ssize_t size = read(file, bytes, sizeof bytes);
  close(file);
  if (size <= 0) return 1;
  return write(1, bytes, static_cast<size_t>(size)) == size ? 0 : 1;
}
