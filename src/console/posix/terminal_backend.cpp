// The console on POSIX terminals, through ncursesw. The layer's screen copy is
// the truth; this backend brings the terminal up to date from it, sleeps on
// the terminal until a key or a deadline, and reads keys as console key codes.

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <vector>

#include "console/platform.h"
#include "console/posix/gbk_text.h"
#include "console/posix/glyph_width.h"
#include "console/posix/key_map.h"
#include "console/posix/terminal_painter.h"
#include "console/posix/terminal_session.h"
#include "console/posix/terminfo.h"
#include "console/posix/write_all.h"
#include "console/screen_model.h"
#include "console/width_probe.h"
#include "gbk/ascii_codeset.h"
#include "gbk/gbk.h"

namespace con {

namespace {

// A lone Esc must reach the game quickly; ncurses waits this long for the
// rest of an escape sequence.
constexpr int kEscDelayMs = 25;
// How long the start waits for the terminal to answer the width probe.
constexpr int kProbeTimeoutMs = 400;

// A terminal with an ASCII-only locale still gets UTF-8, what such terminals
// speak today.
std::string set_up_locale() {
  std::setlocale(LC_ALL, "");
  if (gbk::is_ascii_codeset(nl_langinfo(CODESET)))
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "en_US.UTF-8");
  return nl_langinfo(CODESET);
}

void write_fd(int fd, const std::string& bytes) { write_all(fd, bytes.data(), bytes.size()); }

// What gives the terminal back: default rendition and colours, a visible
// cursor, the keypad's normal mode.
std::string restore_sequence() {
  return terminfo::reset_attributes() + terminfo::default_colours() + terminfo::normal_cursor() +
         terminfo::local_keypad();
}

// Writes one ambiguous-width glyph from column 1 of row 2 (the screen is
// cleared afterwards) and asks where the cursor went; returns what the
// terminal answered in time. Runs before ncurses starts, with echo and line
// mode off for the time.
std::string probe_ambiguous_width(int out_fd, int key_fd, GbkText& gbk) {
  termios saved;
  if (tcgetattr(key_fd, &saved) != 0) return "";  // no terminal mode: nothing asked, one column assumed
  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  quiet.c_cc[VMIN] = 0;
  quiet.c_cc[VTIME] = 0;
  tcsetattr(key_fd, TCSANOW, &quiet);
  write_fd(out_fd, std::string(kProbePlace) + gbk.to_locale(GBK("■")) + kCursorPositionQuery);
  std::string answer;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kProbeTimeoutMs);
  while (!answer_complete(answer)) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd ready{key_fd, POLLIN, 0};
    const int result = poll(&ready, 1, static_cast<int>(left));
    if (result < 0 && errno == EINTR) continue;
    if (result <= 0) break;
    char buffer[64];
    const ssize_t got = ::read(key_fd, buffer, sizeof buffer);
    if (got <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  write_fd(out_fd, "\r\x1b[K");  // the probe glyph goes again
  tcsetattr(key_fd, TCSANOW, &saved);
  return answer;
}

// Cursor keys in both of their forms: terminals answer the keypad mode
// that the game sets, and some do not, so an arrow never reads as Esc.
void accept_both_cursor_key_forms() {
  const struct {
    const char* sequence;
    int key;
  } kForms[] = {
      {"\x1b[A", KEY_UP},    {"\x1b[B", KEY_DOWN}, {"\x1b[C", KEY_RIGHT}, {"\x1b[D", KEY_LEFT},
      {"\x1b[H", KEY_HOME},  {"\x1b[F", KEY_END},  {"\x1bOA", KEY_UP},    {"\x1bOB", KEY_DOWN},
      {"\x1bOC", KEY_RIGHT}, {"\x1bOD", KEY_LEFT}, {"\x1bOH", KEY_HOME},  {"\x1bOF", KEY_END},
  };
  for (const auto& form : kForms) define_key(form.sequence, form.key);
}

winsize terminal_size() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    size.ws_row = 24;
    size.ws_col = 80;
  }
  return size;
}

class TerminalBackend final : public Backend {
 public:
  explicit TerminalBackend(ScreenModel& screen) : screen_(screen) {}
  ~TerminalBackend() override;

  bool open(std::string& error);

