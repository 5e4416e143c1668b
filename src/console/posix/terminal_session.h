#pragma once
// Ownership of the terminal's state while the game runs: the shell's terminal
// mode saved at start, and the one restore path that every way out takes
// (normal end, a fatal signal, a suspend). Everything the signal handlers do
// is async-signal-safe: they write prepared byte strings and call tcsetattr.

#include <string>

namespace con::session {

// Saves the terminal mode of `tty_fd` and installs the handlers of SIGINT,
// SIGTERM, SIGHUP, SIGQUIT (restore, then end with status 128 + signal),
// SIGTSTP (restore, stop; on resume back to game mode), SIGCONT and SIGWINCH. Install
// before ncurses starts, so that ncurses leaves these signals to us.
void begin(int tty_fd);

// What to write to give the terminal back (default colours, visible cursor,
// normal keypad) and to take it again after a resume.
void set_sequences(const std::string& restore, const std::string& resume, const std::string& hide_cursor);
// Puts the terminal into game mode: keys one by one without echo, Enter as a
// carriage return, no flow control; Ctrl-C, Ctrl-Z and Ctrl-\ stay signals.
void enter_game_mode();

// Whether the cursor is hidden in game mode (a resume hides it again).
void set_cursor_hidden(bool hidden);

// True once after the program has been stopped and continued: the screen must
// be redrawn in full.
bool take_resumed();
// True once after the terminal has changed its size (SIGWINCH).
bool take_resized();

// The terminal has gone away without a SIGHUP reaching us (its reads end):
// ends the program as a hang-up does.
[[noreturn]] void terminal_lost();

// Puts the terminal back as it was at begin() (mode, colours, cursor) and
// removes the handlers.
void end();

}  // namespace con::session
