#pragma once
// Conversions between the program's GBK text and what the terminal speaks:
// wide characters, and the locale's multibyte encoding the terminal is
// written and read in.

#include <iconv.h>

#include <cstdint>
#include <string>
#include <vector>

namespace con {

class GbkText {
 public:
  // `locale_codeset` is the terminal's encoding (nl_langinfo(CODESET) after setlocale).
  explicit GbkText(const std::string& locale_codeset);
  ~GbkText();
  GbkText(const GbkText&) = delete;
  GbkText& operator=(const GbkText&) = delete;

  // The character of a GBK double-byte code, or 0 when the pair holds none.
  wchar_t to_wide(unsigned char lead, unsigned char trail);
  // The GBK bytes of a character; "?" when GBK cannot hold it.
  std::string from_wide(wchar_t wide);
  // GBK text in the locale's encoding; a character it cannot hold becomes "?".
  std::string to_locale(const std::string& gbk);

 private:
  iconv_t gbk_to_wide_;
  iconv_t wide_to_gbk_;
  iconv_t gbk_to_locale_;
  std::vector<std::uint32_t> wide_cache_;  // per double-byte code: character + 1, 0 unknown, 1 none
};

}  // namespace con
