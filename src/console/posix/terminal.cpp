#include "console/posix/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>

#include "console/posix/glyph_width.h"
#include "console/posix/key_map.h"
#include "console/posix/retry_interrupted.h"
#include "console/posix/terminal_session.h"
#include "console/posix/terminfo.h"
#include "console/posix/width_probe.h"
#include "console/posix/write_all.h"
#include "console/screen_model.h"
#include "gbk/ascii_codeset.h"
#include "gbk/gbk.h"

namespace con {

namespace {

// How long the rest of an escape sequence may take before a lone Esc counts
// as the Esc key.
constexpr int kEscDelayMs = 25;
// How long the start waits for the terminal to answer the width probe.
constexpr int kProbeTimeoutMs = 400;

// The encoding is all the game takes from the locale: the character type
// alone is loaded, not the other categories' files. Where the text's encoding
// is not the locale's own (an ASCII-only locale), the C library's character
// functions, which read the keys, are switched to it too.
std::string set_up_locale() {
  std::setlocale(LC_CTYPE, "");
  const std::string codeset = nl_langinfo(CODESET);
  const std::string encoding = gbk::text_encoding(codeset.c_str());
  if (encoding != codeset && !std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "en_US.UTF-8");
  return encoding;
}

// Puts /dev/null on standard input, output or error where one is closed
// (yunjie <&-), before anything is opened: a file opened later, such as the
// terminal for the keys, would land there and be taken for it. False when
// standard input was closed.
bool open_closed_standard_files() {
  bool had_input = true;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDIN_FILENO) had_input = false;
    // The lowest free descriptor, this one: those below it are open by now.
    retry_interrupted([] { return ::open("/dev/null", O_RDWR); });
  }
  return had_input;
}

// The window's size; false where it cannot be read (no size, or a zero one).
bool read_terminal_size(winsize& size) {
  size = winsize{};
  return retry_interrupted([&size] { return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size); }) == 0 && size.ws_row != 0 &&
         size.ws_col != 0;
}

winsize terminal_size() {
  winsize size{};
  if (!read_terminal_size(size)) {
    size.ws_row = 24;
    size.ws_col = 80;
  }
  return size;
}

void write_out(const std::string& bytes) { write_all(STDOUT_FILENO, bytes.data(), bytes.size()); }

// The standard window requests; terminals without them ignore them.
std::string size_request(int cols, int lines) {
  return "\x1b[8;" + std::to_string(lines) + ";" + std::to_string(cols) + "t";
}
constexpr char kPushTitle[] = "\x1b[22;0t";
constexpr char kPopTitle[] = "\x1b[23;0t";
std::string title_request(const std::string& title) { return "\x1b]2;" + title + "\x07"; }
// A longer title is not set again after a resume: the prepared bytes live in
// a fixed buffer (terminal_session.cpp).
constexpr std::size_t kLongestResumedTitle = 160;

}  // namespace

std::unique_ptr<Terminal> Terminal::open(std::string& error) {
  std::unique_ptr<Terminal> terminal(new Terminal);
  if (!terminal->set_up(error)) return nullptr;
  return terminal;
}

