#pragma once
// Row clearing and scoring.

namespace game {

// What xc() answers besides 0 (nothing more to clear) and 1 (call again).
constexpr int XC_TOP_OUT = 2;  // XC_TOP_OUT: a locked cell stands in row 1, the game is over

// xc: clears a full row of rows 27 to 5, adds 100 to grade and shows it, moves
// the rows above down and repaints them; 1 when the move-down stopped at two
// empty rows, else the top-out check: XC_TOP_OUT or 0.
int xc();

}  // namespace game
