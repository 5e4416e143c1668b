#pragma once
// Turns the bytes a terminal sends for its keys into keys: characters in the
// locale's encoding, and the escape sequences of the cursor keys, Insert,
// Delete, Home, End, Page Up/Down, F1-F12 and Enter on the keypad, from a
// table of the usual forms and the terminal's own (terminfo) strings. Both
// cursor-key forms (ESC [ x and ESC O x) are taken, a modifier (ESC [ 1 ; 5 C)
// is ignored, and a sequence the table does not know is dropped whole. A
// sequence or character cut short waits for the rest of it; a lone Esc is a
// key once the caller has waited long enough for more (flush()). Esc followed
// at once by a printable character, in the same read or before that wait
// ends, is Alt and that character's key.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace con {

enum class Key {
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
  enter,
  f1,  // F1 to F12 follow in order: function_key(n)
  f12 = f1 + 11,
};

constexpr Key function_key(int n) { return static_cast<Key>(static_cast<int>(Key::f1) + n - 1); }

struct KeyEvent {
  enum class Type { character, key, alt, position_report };
  Type type = Type::character;
  wchar_t character = 0;  // the character typed ('?' for bytes the locale cannot read); with alt, its key's
  Key key = Key::up;
  int row = 0;  // a cursor position report "ESC [ row ; column R"
  int col = 0;

  static KeyEvent of_character(wchar_t c) { return {Type::character, c, Key::up, 0, 0}; }
  static KeyEvent of_key(Key k) { return {Type::key, 0, k, 0, 0}; }
  static KeyEvent of_alt(wchar_t c) { return {Type::alt, c, Key::up, 0, 0}; }
  bool operator==(const KeyEvent& other) const;
};

class KeyDecoder {
 public:
  // `terminal_keys`: the terminal's own key strings (from terminfo), taken on
  // top of the usual forms.
  explicit KeyDecoder(const std::vector<std::pair<std::string, Key>>& terminal_keys = {});

  // Decodes what has arrived, appending the keys it completes; a sequence or
  // character cut short stays pending.
  void feed(const char* bytes, std::size_t size, std::vector<KeyEvent>& out);
  // Whether bytes wait for the rest of their sequence or character.
  bool pending() const { return !pending_.empty(); }
  // No more bytes came in time: a pending Esc is the Esc key, the bytes after
  // it are decoded on their own, an unfinished character reads as '?', and
  // an overlong sequence being dropped ends.
  void flush(std::vector<KeyEvent>& out);

 private:
  // Decodes the items of `input`; the bytes decoded (the rest is an item cut short).
  std::size_t decode(std::string_view input, std::vector<KeyEvent>& out);
  // What the first bytes of `rest` make: a complete item of that many bytes,
  // or more bytes needed (0).
  std::size_t decode_one(std::string_view rest, std::vector<KeyEvent>& out);
  std::size_t decode_escape(std::string_view rest, std::vector<KeyEvent>& out);
  bool lookup(std::string_view sequence, Key& key) const;

  // ESC [ or ESC O and a final byte: where such a sequence sits in short_forms_, or -1.
  static int short_form_slot(std::string_view sequence);

  std::vector<std::pair<std::string, Key>> table_;
  // The first entry of table_ for each ESC [ x (0 to 62) and ESC O x (63 on), or -1.
  static constexpr int kShortFinals = 0x7E - 0x40 + 1;
  int short_forms_[2 * kShortFinals];
  std::string pending_;
  bool discarding_ = false;  // inside an overlong sequence, dropped up to its final byte
};

}  // namespace con
