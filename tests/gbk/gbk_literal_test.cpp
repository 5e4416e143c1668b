// GBK("…") against glibc's iconv, which shares no code with it: every entry of
// the table both ways, every double-byte code iconv knows, and whole literals.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "gbk/gbk.h"
#include "gbk/gbk_bytes.h"

namespace {

// The text in the other encoding, or nothing when iconv refuses some of it.
std::optional<std::string> iconv_convert(const char* from, const char* to, const std::string& text) {
  // iconv_open wants the target encoding first, the reverse of this function's own order of
  // parameters.
  iconv_t cd = iconv_open(to, from);
  // An unknown encoding gives nothing too, just like refused text; the first test therefore tries
  // a plain "a" before it trusts an empty answer.
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string input = text;
  // Four bytes for each input byte are more than either direction needs (two GBK bytes become at
  // most three in UTF-8), so iconv does not stop for want of room.
  std::string output(text.size() * 4 + 4, '\0');
  char* in = input.data();
  char* out = output.data();
  size_t in_left = input.size();
  size_t out_left = output.size();
  const size_t result = iconv(cd, &in, &in_left, &out, &out_left);
  iconv_close(cd);
  // iconv answers -1 for bytes it cannot convert and for a character cut off at the end of the
  // input.
  if (result == static_cast<size_t>(-1) || in_left != 0) return std::nullopt;
  // out_left counts the bytes left unused, so the difference is the length written.
  output.resize(output.size() - out_left);
  return output;
}

// Writes two or three bytes only, so the code must lie from 0x80 to 0xFFFF. U+4E91 gives E4 (0xE0
// | 4), BA (0x80 | 0x3A) and 91 (0x80 | 0x11).
std::string utf8_of(char32_t code) {
  std::string out;
  if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
  } else {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
  }
  out += static_cast<char>(0x80 | (code & 0x3F));
  return out;
}

// Counts the bytes that are not of the form 10xxxxxx, since each character has just one such byte,
// its first.
std::size_t characters_in(const std::string& utf8) {
  std::size_t count = 0;
  for (const char byte : utf8) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return count;
}

TEST(GbkTable, EveryEntryGoesBothWaysInIconv) {
  ASSERT_TRUE(iconv_convert("UTF-8", "GBK", "a")) << "iconv has no GBK converter";
  for (const std::uint32_t entry : gbk::kUnicodeToGbk) {
    // An entry holds the Unicode code in its upper 16 bits and the GBK code in its lower 16, lead
    // byte first.
    const char32_t code = entry >> 16;
    const std::string gbk = {static_cast<char>(entry >> 8 & 0xFF), static_cast<char>(entry & 0xFF)};
    // utf8_of has no one-byte form, so an ASCII entry has to stop the test here.
    ASSERT_GE(code, 0x80u);
    EXPECT_EQ(iconv_convert("UTF-8", "GBK", utf8_of(code)), gbk) << "U+" << std::hex << code;
    EXPECT_EQ(iconv_convert("GBK", "UTF-8", gbk), utf8_of(code)) << "U+" << std::hex << code;
  }
}

TEST(GbkTable, HoldsEveryDoubleByteCodeIconvDecodes) {
  std::set<std::uint16_t> listed;
  for (const std::uint32_t entry : gbk::kUnicodeToGbk) listed.insert(static_cast<std::uint16_t>(entry & 0xFFFF));
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string gbk = {static_cast<char>(lead), static_cast<char>(trail)};
      const bool decodes = iconv_convert("GBK", "UTF-8", gbk).has_value();
      // Comparing the two answers catches both a code missing from the table and a listed one that
      // iconv refuses.
      EXPECT_EQ(listed.count(static_cast<std::uint16_t>(lead << 8 | trail)) == 1, decodes)
          << std::hex << lead << " " << trail;
    }
  }
}

// The lead and trail bytes are exactly those that start and end the codes iconv decodes.
TEST(GbkBytes, ClassesAreTheBytesOfDecodableCodes) {
  std::set<int> leads, trails;
  // Both ranges start below the usual GBK bytes, so that a class drawn too narrowly at its lower
  // edge would show as well.
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    for (int trail = 0x30; trail <= 0xFF; ++trail) {
      const std::string gbk = {static_cast<char>(lead), static_cast<char>(trail)};
      const std::optional<std::string> utf8 = iconv_convert("GBK", "UTF-8", gbk);
      // A pair may also decode as two single-byte characters; counting them keeps such bytes out
      // of the sets.
      if (!utf8 || characters_in(*utf8) != 1) continue;  // no double-byte character
      leads.insert(lead);
      trails.insert(trail);
    }
  }
  for (int byte = 0; byte <= 0xFF; ++byte) {
    EXPECT_EQ(gbk::is_lead_byte(static_cast<unsigned char>(byte)), leads.count(byte) == 1) << std::hex << byte;
    EXPECT_EQ(gbk::is_trail_byte(static_cast<unsigned char>(byte)), trails.count(byte) == 1) << std::hex << byte;
  }
}

TEST(GbkLiteral, MatchesIconvForWholeTexts) {
  struct Case {
    const char* gbk;  // GBK("…") of the UTF-8 text
    const char* utf8;
  };
  const Case cases[] = {
      {GBK(""), ""},
      {GBK("abc 123 %d\n"), "abc 123 %d\n"},
      {GBK("云阶叠星谣"), "云阶叠星谣"},
      {GBK("分数：%d"), "分数：%d"},
      {GBK("■●┏┛←→▽"), "■●┏┛←→▽"},
      {GBK("～(￣▽￣～)~ ┏(＾0＾)┛"), "～(￣▽￣～)~ ┏(＾0＾)┛"},
      {GBK("·×÷°±§"), "·×÷°±§"},  // two-byte UTF-8
      {GBK("tip2:每消除一行，积分增加100"), "tip2:每消除一行，积分增加100"},
  };
  for (const Case& c : cases) EXPECT_EQ(iconv_convert("UTF-8", "GBK", c.utf8), std::string(c.gbk)) << c.utf8;
}

TEST(GbkLiteral, IsAConstantExpression) {
  constexpr const char* title = GBK("云x");
  // Checked while compiling: the character takes two bytes, the ASCII letter one, and the
  // terminator follows directly.
  static_assert(title[0] == '\xD4' && title[1] == '\xC6' && title[2] == 'x' && title[3] == '\0');
  EXPECT_STREQ(title, "\xD4\xC6x");
}

}  // namespace
