#pragma once
// The front end's screens. Each screen returns what runs next instead of
// calling it, and the loop of run_program() runs it: however many fresh
// start sequences a run has, the stack does not grow.

namespace frontend {

enum class Next {
  start_sequence,  // the start screen and its menu, afresh
  game,            // the game set-up and its pieces
  end,             // the program ends with exit code 0
};

// start_sequence: sizes the console to 110 x 30, draws the title, the credits
// and the menu, and acts on the menu number.
Next start_sequence();
// The game set-up of menu choice 1, then one piece after another.
Next play_game();
// finish_game: the game-over screen.
Next finish_game();
// exlation and regulation: the key-help page and the rules page.
Next exlation();
Next regulation();

// Runs the start sequence and whatever follows until the program ends;
// returns the exit code.
int run_program();

}  // namespace frontend