  void present(ScreenModel& screen) override;
  bool wait_input(Nanos deadline) override;
  std::vector<int> take_keys() override;
  bool typed_lines_from_keyboard() const override { return stdin_is_terminal_; }
  bool read_piped_line(std::string& line) override;
  void request_size(int cols, int lines) override;
  void set_title(const std::string& gbk_text) override;

 private:
  std::string piped_text_to_gbk(const std::string& text);

  ScreenModel& screen_;
  // ncurses reads and decodes the keys; the painter draws. What ncurses
  // would write goes into a file of its own and is thrown away.
  SCREEN* terminal_ = nullptr;
  std::FILE* ncurses_output_ = nullptr;
  std::FILE* key_file_ = nullptr;
  bool own_key_file_ = false;
  int key_fd_ = 0;
  bool stdin_is_terminal_ = true;
  bool window_commands_ = true;  // whether title and size requests are sent
  std::unique_ptr<GbkText> gbk_;
  std::unique_ptr<TerminalPainter> painter_;
  std::string output_;  // bytes for the terminal, written at once by present()
  std::string piped_buffer_;
  bool piped_end_ = false;
  bool probe_answered_ = false;  // until then a late answer may come among the keys
  std::vector<int> raw_keys_;
};

bool TerminalBackend::open(std::string& error) {
  if (!isatty(STDOUT_FILENO)) {
    error = "standard output is not a terminal; run the game in a terminal";
    return false;
  }
  const std::string codeset = set_up_locale();
  gbk_ = std::make_unique<GbkText>(codeset);
  stdin_is_terminal_ = isatty(STDIN_FILENO);
  if (stdin_is_terminal_) {
    key_file_ = stdin;
  } else {
    // Typed lines come from the pipe; keys still come from the terminal.
    key_file_ = std::fopen("/dev/tty", "r");
    if (key_file_ == nullptr) {
      error = "no terminal to read keys from";
      return false;
    }
    own_key_file_ = true;
  }
  key_fd_ = fileno(key_file_);
  const char* term = std::getenv("TERM");
  window_commands_ = term == nullptr || std::strncmp(term, "linux", 5) != 0;

  session::begin(STDOUT_FILENO);
  const std::string answer = probe_ambiguous_width(STDOUT_FILENO, key_fd_, *gbk_);
  set_ambiguous_width(ambiguous_width_from_answer(answer));
  probe_answered_ = answer_complete(answer);

  ncurses_output_ = std::tmpfile();
  terminal_ = ncurses_output_ != nullptr ? newterm(nullptr, ncurses_output_, key_file_) : nullptr;
  if (terminal_ == nullptr) {
    session::end();
    error = std::string("cannot use this terminal (TERM=") + (term ? term : "") + ")";
    return false;
  }
  if (terminfo::move_to(0, 0).empty()) {
    endwin();
    delscreen(terminal_);
    terminal_ = nullptr;
    session::end();
    error = std::string("this terminal cannot place the cursor (TERM=") + (term ? term : "") + ")";
    return false;
  }
  // The terminal's mode is ours to set: ncurses sees only its output file.
  session::enter_game_mode();
  cbreak();  // fails on the output file, but tells ncurses how the keys come
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(kEscDelayMs);
  accept_both_cursor_key_forms();
  wnoutrefresh(stdscr);  // nothing for ncurses to draw before a key read

  TerminalTraits traits;
  traits.colours = terminfo::colours();
  traits.erases_in_colour = terminfo::erases_in_colour();
  traits.wraps_late = terminfo::wraps_late();
  traits.blank_screen = terminfo::blank_screen();
  traits.normal_cursor = terminfo::normal_cursor();
  traits.invisible_cursor = terminfo::invisible_cursor();
  painter_ = std::make_unique<TerminalPainter>(*gbk_, traits);
  const winsize size = terminal_size();
  painter_->set_size(size.ws_row, size.ws_col);

  session::set_sequences(restore_sequence(), terminfo::keypad_transmit(), terminfo::invisible_cursor());
  output_ = terminfo::keypad_transmit();
  return true;
}

TerminalBackend::~TerminalBackend() {
  if (terminal_ == nullptr) return;
  // The shell's prompt goes on the line after the last text, as after a console program.
  const int row =
      std::min(screen_.cursor_col() == 0 ? screen_.cursor_row() : screen_.cursor_row() + 1, painter_->rows() - 1);
  output_ += restore_sequence() + terminfo::move_to_row(std::max(row, 0));
  write_fd(STDOUT_FILENO, output_);
  endwin();
  delscreen(terminal_);
  std::fclose(ncurses_output_);
  session::end();
  if (own_key_file_) std::fclose(key_file_);
}

