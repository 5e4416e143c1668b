#include "console/posix/terminal_session.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "console/posix/write_all.h"

namespace con::session {

namespace {

// Prepared strings live in fixed buffers: a handler must not allocate.
struct Sequence {
  char bytes[256];
  std::size_t size = 0;
  void set(const std::string& text) {
    size = std::min(text.size(), sizeof bytes);
    std::memcpy(bytes, text.data(), size);
  }
};

int tty = -1;
termios shell_mode;
bool have_shell_mode = false;
termios game_mode;
volatile sig_atomic_t have_game_mode = 0;
volatile sig_atomic_t cursor_hidden = 0;
volatile sig_atomic_t resumed = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t active = 0;
Sequence restore_sequence;
Sequence resume_sequence;
Sequence hide_sequence;

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void write_to_tty(const char* bytes, std::size_t size) { write_all(tty, bytes, size); }

void give_back() {
  write_to_tty(restore_sequence.bytes, restore_sequence.size);
  if (have_shell_mode) tcsetattr(tty, TCSADRAIN, &shell_mode);
}

void take_again() {
  if (have_game_mode) tcsetattr(tty, TCSADRAIN, &game_mode);
  write_to_tty(resume_sequence.bytes, resume_sequence.size);
  if (cursor_hidden) write_to_tty(hide_sequence.bytes, hide_sequence.size);
  resumed = 1;
}

[[noreturn]] void end_by_signal(int signal_number) {
  if (active) {
    give_back();
    write_to_tty("\r\n", 2);  // the shell's prompt starts on a line of its own
  }
  _exit(128 + signal_number);
}

void on_fatal_signal(int signal_number) { end_by_signal(signal_number); }

void on_stop(int) {
  const int saved_errno = errno;
  if (active) give_back();
  // Stop for real with the default action, then carry on here after SIGCONT.
  signal(SIGTSTP, SIG_DFL);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(SIGTSTP);
  struct sigaction action {};
  action.sa_handler = on_stop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
  errno = saved_errno;
}

void on_continue(int) {
  const int saved_errno = errno;
  // The shell may have changed the terminal's mode while we were stopped,
  // also when we were stopped by SIGSTOP, which nobody can catch.
  if (active) take_again();
  errno = saved_errno;
}

void on_resize(int) { resized = 1; }

void install(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  // A signal the program was started to ignore (nohup) stays ignored.
  if (sigaction(signal_number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) return;
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int blocked : kFatalSignals) sigaddset(&action.sa_mask, blocked);
  sigaddset(&action.sa_mask, SIGTSTP);
  sigaddset(&action.sa_mask, SIGCONT);
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void begin(int tty_fd) {
  tty = tty_fd;
  have_shell_mode = tcgetattr(tty, &shell_mode) == 0;
  for (int signal_number : kFatalSignals) install(signal_number, on_fatal_signal);
  install(SIGTSTP, on_stop);
  install(SIGCONT, on_continue);
  install(SIGWINCH, on_resize);
  active = 1;
}

void set_sequences(const std::string& restore, const std::string& resume, const std::string& hide_cursor) {
  restore_sequence.set(restore);
  resume_sequence.set(resume);
  hide_sequence.set(hide_cursor);
}

void enter_game_mode() {
  if (!have_shell_mode) return;
  game_mode = shell_mode;
  game_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  game_mode.c_lflag |= ISIG;
  game_mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
  game_mode.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  game_mode.c_cc[VMIN] = 1;
  game_mode.c_cc[VTIME] = 0;
  if (tcsetattr(tty, TCSADRAIN, &game_mode) == 0) have_game_mode = 1;
}

void set_cursor_hidden(bool hidden) { cursor_hidden = hidden ? 1 : 0; }

void terminal_lost() { end_by_signal(SIGHUP); }

bool take_resumed() {
  if (!resumed) return false;
  resumed = 0;
  return true;
}

bool take_resized() {
  if (!resized) return false;
  resized = 0;
  return true;
}

void end() {
  if (!active) return;
  active = 0;
  for (int signal_number : kFatalSignals) signal(signal_number, SIG_DFL);
  signal(SIGTSTP, SIG_DFL);
  signal(SIGCONT, SIG_DFL);
  signal(SIGWINCH, SIG_DFL);
  if (have_shell_mode) tcsetattr(tty, TCSADRAIN, &shell_mode);
}

}  // namespace con::session
