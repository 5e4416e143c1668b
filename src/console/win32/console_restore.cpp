// The console's own state, saved when the game takes the console and put back
// on every way out: the program's end (normal or through exit), Ctrl-C and
// Ctrl-Break, a closed console window, an abort and a crash.

#include <atomic>
#include <csignal>
#include <cstdlib>

#include "console/win32/win32_console.h"

namespace con::win32 {

namespace {

// Exit codes as a shell reports a program ended by a signal: 128 + SIGINT, 128 + SIGHUP.
constexpr UINT kExitInterrupted = 128 + 2;
constexpr UINT kExitHungUp = 128 + 1;

struct SavedConsole {
  HANDLE out = nullptr;
  UINT output_code_page = 0;
  UINT input_code_page = 0;
  bool have_cursor = false;
  CONSOLE_CURSOR_INFO cursor{};
  bool have_attributes = false;
  WORD attributes = 0;
  bool have_output_mode = false;
  DWORD output_mode = 0;
};

SavedConsole saved;  // written once, before restoring can start
std::atomic<bool> in_game_mode{false};

BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      restore_console();
      ExitProcess(kExitInterrupted);
    case CTRL_CLOSE_EVENT:
      restore_console();
      ExitProcess(kExitHungUp);
    default:
      return FALSE;
  }
}

void on_abort(int) {
  restore_console();
  std::signal(SIGABRT, SIG_DFL);
}

LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
  restore_console();
  return EXCEPTION_CONTINUE_SEARCH;
}

void install_handlers_once() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(restore_console);
  SetConsoleCtrlHandler(on_console_event, TRUE);
  std::signal(SIGABRT, on_abort);
  SetUnhandledExceptionFilter(on_crash);
}

}  // namespace

void enter_game_mode(HANDLE out, HANDLE in) {
  saved = SavedConsole{};
  saved.out = out;
  saved.output_code_page = GetConsoleOutputCP();
  saved.input_code_page = GetConsoleCP();
  saved.have_cursor = GetConsoleCursorInfo(out, &saved.cursor) != 0;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  saved.have_attributes = GetConsoleScreenBufferInfo(out, &info) != 0;
  saved.attributes = info.wAttributes;
  saved.have_output_mode = GetConsoleMode(out, &saved.output_mode) != 0;
  in_game_mode = true;
  install_handlers_once();

  SetConsoleOutputCP(kGbkCodePage);
  SetConsoleCP(kGbkCodePage);
  if (saved.have_output_mode) SetConsoleMode(out, saved.output_mode & ~DWORD{ENABLE_WRAP_AT_EOL_OUTPUT});
  // The console starts reading its input only once someone waits on it (so Wine's does).
  WaitForSingleObject(in, 0);
}

void restore_console() {
  if (!in_game_mode.exchange(false)) return;
  const HANDLE out = saved.out;
  if (saved.have_attributes) SetConsoleTextAttribute(out, saved.attributes);
  if (saved.have_cursor) SetConsoleCursorInfo(out, &saved.cursor);
  if (saved.have_output_mode) SetConsoleMode(out, saved.output_mode);
  if (saved.output_code_page != 0) SetConsoleOutputCP(saved.output_code_page);
  if (saved.input_code_page != 0) SetConsoleCP(saved.input_code_page);
}

}  // namespace con::win32
