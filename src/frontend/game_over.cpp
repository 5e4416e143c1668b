// Placeholder until the game-over screen lands.
#include "frontend/flow.h"

namespace frontend {
Next finish_game() { return Next::end; }
}  // namespace frontend
