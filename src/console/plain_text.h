#pragma once
// Plain text on standard output while no game runs (--help, --version): the
// user's language, and the text in the encoding that the output takes.
// Standard output may be a terminal, a file or a pipe. Implemented once per
// platform (posix/, win32/, web/).

#include <string>

namespace con {

// True when the user's locale is a Chinese one whose encoding can show the
// program's Chinese text (UTF-8, GBK or GB18030 on POSIX; a Chinese user
// interface language on Windows).
bool locale_is_chinese();

// Writes GBK text to standard output: in the locale's encoding on POSIX, as
// the console shows it on Windows. False when the text could not be written.
bool write_plain_text(const std::string& gbk);

}  // namespace con
