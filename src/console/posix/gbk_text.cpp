#include "console/posix/gbk_text.h"

#include <cerrno>

namespace con {

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Runs one conversion of the whole input; false on any failure.
bool convert(iconv_t converter, const char* in, std::size_t in_size, std::string& out) {
  if (converter == kNoConverter) return false;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char buffer[64];
  char* in_ptr = const_cast<char*>(in);
  out.clear();
  while (in_size > 0) {
    char* out_ptr = buffer;
    std::size_t out_left = sizeof buffer;
    const std::size_t result = iconv(converter, &in_ptr, &in_size, &out_ptr, &out_left);
    out.append(buffer, static_cast<std::size_t>(out_ptr - buffer));
    if (result == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
  }
  char* out_ptr = buffer;
  std::size_t out_left = sizeof buffer;
  iconv(converter, nullptr, nullptr, &out_ptr, &out_left);
  out.append(buffer, static_cast<std::size_t>(out_ptr - buffer));
  return true;
}

}  // namespace

GbkText::GbkText(const std::string& locale_codeset)
    : gbk_to_wide_(iconv_open("WCHAR_T", "GBK")),
      wide_to_gbk_(iconv_open("GBK", "WCHAR_T")),
      gbk_to_locale_(iconv_open(locale_codeset.c_str(), "GBK")),
      wide_cache_(1 << 16, 0) {}

GbkText::~GbkText() {
  for (iconv_t converter : {gbk_to_wide_, wide_to_gbk_, gbk_to_locale_})
    if (converter != kNoConverter) iconv_close(converter);
}

wchar_t GbkText::to_wide(unsigned char lead, unsigned char trail) {
  std::uint32_t& cached = wide_cache_[lead << 8 | trail];
  if (cached == 0) {
    const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    std::string out;
    cached = 1;
    if (convert(gbk_to_wide_, pair, 2, out) && out.size() == sizeof(wchar_t)) {
      wchar_t wide;
      out.copy(reinterpret_cast<char*>(&wide), sizeof wide);
      cached = static_cast<std::uint32_t>(wide) + 1;
    }
  }
  return static_cast<wchar_t>(cached - 1);
}

std::string GbkText::from_wide(wchar_t wide) {
  std::string out;
  if (convert(wide_to_gbk_, reinterpret_cast<const char*>(&wide), sizeof wide, out) && !out.empty()) return out;
  return "?";
}

std::string GbkText::to_locale(const std::string& gbk) {
  std::string out;
  std::string piece;
  for (std::size_t i = 0; i < gbk.size();) {
    const std::size_t size = static_cast<unsigned char>(gbk[i]) >= 0x81 && i + 1 < gbk.size() ? 2 : 1;
    if (convert(gbk_to_locale_, gbk.data() + i, size, piece))
      out += piece;
    else
      out += '?';
    i += size;
  }
  return out;
}

}  // namespace con
