#pragma once
// The console layer's operations: everything the game core and the front end
// may do to the console. Text is GBK; positions are (row, column), row first.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "console/screen_model.h"

namespace con {

class Backend;

namespace layer_detail {
// The screen copy that the operations draw into, at namespace scope so that
// gotoxy below is inline: a pass of the drop loop moves the cursor 32 times.
extern ScreenModel screen_copy;
}  // namespace layer_detail

// Attaches the console that the operations below act on (nullptr detaches).
// The console attached before is left first (Backend::leave) with the screen
// copy as it stands. The screen copy then starts blank at 80 x 25 with colour
// 7 and a visible cursor.
void attach(Backend* backend);
ScreenModel& screen();

// gotoxy: the next character written lands at row x, column y. The console's
// coordinates are 16-bit; a position outside the buffer is refused.
inline void gotoxy(int x, int y) {
  // Within the buffer, which 16-bit coordinates address whole (screen_model.h),
  // the cut changes nothing: every move of the drop loop goes there at once.
  if (layer_detail::screen_copy.holds(x, y))
    layer_detail::screen_copy.move(x, y);
  else
    layer_detail::screen_copy.move(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
}
// color: maps a colour number (kinds 0-6 to their attributes, every other
// number unchanged) and makes it the colour in force; returns 0.
int color(int c);
// The attribute that color() sets for a colour number.
int color_attribute(int c);
// hidden_cursor: makes the cursor invisible.
void hidden_cursor();

// "cls": blanks the console and puts the cursor at (0, 0).
void cls();
// "mode con cols=W lines=H": the console takes that size.
void set_size(int cols, int lines);
// "title ...": the window caption becomes the GBK text.
void set_title(const char* gbk_text);

// Formatted printing, puts (the text and a line end) and putchar, of GBK bytes.
void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
namespace layer_detail {
void print_one_text(const char* format, const char* text);
}
// One text through a format, the way a piece's cell is drawn on every pass.
// Inline: "%s" and a cell's two-byte glyph, both literals, are told apart
// while compiling, and the glyph goes to its cell without a call.
[[gnu::format(printf, 1, 0)]] inline void print(const char* format, const char* text) {
  if (format[0] == '%' && format[1] == 's' && format[2] == '\0' && text[0] != '\0' && text[1] != '\0' &&
      text[2] == '\0')
    layer_detail::screen_copy.write(text, 2);
  else
    layer_detail::print_one_text(format, text);
}
void put_line(const char* text);
inline void put_char(int byte) {
  const char value = static_cast<char>(byte);
  layer_detail::screen_copy.write(&value, 1);
}
// Brings the real console up to date now (waits for input do this themselves).
void flush();

// _kbhit: nonzero when a key code is waiting; never takes it. Each call is one
// keyboard check on the layer's schedule (pacer.h): with no key waiting it
// returns 0 no sooner than its time, sleeping on the keyboard meanwhile.
int _kbhit();
// The drop countdown in one call: the same as
//     while (--t != 0 && !_kbhit()) {}
// the same decrements of t and the same keyboard checks at the same times,
// leaving t where that loop would (0, or what is left when a check found a key
// waiting), but asleep on the keyboard between a key and the last check.
// While the window is too small for the screen the countdown holds, the
// game standing still as in a pause, and keys wait; a key among `unheld`
// (the game's ways out) acts at once all the same, the keys before it
// dropped.
void kbhit_countdown(int& t, std::initializer_list<int> unheld = {});
// The pause in one call: the same as
//     while (!_kbhit()) {}
// blocking until a key waits; the key stays waiting.
void kbhit_wait();
// _getch: the next key code, waiting for a key; extended keys give a prefix
// (0 or 224) and then their own code. Once the prefix is read, the second code
// waits for the next _getch (and _kbhit reports it); typed lines never see it.
int _getch();
// The keyboard checks made since attach(), counted as the loops above make
// them (what tests and benchmarks count).
std::int64_t keyboard_checks();

// Typed input from standard input, which holds whole typed lines with their
// line ends; what a read does not take stays pending for the next read.
// "%d": 1 when a number was read, 0 when the input is no number (left pending),
// -1 at the end of input. Blanks and line ends before the number are skipped.
int scan_int(int* value);
// "%Ns" with N = max_bytes: skips blanks and line ends, then stores up to
// max_bytes bytes of one word and a zero byte; 1, or -1 at the end of input.
int scan_word(char* out, int max_bytes);
// "%c": one byte, blank and line end included; 1, or -1 at the end of input.
int scan_char(char* out);
// Drops pending typed input and the end-of-input mark (a fresh program run).
void reset_input();

}  // namespace con
