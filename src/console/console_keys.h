#pragma once
// The codes _getch gives on the Windows console for the keys that every
// backend hands over as that console would: decided here once. The page's
// own tables (web/keys.js) are checked against these, and against the Alt
// table of alt_keys.h, by tools/check_page_keys.py (the test
// keys.page_codes_follow_the_console).

namespace con {

// Enter, and the end of a typed line.
constexpr int kEnterCode = 13;
// Backspace (a terminal's DEL arrives as it).
constexpr int kBackspaceCode = 8;

// The prefixes of the keys without a character.
constexpr int kGreyKeyPrefix = 224;    // the grey keys: arrows, Insert, Delete, Home, End, Page Up and Down; F11, F12
constexpr int kFunctionKeyPrefix = 0;  // F1 to F10 and Shift-Tab (and Alt and a key: alt_keys.h)

enum class ExtendedKey {
  up,
  down,
  left,
  right,
  insert,
  del,
  home,
  end,
  page_up,
  page_down,
  f1,  // F1 to F12 follow in order
  f2,
  f3,
  f4,
  f5,
  f6,
  f7,
  f8,
  f9,
  f10,
  f11,
  f12,
  shift_tab,
};

struct ExtendedKeyCode {
  ExtendedKey key;
  const char* name;  // as the page's table names it
  int prefix;
  int code;
};

// In the order of ExtendedKey, one key a row.
inline constexpr ExtendedKeyCode kExtendedKeyCodes[] = {
    {ExtendedKey::up, "up", kGreyKeyPrefix, 72},
    {ExtendedKey::down, "down", kGreyKeyPrefix, 80},
    {ExtendedKey::left, "left", kGreyKeyPrefix, 75},
    {ExtendedKey::right, "right", kGreyKeyPrefix, 77},
    {ExtendedKey::insert, "insert", kGreyKeyPrefix, 82},
    {ExtendedKey::del, "del", kGreyKeyPrefix, 83},
    {ExtendedKey::home, "home", kGreyKeyPrefix, 71},
    {ExtendedKey::end, "end", kGreyKeyPrefix, 79},
    {ExtendedKey::page_up, "page_up", kGreyKeyPrefix, 73},
    {ExtendedKey::page_down, "page_down", kGreyKeyPrefix, 81},
    {ExtendedKey::f1, "f1", kFunctionKeyPrefix, 59},
    {ExtendedKey::f2, "f2", kFunctionKeyPrefix, 60},
    {ExtendedKey::f3, "f3", kFunctionKeyPrefix, 61},
    {ExtendedKey::f4, "f4", kFunctionKeyPrefix, 62},
    {ExtendedKey::f5, "f5", kFunctionKeyPrefix, 63},
    {ExtendedKey::f6, "f6", kFunctionKeyPrefix, 64},
    {ExtendedKey::f7, "f7", kFunctionKeyPrefix, 65},
    {ExtendedKey::f8, "f8", kFunctionKeyPrefix, 66},
    {ExtendedKey::f9, "f9", kFunctionKeyPrefix, 67},
    {ExtendedKey::f10, "f10", kFunctionKeyPrefix, 68},
    {ExtendedKey::f11, "f11", kGreyKeyPrefix, 133},
    {ExtendedKey::f12, "f12", kGreyKeyPrefix, 134},
    {ExtendedKey::shift_tab, "shift_tab", kFunctionKeyPrefix, 15},
};

constexpr bool rows_in_key_order() {
  for (int i = 0; i < static_cast<int>(sizeof kExtendedKeyCodes / sizeof kExtendedKeyCodes[0]); ++i)
    if (static_cast<int>(kExtendedKeyCodes[i].key) != i) return false;
  return true;
}
static_assert(rows_in_key_order(), "kExtendedKeyCodes is indexed by ExtendedKey");

constexpr const ExtendedKeyCode& extended_key_code(ExtendedKey key) { return kExtendedKeyCodes[static_cast<int>(key)]; }

constexpr ExtendedKey function_key_code(int n) {  // F1 to F12
  return static_cast<ExtendedKey>(static_cast<int>(ExtendedKey::f1) + n - 1);
}

}  // namespace con
