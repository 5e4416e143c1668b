#pragma once
// The terminfo strings and numbers the terminal is driven with, through
// libtinfo. Kept apart because <term.h> defines macros (lines, columns, …)
// that clash with ordinary names. Valid once an entry is loaded.

#include <string>
#include <utility>
#include <vector>

#include "console/posix/key_decoder.h"

namespace con::terminfo {

// Loads the entry of $TERM for the terminal on `fd`; false when there is none.
// Writes nothing.
bool load_terminal(int fd);
// Loads the entry of a terminal type by name; false when there is none. For
// tests of what the backend writes.
bool load_terminal_type(const char* name);

std::string reset_attributes();  // default rendition
std::string default_colours();
std::string normal_cursor();
std::string invisible_cursor();
std::string local_keypad();
std::string keypad_transmit();
std::string blank_screen();  // blanks the screen and homes the cursor
std::string erase_to_line_end();
// The terminal's alternate screen; empty when it has none.
std::string enter_alternate_screen();
std::string exit_alternate_screen();

// Cursor motions; empty when the terminal has no such capability.
std::string move_to(int row, int col);
std::string move_to_column(int col);
std::string move_right(int columns);
// Moves the cursor to column 0 of `row`.
std::string move_to_row(int row);

// The strings the terminal's keys send, as far as its entry names them.
std::vector<std::pair<std::string, Key>> key_strings();

int colours();            // 0 when the terminal has none
bool erases_in_colour();  // clearing fills with the current background (bce)
bool wraps_late();        // the last column can be written without scrolling (xenl)

}  // namespace con::terminfo