void TerminalBackend::present(ScreenModel& screen) {
  if (session::take_resized()) {
    const winsize size = terminal_size();
    painter_->set_size(size.ws_row, size.ws_col);  // the whole screen again, from the copy, at the new size
  }
  if (session::take_resumed()) painter_->invalidate();
  painter_->paint(screen, output_);
  if (output_.empty()) return;
  write_fd(STDOUT_FILENO, output_);
  output_.clear();
}

std::vector<int> TerminalBackend::take_keys() {
  // Characters as their codes, other keys as negative numbers.
  raw_keys_.clear();
  wint_t key = 0;
  for (int result; (result = wget_wch(stdscr, &key)) != ERR;)
    raw_keys_.push_back(result == OK ? static_cast<int>(key) : -static_cast<int>(key));
  std::string late_answer;
  if (!probe_answered_ && take_late_answer(raw_keys_, late_answer)) {
    probe_answered_ = true;
    set_ambiguous_width(ambiguous_width_from_answer(late_answer));
    painter_->invalidate();  // every glyph again, as wide as the terminal draws it, at the next present
  }
  std::deque<int> codes;
  for (int raw : raw_keys_)
    append_key_codes(raw >= 0 ? OK : KEY_CODE_YES, static_cast<wint_t>(raw >= 0 ? raw : -raw), *gbk_, codes);
  return std::vector<int>(codes.begin(), codes.end());
}

bool TerminalBackend::wait_input(Nanos deadline) {
  int timeout_ms = -1;
  if (deadline != kNoDeadline) {
    const Nanos left = deadline - now();
    if (left <= Nanos::zero()) {
      timeout_ms = 0;
    } else {
      // Whole milliseconds, rounded up: the wait never ends before the deadline.
      timeout_ms = static_cast<int>((left + std::chrono::milliseconds(1) - Nanos(1)) / std::chrono::milliseconds(1));
    }
  }
  pollfd ready{key_fd_, POLLIN, 0};
  const int result = poll(&ready, 1, timeout_ms);
  if (result > 0 && (ready.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
    session::terminal_lost();  // no key can ever come: a hang-up without its signal
  return result != 0;          // a key, or a signal (a resize, a resume) that the next present shows
}

std::string TerminalBackend::piped_text_to_gbk(const std::string& text) {
  std::string gbk;
  std::mbstate_t state{};
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      gbk += text[i++];
      continue;
    }
    wchar_t wide = 0;
    const std::size_t size = std::mbrtowc(&wide, text.data() + i, text.size() - i, &state);
    if (size == static_cast<std::size_t>(-1) || size == static_cast<std::size_t>(-2) || size == 0) {
      state = std::mbstate_t{};
      gbk += '?';
      ++i;
      continue;
    }
    gbk += gbk_->from_wide(wide);
    i += size;
  }
  return gbk;
}

bool TerminalBackend::read_piped_line(std::string& line) {
  for (;;) {
    const std::size_t end = piped_buffer_.find('\n');
    if (end != std::string::npos || (piped_end_ && !piped_buffer_.empty())) {
      const std::size_t stop = end == std::string::npos ? piped_buffer_.size() : end + 1;
      line = piped_text_to_gbk(piped_buffer_.substr(0, stop));
      piped_buffer_.erase(0, stop);
      return true;
    }
    if (piped_end_) return false;
    char buffer[4096];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0)
      piped_end_ = true;
    else
      piped_buffer_.append(buffer, static_cast<std::size_t>(got));
  }
}

void TerminalBackend::request_size(int cols, int lines) {
  // The standard window-size request; terminals that do not resize ignore it.
  if (window_commands_) output_ += "\x1b[8;" + std::to_string(lines) + ";" + std::to_string(cols) + "t";
}

void TerminalBackend::set_title(const std::string& gbk_text) {
  if (window_commands_) output_ += "\x1b]2;" + gbk_->to_locale(gbk_text) + "\x07";
}

}  // namespace

std::unique_ptr<Backend> open_platform_console(ScreenModel& screen, std::string& error) {
  auto backend = std::make_unique<TerminalBackend>(screen);
  if (!backend->open(error)) return nullptr;
  return backend;
}

}  // namespace con
