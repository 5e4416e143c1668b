// Runs a program in the console it was started in, and reads the console back
// meanwhile: every 100 ms the characters of the active screen buffer go to
// OUT.cells (UTF-8, a line a row, a character a cell), replaced whole, as many
// rows and columns as its window shows, from the buffer's first row and column,
// where the game places its screen. Once the program has ended, OUT.end holds
// its exit code and the console's title, buffer and window as it left them,
// beside what they were before it started. Exits with the program's exit code;
// Ctrl-C and Ctrl-Break end the program, not the reader.
//
// Usage: console_reader.exe OUT PROGRAM [ARGUMENTS...]

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

void write_file(const std::wstring& path, const std::string& bytes) {
  const std::wstring part = path + L".part";
  FILE* file = _wfopen(part.c_str(), L"wb");
  if (!file) return;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// The active screen buffer, whichever the program made active.
HANDLE active_buffer() {
  return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

std::string window_cells(HANDLE out) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return {};
  std::string text;
  // A console scrolls its window to the cursor, which the game may leave past
  // the window's last column.
  const SHORT width = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
  const SHORT height = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
  std::wstring row(static_cast<std::size_t>(width), L' ');
  for (SHORT y = 0; y < height; ++y) {
    DWORD read = 0;
    ReadConsoleOutputCharacterW(out, row.data(), static_cast<DWORD>(width), COORD{0, y}, &read);
    text += utf8(row.substr(0, read)) + "\n";
  }
  return text;
}

std::string console_state(const char* when) {
  wchar_t title[1024] = {};
  GetConsoleTitleW(title, 1024);
  std::string state = std::string(when) + " title " + utf8(title) + "\n";
  const HANDLE out = active_buffer();
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (out != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(out, &info)) {
    char line[128];
    std::snprintf(line, sizeof line, "%s buffer %d %d\n%s window %d %d %d %d\n", when, info.dwSize.X, info.dwSize.Y,
                  when, info.srWindow.Left, info.srWindow.Top, info.srWindow.Right, info.srWindow.Bottom);
    state += line;
  }
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  return state;
}

// Ctrl-C and Ctrl-Break are the program's: the reader outlives them to see
// what the program leaves.
BOOL WINAPI outlive_console_event(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: console_reader OUT PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  const std::wstring out_path = argv[1];
  SetConsoleCtrlHandler(outlive_console_event, TRUE);
  // A title of our own, to see that the program gives it back.
  SetConsoleTitleW(L"console reader");
  const std::string before = console_state("before");

  std::wstring command;
  for (int i = 2; i < argc; ++i) command += (i > 2 ? L" \"" : L"\"") + std::wstring(argv[i]) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    std::fprintf(stderr, "console_reader: cannot start the program (error %lu)\n", GetLastError());
    return 2;
  }
  while (WaitForSingleObject(process.hProcess, 100) == WAIT_TIMEOUT) {
    const HANDLE out = active_buffer();
    if (out == INVALID_HANDLE_VALUE) continue;
    write_file(out_path + L".cells", window_cells(out));
    CloseHandle(out);
  }
  DWORD exit_code = 1;
  GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  write_file(out_path + L".end", before + console_state("after") + "exit " + std::to_string(exit_code) + "\n");
  return static_cast<int>(exit_code);
}
