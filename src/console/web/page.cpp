/*
 * Bridges the console layer's calls to the page's script object: output and key reads are
 * synchronous, and only the wait suspends the program.
 */
#include "console/web/page.h"

#include <emscripten.h>

// The page's script sets Module.yunjieConsole before the program starts (web/page.js).

EM_JS(void, page_write, (const char* bytes, int size),
      { Module.yunjieConsole.write(HEAPU8.slice(bytes, bytes + size)); });

// The await suspends the C++ stack, so the build needs Asyncify or JSPI.
EM_ASYNC_JS(int, page_wait_for_key, (int millis), { return await Module.yunjieConsole.waitInput(millis); });

EM_JS(int, page_take_key, (), { return Module.yunjieConsole.takeKey(); });

EM_JS(void, page_program_ended, (), { Module.yunjieConsole.ended(); });

namespace con::web {

// The page gets a copy (slice, not a view of the heap), so the caller may clear `bytes` on return.
void write_to_page(const std::string& bytes) {
  if (!bytes.empty()) page_write(bytes.data(), static_cast<int>(bytes.size()));
}

bool wait_for_key(int millis) { return page_wait_for_key(millis) != 0; }

int take_key() { return page_take_key(); }

void program_ended() { page_program_ended(); }

}  // namespace con::web
