#include "console/posix/key_map.h"

#include "console/backend.h"
#include "console/posix/gbk_text.h"

namespace con {

namespace {

constexpr int kEnter = 13;
constexpr int kBackspace = 8;

struct ExtendedKey {
  int curses_key;
  int prefix;
  int code;
};

const ExtendedKey kExtendedKeys[] = {
    {KEY_UP, 224, 72},    {KEY_DOWN, 224, 80},  {KEY_LEFT, 224, 75},   {KEY_RIGHT, 224, 77},
    {KEY_IC, 224, 82},    {KEY_DC, 224, 83},    {KEY_HOME, 224, 71},   {KEY_END, 224, 79},
    {KEY_PPAGE, 224, 73}, {KEY_NPAGE, 224, 81}, {KEY_F(11), 224, 133}, {KEY_F(12), 224, 134},
};

}  // namespace

void append_key_codes(int result, wint_t key, GbkText& gbk, std::deque<int>& codes) {
  if (result == KEY_CODE_YES) {
    if (key == KEY_ENTER) {
      codes.push_back(kEnter);
    } else if (key == KEY_BACKSPACE) {
      codes.push_back(kBackspace);
    } else if (key >= static_cast<wint_t>(KEY_F(1)) && key <= static_cast<wint_t>(KEY_F(10))) {
      codes.push_back(extended_prefix(0));
      codes.push_back(59 + static_cast<int>(key - KEY_F(1)));
    } else {
      for (const ExtendedKey& extended : kExtendedKeys) {
        if (key == static_cast<wint_t>(extended.curses_key)) {
          codes.push_back(extended_prefix(extended.prefix));
          codes.push_back(extended.code);
          break;
        }
      }
    }
    return;
  }
  if (result != OK) return;
  if (key == '\r' || key == '\n') {
    codes.push_back(kEnter);
  } else if (key == 127 || key == kBackspace) {
    codes.push_back(kBackspace);
  } else if (key < 0x80) {
    codes.push_back(static_cast<int>(key));
  } else {
    for (unsigned char byte : gbk.from_wide(static_cast<wchar_t>(key))) codes.push_back(byte);
  }
}

}  // namespace con
