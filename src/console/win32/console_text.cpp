#include "console/win32/console_text.h"

#include "gbk/gbk_bytes.h"
#include "gbk/gbk_unicode.h"

namespace con::win32 {

namespace {

// What GBK's code page 936 gives the one byte 0x80 of its own.
constexpr wchar_t kEuroSign = L'\u20AC';

// GBK's double-byte characters below U+3000 (letters with marks, Greek,
// Cyrillic, the signs, arrows, box drawing and shapes) are of ambiguous East
// Asian width, which a UTF-8 terminal draws in one column; the rest (CJK
// signs and ideographs, the full-width forms) are wide.
constexpr char32_t kFirstWide = 0x3000;

constexpr std::uint16_t kForeground = 0x0F;
constexpr std::uint16_t kLightGrey = 0x07;
constexpr std::uint16_t kBrightWhite = 0x0F;

wchar_t padding(char32_t character, CellView view) {
  switch (view) {
    case CellView::windows:
      return 0;
    case CellView::wine_window:
      return L' ';
    case CellView::wine_terminal:
      return character < kFirstWide ? L' ' : kZeroWidthSpace;
  }
  return 0;
}

}  // namespace

std::wstring console_text(const std::string& gbk, CellView view) {
  std::wstring text;
  text.reserve(gbk.size());
  for (std::size_t i = 0; i < gbk.size(); ++i) {
    const auto byte = static_cast<unsigned char>(gbk[i]);
    if (byte < 0x80) {
      text += static_cast<wchar_t>(byte);
      continue;
    }
    if (gbk::is_lead_byte(byte) && i + 1 < gbk.size()) {
      const char32_t character = gbk::character_of(byte, static_cast<unsigned char>(gbk[i + 1]));
      if (character != 0) {
        ++i;
        text += static_cast<wchar_t>(character);
        if (const wchar_t pad = padding(character, view)) text += pad;
        continue;
      }
    }
    text += byte == 0x80 ? kEuroSign : L'?';
  }
  return text;
}

std::uint16_t console_attr(std::uint16_t attr, CellView view) {
  if (view != CellView::wine_terminal || (attr & kForeground) != kLightGrey) return attr;
  return static_cast<std::uint16_t>((attr & ~kForeground) | kBrightWhite);
}

}  // namespace con::win32
