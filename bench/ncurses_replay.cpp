// ncurses' own output for given screens: draws each screen with ncurses on a
// terminal of the given type and says how many bytes ncurses wrote for it.
// The benchmark's reference for the bytes an update needs, from a painter
// that is not ours.
//
//     ncurses_replay TERM ROWS COLS < frames
//
// A frame is a line with its name, then one line per row of the screen (its
// characters, a wide character once), then one line per row of colours, one
// character for each character of the row: 0-9 and a-f for the sixteen
// foreground colours, '.' for the default. Prints "name bytes" per frame.

#include <curses.h>
#include <sys/stat.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <iostream>
#include <string>
#include <vector>

namespace {

int colour_pair(char code) {
  if (code >= '0' && code <= '9') return 1 + (code - '0');
  if (code >= 'a' && code <= 'f') return 11 + (code - 'a');
  return 0;
}

long written(std::FILE* out) {
  std::fflush(out);
  struct stat info {};
  return fstat(fileno(out), &info) == 0 ? static_cast<long>(info.st_size) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s TERM ROWS COLS < frames\n", argv[0]);
    return 2;
  }
  std::setlocale(LC_ALL, "C.UTF-8");
  // The output is a file: ncurses takes the screen's size from these.
  setenv("LINES", argv[2], 1);
  setenv("COLUMNS", argv[3], 1);
  std::FILE* out = std::tmpfile();
  std::FILE* in = std::fopen("/dev/null", "r");
  SCREEN* screen = out && in ? newterm(argv[1], out, in) : nullptr;
  if (screen == nullptr) {
    std::fprintf(stderr, "ncurses_replay: cannot use the terminal type %s\n", argv[1]);
    return 1;
  }
  start_color();
  use_default_colors();
  for (short colour = 0; colour < 16 && colour < COLORS; ++colour)
    init_pair(static_cast<short>(colour + 1), colour, -1);
  refresh();
  long before = written(out);
  std::string name;
  while (std::getline(std::cin, name)) {
    std::vector<std::string> text(static_cast<std::size_t>(LINES)), colours(static_cast<std::size_t>(LINES));
    for (auto& row : text) std::getline(std::cin, row);
    for (auto& row : colours) std::getline(std::cin, row);
    for (int row = 0; row < LINES; ++row) {
      move(row, 0);
      std::mbstate_t state{};
      const std::string& line = text[static_cast<std::size_t>(row)];
      std::size_t at = 0;
      for (std::size_t k = 0; at < line.size(); ++k) {
        wchar_t wide[2] = {0, 0};
        const std::size_t size = std::mbrtowc(&wide[0], line.data() + at, line.size() - at, &state);
        if (size == 0 || size > line.size() - at) break;
        const char code =
            k < colours[static_cast<std::size_t>(row)].size() ? colours[static_cast<std::size_t>(row)][k] : '.';
        attrset(COLOR_PAIR(colour_pair(code)));
        addwstr(wide);
        at += size;
      }
    }
    refresh();
    const long now = written(out);
    std::printf("%s %ld\n", name.c_str(), now - before);
    before = now;
  }
  endwin();
  delscreen(screen);
  return 0;
}
