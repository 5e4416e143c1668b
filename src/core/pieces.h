#pragma once
// The shape table and the four operations on a piece that the drop loop
// stands on: the placement test, drawing and erasing.

namespace game {

// init_dia: builds dia, the seven kinds in rotation 0 and their three quarter turns.
void init_dia();
// pd: 1 when kind n in rotation space_c fits with its box at well row x,
// column y (every solid cell on a Kong cell), else 0; changes nothing.
int pd(int n, int space_c, int x, int y);
// draw_dia: draws the piece's solid cells as "■" in the colour in force.
void draw_dia(int base, int space_c, int x, int y);
// draw_kong: erases the piece, one space at the first column of each solid cell.
void draw_kong(int base, int space_c, int x, int y);

}  // namespace game
