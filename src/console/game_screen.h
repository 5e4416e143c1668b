#pragma once
// The screen of every game: the well's walls and floor, the side panel and the footer.

namespace con {

// inter_face: resets all of game::face.data to the empty well with its walls
// and floor, draws them, then the side panel and the footer.
void inter_face();

}  // namespace con
