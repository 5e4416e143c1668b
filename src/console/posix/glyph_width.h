#pragma once
// How many columns the terminal gives a character. Every GBK double-byte
// character takes two console columns; East Asian ambiguous ones (■ ● ┏ ← …)
// take one or two in a terminal, found out at start, whatever the locale's
// own tables say (2 for all of them in a GBK locale, 1 in a UTF-8 one).

namespace con {

// How wide this terminal draws ambiguous-width characters: 1 or 2.
void set_ambiguous_width(int columns);

// The columns of a character from a GBK double-byte code on this terminal.
int terminal_columns(wchar_t wide);

}  // namespace con
