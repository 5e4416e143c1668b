#pragma once
// Decoded keys turned into the console's key codes: a character gives its code
// (GBK bytes for Chinese), an extended key gives a prefix (0 or 224) and then
// its own code, as _getch hands them out; Alt and a key gives the prefix 0
// and the key's code (alt_keys.h).

#include <vector>

#include "console/posix/key_decoder.h"

namespace gbk {
class GbkText;
}

namespace con {

// Appends the codes of one key; a cursor position report appends nothing.
void append_key_codes(const KeyEvent& event, gbk::GbkText& gbk, std::vector<int>& codes);

}  // namespace con
