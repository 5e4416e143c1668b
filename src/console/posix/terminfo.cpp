#include "console/posix/terminfo.h"

#include <curses.h>
#include <term.h>

namespace con::terminfo {

namespace {

std::string text(const char* capability) {
  return capability != nullptr && capability != reinterpret_cast<const char*>(-1) ? capability : "";
}

}  // namespace

std::string enter_alternate_screen() { return text(enter_ca_mode); }
std::string exit_alternate_screen() { return text(exit_ca_mode); }

std::string reset_attributes() { return text(exit_attribute_mode); }
std::string normal_cursor() { return text(cursor_normal); }
std::string invisible_cursor() { return text(cursor_invisible); }
std::string local_keypad() { return text(keypad_local); }
std::string keypad_transmit() { return text(keypad_xmit); }
std::string default_colours() { return text(orig_pair); }

std::string move_to_row(int row) {
  if (cursor_address == nullptr) return "\r\n";
  return text(tparm(cursor_address, row, 0));
}

}  // namespace con::terminfo
