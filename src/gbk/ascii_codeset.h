#pragma once
// Which locale codesets (nl_langinfo(CODESET)) hold nothing but ASCII, as the
// "C" locale's does: the program's GBK text is shown and named in UTF-8 there,
// what terminals with such a locale speak today. The one place that decides it.

#include <cstring>
#include <initializer_list>

namespace gbk {

inline bool is_ascii_codeset(const char* codeset) {
  if (codeset == nullptr || *codeset == '\0') return true;  // a locale that names no codeset
  for (const char* ascii : {"ANSI_X3.4-1968", "ASCII", "US-ASCII"})
    if (std::strcmp(codeset, ascii) == 0) return true;
  return false;
}

// The encoding that the program's text takes under a locale of this codeset:
// UTF-8 where the codeset is plain ASCII, else the codeset itself.
inline const char* text_encoding(const char* codeset) { return is_ascii_codeset(codeset) ? "UTF-8" : codeset; }

}  // namespace gbk
