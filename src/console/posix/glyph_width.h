#pragma once
// How many columns the terminal gives a character. Every GBK double-byte
// character takes two console columns; East Asian ambiguous ones (■ ● ┏ ← …)
// take one or two in a terminal, found out at start. ncursesw asks wcwidth(),
// which this module answers for those characters with what the terminal
// really does, so that ncurses' idea of the cursor matches the terminal's.

namespace con {

// From now on wcwidth() gives ambiguous-width characters `columns` (1 or 2),
// wide ones 2 and the other characters of GBK 1, whatever the locale thinks.
void set_ambiguous_width(int columns);

// The columns of a character from a GBK double-byte code on this terminal.
int terminal_columns(wchar_t wide);

}  // namespace con
