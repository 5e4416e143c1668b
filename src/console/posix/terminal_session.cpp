#include "console/posix/terminal_session.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "console/posix/retry_interrupted.h"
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
volatile sig_atomic_t resumed = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t active = 0;
// The game means to hold the terminal: from game mode on, until the end.
volatile sig_atomic_t wanted = 0;
// The terminal is in the game's hands now (its mode and screen), not given
// back by a stop.
volatile sig_atomic_t held = 0;
// A byte in this pipe wakes a wait for keys after a resize or a resume: a
// signal that comes between the wait's look at the flags and its poll() would
// not end the poll.
int wake_pipe[2] = {-1, -1};
Sequence restore_sequence;
Sequence after_fatal_sequence;
Sequence resume_sequence;
Sequence window_restore_sequence;
Sequence window_resume_sequence;

// Signals whose default action ends the program: it ends with 128 + signal.
constexpr int kFatalSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGPIPE, SIGUSR1,
                                 SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};
// A crash: the program dies of the signal, after the terminal is back.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
// Signals that stop the program: Ctrl-Z, and a read or a mode change from
// the background.
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

void write_to_tty(const char* bytes, std::size_t size) { write_all(tty, bytes, size); }

void wake_the_wait() {
  const char byte = 0;
  // A full pipe already holds a wake; the byte is not needed then.
  if (wake_pipe[1] >= 0) static_cast<void>(retry_interrupted([&byte] { return ::write(wake_pipe[1], &byte, 1); }));
}

// The pipe's ends, non-blocking, not handed to other programs.
bool open_wake_pipe() {
  if (pipe(wake_pipe) != 0) return false;
  for (int fd : wake_pipe) {
    if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0 || fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
      close(wake_pipe[0]);
      close(wake_pipe[1]);
      wake_pipe[0] = wake_pipe[1] = -1;
      return false;
    }
  }
  return true;
}

// Writes to a terminal that may have stopped reading (a stuck emulator, a
// stopped ssh client) without waiting for it: when it takes no more, what it
// has not read yet is dropped once to make room, and what still does not fit
// is not written. For a stop and for the end: the screen is left, and drawn
// again after a stop.
void write_without_waiting(const char* bytes, std::size_t size) {
  const int flags = retry_interrupted([] { return fcntl(tty, F_GETFL); });
  if (flags < 0 || retry_interrupted([flags] { return fcntl(tty, F_SETFL, flags | O_NONBLOCK); }) != 0) return;
  bool dropped = false;
  while (size > 0) {
    const ssize_t written = ::write(tty, bytes, size);
    if (written > 0) {
      bytes += written;
      size -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !dropped) {
      retry_interrupted([] { return tcflush(tty, TCOFLUSH); });
      dropped = true;
    } else {
      break;
    }
  }
  // The terminal's open file is shared with the shell: it gets its mode back.
  retry_interrupted([flags] { return fcntl(tty, F_SETFL, flags); });
}

// The terminal back from a signal handler, for a stop or for the end, in a
// bounded time whatever the terminal does: the mode is set at once, not
// after the output has drained.
void give_back() {
  held = 0;
  // One write: a drop of what the terminal has not read must not take the
  // window's part with it.
  char bytes[sizeof restore_sequence.bytes + sizeof window_restore_sequence.bytes];
  std::memcpy(bytes, restore_sequence.bytes, restore_sequence.size);
  std::memcpy(bytes + restore_sequence.size, window_restore_sequence.bytes, window_restore_sequence.size);
  write_without_waiting(bytes, restore_sequence.size + window_restore_sequence.size);
  if (have_shell_mode) retry_interrupted([] { return tcsetattr(tty, TCSANOW, &shell_mode); });
}

void take_again() {
  if (have_game_mode) retry_interrupted([] { return tcsetattr(tty, TCSADRAIN, &game_mode); });
  write_to_tty(resume_sequence.bytes, resume_sequence.size);
  write_to_tty(window_resume_sequence.bytes, window_resume_sequence.size);
  held = 1;
  resumed = 1;
  wake_the_wait();
}

// A terminal that a stop gave back is the shell's: nothing is written to it.
void give_back_for_good() {
  if (!active) return;
  active = 0;
  if (!held) return;
  give_back();
  write_without_waiting(after_fatal_sequence.bytes, after_fatal_sequence.size);
}

[[noreturn]] void end_by_signal(int signal_number) {
  give_back_for_good();
  _exit(128 + signal_number);
}

void on_fatal_signal(int signal_number) { end_by_signal(signal_number); }

// The signal once more, now with its default action (unblocked inside its handler).
void raise_with_default_action(int signal_number) {
  signal(signal_number, SIG_DFL);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal_number);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal_number);
}

void on_crash(int signal_number) {
  give_back_for_good();
  // The program ends as the signal's own: its status, and a core dump where one is written.
  raise_with_default_action(signal_number);
  _exit(128 + signal_number);  // not reached, unless the signal cannot end the program
}

