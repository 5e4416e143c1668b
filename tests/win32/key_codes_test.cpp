// The Windows console's key presses as _getch codes.

#include "console/win32/key_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/backend.h"
#include "gbk/gbk.h"

namespace {

TEST(Win32KeyCodes, KeyPressesGiveTheRuntimesCodes) {
  struct Case {
    const char* key;
    unsigned virtual_key;
    std::string gbk_char;
    std::vector<int> codes;
  };
  const Case cases[] = {
      {"a letter", 0x41, "a", {'a'}},
      {"Enter", 0x0D, "\r", {13}},
      {"Backspace", 0x08, "\b", {8}},
      {"Esc", 0x1B, "\x1b", {27}},
      {"space bar", 0x20, " ", {' '}},
      {"a Chinese character gives its two GBK bytes", 0xE5, GBK("云"), {0xD4, 0xC6}},
      {"left arrow", 0x25, "", {con::extended_prefix(224), 75}},
      {"right arrow", 0x27, "", {con::extended_prefix(224), 77}},
      {"up arrow", 0x26, "", {con::extended_prefix(224), 72}},
      {"down arrow", 0x28, "", {con::extended_prefix(224), 80}},
      {"Home", 0x24, "", {con::extended_prefix(224), 71}},
      {"End", 0x23, "", {con::extended_prefix(224), 79}},
      {"Page Up", 0x21, "", {con::extended_prefix(224), 73}},
      {"Page Down", 0x22, "", {con::extended_prefix(224), 81}},
      {"Insert", 0x2D, "", {con::extended_prefix(224), 82}},
      {"Delete", 0x2E, "", {con::extended_prefix(224), 83}},
      {"F1", 0x70, "", {con::extended_prefix(0), 59}},
      {"F10", 0x79, "", {con::extended_prefix(0), 68}},
      {"F11", 0x7A, "", {con::extended_prefix(224), 133}},
      {"F12", 0x7B, "", {con::extended_prefix(224), 134}},
      {"Esc without its character, as Wine's console in a terminal gives it", 0x1B, "", {27}},
      {"Enter without its character", 0x0D, "", {13}},
      {"Shift alone gives nothing", 0x10, "", {}},
      {"Ctrl alone gives nothing", 0x11, "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(con::win32::key_press_codes(c.virtual_key, c.gbk_char), c.codes) << c.key;
}

// With Alt the virtual key decides, not the character: r, R and no character at all give 19. Keys
// without an Alt code here give the same codes as they do without Alt.
TEST(Win32KeyCodes, AltAndAKeyGiveTheFunctionPrefixAndTheKeysCode) {
  struct Case {
    const char* key;
    unsigned virtual_key;
    std::string gbk_char;
    std::vector<int> codes;
  };
  // The digit 0 comes after 9, not before 1: Alt-1 is 120 and Alt-0 is 120 + 9 = 129, though its
  // virtual key is the lower one.
  const Case cases[] = {
      {"Alt-r", 0x52, "r", {con::extended_prefix(0), 19}},
      {"Alt-R without a character", 0x52, "", {con::extended_prefix(0), 19}},
      {"Alt-Shift-R", 0x52, "R", {con::extended_prefix(0), 19}},
      {"Alt-1", 0x31, "1", {con::extended_prefix(0), 120}},
      {"Alt-0 without a character", 0x30, "", {con::extended_prefix(0), 129}},
      {"Alt-/", 0xBF, "/", {con::extended_prefix(0), 53}},
      {"Alt and an arrow stays the arrow", 0x25, "", {con::extended_prefix(224), 75}},
      {"Alt and Enter stays Enter", 0x0D, "\r", {13}},
      {"Alt and a Chinese character stays the character", 0xE5, GBK("云"), {0xD4, 0xC6}},
  };
  for (const Case& c : cases) EXPECT_EQ(con::win32::key_press_codes(c.virtual_key, c.gbk_char, true), c.codes) << c.key;
}

}  // namespace
