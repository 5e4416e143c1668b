#pragma once
// The few terminfo strings the backend writes itself. Kept apart because
// <term.h> defines macros (lines, columns, …) that clash with ordinary names.

#include <string>

namespace con::terminfo {

// The sequences that switch to the alternate screen and back, which the
// backend keeps from the terminal: the game draws on the normal screen.
std::string enter_alternate_screen();
std::string exit_alternate_screen();

std::string reset_attributes();  // default rendition and colours
std::string normal_cursor();
std::string invisible_cursor();
std::string local_keypad();
std::string keypad_transmit();
std::string default_colours();
// Moves the cursor to column 0 of `row`.
std::string move_to_row(int row);

}  // namespace con::terminfo
