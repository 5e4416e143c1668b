// The record files' names in the page's file system: UTF-8, decoded from GBK
// by the browser, whose decoder the page has anyway (a GBK table of our own
// would be most of the program's size).

#include <emscripten.h>

#include <vector>

#include "records/files.h"

EM_JS(int, page_utf8_from_gbk, (const char* gbk, int size, char* out, int capacity),
      { return stringToUTF8(new TextDecoder('gbk').decode(HEAPU8.slice(gbk, gbk + size)), out, capacity); });

namespace records {

std::string native_file_name(const std::string& gbk_name) {
  // One GBK byte becomes at most three bytes of UTF-8 (0x80 is the euro sign).
  std::vector<char> out(gbk_name.size() * 3 + 1);
  const int size =
      page_utf8_from_gbk(gbk_name.data(), static_cast<int>(gbk_name.size()), out.data(), static_cast<int>(out.size()));
  return std::string(out.data(), static_cast<std::size_t>(size));
}

}  // namespace records
