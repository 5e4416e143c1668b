#include "gbk/gbk_text.h"

#include <cctype>
#include <climits>
#include <cwchar>

#include "gbk/gbk_unicode.h"

namespace gbk {

namespace {

// Drops hyphens and underscores and raises the case, so "utf-8" and "UTF_8" both compare as
// "UTF8".
std::string normalized(const std::string& codeset) {
  std::string name;
  for (char letter : codeset)
    if (letter != '-' && letter != '_') name += static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  return name;
}

}  // namespace

GbkText::GbkText(const std::string& locale_codeset) {
  const std::string name = normalized(locale_codeset);
  encoding_ = name == "UTF8"                                          ? Encoding::utf8
              : name == "GBK" || name == "CP936" || name == "GB18030" ? Encoding::gbk
                                                                      : Encoding::other;
}

wchar_t GbkText::to_wide(unsigned char lead, unsigned char trail) const {
  return static_cast<wchar_t>(gbk::character_of(lead, trail));
}

// wchar_t is signed on x86 and unsigned on ARM: as char32_t a negative one is
// past every character, on both.
std::string GbkText::from_wide(wchar_t wide) const {
  const auto character = static_cast<char32_t>(wide);
  if (character < 0x80) return std::string(1, static_cast<char>(character));
  const unsigned code = gbk::code_of(character);
  if (code == 0) return "?";
  return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

std::string GbkText::to_locale(const std::string& gbk) const {
  std::string out;
  convert(gbk, out);
  return out;
}

bool GbkText::to_locale_exactly(const std::string& gbk, std::string& out) const {
  out.clear();
  return convert(gbk, out) == 0;
}

std::size_t GbkText::convert(const std::string& gbk, std::string& out) const {
  std::size_t unconverted = 0;
  for (std::size_t i = 0; i < gbk.size();) {
    const auto byte = static_cast<unsigned char>(gbk[i]);
    if (byte < 0x80) {
      out += gbk[i++];
      continue;
    }
    const wchar_t wide = i + 1 < gbk.size() ? to_wide(byte, static_cast<unsigned char>(gbk[i + 1])) : 0;
    if (wide == 0) {
      out += '?';
      ++unconverted;
      // Only the lead byte is skipped: in 0x81 0x0A the 0x0A is no trail byte, and the next round
      // copies it as ASCII.
      ++i;
      continue;
    }
    // The pair has proved to hold a character, so its bytes are copied as they stand.
    if (encoding_ == Encoding::gbk)
      out.append(gbk, i, 2);
    else if (!append_in_locale(wide, out)) {
      out += '?';
      ++unconverted;
    }
    i += 2;
  }
  return unconverted;
}

bool GbkText::append_in_locale(wchar_t wide, std::string& out) const {
  if (encoding_ == Encoding::utf8) {
    const auto character = static_cast<char32_t>(wide);
    if (character > 0xFFFF) return false;                          // no GBK text holds more (nor a negative wchar_t)
    if (character >= 0xD800 && character <= 0xDFFF) return false;  // half a UTF-16 pair: UTF-8 holds none
    gbk::append_utf8(character, out);
    return true;
  }
  if (encoding_ == Encoding::gbk) {
    const std::string bytes = from_wide(wide);
    if (bytes == "?" && wide != L'?') return false;
    out += bytes;
    return true;
  }
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  const std::size_t size = std::wcrtomb(bytes, wide, &state);
  if (size == static_cast<std::size_t>(-1)) return false;
  out.append(bytes, size);
  return true;
}

}  // namespace gbk
