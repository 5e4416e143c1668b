// The record files' names on POSIX: in the locale's encoding.
#include <langinfo.h>

#include <string>

#include "gbk/ascii_codeset.h"
#include "gbk/gbk_text.h"
#include "records/files.h"

namespace records {

std::string native_file_name(const std::string& gbk_name) {
  const gbk::GbkText converter(gbk::text_encoding(nl_langinfo(CODESET)));
  std::string name;
  // A name that does not convert keeps its GBK bytes.
  return converter.to_locale_exactly(gbk_name, name) ? name : gbk_name;
}

}  // namespace records
