/*
 * Checks how the outcome of a curses read, its result and its key, turns into console key codes,
 * without a terminal. OK means that the key is a character, KEY_CODE_YES that it is one of the
 * KEY_ constants, and ERR that nothing was read. The second test takes the GBK converter the other
 * way, from GBK bytes to wide characters and to the text of the locale.
 */
#include "console/posix/key_map.h"

#include <gtest/gtest.h>

#include <clocale>
#include <deque>
#include <vector>

#include "console/backend.h"
#include "console/posix/gbk_text.h"

namespace {

// The result is needed beside the key, as the KEY_ constants are plain numbers that could also be
// character codes.
struct KeyCase {
  const char* what;
  int result;
  wint_t key;
  std::vector<int> codes;
};

TEST(KeyMap, GivesTheConsoleKeyCodes) {
  con::GbkText gbk("UTF-8");
  // Different inputs may share a code: DEL, Ctrl-H and KEY_BACKSPACE all give 8, and carriage
  // return, line feed and KEY_ENTER all give 13. An empty list means that nothing may be appended.
  const KeyCase cases[] = {
      {"letter", OK, 'a', {'a'}},
      {"capital K", OK, 'K', {'K'}},
      {"Esc", OK, 27, {27}},
      {"Enter as carriage return", OK, '\r', {13}},
      {"Enter as line feed", OK, '\n', {13}},
      {"Backspace as DEL", OK, 127, {8}},
      {"Backspace as Ctrl-H", OK, 8, {8}},
      {"Chinese character as GBK", OK, L'云', {0xD4, 0xC6}},
      {"Chinese character whose lead byte is the prefix's value", OK, L'唷', {0xE0, 0xA1}},
      {"character GBK cannot hold", OK, L'😀', {'?'}},
      {"left arrow", KEY_CODE_YES, KEY_LEFT, {con::extended_prefix(224), 75}},
      {"right arrow", KEY_CODE_YES, KEY_RIGHT, {con::extended_prefix(224), 77}},
      {"up arrow", KEY_CODE_YES, KEY_UP, {con::extended_prefix(224), 72}},
      {"down arrow", KEY_CODE_YES, KEY_DOWN, {con::extended_prefix(224), 80}},
      {"Insert", KEY_CODE_YES, KEY_IC, {con::extended_prefix(224), 82}},
      {"Delete", KEY_CODE_YES, KEY_DC, {con::extended_prefix(224), 83}},
      {"Home", KEY_CODE_YES, KEY_HOME, {con::extended_prefix(224), 71}},
      {"End", KEY_CODE_YES, KEY_END, {con::extended_prefix(224), 79}},
      {"Page Up", KEY_CODE_YES, KEY_PPAGE, {con::extended_prefix(224), 73}},
      {"Page Down", KEY_CODE_YES, KEY_NPAGE, {con::extended_prefix(224), 81}},
      {"F1", KEY_CODE_YES, KEY_F(1), {con::extended_prefix(0), 59}},
      {"F10", KEY_CODE_YES, KEY_F(10), {con::extended_prefix(0), 68}},
      {"F11", KEY_CODE_YES, KEY_F(11), {con::extended_prefix(224), 133}},
      {"F12", KEY_CODE_YES, KEY_F(12), {con::extended_prefix(224), 134}},
      {"keypad Enter", KEY_CODE_YES, KEY_ENTER, {13}},
      {"Backspace key", KEY_CODE_YES, KEY_BACKSPACE, {8}},
      {"a key without a console code", KEY_CODE_YES, KEY_MOUSE, {}},
      {"nothing read", ERR, 0, {}},
  };
  for (const KeyCase& c : cases) {
    // Starts empty for each row, because the codes are appended to what the queue already holds.
    std::deque<int> codes;
    con::append_key_codes(c.result, c.key, gbk, codes);
    EXPECT_EQ(std::vector<int>(codes.begin(), codes.end()), c.codes) << c.what;
  }
}

TEST(GbkText, ConvertsAtTheTerminalsEdge) {
  con::GbkText utf8("UTF-8");
  EXPECT_EQ(utf8.to_wide(0xA1, 0xF6), L'■');
  EXPECT_EQ(utf8.to_wide(0xA1, 0xF1), L'●');
  EXPECT_EQ(utf8.to_wide(0x81, 0x20), L'\0') << "no character";
  EXPECT_EQ(utf8.to_locale("\xD4\xC6 x"), "\xE4\xBA\x91 x") << "the UTF-8 bytes of 云";
  EXPECT_EQ(utf8.to_locale("\xFF"), "?");
  // With GBK as the target the bytes come back unchanged.
  con::GbkText gbk("GBK");
  EXPECT_EQ(gbk.to_locale("\xD4\xC6"), "\xD4\xC6");
}

}  // namespace
