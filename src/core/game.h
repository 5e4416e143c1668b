#pragma once
// The game core's data: the playfield, the shape table, the cell codes and the
// program-wide game state, which live for the whole run and are zero at start.

#include <cstdint>

namespace game {

constexpr int FACE_X = 29;  // rows of the playfield grids; row 28 is the floor
constexpr int FACE_Y = 20;  // columns of the well with its walls; column 19 is the right wall
constexpr int FACE_COLS = 30;

// Cell codes of face.data.
constexpr int Kong = 0;  // empty
constexpr int Box = 1;   // a locked cell, and the floor
constexpr int Wall = 2;  // a side wall

// Key codes of the drop loop.
constexpr int ESC = 27;
constexpr int SPACE = 32;
constexpr int LEFT = 75;
constexpr int RIGHT = 77;
constexpr int DOWN = 80;

// Face: the cell code of every cell, and for a locked cell the kind of the
// piece that left it; indexed [row][column] from the top left.
struct Face {
  std::int32_t data[FACE_X][FACE_COLS];
  std::int32_t color[FACE_X][FACE_COLS];
};

// Diamonds: one shape in one rotation, 1 for a solid cell of its 4 x 4 box.
struct Diamonds {
  std::int32_t space[4][4];
};

extern Face face;           // face: the playfield; face.color is never reset
extern Diamonds dia[7][4];  // dia: the shape table, [kind][rotation]
extern std::int32_t grade;  // grade: the current score
extern std::int32_t max;    // max: the best score on record, as last loaded
extern char name[50];       // name: the record holder, GBK text ending in a zero byte
extern int nn;              // nn: the kind of the next piece

}  // namespace game
