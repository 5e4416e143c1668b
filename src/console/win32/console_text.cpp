#include "console/win32/console_text.h"

#include "gbk/gbk_bytes.h"
#include "gbk/gbk_unicode.h"

namespace con::win32 {

namespace {

// What GBK's code page 936 gives the one byte 0x80 of its own.
constexpr wchar_t kEuroSign = L'\u20AC';

}  // namespace

std::wstring console_text(const std::string& gbk, bool pad_double_byte) {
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
        if (pad_double_byte) text += L' ';
        continue;
      }
    }
    text += byte == 0x80 ? kEuroSign : L'?';
  }
  return text;
}

}  // namespace con::win32
