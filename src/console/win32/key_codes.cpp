#include "console/win32/key_codes.h"

#include "console/alt_keys.h"
#include "console/backend.h"

namespace con::win32 {

namespace {

struct ExtendedKey {
  unsigned virtual_key;
  int prefix;
  int code;
};

// Virtual-key codes of the keys without a character, with the codes _getch
// gives for them.
constexpr ExtendedKey kExtendedKeys[] = {
    {0x26, kGreyKeyPrefix, 72},   // up arrow
    {0x25, kGreyKeyPrefix, 75},   // left arrow
    {0x27, kGreyKeyPrefix, 77},   // right arrow
    {0x28, kGreyKeyPrefix, 80},   // down arrow
    {0x24, kGreyKeyPrefix, 71},   // Home
    {0x23, kGreyKeyPrefix, 79},   // End
    {0x21, kGreyKeyPrefix, 73},   // Page Up
    {0x22, kGreyKeyPrefix, 81},   // Page Down
    {0x2D, kGreyKeyPrefix, 82},   // Insert
    {0x2E, kGreyKeyPrefix, 83},   // Delete
    {0x7A, kGreyKeyPrefix, 133},  // F11
    {0x7B, kGreyKeyPrefix, 134},  // F12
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
constexpr int kF1Code = 59;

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
    return {extended_prefix(kFunctionKeyPrefix), kF1Code + static_cast<int>(virtual_key - kF1)};
  for (const ExtendedKey& key : kExtendedKeys)
    if (key.virtual_key == virtual_key) return {extended_prefix(key.prefix), key.code};
  return {};
}

}  // namespace con::win32
