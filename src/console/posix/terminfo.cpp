/*
 * Loads a terminfo entry into the library's current terminal and hands its capabilities out as
 * strings, numbers and flags. The capability names are macros that read that current entry, so a
 * load must succeed before the other calls. Output strings go through text(), and motions are
 * first filled in by with(); key strings are returned unexpanded, since they are matched against
 * input and not written. An absent string capability gives an empty string, or no entry in the key
 * list.
 */
#include "console/posix/terminfo.h"

#include <term.h>
#include <unistd.h>

namespace con::terminfo {

namespace {

// terminfo marks an absent string with null and a cancelled one with the pointer value -1; neither
// may be dereferenced.
bool present(const char* capability) {
  return capability != nullptr && capability != reinterpret_cast<const char*>(-1);
}

// The tputs callback receives only a character, so the destination travels through this pointer.
// It is set only while text() runs, which therefore must not run on two threads at once.
std::string* tputs_target = nullptr;

int append_to_target(int byte) {
  *tputs_target += static_cast<char>(byte);
  return byte;
}

// A capability as the terminal takes it: tputs turns its delays ("$<5>") into
// nothing, or into the padding a slow line needs.
std::string text(const char* capability) {
  if (!present(capability)) return "";
  std::string out;
  tputs_target = &out;
  tputs(capability, 1, append_to_target);
  tputs_target = nullptr;
  return out;
}

std::string with(const char* capability, int first, int second = 0) {
  return present(capability) ? text(tparm(capability, first, second)) : "";
}

bool load(const char* name, int fd) {
  // Given a place for the error code, setupterm returns on failure; with a null pointer it would
  // print a message and exit.
  int error = 0;
  TERMINAL* const previous = cur_term;
  const bool loaded = setupterm(name, fd, &error) == 0;
  // The replaced entry is freed only when cur_term really moved on, since setupterm may keep using
  // the same one.
  if (loaded && previous != nullptr && previous != cur_term) del_curterm(previous);
  return loaded;
}

}  // namespace

bool load_terminal(int fd) { return load(nullptr, fd); }
bool load_terminal_type(const char* name) { return load(name, STDERR_FILENO); }

std::string reset_attributes() { return text(exit_attribute_mode); }
std::string default_colours() { return text(orig_pair); }
std::string normal_cursor() { return text(cursor_normal); }
std::string invisible_cursor() { return text(cursor_invisible); }
std::string local_keypad() { return text(keypad_local); }
std::string keypad_transmit() { return text(keypad_xmit); }
std::string blank_screen() { return text(clear_screen); }
std::string erase_to_line_end() { return text(clr_eol); }
std::string enter_alternate_screen() { return text(enter_ca_mode); }
std::string exit_alternate_screen() { return text(exit_ca_mode); }

std::string move_to(int row, int col) { return with(cursor_address, row, col); }
std::string move_to_column(int col) { return with(column_address, col); }
std::string move_right(int count) { return with(parm_right_cursor, count); }

std::string move_to_row(int row) {
  const std::string motion = move_to(row, 0);
  return motion.empty() ? "\r\n" : motion;
}

std::vector<std::pair<std::string, Key>> key_strings() {
  const std::pair<const char*, Key> names[] = {
      {key_up, Key::up},           {key_down, Key::down},       {key_left, Key::left},       {key_right, Key::right},
      {key_ic, Key::insert},       {key_dc, Key::del},          {key_home, Key::home},       {key_end, Key::end},
      {key_ppage, Key::page_up},   {key_npage, Key::page_down}, {key_enter, Key::enter},     {key_f1, function_key(1)},
      {key_f2, function_key(2)},   {key_f3, function_key(3)},   {key_f4, function_key(4)},   {key_f5, function_key(5)},
      {key_f6, function_key(6)},   {key_f7, function_key(7)},   {key_f8, function_key(8)},   {key_f9, function_key(9)},
      {key_f10, function_key(10)}, {key_f11, function_key(11)}, {key_f12, function_key(12)},
  };
  std::vector<std::pair<std::string, Key>> strings;
  for (const auto& [capability, key] : names)
    if (present(capability)) strings.emplace_back(capability, key);
  return strings;
}

// An absent number is negative in terminfo and becomes 0 here.
int colours() { return max_colors > 0 ? max_colors : 0; }
bool erases_in_colour() { return back_color_erase; }
bool wraps_late() { return eat_newline_glitch; }

}  // namespace con::terminfo
