/*
 * Defines the storage behind the externs that the game files share.
 */
#include "core/game.h"

namespace game {

Face face;
Diamonds dia[7][4];
std::int32_t grade;
std::int32_t max;
char name[50];
int nn;

}  // namespace game
