#pragma once
// Keys as ncursesw reports them, turned into the console's key codes: a
// character gives its code (GBK bytes for Chinese), an extended key gives a
// prefix (0 or 224) and then its own code.

#include <curses.h>

#include <deque>

namespace con {

class GbkText;

// Appends the codes of one key; `result` is what get_wch returned (OK or
// KEY_CODE_YES) and `key` the character or key code it stored. Keys that the
// console has no code for append nothing.
void append_key_codes(int result, wint_t key, GbkText& gbk, std::deque<int>& codes);

}  // namespace con
