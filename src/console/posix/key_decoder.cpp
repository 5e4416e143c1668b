#include "console/posix/key_decoder.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

namespace con {

namespace {

constexpr char kEsc = '\x1b';
// A control sequence longer than this is garbage: dropped rather than waited on.
constexpr std::size_t kLongestSequence = 32;
constexpr wchar_t kLastCharacter = 0x10FFFF;  // Unicode's last

// The forms terminals send for these keys, by where each comes from. The
// terminal's own strings (terminfo's) are looked up before these; a form with
// a modifier (ESC [ 1 ; 5 C, ESC [ 3 ; 5 ~) is looked up as the plain key, in
// decode_escape.
const std::pair<const char*, Key> kUsualForms[] = {
    // xterm (and VT100) in normal cursor mode: CSI and a letter.
    {"\x1b[A", Key::up},
    {"\x1b[B", Key::down},
    {"\x1b[C", Key::right},
    {"\x1b[D", Key::left},
    // Home and End as xterm's PC-style keyboard sends them; no VT100 had either.
    {"\x1b[H", Key::home},
    {"\x1b[F", Key::end},

    // SS3 forms: ESC O and a letter, what the same keys send in application
    // cursor and keypad mode, which the keypad string (smkx) turns on.
    {"\x1bOA", Key::up},
    {"\x1bOB", Key::down},
    {"\x1bOC", Key::right},
    {"\x1bOD", Key::left},
    {"\x1bOH", Key::home},
    {"\x1bOF", Key::end},
    // The keypad's Enter in application keypad mode: Enter, not a key of its own.
    {"\x1bOM", Key::enter},
    // The VT100's PF1-PF4, which xterm and most since send for F1-F4 in
    // either mode: SS3 here, so a modifier form (ESC [ 1 ; 2 P) is looked up
    // as ESC O P once no ESC [ P is found.
    {"\x1bOP", function_key(1)},
    {"\x1bOQ", function_key(2)},
    {"\x1bOR", function_key(3)},
    {"\x1bOS", function_key(4)},

    // VT220 editing keys: CSI, a number and ~, as xterm, rxvt, the Linux
    // console and tmux send them.
    // 1 and 4 are the VT220's Find and Select, which sit where a PC keyboard
    // has Home and End: tmux, screen and the Linux console send them for those.
    {"\x1b[1~", Key::home},
    {"\x1b[2~", Key::insert},
    {"\x1b[3~", Key::del},
    {"\x1b[4~", Key::end},
    {"\x1b[5~", Key::page_up},
    {"\x1b[6~", Key::page_down},

    // rxvt's Home and End, numbers the VT220 never had.
    {"\x1b[7~", Key::home},
    {"\x1b[8~", Key::end},

    // The Linux console's F1-F5: ESC [ [ and a letter, no control sequence
    // at all (a second [ is no parameter byte), so decode_escape gives them
    // an extent of their own.
    {"\x1b[[A", function_key(1)},
    {"\x1b[[B", function_key(2)},
    {"\x1b[[C", function_key(3)},
    {"\x1b[[D", function_key(4)},
    {"\x1b[[E", function_key(5)},

    // VT220 function keys, CSI n ~, as xterm (F5 on), rxvt and the Linux
    // console (F6 on) send them. 11-14 are F1-F4 of rxvt and of old xterms.
    // 16 and 22 are missing on purpose: the VT220 numbered its keys in
    // groups and skipped a number between them, which every terminal since
    // has kept.
    {"\x1b[11~", function_key(1)},
    {"\x1b[12~", function_key(2)},
    {"\x1b[13~", function_key(3)},
    {"\x1b[14~", function_key(4)},
    {"\x1b[15~", function_key(5)},
    {"\x1b[17~", function_key(6)},
    {"\x1b[18~", function_key(7)},
    {"\x1b[19~", function_key(8)},
    {"\x1b[20~", function_key(9)},
    {"\x1b[21~", function_key(10)},
    {"\x1b[23~", function_key(11)},
    {"\x1b[24~", function_key(12)},
};

bool is_parameter(char byte) { return byte >= 0x30 && byte <= 0x3F; }
bool is_intermediate(char byte) { return byte >= 0x20 && byte <= 0x2F; }
bool is_final(char byte) { return byte >= 0x40 && byte <= 0x7E; }
// What a terminal sends after Esc for Alt and a key.
bool is_printable(char byte) { return byte >= 0x20 && byte <= 0x7E; }

// The numbers of a parameter string "1;5"; empty fields count as 0.
std::vector<int> numbers_of(std::string_view params) {
  std::vector<int> numbers{0};
  for (char param : params) {
    if (param == ';')
      numbers.push_back(0);
    else if (param >= '0' && param <= '9' && numbers.back() < 100000)
      numbers.back() = numbers.back() * 10 + (param - '0');
  }
  return numbers;
}

}  // namespace

bool KeyEvent::operator==(const KeyEvent& other) const {
  if (type != other.type) return false;
  switch (type) {
    case Type::character:
    case Type::alt:
      return character == other.character;
    case Type::key:
      return key == other.key;
    case Type::position_report:
      return row == other.row && col == other.col;
  }
  return false;
}

KeyDecoder::KeyDecoder(const std::vector<std::pair<std::string, Key>>& terminal_keys) {
  std::fill(std::begin(short_forms_), std::end(short_forms_), -1);
  // The terminal's own strings first: where it differs from the usual forms, it is right.
  for (const auto& entry : terminal_keys)
    if (entry.first.size() > 1 && entry.first[0] == kEsc) table_.push_back(entry);
  for (const auto& [sequence, key] : kUsualForms) table_.emplace_back(sequence, key);
  // The three-byte forms (the arrows) looked up once, in the table's order:
  // the first entry of a sequence is the one lookup() would find.
  for (int index = static_cast<int>(table_.size()) - 1; index >= 0; --index) {
    const std::string& sequence = table_[static_cast<std::size_t>(index)].first;
    if (const int slot = short_form_slot(sequence); slot >= 0) short_forms_[slot] = index;
  }
}

int KeyDecoder::short_form_slot(std::string_view sequence) {
  if (sequence.size() != 3 || sequence[0] != kEsc || (sequence[1] != '[' && sequence[1] != 'O')) return -1;
  const auto final = static_cast<unsigned char>(sequence[2]);
  if (final < 0x40 || final > 0x7E) return -1;
  return (sequence[1] == 'O' ? kShortFinals : 0) + (final - 0x40);
}

bool KeyDecoder::lookup(std::string_view sequence, Key& key) const {
  if (const int slot = short_form_slot(sequence); slot >= 0) {
    const int index = short_forms_[slot];
    if (index < 0) return false;
    key = table_[static_cast<std::size_t>(index)].second;
    return true;
  }
  for (const auto& entry : table_) {
    if (entry.first == sequence) {
      key = entry.second;
      return true;
    }
  }
  return false;
}

void KeyDecoder::feed(const char* bytes, std::size_t size, std::vector<KeyEvent>& out) {
  // A read holds whole keys as a rule: decoded where they arrived, and only
  // an item cut short is kept for the next read.
  if (pending_.empty()) {
    const std::size_t used = decode(std::string_view(bytes, size), out);
    if (used < size) pending_.assign(bytes + used, size - used);
    return;
  }
  pending_.append(bytes, size);
  pending_.erase(0, decode(pending_, out));
}

std::size_t KeyDecoder::decode(std::string_view input, std::vector<KeyEvent>& out) {
  std::size_t pos = 0;
  while (pos < input.size()) {
    if (discarding_) {
      const char byte = input[pos];
      if (is_parameter(byte) || is_intermediate(byte)) {
        ++pos;
        continue;
      }
      discarding_ = false;
      if (is_final(byte)) ++pos;
      continue;
    }
    const std::size_t used = decode_one(input.substr(pos), out);
    if (used == 0) break;
    pos += used;
  }
  return pos;
}

void KeyDecoder::flush(std::vector<KeyEvent>& out) {
  discarding_ = false;  // garbage ends with the wait: what comes next is keys again
  while (!pending_.empty()) {
    // What is pending is one unfinished item: an escape sequence or a character.
    if (pending_.size() == 2 && pending_[0] == kEsc && is_printable(pending_[1])) {
      // Alt and [ or O, which begin sequences too.
      out.push_back(KeyEvent::of_alt(static_cast<wchar_t>(pending_[1])));
      pending_.clear();
      continue;
    }
    const std::string rest = std::move(pending_);
    pending_.clear();
    if (rest[0] != kEsc) {
      out.push_back(KeyEvent::of_character(L'?'));
      continue;
    }
    out.push_back(KeyEvent::of_character(kEsc));
    feed(rest.data() + 1, rest.size() - 1, out);
  }
}

std::size_t KeyDecoder::decode_one(std::string_view rest, std::vector<KeyEvent>& out) {
  const auto byte = static_cast<unsigned char>(rest[0]);
  if (byte == kEsc) return decode_escape(rest.substr(0, kLongestSequence), out);
  if (byte < 0x80) {
    out.push_back(KeyEvent::of_character(static_cast<wchar_t>(byte)));
    return 1;
  }
  std::mbstate_t state{};
  wchar_t wide = 0;
  const std::size_t size = std::mbrtowc(&wide, rest.data(), rest.size(), &state);
  if (size == static_cast<std::size_t>(-2)) return 0;  // the rest of the character is still to come
  if (size == static_cast<std::size_t>(-1) || size == 0) {
    out.push_back(KeyEvent::of_character(L'?'));
    return 1;
  }
  // glibc's UTF-8 still decodes the old five- and six-byte forms, up to
  // 0x7FFFFFFF: a value beyond Unicode is no character.
  out.push_back(KeyEvent::of_character(wide <= kLastCharacter ? wide : L'?'));
  return size;
}

std::size_t KeyDecoder::decode_escape(std::string_view rest, std::vector<KeyEvent>& out) {
  if (rest.size() < 2) return 0;  // a lone Esc, or the start of a sequence
  // An arrow (ESC [ x or ESC O x, not the Linux console's ESC [ [) that the
  // table has: found at once. The rest, and what it lacks, as below.
  if (rest.size() >= 3 && !(rest[1] == '[' && rest[2] == '[')) {
    const int slot = short_form_slot(rest.substr(0, 3));
    if (slot >= 0 && short_forms_[slot] >= 0) {
      out.push_back(KeyEvent::of_key(table_[static_cast<std::size_t>(short_forms_[slot])].second));
      return 3;
    }
  }
  const char intro = rest[1];
  if (intro != '[' && intro != 'O') {
    // A terminal's own string of another shape, or Esc followed by a key.
    for (const auto& [sequence, key] : table_) {
      if (sequence[1] != intro) continue;
      if (rest.substr(0, sequence.size()) == sequence) {
        out.push_back(KeyEvent::of_key(key));
        return sequence.size();
      }
      if (std::string_view(sequence).substr(0, rest.size()) == rest) return 0;
    }
    if (is_printable(intro)) {
      out.push_back(KeyEvent::of_alt(static_cast<wchar_t>(intro)));
      return 2;
    }
    out.push_back(KeyEvent::of_character(kEsc));
    return 1;
  }
  // The extent of the sequence: ESC [ parameters intermediates final, ESC O
  // parameters final, or the Linux console's ESC [ [ letter.
  std::size_t end = 2;
  if (intro == '[' && rest.size() > 2 && rest[2] == '[') {
    if (rest.size() < 4) return 0;
    end = 4;
  } else {
    while (end < rest.size() && is_parameter(rest[end])) ++end;
    if (intro == '[')
      while (end < rest.size() && is_intermediate(rest[end])) ++end;
    if (end == rest.size()) {
      if (rest.size() < kLongestSequence) return 0;
      discarding_ = true;  // garbage: it goes, up to its end
      return end;
    }
    if (!is_final(rest[end])) return end;  // broken off: what came so far goes, the byte after it stays
    ++end;
  }
  const std::string_view sequence = rest.substr(0, end);
  Key key;
  if (lookup(sequence, key)) {
    out.push_back(KeyEvent::of_key(key));
    return end;
  }
  const char final = sequence.back();
  const std::vector<int> numbers = numbers_of(sequence.substr(2, end - 3));
  if (intro == '[' && final == 'R' && numbers.size() == 2 && numbers[0] > 1 && numbers[1] > 0) {
    // A cursor position report; "ESC [ 1 ; m R" is F3 with a modifier.
    KeyEvent report;
    report.type = KeyEvent::Type::position_report;
    report.row = numbers[0];
    report.col = numbers[1];
    out.push_back(report);
    return end;
  }
  // A modifier form is the plain key: ESC [ 3 ; 5 ~ is ESC [ 3 ~, ESC [ 1 ; 5 C
  // is ESC [ C (or ESC O C, where F1-F4 live).
  bool found = false;
  if (intro == '[' && final == '~')
    found = lookup("\x1b[" + std::to_string(numbers[0]) + "~", key);
  else if (end > 3)
    found = lookup(std::string("\x1b[") + final, key) || lookup(std::string("\x1bO") + final, key);
  if (found) out.push_back(KeyEvent::of_key(key));
  return end;  // a sequence that no key has is dropped whole
}

}  // namespace con
