// Placeholder until the game lands: menu choice 1 ends the program.
#include "frontend/flow.h"

namespace frontend {
Next play_game() { return Next::end; }
}  // namespace frontend
