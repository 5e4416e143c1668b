#include "console/posix/key_decoder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/posix/key_map.h"
#include "gbk/gbk_text.h"

namespace {

// The mark keeps a prefix apart from a character byte of the same value: the up arrow gives
// {kArrow, 72}, while a Chinese character with lead byte 0xE0, which is 224, gives plain {0xE0,
// 0xA1}.
constexpr int kArrow = con::extended_prefix(224);
constexpr int kFunction = con::extended_prefix(0);

// What a terminal in a UTF-8 locale sends; the UTF-8 bytes are spelled out,
// since the program's literals are GBK.
struct KeyCase {
  const char* what;
  std::string bytes;
  std::vector<int> codes;  // what _getch hands out, the prefix marked
};

// Every row must be complete with its last byte, because decode expects nothing pending;
// beginnings of keys belong in the test of cut-off input. An empty list of codes means that the
// sequence is swallowed whole, with none of its bytes coming out as letters.
const KeyCase kKeys[] = {
    {"letter", "a", {'a'}},
    {"capital K", "K", {'K'}},
    {"Enter as carriage return", "\r", {13}},
    {"Enter as line feed", "\n", {13}},
    {"Backspace as DEL", "\x7f", {8}},
    {"Backspace as Ctrl-H", "\b", {8}},
    {"Tab", "\t", {9}},
    {"Ctrl-D", "\x04", {4}},
    {"Chinese character as GBK", "\xe4\xba\x91", {0xD4, 0xC6}},
    {"Chinese character whose lead byte is the prefix's value", "\xe5\x94\xb7", {0xE0, 0xA1}},
    {"character GBK cannot hold", "\xf0\x9f\x98\x80", {'?'}},
    {"up, normal mode", "\x1b[A", {kArrow, 72}},
    {"down, normal mode", "\x1b[B", {kArrow, 80}},
    {"right, normal mode", "\x1b[C", {kArrow, 77}},
    {"left, normal mode", "\x1b[D", {kArrow, 75}},
    {"up, application mode", "\x1bOA", {kArrow, 72}},
    {"down, application mode", "\x1bOB", {kArrow, 80}},
    {"right, application mode", "\x1bOC", {kArrow, 77}},
    {"left, application mode", "\x1bOD", {kArrow, 75}},
    {"Insert", "\x1b[2~", {kArrow, 82}},
    {"Delete", "\x1b[3~", {kArrow, 83}},
    {"Home", "\x1b[H", {kArrow, 71}},
    {"Home, application mode", "\x1bOH", {kArrow, 71}},
    {"Home, VT220", "\x1b[1~", {kArrow, 71}},
    {"Home, rxvt", "\x1b[7~", {kArrow, 71}},
    {"End", "\x1b[F", {kArrow, 79}},
    {"End, application mode", "\x1bOF", {kArrow, 79}},
    {"End, VT220", "\x1b[4~", {kArrow, 79}},
    {"End, rxvt", "\x1b[8~", {kArrow, 79}},
    {"Page Up", "\x1b[5~", {kArrow, 73}},
    {"Page Down", "\x1b[6~", {kArrow, 81}},
    {"F1", "\x1bOP", {kFunction, 59}},
    {"F1, VT220", "\x1b[11~", {kFunction, 59}},
    {"F1, Linux console", "\x1b[[A", {kFunction, 59}},
    {"F4", "\x1bOS", {kFunction, 62}},
    {"F5", "\x1b[15~", {kFunction, 63}},
    {"F5, Linux console", "\x1b[[E", {kFunction, 63}},
    {"F6", "\x1b[17~", {kFunction, 64}},
    {"F10", "\x1b[21~", {kFunction, 68}},
    {"F11", "\x1b[23~", {kArrow, 133}},
    {"F12", "\x1b[24~", {kArrow, 134}},
    {"keypad Enter", "\x1bOM", {13}},
    {"Ctrl-right as right", "\x1b[1;5C", {kArrow, 77}},
    {"Shift-up as up", "\x1b[1;2A", {kArrow, 72}},
    {"Ctrl-left, application mode, as left", "\x1bO5D", {kArrow, 75}},
    {"Ctrl-Delete as Delete", "\x1b[3;5~", {kArrow, 83}},
    {"Shift-F1 as F1", "\x1b[1;2P", {kFunction, 59}},
    {"Shift-F3 as F3, not a cursor report", "\x1b[1;2R", {kFunction, 61}},
    {"Ctrl-F12 as F12", "\x1b[24;5~", {kArrow, 134}},
    {"Alt-x", "\x1bx", {kFunction, 45}},
    {"Alt-R", "\x1bR", {kFunction, 19}},
    {"Alt-r", "\x1br", {kFunction, 19}},
    {"Alt-1",
     "\x1b"
     "1",
     {kFunction, 120}},
    {"Alt-!", "\x1b!", {kFunction, 120}},
    {"Alt-=", "\x1b=", {kFunction, 131}},
    {"Alt-/", "\x1b/", {kFunction, 53}},
    {"Alt-space", "\x1b ", {kFunction, 57}},
    {"Esc, then Tab: two keys", "\x1b\t", {27, 9}},
    {"Esc, then Enter: two keys", "\x1b\r", {27, 13}},
    {"Esc, then Backspace: two keys", "\x1b\x7f", {27, 8}},
    {"Esc, then a Chinese character: two keys", "\x1b\xe4\xba\x91", {27, 0xD4, 0xC6}},
    {"Esc, then an arrow", "\x1b\x1b[A", {27, kArrow, 72}},
    {"Shift-Tab: no console code", "\x1b[Z", {}},
    {"a paste marker: no console code", "\x1b[200~", {}},
    {"a device report: dropped whole", "\x1b[?1;2c", {}},
    {"keypad 5: dropped whole", "\x1b[E", {}},
    {"cursor position report: no key", "\x1b[2;3R", {}},
};

// Bytes that come right after a key, and what they add.
const KeyCase kNoise[] = {
    {"a letter", "z", {'z'}},
    {"an unknown sequence", "\x1b[99x", {}},
    {"another arrow", "\x1b[1;5D", {kArrow, 75}},
    {"a Chinese character", "\xe6\x98\x9f", {0xD0, 0xC7}},
};

class KeyDecoderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { std::setlocale(LC_ALL, "C.UTF-8"); }

