#include "console/posix/key_map.h"

#include "console/alt_keys.h"
#include "console/backend.h"
#include "gbk/gbk_text.h"

namespace con {

namespace {

constexpr int kEnter = 13;
constexpr int kBackspace = 8;

struct ExtendedKey {
  Key key;
  int prefix;
  int code;
};

const ExtendedKey kExtendedKeys[] = {
    {Key::up, 224, 72},      {Key::down, 224, 80},      {Key::left, 224, 75},         {Key::right, 224, 77},
    {Key::insert, 224, 82},  {Key::del, 224, 83},       {Key::home, 224, 71},         {Key::end, 224, 79},
    {Key::page_up, 224, 73}, {Key::page_down, 224, 81}, {function_key(11), 224, 133}, {function_key(12), 224, 134},
};

}  // namespace

void append_key_codes(const KeyEvent& event, gbk::GbkText& gbk, std::vector<int>& codes) {
  if (event.type == KeyEvent::Type::key) {
    if (event.key == Key::enter) {
      codes.push_back(kEnter);
    } else if (event.key >= function_key(1) && event.key <= function_key(10)) {
      codes.push_back(extended_prefix(0));
      codes.push_back(59 + static_cast<int>(event.key) - static_cast<int>(function_key(1)));
    } else {
      for (const ExtendedKey& extended : kExtendedKeys) {
        if (event.key == extended.key) {
          codes.push_back(extended_prefix(extended.prefix));
          codes.push_back(extended.code);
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
    codes.push_back(kEnter);
  } else if (key == 127 || key == kBackspace) {
    codes.push_back(kBackspace);
  } else if (static_cast<char32_t>(key) < 0x80) {  // wchar_t is unsigned on ARM
    codes.push_back(static_cast<int>(key));
  } else {
    for (unsigned char byte : gbk.from_wide(key)) codes.push_back(byte);
  }
}

}  // namespace con
