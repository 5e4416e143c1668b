#pragma once
// Finding out how wide the terminal draws East Asian ambiguous-width glyphs
// (■ ● ┏ ┛ ← → ▽): one column in most terminals, two in terminals set up for
// CJK. The terminal's owner writes one such glyph from column 1 of row 2,
// asks for the cursor position, and hands the report (decoded among the
// keys, which may come before it, or later on a slow line) to this decision.

#include "console/posix/key_decoder.h"

namespace con {

// The probe's request: the cursor goes to column 1 of row 2, then the glyph (in
// the terminal's encoding), then this query. Not row 1: a report
// "ESC [ 1 ; 3 R" reads as F3 with a modifier.
inline constexpr char kProbePlace[] = "\x1b[2;1H";
inline constexpr char kCursorPositionQuery[] = "\x1b[6n";

// The columns that the terminal gave the probe glyph, from its cursor
// position report: one or two (one for an odd report, the safe default); 0
// when `event` is no report.
int ambiguous_width_from(const KeyEvent& event);

}  // namespace con
