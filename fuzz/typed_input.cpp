// The typed-line editor and the reads over it, on the virtual console: key
// codes as the keyboard gives them (editing keys, extended keys, half
// characters) or piped bytes, read by "%d", "%49s", "%c" and _getch in an
// order the input chooses. Properties: each read gives what its format may
// give, an end of input stays ended, the echo leaves no half character on
// screen, whatever its size; and well-formed lines read alike typed and piped.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/screen_model.h"
#include "console/virtual_console.h"

namespace {

constexpr int kWordBytes = 49;
constexpr int kEnter = 13;
constexpr int kCtrlD = 4;
constexpr std::size_t kLongestLine = 1000;  // within what a typed line takes

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

void check(bool holds, const char* what) {
  if (!holds) fail(what);
}

bool is_blank(char byte) { return std::strchr(" \t\n\v\f\r", byte) != nullptr && byte != '\0'; }

// Runs the reads ('d' "%d", 's' "%49s", 'c' "%c", 'g' _getch) and writes down
// what each gave, checking it as it goes.
std::string run_reads(const std::string& reads) {
  std::string out;
  bool ended = false;
  for (const char read : reads) {
    out += ' ';
    out += read;
    int result = 1;
    if (read == 'd') {
      int value = 0;
      result = con::scan_int(&value);
      check(result >= -1 && result <= 1, "%d gives 1, 0 or -1");
      if (result == 1) out += ":" + std::to_string(value);
    } else if (read == 's') {
      char word[kWordBytes + 1];
      std::memset(word, 'X', sizeof word);
      result = con::scan_word(word, kWordBytes);
      check(result == 1 || result == -1, "%49s gives 1 or -1");
      if (result == 1) {
        const char* end = static_cast<const char*>(std::memchr(word, '\0', sizeof word));
        // A zero byte is no blank: scanf stores it as a byte of the word, as this does.
        check(end != nullptr, "%49s stores at most 49 bytes and a zero byte");
        for (const char* byte = word; byte != end; ++byte) check(!is_blank(*byte), "a word holds no blank");
        out += ":" + std::string(static_cast<const char*>(word), end);
      }
    } else if (read == 'c') {
      char byte = 0;
      result = con::scan_char(&byte);
      check(result == 1 || result == -1, "%c gives 1 or -1");
      if (result == 1) out += ":" + std::to_string(static_cast<unsigned char>(byte));
    } else {
      const int code = con::_getch();
      check(code >= 0 && code <= 0xFF, "_getch gives a byte, a prefix plain");
      out += ":" + std::to_string(code);
      continue;
    }
    out += std::to_string(result);
    if (ended) check(result == -1, "an end of input stays ended");
    ended = result == -1;
  }
  return out;
}

void check_echo(const con::ScreenModel& screen) {
  for (int row = 0; row < screen.rows(); ++row)
    for (int col = 0; col < screen.cols(); ++col)
      if (screen.at(row, col).part == con::CellPart::trail)
        check(col > 0 && screen.at(row, col - 1).part == con::CellPart::lead, "no half character on screen");
}

// Reads over key codes or piped bytes, then the screen's echo.
void run_any(FuzzedDataProvider& input) {
  const bool piped = input.ConsumeBool();
  const std::string reads = input.ConsumeRandomLengthString(24);
  con::VirtualConsole console;
  con::attach(&console);
  // A console of any size, down to one column, where the echo wraps and scrolls.
  const int cols = input.ConsumeIntegralInRange(1, 110);
  const int rows = input.ConsumeIntegralInRange(1, 30);
  con::set_size(cols, rows);
  con::gotoxy(input.ConsumeIntegralInRange(0, rows - 1), input.ConsumeIntegralInRange(0, cols - 1));
  if (piped) console.pipe_input(input.ConsumeRandomLengthString(600));
  while (input.remaining_bytes() > 0) {
    const auto code = input.ConsumeIntegral<std::uint8_t>();
    // A prefix and the code after it are one extended key, as a backend hands them on.
    if ((code == 0 || code == 224) && input.remaining_bytes() > 0)
      console.press({code, input.ConsumeIntegral<std::uint8_t>()});
    else
      console.press({code});
  }
  std::string letters;
  for (const char read : reads) letters += "dscg"[static_cast<unsigned char>(read) % 4];
  try {
    run_reads(letters);
  } catch (const con::ScriptEnd&) {
    // A read waits for a key that never comes: the run is over.
  }
  check_echo(con::screen());
  con::attach(nullptr);
}

// Lines of printable ASCII, Tabs and GBK characters, read typed and piped.
void run_alike(FuzzedDataProvider& input) {
  std::string letters;
  for (const char read : input.ConsumeRandomLengthString(24)) letters += "dsc"[static_cast<unsigned char>(read) % 3];
  std::string text;
  std::size_t line = 0;
  while (input.remaining_bytes() > 0) {
    auto byte = input.ConsumeIntegral<std::uint8_t>();
    std::string character;
    if (byte >= 0x81 && byte <= 0xFE && input.remaining_bytes() > 0) {
      // A GBK character from the middle of its rows: lead 0xB0-0xF7, trail 0xA1-0xFE.
      character += static_cast<char>(0xB0 + byte % 0x48);
      character += static_cast<char>(0xA1 + input.ConsumeIntegral<std::uint8_t>() % 0x5E);
    } else if (byte == '\n' || byte == '\t' || (byte >= 0x20 && byte < 0x7F)) {
      character = static_cast<char>(byte);
    } else {
      character = byte % 2 ? "\n" : " ";
    }
    if (character != "\n" && line + character.size() > kLongestLine) character = "\n" + character;
    text += character;
    const std::size_t line_end = text.rfind('\n');
    line = line_end == std::string::npos ? text.size() : text.size() - line_end - 1;
  }
  if (text.empty() || text.back() != '\n') text += '\n';

  con::VirtualConsole keyboard;
  con::attach(&keyboard);
  for (const unsigned char byte : text) keyboard.press({byte == '\n' ? kEnter : byte});
  keyboard.press({kCtrlD});  // on an empty line: the end of input
  const std::string typed = run_reads(letters);
  con::VirtualConsole pipe;
  con::attach(&pipe);
  pipe.pipe_input(text);
  const std::string from_pipe = run_reads(letters);
  con::attach(nullptr);
  check(typed == from_pipe, "lines read alike typed and piped");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  if (input.ConsumeBool())
    run_alike(input);
  else
    run_any(input);
  return 0;
}
