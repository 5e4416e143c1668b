// The console on POSIX terminals. The layer's screen copy is the truth; the
// terminal's owner (terminal.h) brings the terminal up to date from it, sleeps
// on it until a key or a deadline, and reads its keys as console key codes;
// this backend adds piped lines and the window commands.

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cwchar>
#include <limits>
#include <memory>

#include "console/platform.h"
#include "console/posix/terminal.h"
#include "console/screen_model.h"
#include "gbk/gbk_text.h"

namespace con {

namespace {

class TerminalBackend final : public Backend {
 public:
  explicit TerminalBackend(std::unique_ptr<Terminal> terminal) : terminal_(std::move(terminal)) {}

  void present(ScreenModel& screen) override { terminal_->present(screen); }
  bool too_small(const ScreenModel& screen) const override { return terminal_->too_small(screen); }
  bool woken_before(Nanos deadline) override;
  void take_keys(std::vector<int>& codes) override;
  bool typed_lines_from_keyboard() const override { return terminal_->typed_lines_from_keys(); }
  bool read_piped_line(std::string& line) override;
  void request_size(int cols, int lines) override;
  void set_title(const std::string& gbk_text) override;

 private:
  std::string piped_text_to_gbk(const std::string& text);

  std::unique_ptr<Terminal> terminal_;
  std::string piped_buffer_;
  bool piped_end_ = false;
};

bool TerminalBackend::woken_before(Nanos deadline) {
  const int timeout_ms = millis_until(deadline, now(), -1, std::numeric_limits<int>::max());
  return terminal_->woken_within(timeout_ms);  // a key, or a signal (a resize, a resume) that the next present shows
}

void TerminalBackend::take_keys(std::vector<int>& codes) { terminal_->read_keys(codes); }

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
    gbk += terminal_->gbk().from_wide(wide);
    i += size;
  }
  return gbk;
}

// The longest start of `text` of at most `limit` bytes that ends between
// characters of the locale's encoding (a byte it cannot read counts as one).
std::size_t whole_characters(const std::string& text, std::size_t limit) {
  std::mbstate_t state{};
  std::size_t taken = 0;
  while (taken < limit) {
    std::size_t size = 1;
    if (static_cast<unsigned char>(text[taken]) >= 0x80) {
      size = std::mbrtowc(nullptr, text.data() + taken, text.size() - taken, &state);
      if (size == static_cast<std::size_t>(-1) || size == static_cast<std::size_t>(-2) || size == 0) {
        state = std::mbstate_t{};
        size = 1;
      }
    }
    if (taken + size > limit) break;
    taken += size;
  }
  return taken == 0 ? limit : taken;
}

bool TerminalBackend::read_piped_line(std::string& line) {
  for (;;) {
    const std::size_t end = piped_buffer_.find('\n');
    std::size_t stop = std::string::npos;
    if (end != std::string::npos && end < kLongestLine)
      stop = end + 1;
    else if (piped_buffer_.size() >= kLongestLine)
      stop = whole_characters(piped_buffer_, kLongestLine);  // a line without its end in sight
    else if (piped_end_ && !piped_buffer_.empty())
      stop = piped_buffer_.size();
    if (stop != std::string::npos) {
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

void TerminalBackend::request_size(int cols, int lines) { terminal_->request_window_size(cols, lines); }

void TerminalBackend::set_title(const std::string& gbk_text) {
  terminal_->set_window_title(terminal_->gbk().to_locale(gbk_text));
}

}  // namespace

std::unique_ptr<Backend> open_platform_console(std::string& error) {
  std::unique_ptr<Terminal> terminal = Terminal::open(error);
  if (!terminal) return nullptr;
  return std::make_unique<TerminalBackend>(std::move(terminal));
}

}  // namespace con
