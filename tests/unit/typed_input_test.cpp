// Typed lines: what the formatted reads "%d", "%49s" and "%c" take from
// standard input's pending text and what they leave, the line editing of the
// keyboard, its echo, and piped standard input.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attached_console.h"
#include "console/backend.h"
#include "console/console.h"
#include "console/screen_model.h"
#include "gbk/gbk.h"
#include "screen_check.h"

namespace {

using TypedInput = screen_check::OnVirtualConsole;
using screen_check::keys_of;
using screen_check::operator+;

constexpr int kBackspace = 8, kEsc = 27, kCtrlD = 4;

// Runs the reads named by `reads` ('d' for "%d", 's' for "%49s", 'c' for "%c")
// and writes down each result: "d1:42", "d0", "s1:word", "c1:'x'", "c-1".
std::string run_reads(const std::string& reads) {
  std::string out;
  for (char read : reads) {
    if (!out.empty()) out += ' ';
    if (read == 'd') {
      // A value no case expects: a read that returned 1 without storing a number would show up as
      // d1:12345.
      int value = 12345;
      const int result = con::scan_int(&value);
      out += "d" + std::to_string(result);
      if (result == 1) out += ":" + std::to_string(value);
    } else if (read == 's') {
      // Room for 49 bytes of word and the terminating zero.
      char word[50];
      const int result = con::scan_word(word, 49);
      out += "s" + std::to_string(result);
      if (result == 1) out += ":" + std::string(word);
    } else {
      char byte = 0;
      const int result = con::scan_char(&byte);
      out += "c" + std::to_string(result);
      // Only the line end is spelled out, as a backslash and n; other bytes go in as they are, so
      // the expected results hold a real Tab character.
      if (result == 1) out += byte == '\n' ? std::string(":'\\n'") : ":'" + std::string(1, byte) + "'";
    }
  }
  return out;
}

struct ReadCase {
  const char* what;
  std::vector<int> keys;  // key codes as typed; 13 is Enter
  const char* reads;
  std::string results;
};

// Longer than one read can take: the first %49s gets 49 bytes and the second the 11 left over.
const std::string kLongWord(60, 'w');

// How much a failed read takes differs: for abc the number read returns 0 and leaves the word
// whole, while for -x it has already taken the sign, so the next byte read is x. A result of -1
// stands for the end of input. A code wrapped in extended_prefix() starts a two-code key that
// stays out of the line, whereas a plain 224 is the lead byte of 唷 and goes in.
const ReadCase kReadCases[] = {
    {"a number and its line end", keys_of("42\n"), "dc", "d1:42 c1:'\\n'"},
    {"blanks before a signed number", keys_of("  -7 x\n"), "dcc", "d1:-7 c1:' ' c1:'x'"},
    {"a plus sign", keys_of("+5\n"), "d", "d1:5"},
    {"blank lines before a number", keys_of("\n   \n 5\n"), "d", "d1:5"},
    {"no number stays pending", keys_of("abc\n"), "dsc", "d0 s1:abc c1:'\\n'"},
    {"a sign without digits is taken", keys_of("-x\n"), "dc", "d0 c1:'x'"},
    {"the number stops at a letter", keys_of("2x\n"), "dds", "d1:2 d0 s1:x"},
    {"two numbers on one line", keys_of("3 4\n"), "dd", "d1:3 d1:4"},
    {"the word stops at a blank", keys_of(GBK("名字 y\n")), "scc", GBK("s1:名字 c1:' ' c1:'y'")},
    {"the word takes 49 bytes at most", keys_of(kLongWord + "\n"), "ss",
     "s1:" + kLongWord.substr(0, 49) + " s1:" + kLongWord.substr(49)},
    {"%c takes a blank and a line end", keys_of(" \n"), "cc", "c1:' ' c1:'\\n'"},
    {"a read waits for the next line", keys_of("\n7\n"), "cd", "c1:'\\n' d1:7"},
    {"backspace erases a byte", keys_of("13") + std::vector<int>{kBackspace} + keys_of("\n"), "d", "d1:1"},
    {"backspace erases a double-byte character", keys_of(GBK("名")) + std::vector<int>{kBackspace} + keys_of("5\n"),
     "d", "d1:5"},
    {"backspace on an empty line does nothing", std::vector<int>{kBackspace, kBackspace} + keys_of("3\n"), "d", "d1:3"},
    {"Esc clears the line", keys_of("99") + std::vector<int>{kEsc} + keys_of("7\n"), "d", "d1:7"},
    {"extended keys are no part of a line",
     keys_of("4") + std::vector<int>{con::extended_prefix(224), 75, con::extended_prefix(0), 59} + keys_of("2\n"), "d",
     "d1:42"},
    {"a character whose lead byte is the prefix's value", keys_of(GBK("唷 \n")), "s", GBK("s1:唷")},
    {"control keys are no part of a line", keys_of("4") + std::vector<int>{1, 2} + keys_of("2\n"), "d", "d1:42"},
    {"the word stops at a Tab, the rest pending", keys_of("Bob\tSmith\n"), "scs", "s1:Bob c1:'\t' s1:Smith"},
    {"%c takes a Tab", keys_of("\ty\n"), "cc", "c1:'\t' c1:'y'"},
    {"a Tab between numbers is a blank", keys_of("3\t4\n"), "dd", "d1:3 d1:4"},
    {"Ctrl-D on an empty line ends the input for good", std::vector<int>{kCtrlD} + keys_of("5\n"), "dcs",
     "d-1 c-1 s-1"},
    {"Ctrl-D ends the input after a line", keys_of("5\n") + std::vector<int>{kCtrlD}, "dcd", "d1:5 c1:'\\n' d-1"},
    {"Ctrl-D inside a line is ignored", keys_of("12") + std::vector<int>{kCtrlD} + keys_of("\n"), "d", "d1:12"},
    {"Ctrl-D after erasing the line ends the input", keys_of("1") + std::vector<int>{kBackspace, kCtrlD}, "d", "d-1"},
};

TEST_F(TypedInput, ReadsTakeWhatTheirFormatTakesAndLeaveTheRest) {
  for (const ReadCase& c : kReadCases) {
    con::VirtualConsole keyboard;
    // Takes the place of the fixture's console for this case, so that no pending text or end of
    // input carries over. Ctrl-D ends the input for good, and on one shared console the reads of
    // the cases after it would fail.
    const test_console::Attached attached(keyboard);
    for (int key : c.keys) keyboard.press({key});
    EXPECT_EQ(run_reads(c.reads), c.results) << c.what;
  }
}

// The reads of kReadCases, their lines coming from a pipe: the same results.
TEST_F(TypedInput, PipedLinesReadAsTyped) {
  struct Case {
    const char* text;
    const char* reads;
    const char* results;
  };
  const Case cases[] = {
      {"42\n", "dc", "d1:42 c1:'\\n'"},
      {"2x\n", "dds", "d1:2 d0 s1:x"},
      {"\n  3\nrest\n", "dsc", "d1:3 s1:rest c1:'\\n'"},
      {"7", "dc", "d1:7 c-1"},  // a last line without its line end
      {"", "dc", "d-1 c-1"},
  };
  for (const Case& c : cases) {
    con::VirtualConsole piped;
    const test_console::Attached attached(piped);
    piped.pipe_input(c.text);
    // Away from (0, 0), so the checks below can tell that piped reads neither echo nor move the
    // cursor.
    con::gotoxy(21, 46);
    EXPECT_EQ(run_reads(c.reads), c.results) << c.text;
    for (int row = 0; row < con::screen().rows(); ++row) EXPECT_EQ(con::screen().row_text(row), "") << "no echo";
    EXPECT_EQ(con::screen().cursor_row(), 21);
    EXPECT_EQ(con::screen().cursor_col(), 46);
  }
}

TEST_F(TypedInput, TypedLineEchoesAtTheCursorInTheColourInForce) {
  con::gotoxy(21, 46);
  // The echo takes the colour in force when the line is read, so it is set before scan_int().
  con::color(14);
  console.type("42\n");
  int n = 0;
  ASSERT_EQ(con::scan_int(&n), 1);
  // Asks for one column more than was typed: the blank shows that the line end leaves no mark of
  // its own.
  EXPECT_EQ(con::screen().text(21, 46, 3), "42 ");
  EXPECT_EQ(con::screen().at(21, 46).attr, 14);
  EXPECT_EQ(con::screen().at(21, 47).attr, 14);
  EXPECT_EQ(con::screen().cursor_row(), 22);  // Enter ends the line
  EXPECT_EQ(con::screen().cursor_col(), 0);
}

TEST_F(TypedInput, EditingKeysEraseTheirEcho) {
  struct Case {
    const char* what;
    std::vector<int> keys;  // typed before Enter
    const char* shown;      // the 8 columns from the echo's start once the line is done
  };
  // The echo starts at column 10, so a Tab after a goes from column 11 to the stop at 16, five
  // blanks before b. Erasing it has to take all five columns back, or the b typed next would not
  // stand right after the a.
  const Case cases[] = {
      {"backspace", keys_of("ab") + std::vector<int>{kBackspace} + keys_of("c"), "ac"},
      {"backspace over a double-byte character", keys_of(GBK("x名")) + std::vector<int>{kBackspace}, "x"},
      {"Esc", keys_of(GBK("名字ab")) + std::vector<int>{kEsc} + keys_of("9"), "9"},
      {"a Tab echoes to the next tab stop", keys_of("a\tb"), "a     b"},
      {"backspace over a Tab", keys_of("a\t") + std::vector<int>{kBackspace} + keys_of("b"), "ab"},
      {"Esc after a Tab", keys_of("a\tb") + std::vector<int>{kEsc} + keys_of("c"), "c"},
      {"extended keys",
       std::vector<int>{con::extended_prefix(224), 72} + keys_of("1") + std::vector<int>{con::extended_prefix(224), 80},
       "1"},
  };
  for (const Case& c : cases) {
    con::attach(&console);
    con::gotoxy(3, 10);
    for (int key : c.keys) console.press({key});
    console.press({13});
    char word[50];
    ASSERT_EQ(con::scan_word(word, 49), 1) << c.what;
    std::string shown = con::screen().text(3, 10, 8);
    // If the columns are all blank, find_last_not_of() gives npos, and npos + 1 is 0, so the whole
    // string is erased.
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(shown, c.shown) << c.what;
    // No expected text holds a double-byte character, so a trail cell in these eight columns could
    // only come from one that was erased by half.
    for (int col = 10; col < 18; ++col)
      EXPECT_NE(con::screen().at(3, col).part, con::CellPart::trail) << c.what << ": half a character left at " << col;
  }
}

TEST_F(TypedInput, TheSecondCodeOfAKeyReadByGetchIsNoPartOfATypedLine) {
  // One key of two codes. _getch() takes 224 and leaves 72 waiting. As a character 72 is the
  // letter H, so if it went into the line, scan_int() would meet H3 and return 0.
  console.press({224, 72});
  EXPECT_EQ(con::_getch(), 224);
  console.type("3\n");
  int n = 0;
  ASSERT_EQ(con::scan_int(&n), 1);
  EXPECT_EQ(n, 3);
  // Reading the line must not drop the held code either: 72 is still the next key.
  EXPECT_NE(con::_kbhit(), 0);
  EXPECT_EQ(con::_getch(), 72);  // still waiting for the next key read
}

}  // namespace
