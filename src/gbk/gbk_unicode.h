#pragma once
// GBK's double-byte codes and the characters they hold, both ways, from the
// table compiled in (unicode_to_gbk_table.h): conversions at run time with no
// converter to load. The table of codes by character is made while compiling,
// so that only the pages of the codes in use are ever read.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "gbk/gbk_bytes.h"
#include "gbk/unicode_to_gbk_table.h"

namespace gbk {

namespace unicode_detail {

inline constexpr int kTrails = 0xFE - 0x40 + 1;
inline constexpr int kLeads = 0xFE - 0x81 + 1;

struct CharactersByCode {
  char16_t characters[kLeads * kTrails] = {};
};

constexpr CharactersByCode characters_by_code() {
  CharactersByCode table;
  for (const std::uint32_t entry : kUnicodeToGbk) {
    const unsigned lead = (entry >> 8) & 0xFF;
    const unsigned trail = entry & 0xFF;
    table.characters[(lead - 0x81) * kTrails + (trail - 0x40)] = static_cast<char16_t>(entry >> 16);
  }
  return table;
}

inline constexpr CharactersByCode kCharactersByCode = characters_by_code();

}  // namespace unicode_detail

// The character of a double-byte code; 0 when the pair holds none.
inline char32_t character_of(unsigned char lead, unsigned char trail) {
  if (!is_lead_byte(lead) || !is_trail_byte(trail)) return 0;
  return unicode_detail::kCharactersByCode.characters[(lead - 0x81) * unicode_detail::kTrails + (trail - 0x40)];
}

// The double-byte code of a character (lead byte << 8 | trail byte); 0 when
// GBK has none.
inline unsigned code_of(char32_t character) {
  if (character > 0xFFFF) return 0;
  const auto key = static_cast<std::uint32_t>(character) << 16;
  const auto* const end = std::end(kUnicodeToGbk);
  const auto* const found = std::lower_bound(std::begin(kUnicodeToGbk), end, key);
  return found != end && (*found >> 16) == character ? (*found & 0xFFFF) : 0;
}

inline void append_utf8(char32_t character, std::string& out) {
  if (character < 0x80) {
    out += static_cast<char>(character);
  } else if (character < 0x800) {
    out += static_cast<char>(0xC0 | (character >> 6));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (character >> 12));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  }
}

// GBK text in UTF-8; false when it holds a byte or a pair that is no character.
inline bool to_utf8(const std::string& gbk_text, std::string& utf8) {
  utf8.clear();
  for (std::size_t i = 0; i < gbk_text.size();) {
    const auto byte = static_cast<unsigned char>(gbk_text[i]);
    if (byte < 0x80) {
      utf8 += gbk_text[i++];
      continue;
    }
    const char32_t character =
        i + 1 < gbk_text.size() ? character_of(byte, static_cast<unsigned char>(gbk_text[i + 1])) : 0;
    if (character == 0) return false;
    append_utf8(character, utf8);
    i += 2;
  }
  return true;
}

}  // namespace gbk
