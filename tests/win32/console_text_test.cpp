// The console's text as UTF-16: GBK's characters, each in the columns the
// screen copy gives it.

#include "console/win32/console_text.h"

#include <gtest/gtest.h>

#include <string>

#include "gbk/gbk.h"

namespace {

// With pad set, each two-byte character is followed by a blank, so the text has one UTF-16 unit
// per GBK byte and column positions match: the mixed case is 8 bytes and gives 8 units. Without
// pad, the four bytes of two characters give two units.
TEST(Win32ConsoleText, GbkRunsBecomeUtf16InTheirOwnColumns) {
  struct Case {
    const char* what;
    std::string gbk;
    bool pad;
    std::wstring text;
  };
  // A lead byte without a valid trail byte becomes one question mark and takes up only itself.
  const Case cases[] = {
      {"ASCII as it is", "a 1|", false, L"a 1|"},
      {"Chinese, two cells a character", GBK("云阶"), false, L"\u4E91\u9636"},
      {"Chinese, one cell a character and a blank", GBK("云阶"), true, L"\u4E91 \u9636 "},
      {"a piece cell and a wall cell", GBK("■●"), true, L"\u25A0 \u25CF "},
      {"mixed", GBK("分数:100"), true, L"\u5206 \u6570 :100"},
      {"the euro sign of code page 936", "\x80", true, L"\u20AC"},
      {"a lead byte at the end", "a\xD4", true, L"a?"},
      {"a lead byte and no trail byte: a cell each", "\xD4\x7F", true, L"?\x7F"},
      {"a byte that no character begins with", "\xFF", true, L"?"},
  };
  for (const Case& c : cases) EXPECT_EQ(con::win32::console_text(c.gbk, c.pad), c.text) << c.what;
}

}  // namespace
