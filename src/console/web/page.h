#pragma once
// The web page that the program runs in: what the page's script (web/page.js)
// offers the console layer. Only src/console/web/ speaks to the page's
// console; the record files speak to the page's storage themselves
// (src/records/web_files.cpp).

#include <string>

namespace con::web {

// Hands GBK text and terminal escape sequences to the page's terminal, which
// decodes the text itself.
void write_to_page(const std::string& bytes);

// Sleeps until a key is waiting (at once if one is) or `millis` pass (a
// negative `millis`: no limit), yielding to the browser meanwhile; true when a
// key is waiting.
bool wait_for_key(int millis);
// The next key code that has arrived, extended keys as two codes; -1 when none
// is waiting.
int take_key();

// The program has ended: the page says so.
void program_ended();

}  // namespace con::web
