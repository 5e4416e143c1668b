// The game set-up of menu choice 1, then one piece after another until the
// game ends one of its ways.

#include <cstdlib>
#include <ctime>

#include "console/console.h"
#include "console/game_screen.h"
#include "core/drop_loop.h"
#include "core/game.h"
#include "core/pieces.h"
#include "frontend/flow.h"
#include "gbk/gbk.h"
#include "records/records.h"

namespace frontend {

Next play_game() {
  con::cls();
  con::set_title(GBK("云阶叠星谣"));
  con::color(15);  // the walls and floor are drawn in it
  con::set_size(60, 30);
  con::hidden_cursor();
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  records::read_file(game::max, game::name);
  game::grade = 0;
  con::inter_face();
  game::init_dia();
  game::nn = std::rand() % 7;

  for (;;) {
    switch (game::start_game()) {
      case game::PieceEnd::locked:
        break;
      case game::PieceEnd::quit:
        return Next::end;
      case game::PieceEnd::restart:
        return Next::start_sequence;
      case game::PieceEnd::game_over:
        return finish_game();
    }
  }
}

}  // namespace frontend