  // Joins the codes of all events in order. One event can add no code, one or two, so the result
  // no longer shows where an event ended.
  std::vector<int> codes_of(const std::vector<con::KeyEvent>& events) {
    std::vector<int> codes;
    for (const con::KeyEvent& event : events) con::append_key_codes(event, gbk_, codes);
    return codes;
  }

  // Feeds the parts one read after another, the next in time; then the wait ends.
  std::vector<int> decode(const std::vector<std::string>& reads) {
    // A new decoder for each call keeps the remains of one row from reaching the next.
    con::KeyDecoder decoder;
    std::vector<con::KeyEvent> events;
    for (const std::string& bytes : reads) decoder.feed(bytes.data(), bytes.size(), events);
    // Has to come before flush, which would settle a held-back key and so hide that the decoder
    // was still waiting for more.
    EXPECT_FALSE(decoder.pending()) << "every key was complete";
    decoder.flush(events);
    return codes_of(events);
  }

  // Takes the first list by value, so the row in the table stays as it is.
  static std::vector<int> joined(std::vector<int> codes, const std::vector<int>& more) {
    codes.insert(codes.end(), more.begin(), more.end());
    return codes;
  }

  gbk::GbkText gbk_{"UTF-8"};
};

TEST_F(KeyDecoderTest, GivesTheConsoleCodesOfEveryKeyWholeSplitAndFollowed) {
  for (const KeyCase& c : kKeys) {
    EXPECT_EQ(decode({c.bytes}), c.codes) << c.what;
    // Neither part is ever empty, and a one-byte key has no split. "\x1b[A" is read as "\x1b" and
    // "[A", then as "\x1b[" and "A"; a Chinese character is cut between its UTF-8 bytes in the
    // same way.
    for (std::size_t split = 1; split < c.bytes.size(); ++split)
      EXPECT_EQ(decode({c.bytes.substr(0, split), c.bytes.substr(split)}), c.codes) << c.what << ", split at " << split;
    // Shows that a key takes exactly its own bytes: the up arrow followed by "z" must give
    // {kArrow, 72, 'z'}, and an unknown sequence behind it must add nothing.
    for (const KeyCase& noise : kNoise)
      EXPECT_EQ(decode({c.bytes + noise.bytes}), joined(c.codes, noise.codes)) << c.what << ", then " << noise.what;
  }
}

