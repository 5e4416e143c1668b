#include "console/posix/terminfo.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace con::terminfo {

namespace {

bool present(const char* capability) {
  return capability != nullptr && capability != reinterpret_cast<const char*>(-1);
}

std::string* tputs_target = nullptr;

int append_to_target(int byte) {
  *tputs_target += static_cast<char>(byte);
  return byte;
}

// A capability as the terminal takes it: tputs turns its delays ("$<5>") into
// nothing, or into the padding a slow line needs.
std::string text(const char* capability) {
  if (!present(capability)) return "";
  std::string out;
  tputs_target = &out;
  tputs(capability, 1, append_to_target);
  tputs_target = nullptr;
  return out;
}

std::string with(const char* capability, int first, int second = 0) {
  return present(capability) ? text(tparm(capability, first, second)) : "";
}

}  // namespace

std::string reset_attributes() { return text(exit_attribute_mode); }
std::string default_colours() { return text(orig_pair); }
std::string normal_cursor() { return text(cursor_normal); }
std::string invisible_cursor() { return text(cursor_invisible); }
std::string local_keypad() { return text(keypad_local); }
std::string keypad_transmit() { return text(keypad_xmit); }
std::string blank_screen() { return text(clear_screen); }

std::string move_to(int row, int col) { return with(cursor_address, row, col); }
std::string move_to_column(int col) { return with(column_address, col); }
std::string move_right(int count) { return with(parm_right_cursor, count); }

std::string move_to_row(int row) {
  const std::string motion = move_to(row, 0);
  return motion.empty() ? "\r\n" : motion;
}

bool load_terminal_type(const char* name) {
  int error = 0;
  TERMINAL* const previous = cur_term;
  const bool loaded = setupterm(name, STDERR_FILENO, &error) == OK;
  if (loaded && previous != nullptr && previous != cur_term) del_curterm(previous);
  return loaded;
}

int colours() { return max_colors > 0 ? max_colors : 0; }
bool erases_in_colour() { return back_color_erase; }
bool wraps_late() { return eat_newline_glitch; }

}  // namespace con::terminfo
