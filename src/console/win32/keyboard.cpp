// Console input events as _getch codes. The keyboard looks at the console's
// input queue with PeekConsoleInput, which sees keys without a character (the
// arrows) at once, and then takes the events it saw, so that the input handle,
// which stays signalled while any event waits, is free for the next wait. A change
// of the window's size comes among the events too.

#include <string>

#include "console/win32/key_codes.h"
#include "console/win32/win32_console.h"

namespace con::win32 {

namespace {

constexpr DWORD kEventsPerRead = 64;

// The key's character in GBK; empty when it has none or GBK has no such character.
std::string gbk_character(WCHAR unicode_char) {
  if (unicode_char == 0) return {};
  char bytes[2];
  BOOL used_default = FALSE;
  const int count = WideCharToMultiByte(kGbkCodePage, 0, &unicode_char, 1, bytes, sizeof bytes, nullptr, &used_default);
  if (count <= 0 || used_default) return {};
  return std::string(bytes, static_cast<std::size_t>(count));
}

void append_key_press(const KEY_EVENT_RECORD& key, std::vector<int>& codes) {
  if (!key.bKeyDown) return;
  // Alt with Ctrl is AltGr, which types characters of its own.
  const DWORD state = key.dwControlKeyState;
  const bool alt =
      (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0 && (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) == 0;
  const std::vector<int> press = key_press_codes(key.wVirtualKeyCode, gbk_character(key.uChar.UnicodeChar), alt);
  // A key held down may come as one event that counts its repeats.
  const int repeats = key.wRepeatCount > 0 ? key.wRepeatCount : 1;
  for (int i = 0; i < repeats; ++i) codes.insert(codes.end(), press.begin(), press.end());
}

}  // namespace

void Keyboard::take_events(std::vector<int>& codes) {
  INPUT_RECORD events[kEventsPerRead];
  bool resized = false;
  for (;;) {
    DWORD seen = 0;
    if (!PeekConsoleInputW(in_, events, kEventsPerRead, &seen) || seen == 0) break;
    DWORD taken = 0;
    if (!ReadConsoleInputW(in_, events, seen, &taken) || taken == 0) break;
    for (DWORD i = 0; i < taken; ++i) {
      if (events[i].EventType == KEY_EVENT) append_key_press(events[i].Event.KeyEvent, codes);
      if (events[i].EventType == WINDOW_BUFFER_SIZE_EVENT) resized = true;
    }
  }
  if (resized && on_resized_) on_resized_();
}

DWORD Keyboard::wait(DWORD millis) { return WaitForSingleObject(in_, millis); }

}  // namespace con::win32
