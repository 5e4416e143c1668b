#pragma once
// The part of the terminal's owner (terminal.h) that signal handlers reach:
// the shell's terminal mode saved at start, the prepared byte strings that
// give the terminal back and take it again, and the handlers. Everything a
// handler does is async-signal-safe: it writes prepared bytes, calls
// tcsetattr and sets signal actions and masks. Only Terminal calls these.

#include <string>

namespace con::session {

// Saves the terminal mode of `tty_fd`, the terminal the session works on;
// false where `tty_fd` is no terminal (the test isatty() makes).
bool read_shell_mode(int tty_fd);

// Installs the handlers (after read_shell_mode): every signal
// whose default ends the program gives the terminal back first, then ends with
// status 128 + signal (INT, TERM, HUP, QUIT, PIPE, USR1, USR2, ALRM, VTALRM,
// PROF, XCPU, XFSZ) or, for a crash (SEGV, BUS, FPE, ILL, ABRT, TRAP, SYS),
// dies of the signal itself, so that the status and a core dump are the
// signal's own. SIGTSTP, SIGTTIN and SIGTTOU give the terminal back and
// stop, the ending signals taking their default action while stopped; a stop
// that does not come (an orphaned process group) takes the terminal again;
// SIGCONT takes it again; SIGWINCH is noted. A signal the program was started
// with ignored stays ignored.
void begin();

// What to write to give the terminal back (default colours, visible cursor,
// normal keypad, the shell's screen), what after it when a signal ends the
// program, and what takes the terminal again after a resume.
void set_sequences(const std::string& restore, const std::string& after_fatal, const std::string& resume);
// What gives the window back (its size and its title, written after the
// restore above) and what takes it again after a resume (after the resume
// above). These change while the game runs: signals are held while they do.
void set_window_sequences(const std::string& restore, const std::string& resume);
// Puts the terminal into game mode: keys one by one without echo, Enter as a
// carriage return, no flow control; Ctrl-C, Ctrl-Z and Ctrl-\ stay signals.
// From here on the terminal is the game's, given back by a stop and taken
// again by the continue.
void enter_game_mode();

// A descriptor that is readable once a resize or a resume has come, for a wait
// for keys to poll beside the terminal (-1 when there is none), and what
// empties it again; the flags below say what came.
int wake_fd();
void take_wakes();

// True once after the program has been stopped and continued: the screen must
// be redrawn in full.
bool take_resumed();
// True once after the terminal has changed its size (SIGWINCH).
bool take_resized();

// The terminal has gone away without a SIGHUP reaching us (its reads end):
// ends the program as a hang-up does.
[[noreturn]] void terminal_lost();

// Puts the terminal mode back as it was at begin() and removes the handlers.
void end();

}  // namespace con::session
