// The GBK text conversions, for a locale of UTF-8, of GBK, of GB18030 and of
// a code set that is not Chinese (ISO-8859-1, through the C library), on any
// bytes and any wide values. The oracle is the C library's iconv: each GBK
// character converted on its own, a byte that begins none standing as "?".

#include "gbk/gbk_text.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <iconv.h>
#include <locale.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

struct Encoding {
  const char* codeset;  // as the locale names it
  const char* locale;
  iconv_t from_gbk = nullptr;    // GBK to this code set
  iconv_t from_utf32 = nullptr;  // UTF-32 to this code set
  locale_t handle = nullptr;
};

Encoding kEncodings[] = {
    {"UTF-8", "C.UTF-8"},
    {"GBK", "zh_CN.GBK"},
    {"GB18030", "zh_CN.GB18030"},
    {"ISO-8859-1", "en_US.ISO-8859-1"},
};

iconv_t gbk_to_utf32;
iconv_t utf32_to_gbk;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

void check(bool holds, const char* what) {
  if (!holds) fail(what);
}

// All of `in` through `cd`, or false.
bool convert(iconv_t cd, const std::string& in, std::string& out) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char buffer[64];
  char* in_pos = const_cast<char*>(in.data());
  std::size_t in_left = in.size();
  char* out_pos = buffer;
  std::size_t out_left = sizeof buffer;
  if (iconv(cd, &in_pos, &in_left, &out_pos, &out_left) == static_cast<std::size_t>(-1) || in_left != 0) return false;
  if (iconv(cd, nullptr, nullptr, &out_pos, &out_left) == static_cast<std::size_t>(-1)) return false;
  out.assign(buffer, static_cast<std::size_t>(out_pos - buffer));
  return true;
}

std::string utf32(char32_t c) {
  return {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF), static_cast<char>((c >> 16) & 0xFF),
          static_cast<char>(c >> 24)};
}

// The character of a GBK pair, or 0.
char32_t character_of(unsigned char lead, unsigned char trail) {
  std::string out;
  if (!convert(gbk_to_utf32, {static_cast<char>(lead), static_cast<char>(trail)}, out) || out.size() != 4) return 0;
  return static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8 |
         static_cast<unsigned char>(out[2]) << 16 | static_cast<char32_t>(static_cast<unsigned char>(out[3])) << 24;
}

// The GBK pair of a character, or "".
std::string pair_of(std::int32_t wide) {
  std::string out;
  if (wide < 0x80 || !convert(utf32_to_gbk, utf32(static_cast<char32_t>(wide)), out) || out.size() != 2) return "";
  return out;
}

// GBK text in the encoding: what to_locale should give, and how many
// characters became "?".
std::string expected_text(const Encoding& encoding, const std::string& gbk, int& unconverted) {
  std::string text;
  unconverted = 0;
  for (std::size_t i = 0; i < gbk.size();) {
    const auto byte = static_cast<unsigned char>(gbk[i]);
    if (byte < 0x80) {
      text += gbk[i++];
      continue;
    }
    std::string converted;
    if (i + 1 < gbk.size() && character_of(byte, static_cast<unsigned char>(gbk[i + 1])) != 0) {
      if (!convert(encoding.from_gbk, gbk.substr(i, 2), converted)) {
        converted = "?";
        ++unconverted;
      }
      i += 2;
    } else {
      converted = "?";
      ++unconverted;
      ++i;
    }
    text += converted;
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gbk_to_utf32 = iconv_open("UTF-32LE", "GBK");
  utf32_to_gbk = iconv_open("GBK", "UTF-32LE");
  for (Encoding& encoding : kEncodings) {
    encoding.from_gbk = iconv_open(encoding.codeset, "GBK");
    encoding.from_utf32 = iconv_open(encoding.codeset, "UTF-32LE");
    encoding.handle = newlocale(LC_CTYPE_MASK, encoding.locale, nullptr);
    const auto none = reinterpret_cast<iconv_t>(-1);
    if (encoding.from_gbk == none || encoding.from_utf32 == none || encoding.handle == nullptr) {
      std::fprintf(stderr, "no converter or locale for %s (tools/fuzz.sh makes the locales)\n", encoding.codeset);
      std::exit(1);
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const Encoding& encoding = kEncodings[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kEncodings) - 1)];
  uselocale(encoding.handle);
  const gbk::GbkText converter(encoding.codeset);

  // Single characters both ways, and each in the locale's encoding.
  for (int count = input.ConsumeIntegralInRange(0, 4); count > 0; --count) {
    const auto wide = input.ConsumeIntegral<std::int32_t>();
    const std::string pair = pair_of(wide);
    const std::string bytes = converter.from_wide(static_cast<wchar_t>(wide));
    check(bytes == (wide >= 0 && wide < 0x80 ? std::string(1, static_cast<char>(wide))
                    : pair.empty()           ? "?"
                                             : pair),
          "from_wide gives the GBK bytes of a character, or ?");
    std::string appended;
    const bool held = converter.append_in_locale(static_cast<wchar_t>(wide), appended);
    std::string expected;
    const bool holds = wide >= 0 && wide < 0x80 ? (expected = std::string(1, static_cast<char>(wide)), true)
                                                : !pair.empty() && convert(encoding.from_gbk, pair, expected);
    if (wide >= 0 && (wide < 0x80 || !pair.empty()))
      check(held == holds && (!held || appended == expected), "a GBK character is appended in the locale's encoding");
    else  // a character that no GBK text holds: in the locale's encoding, or refused
      check(
          !held || (convert(encoding.from_utf32, utf32(static_cast<char32_t>(wide)), expected) && appended == expected),
          "another character is appended in the locale's encoding, or refused");
  }
  const auto lead = input.ConsumeIntegral<unsigned char>();
  const auto trail = input.ConsumeIntegral<unsigned char>();
  check(static_cast<char32_t>(converter.to_wide(lead, trail)) == character_of(lead, trail),
        "to_wide gives the character of a pair, or 0");

  const std::string gbk = input.ConsumeRemainingBytesAsString();
  int unconverted = 0;
  const std::string expected = expected_text(encoding, gbk, unconverted);
  check(converter.to_locale(gbk) == expected, "to_locale converts each character, and gives ? for the rest");
  std::string exactly;
  const bool exact = converter.to_locale_exactly(gbk, exactly);
  check(exact == (unconverted == 0) && (!exact || exactly == expected),
        "to_locale_exactly converts all, or says it cannot");
  uselocale(LC_GLOBAL_LOCALE);
  return 0;
}
