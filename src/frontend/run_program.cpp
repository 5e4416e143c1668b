// The loop at the top of the front end: each screen says what runs next, so
// fresh start sequences follow one another without nesting.

#include "frontend/flow.h"

namespace frontend {

int run_program() {
  Next next = start_sequence();
  while (next != Next::end) next = next == Next::game ? play_game() : start_sequence();
  return 0;  // every way out of the game ends with exit code 0
}

}  // namespace frontend
