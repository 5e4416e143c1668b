// finish_game: the game-over screen. It compares the score with the record,
// takes a new record holder's name and stores the record, then asks whether
// to play again.
#include <cstdint>

#include "console/console.h"
#include "core/game.h"
#include "frontend/flow.h"
#include "gbk/gbk.h"
#include "records/records.h"

namespace frontend {

namespace {

bool is_answer(char n) { return n == 'n' || n == 'N' || n == 'y' || n == 'Y'; }

// max - grade as the 32-bit score type counts it.
std::int32_t short_of_record() {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(game::max) - static_cast<std::uint32_t>(game::grade));
}

// A new record: its holder types a name, and the record is stored at once.
void take_record() {
  con::print(GBK("恭喜您打破记录，目前最高纪录为：%d"), game::grade);
  con::gotoxy(11, 12);
  con::print("%s", GBK("请输入你的名字："));
  // At the end of input no word comes: name keeps its former content and the
  // record is stored with it.
  con::scan_word(game::name, 49);
  if (!records::write_file()) {
    con::gotoxy(20, 12);
    con::print("%s", GBK("记录保存失败！"));  // in colour 7, which stays in force for the rest of the screen
  }
}

}  // namespace

Next finish_game() {
  con::cls();
  con::color(7);
  con::gotoxy(12, 12);
  if (game::grade > game::max)
    take_record();
  else if (game::grade == game::max)
    con::print("%s", GBK("与纪录持平，请突破你的极限！"));
  else
    con::print(GBK("请继续努力，你与最高记录只差：%d"), short_of_record());

  con::color(12);
  con::gotoxy(10, 12);
  con::print("%s", GBK("┏(＾0＾)┛ ┏(＾0＾)┛ ┏(＾0＾)┛"));
  con::color(7);
  con::gotoxy(14, 12);
  con::put_line("GAME OVER!");

  char n = 0;  // n: the answer, one typed character
  for (;;) {
    con::gotoxy(16, 12);
    con::print("%s", GBK("是否重新开始游戏(y/n): "));
    // At the end of input no answer can come: the screen ends as for n.
    const bool answered = con::scan_char(&n) == 1;
    con::gotoxy(18, 12);
    if (!answered) {
      n = 'n';
      break;
    }
    if (is_answer(n)) break;
    con::print("%s", GBK("输入错误，请重新输入!"));
  }

  if (n == 'n' || n == 'N') {
    con::gotoxy(18, 12);
    con::print("%s", GBK("按任意键退出游戏！"));
    con::_getch();
    return Next::end;
  }
  con::cls();
  con::set_size(110, 30);
  return Next::start_sequence;
}

}  // namespace frontend
