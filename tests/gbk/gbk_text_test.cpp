// The program's GBK text in the locale's encodings, and single characters both
// ways. The UTF-8 bytes are spelled out, since the program's literals are GBK.
#include "gbk/gbk_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One GBK input with the result expected from both conversions: to_locale puts a question mark for
// what it cannot convert, while to_locale_exactly refuses the whole text.
struct ConversionCase {
  const char* what;
  const char* encoding;
  std::string gbk;
  std::string shown;  // what to_locale gives
  bool exact;         // whether to_locale_exactly takes it
};

// A bad byte costs only itself: in "a\x81 b" the blank is no trail byte, so it survives behind the
// question mark. In "\xA1\xF6\xD4" the first two bytes make a whole character and the D4 left
// alone becomes one question mark.
const ConversionCase kConversions[] = {
    {"a character and ASCII", "UTF-8", "\xD4\xC6 x", "\xE4\xBA\x91 x", true},
    {"a byte that begins no character", "UTF-8", "\xFF", "?", false},
    {"half a character at the end", "UTF-8", "\xA1\xF6\xD4", "\xE2\x96\xA0?", false},
    {"a stray byte before a blank", "UTF-8", "a\x81 b", "a? b", false},
    {"a stray byte before a character", "UTF-8", "x\xFF\xD4\xC6y", "x?\xE4\xBA\x91y", false},
    {"GBK as it stands", "GBK", "\xD4\xC6", "\xD4\xC6", true},
    {"a stray byte in GBK", "GBK", "a\x81 \xD4\xC6", "a? \xD4\xC6", false},
    {"GB18030 holds GBK", "GB18030", "\xD4\xC6", "\xD4\xC6", true},
    {"a codeset named in lower case", "utf8", "\xD4\xC6", "\xE4\xBA\x91", true},
};

TEST(GbkText, ConvertsToTheLocalesEncoding) {
  for (const ConversionCase& c : kConversions) {
    const gbk::GbkText converter(c.encoding);
    EXPECT_EQ(converter.to_locale(c.gbk), c.shown) << c.what;
    std::string exactly;
    EXPECT_EQ(converter.to_locale_exactly(c.gbk, exactly), c.exact) << c.what;
    // After a refusal the content of the output string is left unchecked.
    if (c.exact) {
      EXPECT_EQ(exactly, c.shown) << c.what;
    }
  }
}

TEST(GbkText, ConvertsSingleCharacters) {
  const gbk::GbkText utf8("UTF-8");
  EXPECT_EQ(utf8.to_wide(0xA1, 0xF6), L'\u25A0');
  EXPECT_EQ(utf8.to_wide(0xA1, 0xF1), L'\u25CF');
  // 0x81 can lead a character, but 0x20 cannot end one; the null character reports that.
  EXPECT_EQ(utf8.to_wide(0x81, 0x20), L'\0') << "no character";
  EXPECT_EQ(utf8.from_wide(L'\u4E91'), "\xD4\xC6");
  EXPECT_EQ(utf8.from_wide(L'x'), "x");
  EXPECT_EQ(utf8.from_wide(L'\U0001F600'), "?") << "no GBK code";
}

TEST(GbkText, AppendsACharacterOnlyWhereTheLocaleHoldsIt) {
  struct Case {
    const char* what;
    const char* encoding;
    wchar_t wide;
    const char* appended;  // nullptr: refused
  };
  const Case cases[] = {
      {"a GBK character in UTF-8", "UTF-8", L'\u4E91', "\xE4\xBA\x91"},
      {"a character GBK lacks in UTF-8", "UTF-8", L'\u0100', "\xC4\x80"},
      {"the first half of a UTF-16 pair", "UTF-8", static_cast<wchar_t>(0xD800), nullptr},
      {"the last half of a UTF-16 pair", "UTF-8", static_cast<wchar_t>(0xDFFF), nullptr},
      {"a character beyond 16 bits", "UTF-8", L'\U0001F600', nullptr},
      {"a GBK character in GBK", "GBK", L'\u4E91', "\xD4\xC6"},
      {"a character GBK lacks in GBK", "GBK", L'\u0100', nullptr},
  };
  for (const Case& c : cases) {
    std::string out;
    const bool held = gbk::GbkText(c.encoding).append_in_locale(c.wide, out);
    EXPECT_EQ(held, c.appended != nullptr) << c.what;
    if (held && c.appended != nullptr) {
      EXPECT_EQ(out, c.appended) << c.what;
    }
  }
}

}  // namespace