bool Terminal::set_up(std::string& error) {
  const bool no_standard_input = !open_closed_standard_files();
  // The shell's mode, read once: the read is also the test for a terminal.
  if (!session::read_shell_mode(STDOUT_FILENO)) {
    error = "standard output is not a terminal; run the game in a terminal";
    return false;
  }
  const char* term = std::getenv("TERM");
  const std::string term_name = term ? term : "";
  // Nothing is written before the terminal is known to be usable.
  if (!terminfo::load_terminal(STDOUT_FILENO)) {
    error = "cannot use this terminal (TERM=" + term_name + ")";
    return false;
  }
  if (terminfo::move_to(0, 0).empty()) {
    error = "this terminal cannot place the cursor (TERM=" + term_name + ")";
    return false;
  }
  const bool stdin_is_terminal = isatty(STDIN_FILENO);
  // Without standard input of its own the game reads its typed lines where
  // it reads its keys, from the terminal.
  typed_lines_from_keys_ = stdin_is_terminal || no_standard_input;
  if (stdin_is_terminal) {
    key_fd_ = STDIN_FILENO;
  } else {
    // Typed lines come from the pipe (or from the keys); keys come from the terminal.
    key_fd_ = retry_interrupted([] { return ::open("/dev/tty", O_RDONLY | O_CLOEXEC); });
    if (key_fd_ < 0) {
      error = "no terminal to read keys from";
      return false;
    }
    own_key_fd_ = true;
  }
  window_commands_ = term_name.compare(0, 5, "linux") != 0;
  gbk_ = std::make_unique<gbk::GbkText>(set_up_locale());
  decoder_ = std::make_unique<KeyDecoder>(terminfo::key_strings());

  const std::string enter_alternate = terminfo::enter_alternate_screen();
  const std::string exit_alternate = terminfo::exit_alternate_screen();
  alternate_screen_ = !enter_alternate.empty() && !exit_alternate.empty();
  // Default rendition and colours, a visible cursor, the keypad's normal mode,
  // the shell's own screen.
  restore_ = terminfo::reset_attributes() + terminfo::default_colours() + terminfo::normal_cursor() +
             terminfo::local_keypad() + (alternate_screen_ ? exit_alternate : "");
  const std::string take = (alternate_screen_ ? enter_alternate : "") + terminfo::keypad_transmit();
  // Without an alternate screen the shell goes on below the last screen; a
  // signal leaves the cursor where it was, so a line end first.
  session::set_sequences(restore_, alternate_screen_ ? "" : "\r\n", take);
  session::begin();
  session_begun_ = true;
  session::enter_game_mode();
  write_out(take);
  probe_ambiguous_width();

  TerminalTraits traits;
  traits.colours = terminfo::colours();
  traits.erases_in_colour = terminfo::erases_in_colour();
  traits.wraps_late = terminfo::wraps_late();
  traits.blank_screen = terminfo::blank_screen();
  traits.normal_cursor = terminfo::normal_cursor();
  traits.invisible_cursor = terminfo::invisible_cursor();
  traits.erase_to_line_end = terminfo::erase_to_line_end();
  painter_ = std::make_unique<TerminalPainter>(*gbk_, traits);
  // The size at the start, read once: the painter's, and the one a size
  // request gives back at the end.
  winsize size{};
  size_known_ = read_terminal_size(size);
  found_cols_ = size.ws_col;
  found_lines_ = size.ws_row;
  if (!size_known_) size = terminal_size();
  painter_->set_size(size.ws_row, size.ws_col);
  return true;
}

Terminal::~Terminal() {
  if (session_begun_) {
    // On the alternate screen the shell's own comes back; without one the
    // shell goes on below the last screen, which keeps no size notice.
    if (!alternate_screen_ && painter_) painter_->leave(output_);
    output_ += restore_ + window_restore();
    write_out(output_);
    session::end();
  }
  if (own_key_fd_) ::close(key_fd_);
}

// Writes one ambiguous-width glyph from column 1 of row 2 (the screen is
// cleared afterwards) and asks where the cursor went. Keys typed meanwhile
// are kept; an answer that comes too late is taken among the keys.
void Terminal::probe_ambiguous_width() {
  write_out(std::string(kProbePlace) + gbk_->to_locale(GBK("■")) + kCursorPositionQuery);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kProbeTimeoutMs);
  while (!probe_answered_) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0 || !read_arrived(static_cast<int>(left))) break;
    for (const KeyEvent& event : events_) {
      if (const int width = ambiguous_width_from(event)) {
        set_ambiguous_width(width);
        probe_answered_ = true;
      }
    }
  }
  write_out("\r" + terminfo::erase_to_line_end());  // the probe glyph goes again
}