TEST_F(KeyDecoderTest, WhatIsCutShortWaitsAndThenStandsForItself) {
  // Each input is also the start of something longer. At the end of the wait Esc with one more
  // character counts as an Alt key, the longer "\x1b[1;" falls apart into its four characters, and
  // two of the three bytes of a Chinese character make a single question mark.
  const KeyCase cases[] = {
      {"a lone Esc is the Esc key", "\x1b", {27}},
      {"Esc and [ is Alt-[", "\x1b[", {kFunction, 26}},
      {"half a modifier form", "\x1b[1;", {27, '[', '1', ';'}},
      {"half an application-mode arrow is Alt-O", "\x1bO", {kFunction, 24}},
      {"half a Chinese character", "\xe4\xba", {'?'}},
  };
  for (const KeyCase& c : cases) {
    con::KeyDecoder decoder;
    std::vector<con::KeyEvent> events;
    decoder.feed(c.bytes.data(), c.bytes.size(), events);
    // A key given out now could not be taken back when the rest of its sequence arrives with the
    // next read.
    EXPECT_TRUE(events.empty()) << c.what << ": nothing before the wait ends";
    EXPECT_TRUE(decoder.pending()) << c.what;
    decoder.flush(events);
    EXPECT_EQ(codes_of(events), c.codes) << c.what;
    EXPECT_FALSE(decoder.pending()) << c.what;
  }
}

TEST_F(KeyDecoderTest, TakesTheTerminalsOwnStringsFirst) {
  // The strings passed in win over the built-in ones: "\x1b[Z" has no code in kKeys but is Insert
  // here, and "\x1bOA" turns from up into down. "\x1b[A" is not in the list and stays the up
  // arrow.
  con::KeyDecoder decoder({{"\x1b[Z", con::Key::insert}, {"\x1b#1", con::Key::del}, {"\x1bOA", con::Key::down}});
  std::vector<con::KeyEvent> events;
  // "\x1b#" and "1" are separate reads, so a string passed in must be recognised across a split
  // too.
  for (const std::string bytes : {"\x1b[Z", "\x1b#", "1", "\x1bOA", "\x1b[A"})
    decoder.feed(bytes.data(), bytes.size(), events);
  EXPECT_EQ(codes_of(events), (std::vector<int>{kArrow, 82, kArrow, 83, kArrow, 80, kArrow, 72}));
}

TEST_F(KeyDecoderTest, HandsOnACursorPositionReport) {
  con::KeyDecoder decoder;
  std::vector<con::KeyEvent> events;
  const std::string bytes = "a\x1b[2;3Rb";
  decoder.feed(bytes.data(), bytes.size(), events);
  con::KeyEvent report;
  report.type = con::KeyEvent::Type::position_report;
  report.row = 2;
  report.col = 3;
  // Compares events instead of codes, since a report adds no code and would go unnoticed. Row and
  // column are kept as the terminal sent them, not counted from zero.
  EXPECT_EQ(events,
            (std::vector<con::KeyEvent>{con::KeyEvent::of_character('a'), report, con::KeyEvent::of_character('b')}));
}

// glibc's UTF-8 decodes these old forms to values beyond Unicode; each is one
// unreadable character.
TEST_F(KeyDecoderTest, AValueBeyondUnicodeIsNoCharacter) {
  for (const std::string bytes :
       {"\xf4\x90\x80\x80", "\xf7\xbf\xbf\xbf", "\xf8\x88\x80\x80\x80", "\xfd\xbf\xbf\xbf\xbf\xbf"}) {
    con::KeyDecoder decoder;
    std::vector<con::KeyEvent> events;
    const std::string typed = bytes + "a";
    decoder.feed(typed.data(), typed.size(), events);
    EXPECT_EQ(events, (std::vector<con::KeyEvent>{con::KeyEvent::of_character('?'), con::KeyEvent::of_character('a')}))
        << bytes.size() << " bytes";
  }
}

TEST_F(KeyDecoderTest, DropsEndlessGarbageInsteadOfWaitingForIt) {
  con::KeyDecoder decoder;
  std::vector<con::KeyEvent> events;
  // The sequence is far longer than any key in the tables. Its final A must appear neither as an
  // arrow nor as a letter, and the x after it must be read normally.
  const std::string bytes = "\x1b[" + std::string(100, '1') + "A" + "x";
  decoder.feed(bytes.data(), bytes.size(), events);
  // Holds without a flush: the garbage is already done with when its last byte has been read.
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(codes_of(events), (std::vector<int>{'x'}));
}

TEST_F(KeyDecoderTest, GarbageEndsWithTheWait) {
  con::KeyDecoder decoder;
  std::vector<con::KeyEvent> events;
  const std::string garbage = "\x1b[" + std::string(40, '1');
  decoder.feed(garbage.data(), garbage.size(), events);
  decoder.flush(events);
  const std::string typed = "12";
  decoder.feed(typed.data(), typed.size(), events);
  EXPECT_EQ(codes_of(events), (std::vector<int>{'1', '2'})) << "keys typed after the wait";
}

}  // namespace
