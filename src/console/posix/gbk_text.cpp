/*
 * Converts between GBK byte pairs, wide characters and the locale's multibyte encoding. Both
 * directions rest on one table sorted by character: from_wide searches it, while to_wide indexes
 * an inverse array built from it at compile time. to_locale walks a GBK string and hands each
 * decoded pair to append_in_locale, or copies its bytes when the locale is GBK or GB18030.
 * Encodings other than UTF-8 and these go through wcrtomb, and so depend on the C locale in force.
 */
#include "console/posix/gbk_text.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cwchar>
#include <iterator>

#include "gbk/gbk_bytes.h"
#include "gbk/unicode_to_gbk_table.h"

namespace con {

namespace {

constexpr int kLeads = 0xFE - 0x81 + 1;
constexpr int kTrails = 0xFE - 0x40 + 1;

// The character of every double-byte code, by lead and trail; 0 for none.
// Made while compiling from the table, which is sorted by character, so that
// only the pages of the codes in use are ever read.
struct CharactersByCode {
  char16_t characters[kLeads * kTrails] = {};
};

constexpr CharactersByCode characters_by_code() {
  CharactersByCode table;
  for (const std::uint32_t entry : gbk::kUnicodeToGbk) {
    const unsigned lead = (entry >> 8) & 0xFF;
    const unsigned trail = entry & 0xFF;
    // An entry holds the character in its high 16 bits and the GBK code in its low 16. Code 0xB0A1
    // goes to slot (0xB0 - 0x81) * 191 + (0xA1 - 0x40) = 47 * 191 + 97 = 9074, the sum to_wide
    // repeats.
    table.characters[(lead - 0x81) * kTrails + (trail - 0x40)] = static_cast<char16_t>(entry >> 16);
  }
  return table;
}

constexpr CharactersByCode kCharactersByCode = characters_by_code();

void append_utf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string normalized(const std::string& codeset) {
  std::string name;
  for (char c : codeset)
    if (c != '-' && c != '_') name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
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
  if (!gbk::is_lead_byte(lead) || !gbk::is_trail_byte(trail)) return 0;
  return static_cast<wchar_t>(kCharactersByCode.characters[(lead - 0x81) * kTrails + (trail - 0x40)]);
}

std::string GbkText::from_wide(wchar_t wide) const {
  if (wide >= 0 && wide < 0x80) return std::string(1, static_cast<char>(wide));
  const auto code = static_cast<std::uint32_t>(wide);
  // The shift in the search below would push higher bits out of the 32 and could match another
  // character.
  if (code > 0xFFFF) return "?";
  const auto* const end = std::end(gbk::kUnicodeToGbk);
  // With its low 16 bits zero, the search key is not above any entry of this character, so the
  // search stops at that entry or, when there is none, beyond it.
  const auto* const found = std::lower_bound(std::begin(gbk::kUnicodeToGbk), end, code << 16);
  if (found == end || (*found >> 16) != code) return "?";
  return {static_cast<char>((*found >> 8) & 0xFF), static_cast<char>(*found & 0xFF)};
}

std::string GbkText::to_locale(const std::string& gbk) const {
  std::string out;
  for (std::size_t i = 0; i < gbk.size();) {
    const auto byte = static_cast<unsigned char>(gbk[i]);
    if (byte < 0x80) {
      out += gbk[i++];
      continue;
    }
    const wchar_t wide = i + 1 < gbk.size() ? to_wide(byte, static_cast<unsigned char>(gbk[i + 1])) : 0;
    if (wide == 0) {
      out += '?';
      // Only the lead byte is skipped, so an ASCII byte after a broken lead is still written.
      ++i;
      continue;
    }
    if (encoding_ == Encoding::gbk)
      out.append(gbk, i, 2);
    else if (!append_in_locale(wide, out))
      out += '?';
    i += 2;
  }
  return out;
}

bool GbkText::append_in_locale(wchar_t wide, std::string& out) const {
  if (encoding_ == Encoding::utf8) {
    if (wide < 0 || wide > 0xFFFF) return false;  // no GBK text holds more
    append_utf8(static_cast<char32_t>(wide), out);
    return true;
  }
  if (encoding_ == Encoding::gbk) {
    const std::string bytes = from_wide(wide);
    // from_wide answers "?" for failure as well as for a real question mark; only the character
    // itself tells them apart.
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

}  // namespace con
