// The game-over screen: what typed input draws, where and in which colour,
// what the screen leads to, and what it leaves in the record files.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "attached_console.h"
#include "console/console.h"
#include "console/screen_model.h"
#include "console/virtual_console.h"
#include "core/game.h"
#include "fresh_work_dir.h"
#include "frontend/flow.h"
#include "gbk/gbk.h"
#include "records/files.h"
#include "records/records.h"
#include "screen_check.h"

namespace {

using namespace fresh_work_dir;
using frontend::Next;
using screen_check::Item;

const std::string kRecord = GBK("恭喜您打破记录，目前最高纪录为：");
const std::string kNamePrompt = GBK("请输入你的名字：");
const std::string kEqual = GBK("与纪录持平，请突破你的极限！");
const std::string kBelow = GBK("请继续努力，你与最高记录只差：");
const std::string kFaces = GBK("┏(＾0＾)┛ ┏(＾0＾)┛ ┏(＾0＾)┛");
const std::string kQuestion = GBK("是否重新开始游戏(y/n): ");
const std::string kError = GBK("输入错误，请重新输入!");
const std::string kExit = GBK("按任意键退出游戏！");
const std::string kSaveFailed = GBK("记录保存失败！");
const std::string kEndOfInput = "\x04";  // Ctrl-D on an empty line

// Row 18 from column 12 over the error message's 21 columns: what the
// player sees there before typing a line.
const std::string kNothing(21, ' ');
const std::string kExitOverError = kExit + kError.substr(kExit.size());
const std::string kExitAlone = kExit + std::string(kError.size() - kExit.size(), ' ');

// What every game-over screen draws once any name has been read.
std::vector<Item> drawn_after_name(std::vector<Item> items) {
  items.push_back({10, 12, 12, kFaces});
  items.push_back({14, 12, 7, "GAME OVER!"});
  items.push_back({16, 12, 7, kQuestion});
  return items;
}

// The score file's bytes for a score, 0x0A stored as 0x0D 0x0A.
std::string score_file(std::int32_t score) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) {
    const char byte = static_cast<char>(static_cast<std::uint32_t>(score) >> (8 * i));
    if (byte == '\n') bytes += '\r';
    bytes += byte;
  }
  return bytes;
}

class GameOver : public FreshWorkDir {
 protected:
  void SetUp() override { start_case(); }
  void TearDown() override {
    attached.reset();
    FreshWorkDir::TearDown();
  }

  // A fresh working directory and a fresh virtual console of the game
  // screen's size; a table of cases calls it again for each case.
  void start_case() {
    enter_fresh_dir();
    attached.reset();
    console = std::make_unique<con::VirtualConsole>();
    attached.emplace(*console);
    con::set_size(60, 30);
    row_18_at_waits.clear();
  }

  // Runs the screen; each of `lines` is typed when the screen waits for a key
  // with nothing typed ahead, and row 18 is noted then. Nothing: the screen
  // was still waiting when the lines ran out.
  std::optional<Next> run(const std::vector<std::string>& lines) {
    std::size_t next_line = 0;
    console->on_wait = [&] {
      if (console->keys_left() != 0) return;
      if (meanwhile) std::exchange(meanwhile, nullptr)();
      row_18_at_waits.push_back(con::screen().text(18, 12, 21));
      if (next_line < lines.size()) console->type(lines[next_line++]);
    };
    std::optional<Next> next;
    try {
      next = frontend::finish_game();
    } catch (const con::ScriptEnd&) {
    }
    console->on_wait = nullptr;
    return next;
  }

  // A new record of 100 that cannot be stored: the screen goes on as ever and
  // says so in one line of its own.
  void expect_failure_reported() {
    records::read_file(game::max, game::name);
    EXPECT_EQ(game::max, 0);
    game::grade = 100;
    EXPECT_EQ(run({"Li\n", "n\n", "x"}), Next::end);
    EXPECT_EQ(row_18_at_waits, (std::vector<std::string>{kNothing, kError, kExitOverError}));
    screen_check::expect_screen(con::screen(), drawn_after_name({{11, 12, 7, kNamePrompt},
                                                                 {11, 28, 7, "Li"},
                                                                 {12, 12, 7, kRecord + "100"},
                                                                 {16, 35, 7, "n"},
                                                                 {18, 12, 7, kExitOverError},
                                                                 {20, 12, 7, kSaveFailed}}));
  }