bool Terminal::woken_within(int timeout_ms) {
  pollfd ready[] = {{key_fd_, POLLIN, 0}, {session::wake_fd(), POLLIN, 0}};
  const int result = poll(ready, ready[1].fd >= 0 ? 2 : 1, timeout_ms);
  if (result > 0 && (ready[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
    session::terminal_lost();  // no key can ever come: a hang-up without its signal
  if (result > 0 && ready[1].revents != 0) session::take_wakes();
  input_ready_ = result > 0 && (ready[0].revents & POLLIN) != 0;
  return result != 0;  // a key, a resize or a resume, or a signal that interrupted the wait
}

bool Terminal::read_arrived(int timeout_ms) {
  // After a wait that saw input the read goes ahead at once: one read() a key.
  if (!input_ready_ && !woken_within(timeout_ms)) return false;
  if (!input_ready_) return false;  // a signal ended the wait
  input_ready_ = false;
  char bytes[4096];
  const ssize_t got = ::read(key_fd_, bytes, sizeof bytes);
  if (got == 0 || (got < 0 && errno == EIO)) session::terminal_lost();
  if (got <= 0) return false;
  decoder_->feed(bytes, static_cast<std::size_t>(got), events_);
  return true;
}

void Terminal::read_keys(std::vector<int>& codes) {
  read_arrived(0);
  // The rest of a sequence cut short comes at once, or it was a key of its own.
  for (int waits = 0; decoder_->pending();)
    if (++waits > 8 || !read_arrived(kEscDelayMs)) decoder_->flush(events_);
  take_keys(codes);
}

void Terminal::take_keys(std::vector<int>& codes) {
  for (const KeyEvent& event : events_) {
    if (const int width = ambiguous_width_from(event)) {
      if (!probe_answered_) {
        probe_answered_ = true;
        set_ambiguous_width(width);
        painter_->invalidate();  // every glyph again, as wide as the terminal draws it
      }
      continue;
    }
    append_key_codes(event, *gbk_, codes);
  }
  events_.clear();
}

bool Terminal::too_small(const ScreenModel& screen) const { return painter_->too_small(screen); }

void Terminal::request_window_size(int cols, int lines) {
  if (!window_commands_) return;
  if (!size_known_) {
    winsize size{};
    // A size that cannot be read is not asked for back.
    size_known_ = read_terminal_size(size);
    found_cols_ = size.ws_col;
    found_lines_ = size.ws_row;
  }
  size_asked_ = true;
  asked_cols_ = cols;
  asked_lines_ = lines;
  if (size_known_ && (cols != found_cols_ || lines != found_lines_)) other_size_asked_ = true;
  queue(size_request(cols, lines));
  prepare_window_sequences();
}

void Terminal::set_window_title(const std::string& title) {
  if (!window_commands_) return;
  if (!title_pushed_) queue(kPushTitle);
  title_pushed_ = true;
  title_ = title;
  queue(title_request(title));
  prepare_window_sequences();
}

std::string Terminal::window_restore() const {
  std::string bytes;
  if (other_size_asked_) bytes += size_request(found_cols_, found_lines_);
  if (title_pushed_) bytes += kPopTitle;
  return bytes;
}

void Terminal::prepare_window_sequences() {
  std::string resume;
  if (size_asked_) resume += size_request(asked_cols_, asked_lines_);
  if (title_pushed_) {
    resume += kPushTitle;
    if (title_.size() <= kLongestResumedTitle) resume += title_request(title_);
  }
  session::set_window_sequences(window_restore(), resume);
}

void Terminal::present(ScreenModel& screen) {
  if (session::take_resized()) {
    const winsize size = terminal_size();
    painter_->set_size(size.ws_row, size.ws_col);  // the whole screen again, from the copy, at the new size
  }
  if (session::take_resumed()) painter_->invalidate();
  painter_->paint(screen, output_);
  if (output_.empty()) return;
  write_out(output_);
  output_.clear();
}

}  // namespace con
