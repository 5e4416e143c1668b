// Runs a program in the console it was started in, and reads the console back
// meanwhile: every 100 ms the characters of the active screen buffer go to
// OUT.cells (UTF-8, a line a row, a character a cell), replaced whole, as many
// rows and columns as its window shows, from the buffer's first row and column,
// where the game places its screen. Once the program has ended, OUT.end holds
// its exit code and the console's title, buffer and window as it left them,
// beside what they were before it started. Keys for the program are put into
// the console's input from OUT.keys, a key a line as the test appends them:
// Enter, Esc, Left, Right, Up, Down, or one character. Exits with the
// program's exit code; Ctrl-C and Ctrl-Break end the program, not the reader.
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

struct NamedKey {
  const char* name;
  WORD virtual_key;
  wchar_t character;
  DWORD state;
};
constexpr NamedKey kNamedKeys[] = {
    {"Enter", VK_RETURN, L'\r', 0},       {"Esc", VK_ESCAPE, 0x1B, 0},    {"Left", VK_LEFT, 0, ENHANCED_KEY},
    {"Right", VK_RIGHT, 0, ENHANCED_KEY}, {"Up", VK_UP, 0, ENHANCED_KEY}, {"Down", VK_DOWN, 0, ENHANCED_KEY},
};

void put_key(HANDLE in, WORD virtual_key, wchar_t character, DWORD state) {
  INPUT_RECORD events[2] = {};
  for (int i = 0; i < 2; ++i) {
    KEY_EVENT_RECORD& key = events[i].Event.KeyEvent;
    events[i].EventType = KEY_EVENT;
    key.bKeyDown = i == 0;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = virtual_key;
    key.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC));
    key.uChar.UnicodeChar = character;
    key.dwControlKeyState = state;
  }
  DWORD written = 0;
  WriteConsoleInputW(in, events, 2, &written);
}

void put_named_key(HANDLE in, const std::string& name) {
  for (const NamedKey& key : kNamedKeys)
    if (name == key.name) return put_key(in, key.virtual_key, key.character, key.state);
  wchar_t character = 0;
  if (MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), &character, 1) != 1) return;
  put_key(in, static_cast<WORD>(VkKeyScanW(character) & 0xFF), character, 0);
}

// The keys of OUT.keys after the first `done` lines; returns how many lines it holds.
std::size_t put_new_keys(const std::wstring& path, std::size_t done) {
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (!file) return done;
  std::string text;
  char chunk[512];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, got);
  std::fclose(file);
  const HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  std::size_t line = 0;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1, ++line)
    if (line >= done && in != INVALID_HANDLE_VALUE) put_named_key(in, text.substr(start, end - start));
  if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
  return line;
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
  std::size_t keys_done = 0;
  while (WaitForSingleObject(process.hProcess, 100) == WAIT_TIMEOUT) {
    keys_done = put_new_keys(out_path + L".keys", keys_done);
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