  std::unique_ptr<con::VirtualConsole> console;
  std::optional<test_console::Attached> attached;  // the case's console, until the next case
  std::vector<std::string> row_18_at_waits;
  std::function<void()> meanwhile;  // done once, at the first wait
};

struct Flow {
  const char* what;
  std::string menu;  // a menu number read just before the screen, whose line end stays pending
  std::int32_t max;
  std::int32_t grade;
  std::string name_before;
  std::vector<std::string> lines;  // typed one by one as the screen waits; "\n" is Enter
  std::optional<Next> next;        // nothing: still waiting for input
  std::vector<std::string> row_18_at_waits;
  std::vector<Item> screen;
  bool stored;               // a new record went into the files
  std::string name_after;    // name as a text
  std::string pending = "";  // typed input left for the reads after the screen
};

TEST_F(GameOver, TypedInputDrawsTheScreenAndEndsIt) {
  const std::string long_name = std::string(49, 'a') + "bN";  // 49 bytes stored, "bN" left as answers
  // clang-format off
  const std::vector<Flow> flows = {
      {"the menu's line end draws the error at once",
       "1\n", 0, 0, "", {"n\n", "x"}, Next::end, {kError, kExitOverError},
       drawn_after_name({{12, 12, 7, kEqual}, {16, 35, 7, "n"}, {18, 12, 7, kExitOverError}}),
       false, ""},
      {"equal score asks for no name",
       "", 2600, 2600, "Wang", {"n\n", "x"}, Next::end, {kNothing, kExitAlone},
       drawn_after_name({{12, 12, 7, kEqual}, {16, 35, 7, "n"}, {18, 12, 7, kExitAlone}}),
       false, "Wang"},
      {"300 below the record",
       "", 2600, 2300, "Wang", {"N\n", "x"}, Next::end, {kNothing, kExitAlone},
       drawn_after_name({{12, 12, 7, kBelow + "300"}, {16, 35, 7, "N"}, {18, 12, 7, kExitAlone}}),
       false, "Wang"},
      {"new record, a shorter name over a longer",
       "", 2600, 2900, "zhangsan", {"Li\n", "n\n", "x"}, Next::end, {kNothing, kError, kExitOverError},
       drawn_after_name({{11, 12, 7, kNamePrompt}, {11, 28, 7, "Li"}, {12, 12, 7, kRecord + "2900"},
                         {16, 35, 7, "n"}, {18, 12, 7, kExitOverError}}),
       true, "Li"},
      {"Enter and blanks at the name prompt wait on",
       "", 0, 100, "Wang", {"\n", "   \n"}, std::nullopt, {kNothing, kNothing, kNothing},
       {{11, 12, 7, kNamePrompt}, {12, 12, 7, kRecord + "100"}},
       false, "Wang"},
      {"a two-word name stores the first word; the rest are answers",
       "", 0, 100, "", {"Li Bai\n", "n\n", "x"}, Next::end, {kNothing, kError, kExitOverError},
       drawn_after_name({{11, 12, 7, kNamePrompt}, {11, 28, 7, "Li Bai"}, {12, 12, 7, kRecord + "100"},
                         {16, 35, 7, "n"}, {18, 12, 7, kExitOverError}}),
       true, "Li"},
      {"a name over 49 bytes leaves the rest as answers",
       "", 0, 3000, "", {long_name + "\n", "x"}, Next::end, {kNothing, kExitOverError},
       drawn_after_name({{11, 12, 7, kNamePrompt},
                         {11, 28, 7, long_name.substr(0, 32)},     // the echo wraps at column 60
                         {12, 0, 7, long_name.substr(32)},
                         {12, 20, 7, kRecord.substr(8) + "3000"},  // "打" lost its first column to the echo
                         {18, 12, 7, kExitOverError}}),
       true, std::string(49, 'a')},
      {"abc draws the error for each letter and the line end",
       "", 100, 100, "", {"abc\n", "n\n", "x"}, Next::end, {kNothing, kError, kExitOverError},
       drawn_after_name({{12, 12, 7, kEqual}, {16, 35, 7, "nbc"}, {18, 12, 7, kExitOverError}}),
       false, ""},
      {"a leading blank is a wrong answer",
       "", 100, 100, "", {" n\n", "x"}, Next::end, {kNothing, kExitOverError},
       drawn_after_name({{12, 12, 7, kEqual}, {16, 35, 7, " n"}, {18, 12, 7, kExitOverError}}),
       false, ""},
      {"no ends after a key",
       "", 100, 0, "", {"no\n", "x"}, Next::end, {kNothing, kExitAlone},
       drawn_after_name({{12, 12, 7, kBelow + "100"}, {16, 35, 7, "no"}, {18, 12, 7, kExitAlone}}),
       false, "", "o\n"},
      {"yes restarts and leaves es pending",
       "", 100, 0, "", {"yes\n"}, Next::start_sequence, {kNothing},
       {},
       false, "", "es\n"},
      {"a new record, then Y",
       "", 0, 500, "", {"Zhao\n", "Y\n"}, Next::start_sequence, {kNothing, kError},
       {},
       true, "Zhao", "\n"},
      {"end of input at the name keeps the name and stores it",
       "", 0, 500, "Wang", {kEndOfInput, "x"}, Next::end, {kNothing, kExitAlone},
       drawn_after_name({{11, 12, 7, kNamePrompt}, {12, 12, 7, kRecord + "500"}, {18, 12, 7, kExitAlone}}),
       true, "Wang"},
      {"end of input at the answer ends as n",
       "", 100, 100, "", {kEndOfInput, "x"}, Next::end, {kNothing, kExitAlone},
       drawn_after_name({{12, 12, 7, kEqual}, {18, 12, 7, kExitAlone}}),
       false, ""},
  };
  // clang-format on
  for (const Flow& flow : flows) {
    SCOPED_TRACE(flow.what);
    start_case();
    game::max = flow.max;
    set_name(field(flow.name_before));
    records::read_file(game::max, game::name);  // the record files as this game's set-up left them
    game::grade = flow.grade;
    if (!flow.menu.empty()) {
      console->type(flow.menu);
      int choice = 0;
      ASSERT_EQ(con::scan_int(&choice), 1);
    }

    EXPECT_EQ(run(flow.lines), flow.next);
    EXPECT_EQ(row_18_at_waits, flow.row_18_at_waits);
    screen_check::expect_screen(con::screen(), flow.screen);
    EXPECT_EQ(std::string(game::name), flow.name_after);
    for (char expected : flow.pending) {
      char byte = 0;
      ASSERT_EQ(con::scan_char(&byte), 1);
      EXPECT_EQ(byte, expected);
    }
    if (flow.next == Next::start_sequence) {
      EXPECT_EQ(con::screen().cols(), 110);
      EXPECT_EQ(console->size_requests().back(), std::make_pair(110, 30));
    }

    std::string name_file_after = field(flow.name_before);
    if (flow.stored) std::memcpy(name_file_after.data(), flow.name_after.c_str(), flow.name_after.size() + 1);
    std::string score_file_after = score_file(flow.max);
    if (flow.stored) {  // written at offset 0 over the old score, never truncating it
      const std::string written = score_file(flow.grade);
      if (score_file_after.size() < written.size()) score_file_after.resize(written.size());
      score_file_after.replace(0, written.size(), written);
    }
    EXPECT_EQ(file_bytes(kScoreFile), score_file_after);
    EXPECT_EQ(file_bytes(kNameFile), name_file_after);
    EXPECT_EQ(game::max, flow.max) << "storing a record leaves max for the next set-up to load";
    records::read_file(game::max, game::name);
    EXPECT_EQ(game::max, flow.stored ? flow.grade : flow.max);
  }
}

