// The Windows console's text, the UTF-16 that WriteConsoleW gets for a run of
// GBK bytes of the screen copy, on any bytes, padded or not. The oracle is the
// C library's iconv for GBK's pairs. Properties: each character as iconv has
// it, "?" for a byte that begins none, each unit one UTF-16 unit of its own,
// and padded text one unit a column.

#include "console/win32/console_text.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

iconv_t gbk_to_utf32;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

void check(bool holds, const char* what) {
  if (!holds) fail(what);
}

// The character of a GBK pair, or 0.
wchar_t character_of(char lead, char trail) {
  iconv(gbk_to_utf32, nullptr, nullptr, nullptr, nullptr);
  char in[] = {lead, trail};
  char32_t out = 0;
  char* in_pos = in;
  std::size_t in_left = sizeof in;
  char* out_pos = reinterpret_cast<char*>(&out);
  std::size_t out_left = sizeof out;
  if (iconv(gbk_to_utf32, &in_pos, &in_left, &out_pos, &out_left) == static_cast<std::size_t>(-1) || in_left != 0 ||
      out_left != 0)
    return 0;
  return static_cast<wchar_t>(out);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gbk_to_utf32 = iconv_open("UTF-32LE", "GBK");  // the platform's byte order: x86 and ARM are little-endian
  if (gbk_to_utf32 == reinterpret_cast<iconv_t>(-1)) {
    std::perror("iconv_open");
    std::exit(1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool pad = input.ConsumeBool();
  const std::string gbk = input.ConsumeRemainingBytesAsString();
  const std::wstring text = con::win32::console_text(gbk, pad);

  std::wstring expected;
  for (std::size_t i = 0; i < gbk.size(); ++i) {
    const auto byte = static_cast<unsigned char>(gbk[i]);
    const wchar_t character = byte >= 0x81 && i + 1 < gbk.size() ? character_of(gbk[i], gbk[i + 1]) : 0;
    if (byte < 0x80) {
      expected += static_cast<wchar_t>(byte);
    } else if (character != 0) {
      expected += character;
      if (pad) expected += L' ';
      ++i;
    } else {
      expected += byte == 0x80 ? L'\u20AC' : L'?';  // code page 936 has the euro sign at 0x80
    }
  }
  check(text == expected, "each GBK character as iconv has it, ? for a byte that begins none");
  for (const wchar_t unit : text)
    check(unit >= 0 && unit <= 0xFFFF && !(unit >= 0xD800 && unit <= 0xDFFF), "each character is one UTF-16 unit");
  if (pad) check(text.size() == gbk.size(), "padded, the text takes a unit a column");
  return 0;
}
