// The console's own state, saved when the game takes the console and put back
// on every way out: the program's end (normal or through exit), Ctrl-C and
// Ctrl-Break, a closed console window, an abort and a crash. The buffer and
// window size and the title are saved before the game first changes them.
//
// The console's control events arrive on a thread of their own while the game
// may be drawing. A drawing says so before it looks whether the console is
// still the game's, and a restore closes the console before it looks whether
// a drawing is in progress and waits for it: so nothing draws after the
// restore, which is the last word on the console. The game's thread never
// waits for the event's: a thread left waiting on a lock while the process
// ended made some of Wine's runs end in a crash.

#include <atomic>
#include <csignal>
#include <cstdint>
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
  HANDLE in = nullptr;
  bool have_input_mode = false;
  DWORD input_mode = 0;
};

// Longer titles are cut to this many UTF-16 units.
constexpr DWORD kLongestTitle = 1024;

// What the game changes later, saved when it first does.
struct SavedWindow {
  std::atomic<bool> have_size{false};
  COORD buffer{};
  SMALL_RECT window{};
  std::atomic<bool> have_title{false};
  wchar_t title[kLongestTitle] = {};
};

// How long a restore waits for a drawing in progress on another thread.
constexpr std::uint64_t kDrawingWaitMillis = 2000;

std::uint64_t system_millis() { return GetTickCount64(); }
void pause_a_tick() { Sleep(1); }

SavedConsole saved;  // written once, before restoring can start
SavedWindow saved_window;
std::atomic<bool> in_game_mode{false};
// The thread changing the console's output, 0 for none.
std::atomic<DWORD> drawing_thread{0};

// Ends the program from the event's thread, once the console is restored.
[[noreturn]] void end_on_event(UINT exit_code) {
  restore_console();
  ExitProcess(exit_code);
}

BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      end_on_event(kExitInterrupted);
    case CTRL_CLOSE_EVENT:
      end_on_event(kExitHungUp);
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

// The buffer and the window as they were.
void restore_window_size(HANDLE out) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return;
  const SMALL_RECT& window = saved_window.window;
  if (info.dwSize.X == saved_window.buffer.X && info.dwSize.Y == saved_window.buffer.Y &&
      info.srWindow.Left == window.Left && info.srWindow.Top == window.Top && info.srWindow.Right == window.Right &&
      info.srWindow.Bottom == window.Bottom)
    return;
  ConsoleSizeCalls calls(out);
  set_buffer_and_window(calls, info.srWindow, saved_window.buffer, window);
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

const WaitClock kSystemClock{system_millis, pause_a_tick};

DWORD game_input_mode(DWORD saved_mode) {
  // QuickEdit changes only with the extended flags set.
  return (saved_mode | ENABLE_EXTENDED_FLAGS | ENABLE_WINDOW_INPUT) & ~DWORD{ENABLE_QUICK_EDIT_MODE};
}

DWORD restored_input_mode(DWORD saved_mode) {
  // Without the extended flags, QuickEdit and insert mode would stay as the game left them.
  return saved_mode | ENABLE_EXTENDED_FLAGS;
}

ConsoleUse::ConsoleUse() {
  drawing_thread = GetCurrentThreadId();
  open_ = in_game_mode;
  if (!open_) drawing_thread = 0;
}

ConsoleUse::~ConsoleUse() {
  if (open_) drawing_thread = 0;
}

void save_window_size(HANDLE out) {
  if (!in_game_mode || saved_window.have_size) return;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return;
  saved_window.buffer = info.dwSize;
  saved_window.window = info.srWindow;
  saved_window.have_size = true;
}

void save_title() {
  if (!in_game_mode || saved_window.have_title) return;
  // An empty title is a title too: it goes back as it was.
  saved_window.title[0] = L'\0';
  GetConsoleTitleW(saved_window.title, kLongestTitle);
  saved_window.title[kLongestTitle - 1] = L'\0';
  saved_window.have_title = true;
}

void enter_game_mode(HANDLE out, HANDLE in) {
  // A restore on another thread waits until the game mode is complete.
  drawing_thread = GetCurrentThreadId();
  saved = SavedConsole{};
  saved_window.have_size = false;
  saved_window.have_title = false;
  saved.out = out;
  saved.output_code_page = GetConsoleOutputCP();
  saved.input_code_page = GetConsoleCP();
  saved.have_cursor = GetConsoleCursorInfo(out, &saved.cursor) != 0;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  saved.have_attributes = GetConsoleScreenBufferInfo(out, &info) != 0;
  saved.attributes = info.wAttributes;
  saved.have_output_mode = GetConsoleMode(out, &saved.output_mode) != 0;
  saved.in = in;
  saved.have_input_mode = GetConsoleMode(in, &saved.input_mode) != 0;
  in_game_mode = true;
  install_handlers_once();

  SetConsoleOutputCP(kGbkCodePage);
  SetConsoleCP(kGbkCodePage);
  if (saved.have_output_mode) SetConsoleMode(out, saved.output_mode & ~DWORD{ENABLE_WRAP_AT_EOL_OUTPUT});
  if (saved.have_input_mode) SetConsoleMode(in, game_input_mode(saved.input_mode));
  // The console starts reading its input only once someone waits on it (so Wine's does).
  WaitForSingleObject(in, 0);
  drawing_thread = 0;
}

bool wait_for_drawing(std::uint64_t millis, const WaitClock& clock) {
  const DWORD self = GetCurrentThreadId();
  // A deadline, not a count of pauses: a Sleep(1) lasts a tick of the
  // system's timer, 15.6 ms unless a program asked for a finer one.
  const std::uint64_t deadline = clock.now_millis() + millis;
  for (;;) {
    const DWORD drawing = drawing_thread;
    if (drawing == 0 || drawing == self) return true;
    if (clock.now_millis() >= deadline) return false;
    clock.pause();
  }
}

void restore_console() {
  if (!in_game_mode.exchange(false)) return;
  // A drawing in progress on another thread goes to its end first; one that
  // does not end (a console whose output is held) is not waited for forever.
  wait_for_drawing(kDrawingWaitMillis, kSystemClock);
  const HANDLE out = saved.out;
  if (saved.have_attributes) SetConsoleTextAttribute(out, saved.attributes);
  if (saved.have_cursor) SetConsoleCursorInfo(out, &saved.cursor);
  if (saved.have_output_mode) SetConsoleMode(out, saved.output_mode);
  if (saved.have_input_mode) SetConsoleMode(saved.in, restored_input_mode(saved.input_mode));
  if (saved.output_code_page != 0) SetConsoleOutputCP(saved.output_code_page);
  if (saved.input_code_page != 0) SetConsoleCP(saved.input_code_page);
  if (saved_window.have_size) restore_window_size(out);
  if (saved_window.have_title) SetConsoleTitleW(saved_window.title);
}

}  // namespace con::win32
