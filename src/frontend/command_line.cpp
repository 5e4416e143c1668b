/*
 * Turns the arguments into one request and supplies the help text in two languages; printing and
 * exiting are left to the caller.
 */
#include "frontend/command_line.h"

#include <cstring>

#include "gbk/gbk.h"

namespace frontend {

namespace {

// Adjacent literals join into one string, so lines end only at \n. The sizes and keys repeat the
// game code's and must change with it.
const char* const kUsageEnglish =
    GBK("Usage: yunjie [--help | --version]\n"
        "云阶叠星谣 (yunjie), a falling-block puzzle game for the text console.\n"
        "Started without options it shows its menu: type 1 and Enter to play,\n"
        "2 for the keys, 3 for the rules, 4 to quit.\n"
        "\n"
        "Keys in the game: Left and Right move the piece, Down moves it down,\n"
        "Space turns it, S pauses (any key goes on), Esc ends the game, R goes\n"
        "back to the menu.\n"
        "\n"
        "The terminal should be at least 110 x 30 for the menu and 60 x 30 for the\n"
        "game; a smaller one shows what fits and the size needed on its last row.\n"
        "The best score and its holder's name are kept in the working directory,\n"
        "in 云阶叠星谣记录.txt and 云阶叠星谣记录名字.txt.\n"
        "\n"
        "  --help     show this help and exit\n"
        "  --version  show the version and exit\n");

const char* const kUsageChinese =
    GBK("用法：yunjie [--help | --version]\n"
        "云阶叠星谣：文本终端里的方块下落益智游戏。不带选项启动时显示菜单：\n"
        "输入 1 并回车开始游戏，2 查看按键说明，3 查看游戏规则，4 退出。\n"
        "\n"
        "游戏中的按键：左、右方向键移动方块，下方向键使方块下移，空格旋转方块，\n"
        "S 暂停（按任意键继续），Esc 结束游戏，R 返回菜单。\n"
        "\n"
        "终端至少需要 110 x 30（菜单）和 60 x 30（游戏）；较小的终端只显示放得下\n"
        "的部分，并在最后一行提示所需的大小。\n"
        "最高纪录和纪录保持者的名字保存在当前工作目录的“云阶叠星谣记录.txt”\n"
        "和“云阶叠星谣记录名字.txt”中。\n"
        "\n"
        "  --help     显示本帮助并退出\n"
        "  --version  显示版本并退出\n");

}  // namespace

Request read_command_line(int argc, const char* const argv[]) {
  // argv[0] is the program's name, so with argc 1 the body never runs and play results.
  for (int i = 1; i < argc; ++i) {
    // Only an exact match counts: --Help is passed over, and "--version --help" returns version at
    // i = 1.
    if (std::strcmp(argv[i], "--help") == 0) return Request::help;
    if (std::strcmp(argv[i], "--version") == 0) return Request::version;
  }
  return Request::play;
}

// Hands out the shared pointer itself, not a copy, so the caller must not free it.
const char* usage_text(bool chinese) { return chinese ? kUsageChinese : kUsageEnglish; }

}  // namespace frontend
