// The console on POSIX terminals, through ncursesw. The layer's screen copy is
// the truth; this backend brings the terminal up to date from it, reads keys
// as console key codes, and paces the keyboard check.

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
#include <cstring>
#include <cwchar>
#include <memory>

#include "console/pacer.h"
#include "console/platform.h"
#include "console/posix/gbk_text.h"
#include "console/posix/glyph_width.h"
#include "console/posix/key_map.h"
#include "console/posix/terminal_colours.h"
#include "console/posix/terminal_session.h"
#include "console/posix/terminfo.h"
#include "console/screen_model.h"
#include "console/width_probe.h"

namespace con {

namespace {

// A lone Esc must reach the game quickly; ncurses waits this long for the
// rest of an escape sequence.
constexpr int kEscDelayMs = 25;
// How long the start waits for the terminal to answer the width probe.
constexpr int kProbeTimeoutMs = 400;
// Shown over the last visible row while the terminal is smaller than the screen.
const char kSizeNotice[] = "窗口太小，需要 %d x %d";

bool is_ascii_codeset(const char* codeset) {
  return std::strcmp(codeset, "ANSI_X3.4-1968") == 0 || std::strcmp(codeset, "ASCII") == 0 ||
         std::strcmp(codeset, "US-ASCII") == 0;
}

// A terminal with an ASCII-only locale still gets UTF-8, what such terminals
// speak today.
std::string set_up_locale() {
  std::setlocale(LC_ALL, "");
  if (is_ascii_codeset(nl_langinfo(CODESET)))
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "en_US.UTF-8");
  return nl_langinfo(CODESET);
}

void write_fd(int fd, const std::string& bytes) {
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

// Writes one ambiguous-width glyph from column 1 and asks where the cursor
// went. Runs before ncurses starts, with echo and line mode off for the time.
int probe_ambiguous_width(int out_fd, int key_fd, GbkText& gbk) {
  termios saved;
  if (tcgetattr(key_fd, &saved) != 0) return 1;
  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  quiet.c_cc[VMIN] = 0;
  quiet.c_cc[VTIME] = 0;
  tcsetattr(key_fd, TCSANOW, &quiet);
  write_fd(out_fd, "\r" + gbk.to_locale("■") + kCursorPositionQuery);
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
  return ambiguous_width_from_answer(answer);
}

class TerminalBackend final : public Backend {
 public:
  explicit TerminalBackend(ScreenModel& screen) : screen_(screen) {}
  ~TerminalBackend() override;

  bool open(std::string& error);

  void present(ScreenModel& screen) override;
  bool key_check(ScreenModel& screen, std::deque<int>& codes) override;
  void wait_key(ScreenModel& screen, std::deque<int>& codes) override;
  bool typed_lines_from_keyboard() const override { return stdin_is_terminal_; }
  bool read_piped_line(std::string& line) override;
  void request_size(int cols, int lines) override;
  void set_title(const std::string& gbk_text) override;

 private:
  void draw_row(const ScreenModel& screen, int row, int cols);
  void put_cell(int row, int col, wchar_t wide, std::uint16_t console_attr);
  void draw_size_notice(const ScreenModel& screen);
  void read_keys(std::deque<int>& codes);
  void wait_for_input(int timeout_ms);
  void follow_terminal_size();
  void send_output();
  std::string piped_text_to_gbk(const std::string& text);

  ScreenModel& screen_;
  SCREEN* terminal_ = nullptr;
  // ncurses writes into this file; send_output() passes it on to the terminal
  // in one write per update (ncurses itself writes at every cursor move).
  std::FILE* ncurses_output_ = nullptr;
  std::string alternate_on_;  // the alternate-screen switches, kept from the terminal
  std::string alternate_off_;
  std::FILE* key_file_ = nullptr;
  bool own_key_file_ = false;
  int key_fd_ = 0;
  bool stdin_is_terminal_ = true;
  bool window_commands_ = true;  // whether title and size requests are sent
  std::unique_ptr<GbkText> gbk_;
  TerminalColours colours_;
  Pacer pacer_;
  bool need_full_redraw_ = true;
  int drawn_rows_ = -1;
  int drawn_cols_ = -1;
  int cursor_state_ = -1;  // last curs_set value
  std::string requests_;   // title and size sequences for the next present
  std::string piped_buffer_;
  bool piped_end_ = false;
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
  set_ambiguous_width(probe_ambiguous_width(STDOUT_FILENO, key_fd_, *gbk_));

  winsize size{};
  ioctl(STDOUT_FILENO, TIOCGWINSZ, &size);
  setenv("LINES", std::to_string(std::max<int>(size.ws_row, 1)).c_str(), 1);
  setenv("COLUMNS", std::to_string(std::max<int>(size.ws_col, 1)).c_str(), 1);
  ncurses_output_ = std::tmpfile();
  terminal_ = ncurses_output_ != nullptr ? newterm(nullptr, ncurses_output_, key_file_) : nullptr;
  unsetenv("LINES");
  unsetenv("COLUMNS");
  if (terminal_ == nullptr) {
    session::end();
    error = std::string("cannot use this terminal (TERM=") + (term ? term : "") + ")";
    return false;
  }
  alternate_on_ = terminfo::enter_alternate_screen();
  alternate_off_ = terminfo::exit_alternate_screen();

  // The terminal's mode is ours to set: ncurses sees only its output file.
  session::enter_game_mode();
  cbreak();  // fails on the output file, but tells ncurses how the keys come
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(kEscDelayMs);
  colours_.start();
  attr_t attrs;
  short pair;
  colours_.look_up(7, attrs, pair);
  wbkgdset(stdscr, static_cast<chtype>(' ') | attrs | COLOR_PAIR(pair));
  session::set_sequences(
      terminfo::reset_attributes() + terminfo::default_colours() + terminfo::normal_cursor() + terminfo::local_keypad(),
      terminfo::keypad_transmit(), terminfo::invisible_cursor());
  send_output();
  return true;
}

void TerminalBackend::send_output() {
  std::fflush(ncurses_output_);
  const int fd = fileno(ncurses_output_);
  const off_t size = lseek(fd, 0, SEEK_END);
  std::string bytes(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  if (!bytes.empty()) {
    const ssize_t got = pread(fd, bytes.data(), bytes.size(), 0);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  }
  if (ftruncate(fd, 0) == 0) std::fseek(ncurses_output_, 0, SEEK_SET);
  for (const std::string* kept : {&alternate_on_, &alternate_off_}) {
    if (kept->empty()) continue;
    for (std::size_t at = bytes.find(*kept); at != std::string::npos; at = bytes.find(*kept, at))
      bytes.erase(at, kept->size());
  }
  bytes += requests_;
  requests_.clear();
  write_fd(STDOUT_FILENO, bytes);
}

void TerminalBackend::follow_terminal_size() {
  if (!session::take_resized()) return;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return;
  resizeterm(std::max<int>(size.ws_row, 1), std::max<int>(size.ws_col, 1));
  need_full_redraw_ = true;  // the whole screen again, from the copy, at the new size
}

TerminalBackend::~TerminalBackend() {
  if (terminal_ == nullptr) return;
  // The shell's prompt goes on the line after the last text, as after a console program.
  const int row = std::min(screen_.cursor_col() == 0 ? screen_.cursor_row() : screen_.cursor_row() + 1, LINES - 1);
  curs_set(1);
  wattrset(stdscr, A_NORMAL);
  wnoutrefresh(stdscr);
  doupdate();
  endwin();
  requests_ = terminfo::default_colours() + terminfo::move_to_row(std::max(row, 0));
  send_output();
  delscreen(terminal_);
  std::fclose(ncurses_output_);
  session::end();
  if (own_key_file_) std::fclose(key_file_);
}

void TerminalBackend::put_cell(int row, int col, wchar_t wide, std::uint16_t console_attr) {
  attr_t attrs;
  short pair;
  colours_.look_up(console_attr, attrs, pair);
  const wchar_t text[2] = {wide, L'\0'};
  cchar_t cell;
  setcchar(&cell, text, attrs, pair, nullptr);
  mvwadd_wch(stdscr, row, col, &cell);
}

void TerminalBackend::draw_row(const ScreenModel& screen, int row, int cols) {
  for (int col = 0; col < cols;) {
    const Cell& cell = screen.at(row, col);
    if (cell.part == CellPart::lead && col + 1 < screen.cols()) {
      const wchar_t wide =
          gbk_->to_wide(static_cast<unsigned char>(cell.code >> 8), static_cast<unsigned char>(cell.code & 0xFF));
      if (wide == 0) {
        put_cell(row, col, L'?', cell.attr);
        if (col + 1 < cols) put_cell(row, col + 1, L'?', cell.attr);
      } else if (terminal_columns(wide) == 1) {
        // The terminal gives this glyph one column: a blank fills the second.
        put_cell(row, col, wide, cell.attr);
        if (col + 1 < cols) put_cell(row, col + 1, L' ', cell.attr);
      } else {
        put_cell(row, col, col + 1 < cols ? wide : L' ', cell.attr);
      }
      col += 2;
      continue;
    }
    const bool printable = cell.part == CellPart::single && cell.code >= 0x20 && cell.code < 0x7F;
    const bool blank = cell.part != CellPart::single;  // half of a broken pair
    put_cell(row, col, printable ? static_cast<wchar_t>(cell.code) : blank ? L' ' : L'?', cell.attr);
    ++col;
  }
  if (cols < COLS) {
    wmove(stdscr, row, cols);
    wclrtoeol(stdscr);
  }
}

void TerminalBackend::draw_size_notice(const ScreenModel& screen) {
  char notice[64];
  std::snprintf(notice, sizeof notice, kSizeNotice, screen.cols(), screen.rows());
  const int row = LINES - 1;
  int col = 0;
  for (std::size_t i = 0; notice[i] != '\0' && col < COLS;) {
    const auto byte = static_cast<unsigned char>(notice[i]);
    if (is_gbk_lead(byte) && notice[i + 1] != '\0') {
      const wchar_t wide = gbk_->to_wide(byte, static_cast<unsigned char>(notice[i + 1]));
      const int width = terminal_columns(wide);
      if (col + 2 > COLS) break;
      put_cell(row, col, wide, 0x0E);
      if (width == 1) put_cell(row, col + 1, L' ', 0x0E);
      col += 2;
      i += 2;
    } else {
      put_cell(row, col++, static_cast<wchar_t>(byte), 0x0E);
      ++i;
    }
  }
  for (; col < COLS; ++col) put_cell(row, col, L' ', 0x0E);
}

void TerminalBackend::present(ScreenModel& screen) {
  follow_terminal_size();
  if (session::take_resumed()) need_full_redraw_ = true;
  if (screen.rows() != drawn_rows_ || screen.cols() != drawn_cols_) need_full_redraw_ = true;
  const bool full = need_full_redraw_;
  if (full) {
    need_full_redraw_ = false;
    drawn_rows_ = screen.rows();
    drawn_cols_ = screen.cols();
    clearok(curscr, TRUE);
    werase(stdscr);
    screen.mark_all_dirty();
  }
  const bool small = LINES < screen.rows() || COLS < screen.cols();
  const bool cursor_shown = screen.cursor_visible() && !(small && screen.cursor_row() >= LINES - 1) &&
                            screen.cursor_row() < LINES && screen.cursor_col() < COLS;
  int cursor_y = 0, cursor_x = 0;
  getyx(stdscr, cursor_y, cursor_x);
  const bool cursor_moved =
      cursor_shown && (cursor_y != screen.cursor_row() || cursor_x != screen.cursor_col() || cursor_state_ != 1);
  if (!full && !screen.any_dirty() && !cursor_moved && cursor_state_ == (cursor_shown ? 1 : 0) && requests_.empty())
    return;

  const int rows = std::min(screen.rows(), LINES);
  const int cols = std::min(screen.cols(), COLS);
  for (int row = 0; row < rows; ++row)
    if (screen.row_dirty(row)) draw_row(screen, row, cols);
  screen.clear_dirty();
  if (small && LINES > 0 && COLS > 0) draw_size_notice(screen);

  if (cursor_state_ != (cursor_shown ? 1 : 0)) {
    cursor_state_ = cursor_shown ? 1 : 0;
    curs_set(cursor_state_);
    session::set_cursor_hidden(!cursor_shown);
  }
  if (cursor_shown) wmove(stdscr, screen.cursor_row(), screen.cursor_col());
  wnoutrefresh(stdscr);
  doupdate();
  send_output();
}

void TerminalBackend::read_keys(std::deque<int>& codes) {
  wint_t key = 0;
  for (int result; (result = wget_wch(stdscr, &key)) != ERR;) {
    if (result == KEY_CODE_YES && key == KEY_RESIZE) continue;  // sizes are followed through SIGWINCH
    append_key_codes(result, key, *gbk_, codes);
  }
}

void TerminalBackend::wait_for_input(int timeout_ms) {
  pollfd ready{key_fd_, POLLIN, 0};
  // A signal (resize, resume) ends the wait early.
  if (poll(&ready, 1, timeout_ms) > 0 && (ready.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
    session::terminal_lost();  // no key can ever come: a hang-up without its signal
}

bool TerminalBackend::key_check(ScreenModel& screen, std::deque<int>& codes) {
  if (pacer_.count_check()) {
    present(screen);
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const auto delay = pacer_.delay(std::chrono::duration_cast<Pacer::Nanos>(now));
    if (codes.empty() && delay.count() > 0) wait_for_input(static_cast<int>((delay.count() + 999'999) / 1'000'000));
    read_keys(codes);
    present(screen);  // after a resize or a resume, the screen again at once
  }
  return !codes.empty();
}

void TerminalBackend::wait_key(ScreenModel& screen, std::deque<int>& codes) {
  for (;;) {
    present(screen);
    read_keys(codes);
    if (!codes.empty()) break;
    wait_for_input(-1);
  }
  present(screen);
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
  present(screen_);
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
  if (window_commands_) requests_ += "\x1b[8;" + std::to_string(lines) + ";" + std::to_string(cols) + "t";
}

void TerminalBackend::set_title(const std::string& gbk_text) {
  if (window_commands_) requests_ += "\x1b]2;" + gbk_->to_locale(gbk_text) + "\x07";
}

}  // namespace

std::unique_ptr<Backend> open_platform_console(ScreenModel& screen, std::string& error) {
  auto backend = std::make_unique<TerminalBackend>(screen);
  if (!backend->open(error)) return nullptr;
  return backend;
}

}  // namespace con
