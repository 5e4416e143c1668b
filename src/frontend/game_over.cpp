// finish_game: the game-over screen. It compares the score with the record
// stored now, takes a new record holder's name and stores the record, then
// asks whether to play again.
#include <cstdint>
#include <cstdio>

#include "console/console.h"
#include "core/game.h"
#include "frontend/flow.h"
#include "gbk/gbk.h"
#include "records/records.h"

namespace frontend {

namespace {

bool is_answer(char n) { return n == 'n' || n == 'N' || n == 'y' || n == 'Y'; }

const char* const kRecordText = GBK("恭喜您打破记录，目前最高纪录为：%d");
const char* const kEqualText = GBK("与纪录持平，请突破你的极限！");
const char* const kBelowText = GBK("请继续努力，你与最高记录只差：%d");

// best - grade as the 32-bit score type counts it.
std::int32_t short_of(std::int32_t best) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(best) - static_cast<std::uint32_t>(game::grade));
}

// What row 12 says of a score that does not beat the record `best`.
void show_not_beating(std::int32_t best) {
  if (game::grade == best)
    con::print("%s", kEqualText);
  else
    con::print(kBelowText, short_of(best));
}

// Another game stored a record as high or higher while this one ran, and
// this one's was not stored: row 12 says so as if that record had been
// loaded, blanking what is left of the congratulation.
void show_beaten_meanwhile(std::int32_t best) {
  const int congratulated = std::snprintf(nullptr, 0, kRecordText, game::grade);
  const int said = game::grade == best ? std::snprintf(nullptr, 0, "%s", kEqualText)
                                       : std::snprintf(nullptr, 0, kBelowText, short_of(best));
  con::gotoxy(12, 12);
  show_not_beating(best);
  if (congratulated > said) con::print("%*s", congratulated - said, "");
}

// A new record: its holder types a name, and the record is stored at once.
void take_record() {
  con::print(kRecordText, game::grade);
  con::gotoxy(11, 12);
  con::print("%s", GBK("请输入你的名字："));
  // At the end of input no word comes: name keeps its former content and the
  // record is stored with it.
  con::scan_word(game::name, 49);
  const records::StoreResult result = records::write_file(game::grade, game::name);
  if (result.outcome == records::Outcome::beaten) {
    show_beaten_meanwhile(result.best);
  } else if (result.outcome == records::Outcome::failed) {
    con::gotoxy(20, 12);
    con::print("%s", GBK("记录保存失败！"));  // in colour 7, which stays in force for the rest of the screen
  }
}

}  // namespace

Next finish_game() {
  // Compared with the record stored now: another game in the same directory
  // (another tab of the page) may have stored one since this game loaded max.
  // Only a score that beats it is asked for a name.
  const std::int32_t best = records::stored_best(game::max);
  con::cls();
  con::color(7);
  con::gotoxy(12, 12);
  if (game::grade > best)
    take_record();
  else
    show_not_beating(best);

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
