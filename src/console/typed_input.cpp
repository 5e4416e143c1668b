// Typed input: the line a console's line mode gives, typed at the keyboard
// with its echo and editing or read from a pipe, and the reads of scanf's
// formats over what it holds.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/console_keys.h"
#include "console/layer.h"
#include "console/screen_model.h"
#include "gbk/gbk_bytes.h"

namespace con {

namespace {

constexpr int kEsc = 27;
constexpr int kTab = 9;
constexpr int kEndOfInputKeys[] = {4, 26};  // Ctrl-D, Ctrl-Z on an empty line

// Where the echo of one typed character began, its size in bytes and the
// columns its echo took (a Tab's reach to the next tab stop).
struct TypedChar {
  int row;
  int col;
  std::size_t size;
  int columns;
};

struct TypedInput {
  std::string pending;           // standard input's typed text not read yet
  std::vector<TypedChar> typed;  // the line being typed, character by character; kept for its storage
  std::size_t read_pos = 0;
  bool end_of_input = false;
};

TypedInput& input() {
  static TypedInput typed_input;
  return typed_input;
}

bool is_blank(int byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
}

// One typed line from the keyboard, echoed at the cursor in the colour in
// force, with the editing a console's line mode gives.
bool read_typed_line(std::string& line) {
  ScreenModel& screen = con::screen();
  std::vector<TypedChar>& typed = input().typed;
  typed.clear();
  auto erase_last = [&] {
    const auto [row, col, size, columns] = typed.back();
    typed.pop_back();
    line.resize(line.size() - size);
    screen.move(row, col);
    screen.write(std::string(static_cast<std::size_t>(columns), ' '));
    screen.move(row, col);
  };
  line.clear();
  for (;;) {
    const int code = layer::next_code();
    if (layer::is_prefix(code)) {  // an extended key has no place in a line
      layer::next_code();
      continue;
    }
    if (code == kEnterCode || code == '\n') {
      line += '\n';
      screen.write("\n", 1);
      return true;
    }
    if (code == kBackspaceCode || code == 127) {
      if (!typed.empty()) erase_last();
      continue;
    }
    if (code == kEsc) {
      while (!typed.empty()) erase_last();
      continue;
    }
    if (std::find(std::begin(kEndOfInputKeys), std::end(kEndOfInputKeys), code) != std::end(kEndOfInputKeys)) {
      if (line.empty()) return false;
      continue;
    }
    // A Tab is a character of the line, as in a console's line mode.
    if ((code < 0x20 && code != kTab) || code == 0x7F) continue;
    std::string character(1, static_cast<char>(code));
    if (gbk::is_lead_byte(static_cast<unsigned char>(code))) character += static_cast<char>(layer::next_code());
    if (line.size() + character.size() > kLongestLine) continue;  // the line buffer is full
    const int row = screen.cursor_row();
    const int col = screen.cursor_col();
    line += character;
    screen.write(character);  // a Tab moves on to the next tab stop, blanking its way
    const int columns = (screen.cursor_row() - row) * screen.cols() + screen.cursor_col() - col;
    typed.push_back({row, col, character.size(), std::max(columns, static_cast<int>(character.size()))});
  }
}

// Adds one more typed line to the pending text; false at the end of input,
// which then stays ended, as a C stream's end-of-file mark does.
bool fill_pending() {
  TypedInput& typed_input = input();
  Backend* const backend = layer::backend();
  if (typed_input.end_of_input || backend == nullptr) return false;
  std::string line;
  bool got;
  if (backend->typed_lines_from_keyboard()) {
    got = read_typed_line(line);
  } else {
    backend->present(con::screen());  // what the prompt shows, before the wait for a piped line
    got = backend->read_piped_line(line);
    layer::restart_pace();
  }
  if (!got) {
    typed_input.end_of_input = true;
    return false;
  }
  typed_input.pending.erase(0, typed_input.read_pos);
  typed_input.read_pos = 0;
  typed_input.pending += line;
  return true;
}

// The next pending byte without taking it, reading a line when none is
// pending; -1 at the end of input.
int peek_input() {
  const TypedInput& typed_input = input();
  while (typed_input.read_pos >= typed_input.pending.size())
    if (!fill_pending()) return -1;
  return static_cast<unsigned char>(typed_input.pending[typed_input.read_pos]);
}

void take_input() { ++input().read_pos; }

int skip_blanks() {
  int byte = peek_input();
  while (byte != -1 && is_blank(byte)) {
    take_input();
    byte = peek_input();
  }
  return byte;
}

}  // namespace

int scan_int(int* value) {
  int byte = skip_blanks();
  if (byte == -1) return -1;
  bool negative = false;
  if (byte == '+' || byte == '-') {
    negative = byte == '-';
    take_input();
    byte = peek_input();
  }
  if (byte < '0' || byte > '9') return byte == -1 ? -1 : 0;
  long long number = 0;
  constexpr long long kLimit = 1LL << 32;  // beyond every int: saturate instead of wrapping
  while (byte >= '0' && byte <= '9') {
    number = std::min(number * 10 + (byte - '0'), kLimit);
    take_input();
    byte = peek_input();
  }
  if (negative) number = -number;
  *value = static_cast<int>(std::clamp<long long>(number, INT32_MIN, INT32_MAX));
  return 1;
}

int scan_word(char* out, int max_bytes) {
  int byte = skip_blanks();
  if (byte == -1) return -1;
  int stored = 0;
  while (stored < max_bytes && byte != -1 && !is_blank(byte)) {
    out[stored++] = static_cast<char>(byte);
    take_input();
    byte = peek_input();
  }
  out[stored] = '\0';
  return 1;
}

int scan_char(char* out) {
  const int byte = peek_input();
  if (byte == -1) return -1;
  take_input();
  *out = static_cast<char>(byte);
  return 1;
}

void reset_input() {
  TypedInput& typed_input = input();
  typed_input.pending.clear();
  typed_input.read_pos = 0;
  typed_input.end_of_input = false;
}

}  // namespace con
