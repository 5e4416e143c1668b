#pragma once
// Conversions between the program's GBK text and what the terminal speaks:
// wide characters, and the locale's multibyte encoding the terminal is
// written and read in. From the GBK table the build compiles in
// (src/gbk/unicode_to_gbk_table.h): no converter to load at run time.

#include <string>

namespace con {

class GbkText {
 public:
  // `locale_codeset` is the terminal's encoding (nl_langinfo(CODESET) after setlocale).
  explicit GbkText(const std::string& locale_codeset);

  // The character of a GBK double-byte code, or 0 when the pair holds none.
  wchar_t to_wide(unsigned char lead, unsigned char trail) const;
  // The GBK bytes of a character; "?" when GBK cannot hold it.
  std::string from_wide(wchar_t wide) const;
  // GBK text in the locale's encoding; a character it cannot hold becomes "?".
  std::string to_locale(const std::string& gbk) const;
  // Appends a character in the locale's encoding; false when it cannot hold it.
  bool append_in_locale(wchar_t wide, std::string& out) const;

 private:
  enum class Encoding { utf8, gbk, other };  // gbk: GBK itself or a superset of it (GB18030)
  Encoding encoding_;
};

}  // namespace con
