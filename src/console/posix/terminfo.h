#pragma once
// The terminfo strings and numbers the backend paints and restores with.
// Kept apart because <term.h> defines macros (lines, columns, …) that clash
// with ordinary names. Valid once ncurses has set up the terminal.

#include <string>

namespace con::terminfo {

std::string reset_attributes();  // default rendition
std::string default_colours();
std::string normal_cursor();
std::string invisible_cursor();
std::string local_keypad();
std::string keypad_transmit();
std::string blank_screen();  // blanks the screen and homes the cursor

// Cursor motions; empty when the terminal has no such capability.
std::string move_to(int row, int col);
std::string move_to_column(int col);
std::string move_right(int columns);
// Moves the cursor to column 0 of `row`.
std::string move_to_row(int row);

// Loads the entry of a terminal type without opening a screen; false when
// there is none. For tests of what the backend writes.
bool load_terminal_type(const char* name);

int colours();            // 0 when the terminal has none
bool erases_in_colour();  // clearing fills with the current background (bce)
bool wraps_late();        // the last column can be written without scrolling (xenl)

}  // namespace con::terminfo
