#pragma once
// The console's text as UTF-16, for WriteConsoleW: the runtime's stdout
// would convert GBK bytes once more on Wine, which shows each byte as a
// Latin-1 character. Free of platform headers, so that it reads (and tests)
// as a table.

#include <string>

namespace con::win32 {

// The UTF-16 text of a run of GBK bytes that the screen copy gives one column
// a byte. A console that shows a double-byte character in one cell (Wine's)
// gets a blank after each (`pad_double_byte`), so that every character stays
// in the columns the screen copy gives it; a byte or pair that is no GBK
// character shows as '?', in as many cells.
std::wstring console_text(const std::string& gbk, bool pad_double_byte);

}  // namespace con::win32
