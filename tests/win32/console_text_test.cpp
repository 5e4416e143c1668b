// The console's text as UTF-16: GBK's characters, each in the columns the
// screen copy gives it, on Windows, in Wine's window and in a terminal.

#include "console/win32/console_text.h"

#include <gtest/gtest.h>

#include <string>

#include "console/posix/east_asian_width_table.h"
#include "gbk/gbk.h"
#include "gbk/gbk_unicode.h"

namespace {

using con::win32::CellView;

TEST(Win32ConsoleText, GbkRunsBecomeUtf16InTheirOwnColumns) {
  struct Case {
    const char* what;
    std::string gbk;
    CellView view;
    std::wstring text;
  };
  const Case cases[] = {
      {"ASCII as it is", "a 1|", CellView::windows, L"a 1|"},
      {"ASCII as it is in a terminal", "a 1|", CellView::wine_terminal, L"a 1|"},
      {"Chinese, two cells a character", GBK("云阶"), CellView::windows, L"\u4E91\u9636"},
      {"Chinese in Wine's window, a blank after each", GBK("云阶"), CellView::wine_window, L"\u4E91 \u9636 "},
      {"Chinese in a terminal: two columns by itself", GBK("云阶"), CellView::wine_terminal,
       L"\u4E91\u200B\u9636\u200B"},
      {"a piece cell and a wall cell", GBK("■●"), CellView::wine_window, L"\u25A0 \u25CF "},
      {"a piece cell and a wall cell in a terminal: one column each", GBK("■●"), CellView::wine_terminal,
       L"\u25A0 \u25CF "},
      {"the footer's signs in a terminal", GBK("～(￣▽￣～)"), CellView::wine_terminal,
       L"\uFF5E\u200B(\uFFE3\u200B\u25BD \uFFE3\u200B\uFF5E\u200B)"},
      {"mixed", GBK("分数:100"), CellView::wine_window, L"\u5206 \u6570 :100"},
      {"the euro sign of code page 936", "\x80", CellView::wine_window, L"\u20AC"},
      {"a lead byte at the end", "a\xD4", CellView::wine_window, L"a?"},
      {"a lead byte and no trail byte: a cell each", "\xD4\x7F", CellView::wine_terminal, L"?\x7F"},
      {"a byte that no character begins with", "\xFF", CellView::wine_window, L"?"},
  };
  for (const Case& c : cases) EXPECT_EQ(con::win32::console_text(c.gbk, c.view), c.text) << c.what;
}

// In a terminal, what follows each double-byte character fills the second
// of its two columns: a blank after one the terminal draws in one column
// (East Asian ambiguous, from the generated table of the terminal backend),
// nothing more after a wide one.
TEST(Win32ConsoleText, EveryDoubleByteCharacterTakesTwoColumnsInATerminal) {
  int checked = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const char32_t character = gbk::character_of(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
      if (character == 0) continue;
      bool ambiguous = false;
      for (const con::EastAsianWidthRange& range : con::kGbkEastAsianWidths)
        if (character >= range.first && character <= range.last)
          ambiguous = range.width == con::EastAsianWidth::ambiguous;
      const std::string gbk{static_cast<char>(lead), static_cast<char>(trail)};
      const std::wstring expected{static_cast<wchar_t>(character), ambiguous ? L' ' : con::win32::kZeroWidthSpace};
      ASSERT_EQ(con::win32::console_text(gbk, CellView::wine_terminal), expected) << std::hex << lead << trail;
      ++checked;
    }
  }
  EXPECT_GT(checked, 20000);
}

TEST(Win32ConsoleText, LightGreyIsBrightWhiteInATerminalOnly) {
  struct Case {
    std::uint16_t attr;
    CellView view;
    std::uint16_t set;
  };
  const Case cases[] = {
      {0x07, CellView::windows, 0x07},       {0x07, CellView::wine_window, 0x07},
      {0x07, CellView::wine_terminal, 0x0F}, {0x0F, CellView::wine_terminal, 0x0F},
      {0x0E, CellView::wine_terminal, 0x0E}, {0x0C, CellView::wine_terminal, 0x0C},
      {0x08, CellView::wine_terminal, 0x08},
  };
  for (const Case& c : cases)
    EXPECT_EQ(con::win32::console_attr(c.attr, c.view), c.set) << std::hex << c.attr << " " << static_cast<int>(c.view);
}

}  // namespace
