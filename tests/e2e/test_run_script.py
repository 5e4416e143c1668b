"""./run.sh builds the game in the checkout and starts it in the directory it was called from."""

import os

from screens import check_game_screen, check_start_screen, leave_with_escape
from tmux_harness import Game, check, run_tests

SOURCE_DIR = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
RECORD_FILES = ["云阶叠星谣记录.txt", "云阶叠星谣记录名字.txt"]


def test_run_script_plays_in_the_callers_directory(binary):
    in_checkout_before = {name for name in RECORD_FILES if os.path.exists(os.path.join(SOURCE_DIR, name))}
    # The game's own binary is not used: run.sh builds one in the checkout (a first build takes a while,
    # on two jobs beside the other tests).
    with Game(os.path.join(SOURCE_DIR, "run.sh"), env={"JOBS": "2"}) as game:
        check_start_screen(game, "the start screen of ./run.sh", timeout=240)
        game.line("1")
        check_game_screen(game, "the game screen of ./run.sh")
        leave_with_escape(game, "ESC and a key in the game of ./run.sh")
        made = [name for name in RECORD_FILES if os.path.isfile(os.path.join(game.work, name))]
        check(made == RECORD_FILES, "the caller's directory holds the record files %s, expected %s" % (made,
                                                                                                  RECORD_FILES))
    in_checkout = {name for name in RECORD_FILES if os.path.exists(os.path.join(SOURCE_DIR, name))}
    check(in_checkout == in_checkout_before, "the game of ./run.sh made record files in the checkout")


if __name__ == "__main__":
    run_tests([test_run_script_plays_in_the_callers_directory])