TEST_F(GameOver, UnwritableDirectoryIsReported) {
  if (!make_unwritable()) GTEST_SKIP() << "the directory stays writable for this user";
  expect_failure_reported();
}

TEST_F(GameOver, UnopenableScoreFileIsReported) {
  block_score_file();
  expect_failure_reported();
  EXPECT_EQ(file_bytes(kNameFile), field("")) << "the pair is written whole or not at all";
}

}  // namespace

namespace {

struct StoredMeanwhile {
  const char* what;
  std::int32_t other;  // the record another game stores while this one's holder types a name
  std::string row_12;  // what row 12 then says of this game's 100
};

// Another game in the same directory stores its record while this one waits
// for its holder's name: that record stands, and this game is shown as not
// beating it, as if that record had been loaded at its set-up.
TEST_F(GameOver, ARecordStoredMeanwhileStands) {
  const std::vector<StoredMeanwhile> cases = {
      {"higher", 300, kBelow + "200"},
      {"equal", 100, kEqual},
  };
  for (const StoredMeanwhile& c : cases) {
    SCOPED_TRACE(c.what);
    start_case();
    records::read_file(game::max, game::name);
    game::grade = 100;
    const char other_name[50] = "Zhao";
    meanwhile = [&] { EXPECT_EQ(records::write_file(c.other, other_name).outcome, records::Outcome::stored); };
    EXPECT_EQ(run({"Li\n", "n\n", "x"}), Next::end);
    screen_check::expect_screen(con::screen(), drawn_after_name({{11, 12, 7, kNamePrompt},
                                                                 {11, 28, 7, "Li"},
                                                                 {12, 12, 7, c.row_12},
                                                                 {16, 35, 7, "n"},
                                                                 {18, 12, 7, kExitOverError}}));
    EXPECT_EQ(file_bytes(kScoreFile), score_file(c.other));
    EXPECT_EQ(file_bytes(kNameFile), field("Zhao"));
  }
}

}  // namespace

