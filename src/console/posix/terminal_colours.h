#pragma once
// The console's sixteen colours on a terminal: attribute bits (1 blue, 2 green,
// 4 red, 8 intensity; the next nibble the background) become ncurses colour
// pairs, always on a black background unless the attribute asks for another,
// so bright white text stays readable in a terminal with a light theme.

#include <curses.h>

#include <cstdint>
#include <map>

namespace con {

class TerminalColours {
 public:
  // Starts colour on the terminal, if it has any.
  void start();
  // The ncurses attributes and colour pair that show a console attribute:
  // sixteen colours where the terminal has them, bold for the bright ones on
  // an eight-colour terminal, plain text (bold for bright) without colours.
  void look_up(std::uint16_t console_attr, attr_t& attrs, short& pair);

 private:
  short pair_for(short foreground, short background);

  bool colours_ = false;
  int colour_count_ = 0;
  std::map<int, short> pairs_;
  short next_pair_ = 1;
};

}  // namespace con
