// Prints the console's key codes that the page restates (console_keys.h and
// alt_keys.h), one a line, for tools/check_page_keys.py:
//   key NAME PREFIX CODE | enter CODE | backspace CODE | alt CHARACTER CODE

#include <cstdio>

#include "console/alt_keys.h"
#include "console/console_keys.h"

int main() {
  for (const con::ExtendedKeyCode& key : con::kExtendedKeyCodes)
    std::printf("key %s %d %d\n", key.name, key.prefix, key.code);
  std::printf("enter %d\nbackspace %d\n", con::kEnterCode, con::kBackspaceCode);
  for (int character = 0; character < 128; ++character)
    if (const int code = con::alt_key_code(character)) std::printf("alt %d %d\n", character, code);
  return 0;
}
