// Plain text while no game runs (--help, --version), which the page never
// asks for: it starts the program without arguments. Shown in the page's
// terminal all the same.

#include "console/plain_text.h"

#include <emscripten.h>

#include "console/web/page.h"

EM_JS(int, page_language_is_chinese, (), { return navigator.language.toLowerCase().startsWith('zh') ? 1 : 0; });

namespace con {

bool locale_is_chinese() { return page_language_is_chinese() != 0; }

bool write_plain_text(const std::string& gbk) {
  std::string text;
  for (const char byte : gbk) text += byte == '\n' ? std::string("\r\n") : std::string(1, byte);
  web::write_to_page(text);
  return true;
}

}  // namespace con
