#pragma once
// Conversions between the program's GBK text and what the locale speaks:
// wide characters, and the locale's multibyte encoding that the terminal is
// written and read in and that file names take. UTF-8 and GBK come from the
// table the build compiles in (src/gbk/unicode_to_gbk_table.h), with no
// converter to load at run time; any other encoding from the C library's
// LC_CTYPE, which the caller has set to that locale.

#include <cstddef>
#include <string>

namespace gbk {

class GbkText {
 public:
  // `locale_codeset` is the locale's encoding, as text_encoding() (ascii_codeset.h) gives it.
  explicit GbkText(const std::string& locale_codeset);

  // The character of a GBK double-byte code, or 0 when the pair holds none.
  wchar_t to_wide(unsigned char lead, unsigned char trail) const;
  // The GBK bytes of a character; "?" when GBK cannot hold it.
  std::string from_wide(wchar_t wide) const;
  // GBK text in the locale's encoding; a character it cannot hold becomes "?".
  std::string to_locale(const std::string& gbk) const;
  // The same, all or nothing: false, and `out` unspecified, when a byte is no
  // GBK character or the locale cannot hold one.
  bool to_locale_exactly(const std::string& gbk, std::string& out) const;
  // Appends a character in the locale's encoding; false when it cannot hold it.
  bool append_in_locale(wchar_t wide, std::string& out) const;

 private:
  // Converts into `out`; each character that does not convert becomes "?"
  // and counts in the result.
  std::size_t convert(const std::string& gbk, std::string& out) const;

  enum class Encoding { utf8, gbk, other };  // gbk: GBK itself or a superset of it (GB18030)
  Encoding encoding_;
};

}  // namespace gbk