namespace {

struct StoredBefore {
  const char* what;
  std::int32_t grade;              // this game's score; it loaded the record 0
  std::vector<std::string> lines;  // typed as the screen waits
  std::vector<Item> screen;
  std::string score_file;  // afterwards
  std::string name_file;
};

// Another game in the same directory stored 300 while this one, set up
// against 0, was played: the screen compares with the 300 stored now, and
// asks for a name only for a score that beats it. (It said "与纪录持平" for 0.)
TEST_F(GameOver, ComparesWithTheRecordStoredNow) {
  const std::vector<StoredBefore> cases = {
      {"0 points: short by 300",
       0,
       {"n\n", "x"},
       drawn_after_name({{12, 12, 7, kBelow + "300"}, {16, 35, 7, "n"}, {18, 12, 7, kExitAlone}}),
       score_file(300),
       field("Zhao")},
      {"300 points: level with it",
       300,
       {"n\n", "x"},
       drawn_after_name({{12, 12, 7, kEqual}, {16, 35, 7, "n"}, {18, 12, 7, kExitAlone}}),
       score_file(300),
       field("Zhao")},
      {"400 points: a new record over it",
       400,
       {"Li\n", "n\n", "x"},
       drawn_after_name({{11, 12, 7, kNamePrompt},
                         {11, 28, 7, "Li"},
                         {12, 12, 7, kRecord + "400"},
                         {16, 35, 7, "n"},
                         {18, 12, 7, kExitOverError}}),
       score_file(400),
       field("Li")},
  };
  for (const StoredBefore& c : cases) {
    SCOPED_TRACE(c.what);
    start_case();
    records::read_file(game::max, game::name);
    ASSERT_EQ(game::max, 0);
    const char other_name[50] = "Zhao";
    ASSERT_EQ(records::write_file(300, other_name).outcome, records::Outcome::stored);
    game::grade = c.grade;
    EXPECT_EQ(run(c.lines), Next::end);
    screen_check::expect_screen(con::screen(), c.screen);
    EXPECT_EQ(file_bytes(kScoreFile), c.score_file);
    EXPECT_EQ(file_bytes(kNameFile), c.name_file);
    EXPECT_EQ(game::max, 0) << "max stays as loaded, for the next set-up to load again";
  }
}

// Another game holds the records lock as long as it likes: the screen reads
// the record as the files stand, without waiting long. (A store waits 3 s.)
TEST_F(GameOver, ReadsTheRecordWithoutWaitingLongForTheLock) {
  put_file(kScoreFile, score_file(300));
  put_file(kNameFile, field("Zhao"));
  const std::unique_ptr<records::Lock> held = records::platform_files().lock(records::native_file_name(kScoreFile), 0);
  ASSERT_NE(held, nullptr);
  game::max = 0;
  game::grade = 0;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(run({"n\n", "x"}), Next::end);
  const auto waited = std::chrono::steady_clock::now() - started;
  screen_check::expect_screen(
      con::screen(), drawn_after_name({{12, 12, 7, kBelow + "300"}, {16, 35, 7, "n"}, {18, 12, 7, kExitAlone}}));
  EXPECT_LT(waited, std::chrono::seconds(2)) << "a bound far above the set-up's wait, below a store's";
}

}  // namespace
