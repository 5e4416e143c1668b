#pragma once
// The codes that the runtime's _getch gives for one key press on the Windows
// console. Free of platform headers, so that it reads (and tests) as a table.

#include <string>
#include <vector>

namespace con::win32 {

// The codes for one press of the key with this virtual-key code, whose
// character (in GBK, empty when the key has none) is `gbk_char`: the
// character's bytes, or a prefix and the key's code for a known key without a
// character (Esc, Enter, Backspace and Tab without theirs: their control
// character); nothing for any other key (Shift, Ctrl and the like). With Alt
// held (`alt`), a key that types a printable ASCII character gives the prefix
// 0 and its code (alt_keys.h).
std::vector<int> key_press_codes(unsigned virtual_key, const std::string& gbk_char, bool alt = false);

}  // namespace con::win32
