// The Windows console backend: the game's console is the Win32 console that
// standard output is attached to. Keys come from the console's input (its own
// handle when standard input is redirected), typed lines from standard input
// when that is a file or a pipe.

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "console/platform.h"
#include "console/win32/win32_console.h"

namespace con {

namespace {

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

class Win32Console : public Backend {
 public:
  Win32Console(HANDLE out, HANDLE keys, bool keys_are_stdin)
      : out_(out), keys_handle_(keys), owns_keys_handle_(!keys_are_stdin), writer_(out), keyboard_(keys) {
    win32::enter_game_mode(out, keys);
    // The user made the window larger or smaller: the event ends the wait,
    // and the layer's present that follows draws anew what shows, also while
    // the game waits for a key.
    keyboard_.on_window_resized([this] { writer_.read_size(); });
  }
  ~Win32Console() override {
    std::fflush(stdout);
    win32::restore_console();
    if (owns_keys_handle_) CloseHandle(keys_handle_);
  }

  void present(ScreenModel& screen) override { writer_.present(screen); }
  void leave(ScreenModel& screen) override { writer_.leave(screen); }
  bool too_small(const ScreenModel& screen) const override { return writer_.too_small(screen); }

  // The console's input handle is signalled while any input event waits.
  bool woken_before(Nanos deadline) override {
    const DWORD result = keyboard_.wait(millis_until<DWORD>(deadline, now(), INFINITE, INFINITE - 1));
    if (result == WAIT_FAILED) {
      // The console's input is gone: no key can ever come.
      win32::restore_console();
      std::exit(1);
    }
    return result != WAIT_TIMEOUT;
  }

  void take_keys(std::vector<int>& codes) override { keyboard_.take_events(codes); }

  bool typed_lines_from_keyboard() const override { return !owns_keys_handle_; }

  bool read_piped_line(std::string& line) override {
    line.clear();
    int byte;
    while ((byte = std::getc(stdin)) != EOF) {
      line += static_cast<char>(byte);
      if (byte == '\n' || line.size() >= kLongestLine) break;
    }
    return !line.empty();
  }

  void request_size(int cols, int lines) override {
    const win32::ConsoleUse use;
    if (!use.open()) return;
    win32::save_window_size(out_);
    if (win32::resize_console(out_, cols, lines)) writer_.invalidate();
    // The console may not take the size (a window that the screen cannot
    // hold, a terminal that sizes itself): what it took is what is drawn.
    writer_.read_size();
  }

  void set_title(const std::string& gbk_text) override {
    const win32::ConsoleUse use;
    if (!use.open()) return;
    win32::save_title();
    SetConsoleTitleA(gbk_text.c_str());
  }

 private:
  HANDLE out_;
  HANDLE keys_handle_;
  bool owns_keys_handle_;  // standard input is redirected: the keys come from CONIN$
  win32::ScreenWriter writer_;
  win32::Keyboard keyboard_;
};

}  // namespace

std::unique_ptr<Backend> open_platform_console(std::string& error) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!is_console(out)) {
    error = "standard output is not a console";
    return nullptr;
  }
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (is_console(in)) return std::make_unique<Win32Console>(out, in, true);
  const HANDLE keys = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (keys == INVALID_HANDLE_VALUE) {
    error = "the console's keyboard cannot be opened";
    return nullptr;
  }
  return std::make_unique<Win32Console>(out, keys, false);
}

}  // namespace con
