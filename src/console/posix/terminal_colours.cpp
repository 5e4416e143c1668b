/*
 * Maps console attributes to ncurses ones, making each colour pair on first use and keeping it for
 * later calls. start() must come first, after ncurses is initialised; until then look_up gives
 * pair 0 and at most bold.
 */
#include "console/posix/terminal_colours.h"

namespace con {

namespace {

// Console colour bits are blue 1, green 2, red 4; ANSI colours number red 1,
// green 2, blue 4.
short ansi_colour(int console_colour) {
  // Red and blue swap ends while green and intensity stay: 12 (bright red) becomes 9.
  return static_cast<short>(((console_colour & 1) << 2) | (console_colour & 2) | ((console_colour & 4) >> 2) |
                            (console_colour & 8));
}

}  // namespace

void TerminalColours::start() {
  if (!has_colors() || start_color() != OK) return;
  colours_ = true;
  colour_count_ = COLORS;
}

short TerminalColours::pair_for(short foreground, short background) {
  // Both colours are at most 15, so no two combinations share a key.
  const int key = foreground << 8 | background;
  const auto found = pairs_.find(key);
  if (found != pairs_.end()) return found->second;
  if (next_pair_ >= COLOR_PAIRS) return 0;  // out of pairs: the terminal's default colours
  const short pair = next_pair_++;
  init_pair(pair, foreground, background);
  pairs_.emplace(key, pair);
  return pair;
}

void TerminalColours::look_up(std::uint16_t console_attr, attr_t& attrs, short& pair) {
  const int foreground = console_attr & 0x0F;
  const int background = (console_attr >> 4) & 0x0F;
  attrs = A_NORMAL;
  pair = 0;
  if (!colours_) {
    if (foreground & 8) attrs = A_BOLD;
    return;
  }
  if (colour_count_ >= 16) {
    pair = pair_for(ansi_colour(foreground), ansi_colour(background));
    return;
  }
  if (foreground & 8) attrs = A_BOLD;
  // A bright background loses its intensity here: 0x9F gives bold 7 on 4.
  pair = pair_for(ansi_colour(foreground & 7), ansi_colour(background & 7));
}

}  // namespace con
