// The record files' names on POSIX: in the locale's encoding.
#include <iconv.h>
#include <langinfo.h>

#include <string>

#include "gbk/ascii_codeset.h"
#include "gbk/gbk_unicode.h"
#include "records/files.h"

namespace records {

namespace {

// The encoding that file names take here. A locale whose codeset is plain
// ASCII (the "C" locale) gets UTF-8, as the terminal shows UTF-8 there too.
std::string name_encoding() {
  const char* codeset = nl_langinfo(CODESET);
  return gbk::is_ascii_codeset(codeset) ? "UTF-8" : codeset;
}

}  // namespace

std::string native_file_name(const std::string& gbk_name) {
  const std::string encoding = name_encoding();
  if (encoding == "UTF-8") {
    // The common case, from the compiled-in table: no converter to load.
    std::string utf8;
    return gbk::to_utf8(gbk_name, utf8) ? utf8 : gbk_name;
  }
  iconv_t converter = iconv_open(encoding.c_str(), "GBK");
  if (converter == reinterpret_cast<iconv_t>(-1)) return gbk_name;
  std::string input = gbk_name;
  std::string output(input.size() * 4 + 16, '\0');  // every GBK character fits in 4 bytes of any encoding
  char* in = input.data();
  std::size_t in_left = input.size();
  char* out = output.data();
  std::size_t out_left = output.size();
  const bool converted = iconv(converter, &in, &in_left, &out, &out_left) != static_cast<std::size_t>(-1) &&
                         iconv(converter, nullptr, nullptr, &out, &out_left) != static_cast<std::size_t>(-1);
  iconv_close(converter);
  if (!converted) return gbk_name;  // a name that does not convert keeps its GBK bytes
  output.resize(output.size() - out_left);
  return output;
}

}  // namespace records
