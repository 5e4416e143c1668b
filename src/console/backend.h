#pragma once
// What the console layer needs from a real or virtual console. The terminal
// backend (ncursesw), the Windows console backend and the virtual test console
// are siblings behind this one interface; the build or the test picks one.

#include <deque>
#include <string>

namespace con {

class ScreenModel;

// Backends mark the prefix (0 or 224) of an extended key with this bit, so
// that a typed line tells it from a GBK lead byte of the same value (a
// Chinese character may begin with 0xE0); _getch hands out the plain prefix.
constexpr int kExtendedKeyMark = 0x100;
constexpr int extended_prefix(int prefix) { return prefix | kExtendedKeyMark; }

class Backend {
 public:
  virtual ~Backend() = default;

  // Brings the console up to date with the layer's screen copy; a pass with
  // nothing changed writes nothing.
  virtual void present(ScreenModel& screen) = 0;

  // The keyboard check behind _kbhit, paced by the backend against its clock
  // (see pacer.h). Appends the codes of keys that have arrived, extended keys as
  // two codes, and says whether any code is waiting.
  virtual bool key_check(ScreenModel& screen, std::deque<int>& codes) = 0;

  // Blocks until at least one key code has been appended.
  virtual void wait_key(ScreenModel& screen, std::deque<int>& codes) = 0;

  // True when typed lines come from the keyboard with echo; false when standard
  // input is a file or a pipe, read with read_piped_line.
  virtual bool typed_lines_from_keyboard() const = 0;
  // One line of piped standard input with its line end (the last may lack one);
  // false at the end of input.
  virtual bool read_piped_line(std::string& line) = 0;

  // "mode con cols=W lines=H": asks the window to take that size.
  virtual void request_size(int cols, int lines) = 0;
  // "title ...": the window caption, given in GBK.
  virtual void set_title(const std::string& gbk_text) = 0;
};

}  // namespace con
