#pragma once
// Finding out how wide the terminal draws East Asian ambiguous-width glyphs
// (■ ● ┏ ┛ ← → ▽): one column in most terminals, two in terminals set up for
// CJK. The terminal backend writes one such glyph right after a carriage
// return, asks for the cursor position, and hands the answer to this decision.

#include <string>

namespace con {

// The probe's request: a carriage return puts the cursor on column 1, then the
// glyph (in the terminal's encoding) goes between the return and this query.
inline constexpr char kCursorPositionQuery[] = "\x1b[6n";

// The columns that the terminal gave the probe glyph, from what the terminal
// answered (a cursor position report "ESC [ row ; column R", possibly among
// other bytes). One or two; one when there is no usable answer, the common
// case and the safe default.
int ambiguous_width_from_answer(const std::string& answer);

// True once `answer` holds a complete cursor position report.
bool answer_complete(const std::string& answer);

}  // namespace con
