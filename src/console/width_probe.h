#pragma once
// Finding out how wide the terminal draws East Asian ambiguous-width glyphs
// (■ ● ┏ ┛ ← → ▽): one column in most terminals, two in terminals set up for
// CJK. The terminal backend writes one such glyph right after a carriage
// return, asks for the cursor position, and hands the answer to this decision.

#include <string>
#include <vector>

namespace con {

// The probe's request: the cursor goes to column 1 of row 2, then the glyph (in
// the terminal's encoding), then this query. Not row 1: a late report
// "ESC [ 1 ; 3 R" would read as a function key with a modifier.
inline constexpr char kProbePlace[] = "\x1b[2;1H";
inline constexpr char kCursorPositionQuery[] = "\x1b[6n";

// The columns that the terminal gave the probe glyph, from what the terminal
// answered (a cursor position report "ESC [ row ; column R", possibly among
// other bytes). One or two; one when there is no usable answer, the common
// case and the safe default.
int ambiguous_width_from_answer(const std::string& answer);

// True once `answer` holds a complete cursor position report.
bool answer_complete(const std::string& answer);

// A report that comes after the wait for it has ended arrives among the keys
// (a slow link): takes the first complete report out of `keys` (characters
// as their codes, other keys as negative numbers) into `report`; false when
// there is none.
bool take_late_answer(std::vector<int>& keys, std::string& report);

}  // namespace con
