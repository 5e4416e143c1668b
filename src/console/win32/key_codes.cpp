#include "console/win32/key_codes.h"

#include "console/alt_keys.h"
#include "console/backend.h"
#include "console/console_keys.h"

namespace con::win32 {

namespace {

struct VirtualKey {
  unsigned virtual_key;
  ExtendedKey key;
};

// Virtual-key codes of the keys without a character (their codes are the
// console's, console_keys.h).
constexpr VirtualKey kExtendedKeys[] = {
    {0x26, ExtendedKey::up},      {0x25, ExtendedKey::left},      {0x27, ExtendedKey::right},
    {0x28, ExtendedKey::down},    {0x24, ExtendedKey::home},      {0x23, ExtendedKey::end},
    {0x21, ExtendedKey::page_up}, {0x22, ExtendedKey::page_down}, {0x2D, ExtendedKey::insert},
    {0x2E, ExtendedKey::del},     {0x7A, ExtendedKey::f11},       {0x7B, ExtendedKey::f12},
};

// Keys that _getch gives as a control character, for a console that gives
// the key and not its character: Wine's in a terminal gives a lone Esc so.
struct ControlKey {
  unsigned virtual_key;
  int code;
};
constexpr ControlKey kControlKeys[] = {
    {0x1B, 27},  // Esc
    {0x0D, 13},  // Enter
    {0x08, 8},   // Backspace
    {0x09, 9},   // Tab
};

constexpr unsigned kF1 = 0x70;
constexpr unsigned kF10 = 0x79;

std::vector<int> codes_of(ExtendedKey key) {
  const ExtendedKeyCode& code = extended_key_code(key);
  return {extended_prefix(code.prefix), code.code};
}

// The character a key types, for Alt and that key: the console may give the
// character, or only the virtual-key code of a letter or a digit.
int alt_character(unsigned virtual_key, const std::string& gbk_char) {
  if (gbk_char.size() == 1) return static_cast<unsigned char>(gbk_char[0]);
  const bool letter_or_digit = (virtual_key >= '0' && virtual_key <= '9') || (virtual_key >= 'A' && virtual_key <= 'Z');
  return gbk_char.empty() && letter_or_digit ? static_cast<int>(virtual_key) : 0;
}

}  // namespace

std::vector<int> key_press_codes(unsigned virtual_key, const std::string& gbk_char, bool alt) {
  if (alt) {
    if (const int code = alt_key_code(alt_character(virtual_key, gbk_char)))
      return {extended_prefix(kAltKeyPrefix), code};
  }
  if (!gbk_char.empty()) {
    std::vector<int> codes;
    for (unsigned char byte : gbk_char) codes.push_back(byte);
    return codes;
  }
  for (const ControlKey& key : kControlKeys)
    if (key.virtual_key == virtual_key) return {key.code};
  if (virtual_key >= kF1 && virtual_key <= kF10)
    return codes_of(function_key_code(1 + static_cast<int>(virtual_key - kF1)));
  for (const VirtualKey& key : kExtendedKeys)
    if (key.virtual_key == virtual_key) return codes_of(key.key);
  return {};
}

}  // namespace con::win32