// Sets the handler and reads the action it replaces in one call; a signal
// the program was started to ignore (nohup) is put back to ignored. The
// signal is blocked meanwhile (by the caller), and an ignore set again drops
// one that came pending: a blocked signal never reaches the handler.
void install(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int blocked : kFatalSignals) sigaddset(&action.sa_mask, blocked);
  for (int blocked : kCrashSignals)
    if (blocked != signal_number) sigaddset(&action.sa_mask, blocked);
  sigaddset(&action.sa_mask, SIGTSTP);
  sigaddset(&action.sa_mask, SIGCONT);
  // The terminal given back for good from the background does not stop the
  // program: a blocked SIGTTOU lets the write and the mode change through.
  const bool ends =
      std::find(std::begin(kFatalSignals), std::end(kFatalSignals), signal_number) != std::end(kFatalSignals) ||
      std::find(std::begin(kCrashSignals), std::end(kCrashSignals), signal_number) != std::end(kCrashSignals);
  if (ends) sigaddset(&action.sa_mask, SIGTTOU);
  struct sigaction before {};
  if (sigaction(signal_number, &action, &before) == 0 && before.sa_handler == SIG_IGN)
    sigaction(signal_number, &before, nullptr);
}

// Takes back a handler of ours in one call; a signal that was ignored from
// the start stays so (put back to ignored: the signal is blocked here too).
void restore_default(int signal_number) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  struct sigaction before {};
  if (sigaction(signal_number, &action, &before) == 0 && before.sa_handler == SIG_IGN)
    sigaction(signal_number, &before, nullptr);
}

// Every signal blocked while the handlers are set or taken back: none is
// handled, or ignored, by a disposition the program does not mean.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// A stop: Ctrl-Z, or the terminal refusing a background read or mode change.
// The terminal is given back, and while the program is stopped the signals
// that end it take their default action, since a stopped program runs no
// handler: a SIGTERM to a stopped game ends it at once, by the signal. Where
// no stop comes (the process group is orphaned, as under a session leader
// with no job control above it: the kernel drops the stop), the game takes
// the terminal again and plays on.
void on_stop(int signal_number) {
  const int saved_errno = errno;
  const bool was_held = held;
  if (active && held) give_back();
  for (int fatal : kFatalSignals) restore_default(fatal);
  sigset_t ending, before;
  sigemptyset(&ending);
  for (int fatal : kFatalSignals) sigaddset(&ending, fatal);
  sigprocmask(SIG_UNBLOCK, &ending, &before);
  raise_with_default_action(signal_number);  // stops here until SIGCONT, or not at all
  sigprocmask(SIG_SETMASK, &before, nullptr);
  for (int fatal : kFatalSignals) install(fatal, on_fatal_signal);
  install(signal_number, on_stop);
  // SIGCONT is held back inside this handler: pending, it says the stop came.
  sigset_t pending;
  sigemptyset(&pending);
  if (active && was_held && sigpending(&pending) == 0 && !sigismember(&pending, SIGCONT)) take_again();
  errno = saved_errno;
}

void on_continue(int) {
  const int saved_errno = errno;
  // The shell may have changed the terminal's mode while we were stopped,
  // also when we were stopped by SIGSTOP, which nobody can catch.
  if (active && wanted) take_again();
  errno = saved_errno;
}

void on_resize(int) {
  const int saved_errno = errno;
  resized = 1;
  wake_the_wait();
  errno = saved_errno;
}

}  // namespace

bool read_shell_mode(int tty_fd) {
  tty = tty_fd;
  have_shell_mode = retry_interrupted([] { return tcgetattr(tty, &shell_mode); }) == 0;
  return have_shell_mode;
}

void begin() {
  open_wake_pipe();
  const SignalsHeld held_while_set;
  for (int signal_number : kFatalSignals) install(signal_number, on_fatal_signal);
  for (int signal_number : kCrashSignals) install(signal_number, on_crash);
  for (int signal_number : kStopSignals) install(signal_number, on_stop);
  install(SIGCONT, on_continue);
  install(SIGWINCH, on_resize);
  active = 1;
}

void set_sequences(const std::string& restore, const std::string& after_fatal, const std::string& resume) {
  restore_sequence.set(restore);
  after_fatal_sequence.set(after_fatal);
  resume_sequence.set(resume);
}

void set_window_sequences(const std::string& restore, const std::string& resume) {
  // A handler must not see a sequence half copied.
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  window_restore_sequence.set(restore);
  window_resume_sequence.set(resume);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void enter_game_mode() {
  if (have_shell_mode) {
    game_mode = shell_mode;
    game_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    game_mode.c_lflag |= ISIG;
    game_mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
    game_mode.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    game_mode.c_cc[VMIN] = 1;
    game_mode.c_cc[VTIME] = 0;
    // From the background this stops the program (SIGTTOU) until it is in
    // the foreground; the continue then interrupts the call, which goes on.
    if (retry_interrupted([] { return tcsetattr(tty, TCSADRAIN, &game_mode); }) == 0) have_game_mode = 1;
  }
  wanted = 1;
  held = 1;
}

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
  wanted = 0;
  held = 0;
  {
    const SignalsHeld held_while_taken_back;
    for (int signal_number : kFatalSignals) restore_default(signal_number);
    for (int signal_number : kCrashSignals) restore_default(signal_number);
    for (int signal_number : kStopSignals) restore_default(signal_number);
    restore_default(SIGCONT);
    restore_default(SIGWINCH);
  }
  if (have_shell_mode) retry_interrupted([] { return tcsetattr(tty, TCSADRAIN, &shell_mode); });
  for (int& fd : wake_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

int wake_fd() { return wake_pipe[0]; }

void take_wakes() {
  char bytes[64];
  if (wake_pipe[0] >= 0)
    while (retry_interrupted([&bytes] { return ::read(wake_pipe[0], bytes, sizeof bytes); }) > 0) {
    }
}

}  // namespace con::session
