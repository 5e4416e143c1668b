#pragma once
// GBK("…"): the GBK bytes of a UTF-8 string literal, converted while compiling,
// so that sources stay UTF-8 and every compiler builds the program's GBK text.
// The result is a const char* to a zero-ended array of static storage, and a
// constant expression. A text that GBK cannot hold, or that is no valid UTF-8,
// fails the build where GBK() is written; the message names one of the
// functions below.

#include <cstddef>
#include <cstdint>

#include "gbk/unicode_to_gbk_table.h"

#define GBK(utf8_literal)                                             \
  ([] {                                                               \
    struct Source {                                                   \
      static constexpr decltype(auto) text() { return utf8_literal; } \
    };                                                                \
    return ::gbk::literal_detail::kConverted<Source>.bytes;           \
  }())

namespace gbk {

// Declared only, and not constexpr: reaching one while converting stops the build.
void this_text_is_not_valid_utf8();
void this_character_has_no_gbk_code();

namespace literal_detail {

struct Decoded {
  char32_t code;
  std::size_t length;  // bytes of UTF-8 taken
};

constexpr unsigned char byte_at(const char* text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

// The character that starts at text[i]; end is where the text's zero byte is.
constexpr Decoded decode(const char* text, std::size_t i, std::size_t end) {
  const unsigned char lead = byte_at(text, i);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
  if (length == 0 || i + length > end) this_text_is_not_valid_utf8();
  char32_t code = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = byte_at(text, i + k);
    if ((next & 0xC0) != 0x80) this_text_is_not_valid_utf8();
    code = code << 6 | (next & 0x3F);
  }
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) this_text_is_not_valid_utf8();
  return {code, length};
}

// The double-byte GBK code of a character above ASCII.
constexpr std::uint16_t double_byte_code(char32_t code) {
  std::size_t low = 0;
  std::size_t high = sizeof kUnicodeToGbk / sizeof kUnicodeToGbk[0];
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    const char32_t entry = kUnicodeToGbk[middle] >> 16;
    if (entry == code) return static_cast<std::uint16_t>(kUnicodeToGbk[middle] & 0xFFFF);
    if (entry < code) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  this_character_has_no_gbk_code();
  return 0;
}

// Bytes of GBK text that a UTF-8 literal of N bytes (its zero byte included) makes.
template <std::size_t N>
constexpr std::size_t gbk_length(const char (&utf8)[N]) {
  std::size_t length = 0;
  for (std::size_t i = 0; i + 1 < N;) {
    const Decoded character = decode(utf8, i, N - 1);
    length += character.code < 0x80 ? 1 : (double_byte_code(character.code), 2);
    i += character.length;
  }
  return length;
}

template <std::size_t Size>
struct Text {
  char bytes[Size];
};

// The GBK text of Source::text(), a UTF-8 literal, with its zero byte.
template <typename Source>
constexpr auto to_gbk() {
  constexpr auto& utf8 = Source::text();
  constexpr std::size_t end = sizeof utf8 - 1;
  constexpr std::size_t length = gbk_length(utf8);
  Text<length + 1> out{};
  std::size_t at = 0;
  for (std::size_t i = 0; i < end;) {
    const Decoded character = decode(utf8, i, end);
    if (character.code < 0x80) {
      out.bytes[at++] = static_cast<char>(character.code);
    } else {
      const std::uint16_t code = double_byte_code(character.code);
      out.bytes[at++] = static_cast<char>(code >> 8);
      out.bytes[at++] = static_cast<char>(code & 0xFF);
    }
    i += character.length;
  }
  return out;  // the zero byte is the last one of the value-initialized array
}

// One array per literal, named by the literal's own local type.
template <typename Source>
inline constexpr auto kConverted = to_gbk<Source>();

}  // namespace literal_detail
}  // namespace gbk
