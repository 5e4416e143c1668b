#include "console/posix/key_map.h"

#include "console/alt_keys.h"
#include "console/backend.h"
#include "console/console_keys.h"
#include "gbk/gbk_text.h"

namespace con {

namespace {

// The decoder's keys without a character, as the console names them.
struct ExtendedKeyOf {
  Key key;
  ExtendedKey extended;
};

const ExtendedKeyOf kExtendedKeys[] = {
    {Key::up, ExtendedKey::up},           {Key::down, ExtendedKey::down},
    {Key::left, ExtendedKey::left},       {Key::right, ExtendedKey::right},
    {Key::insert, ExtendedKey::insert},   {Key::del, ExtendedKey::del},
    {Key::home, ExtendedKey::home},       {Key::end, ExtendedKey::end},
    {Key::page_up, ExtendedKey::page_up}, {Key::page_down, ExtendedKey::page_down},
};

void append_extended(ExtendedKey key, std::vector<int>& codes) {
  const ExtendedKeyCode& code = extended_key_code(key);
  codes.push_back(extended_prefix(code.prefix));
  codes.push_back(code.code);
}

}  // namespace

void append_key_codes(const KeyEvent& event, gbk::GbkText& gbk, std::vector<int>& codes) {
  if (event.type == KeyEvent::Type::key) {
    if (event.key == Key::enter) {
      codes.push_back(kEnterCode);
    } else if (event.key >= function_key(1) && event.key <= function_key(12)) {
      append_extended(function_key_code(1 + static_cast<int>(event.key) - static_cast<int>(function_key(1))), codes);
    } else {
      for (const ExtendedKeyOf& extended : kExtendedKeys) {
        if (event.key == extended.key) {
          append_extended(extended.extended, codes);
          break;
        }
      }
    }
    return;
  }
  if (event.type == KeyEvent::Type::alt) {
    if (const int code = alt_key_code(static_cast<int>(event.character))) {
      codes.push_back(extended_prefix(kAltKeyPrefix));
      codes.push_back(code);
    }
    return;
  }
  if (event.type != KeyEvent::Type::character) return;
  const wchar_t key = event.character;
  if (key == '\r' || key == '\n') {
    codes.push_back(kEnterCode);
  } else if (key == 127 || key == kBackspaceCode) {
    codes.push_back(kBackspaceCode);
  } else if (static_cast<char32_t>(key) < 0x80) {  // wchar_t is unsigned on ARM
    codes.push_back(static_cast<int>(key));
  } else {
    for (unsigned char byte : gbk.from_wide(key)) codes.push_back(byte);
  }
}

}  // namespace con
