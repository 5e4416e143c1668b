#include "console/web/page.h"

#include <emscripten.h>

#include <vector>

// The page's script sets Module.yunjieConsole before the program starts
// (web/page.js); Module.syncRecords comes with the program (web/records_storage.js).

EM_JS(void, page_write, (const char* bytes, int size),
      { Module.yunjieConsole.write(HEAPU8.slice(bytes, bytes + size)); });

EM_ASYNC_JS(int, page_wait_for_key, (int millis), { return await Module.yunjieConsole.waitInput(millis); });

EM_JS(int, page_take_key, (), { return Module.yunjieConsole.takeKey(); });

EM_JS(void, page_program_ended, (), { Module.yunjieConsole.ended(); });

EM_ASYNC_JS(int, page_store_files, (), { return await Module.syncRecords(); });

EM_JS(int, page_utf8_from_gbk, (const char* gbk, int size, char* out, int capacity),
      { return stringToUTF8(Module.yunjieConsole.decodeGbk(HEAPU8.slice(gbk, gbk + size)), out, capacity); });

namespace con::web {

void write_to_page(const std::string& bytes) {
  if (!bytes.empty()) page_write(bytes.data(), static_cast<int>(bytes.size()));
}

bool wait_for_key(int millis) { return page_wait_for_key(millis) != 0; }

int take_key() { return page_take_key(); }

void program_ended() { page_program_ended(); }

bool store_files() { return page_store_files() != 0; }

std::string utf8_from_gbk(const std::string& gbk) {
  // One GBK byte becomes at most three bytes of UTF-8 (0x80 is the euro sign).
  std::vector<char> out(gbk.size() * 3 + 1);
  const int size =
      page_utf8_from_gbk(gbk.data(), static_cast<int>(gbk.size()), out.data(), static_cast<int>(out.size()));
  return std::string(out.data(), static_cast<std::size_t>(size));
}

}  // namespace con::web
