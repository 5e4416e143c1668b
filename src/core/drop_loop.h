#pragma once
// The life of one falling piece.

namespace game {

// How the life of a piece ended.
enum class PieceEnd {
  locked,     // written into the well; the next piece follows
  quit,       // ESC: the end screen was shown and a key read; the program ends
  restart,    // R: the console is cleared and sized 110 x 30; the start sequence follows
  game_over,  // a locked cell reached row 1; the game-over screen follows
};

// start_game: turns the previewed kind into the falling piece, draws a new
// preview, lets the piece fall by the drop countdown while acting on keys, and
// writes it into the well cell by cell when it can fall no further.
PieceEnd start_game();

}  // namespace game
