"""The record pair under faults: two games finishing at once in one working directory, a record another game stores
while one is played, and a lock that is never let go. Afterwards the files hold the old record or the new one, byte
for byte, never a mix."""

import fcntl
import os
from concurrent.futures import ThreadPoolExecutor

from screens import (EQUAL, NAME_PROMPT, SAVE_FAILED, check_game_screen, check_screen, check_start_screen,
                     new_record)
from test_records import NAME_FILE, SCORE_FILE, answer_n_and_leave, answer_question_after_error, play_to_the_top
from tmux_harness import Game, check, run_tests

BELOW_300 = (12, 12, 7, "请继续努力，你与最高记录只差：300")

# Both files longer than their written bytes, which every write keeps.
OLD = {SCORE_FILE: b"\xff\xff\xff\xff\xee", NAME_FILE: b"zhangsan" + bytes(42) + b"TAIL"}  # -1 by zhangsan


def new_pair(name):
    """The record a game of score 0 stores over OLD when its player types `name` (shorter than zhangsan)."""
    return {SCORE_FILE: bytes(4) + b"\xee", NAME_FILE: name.encode() + b"\x00" + b"zhangsan"[len(name) + 1:] +
            bytes(42) + b"TAIL"}


def left_files(game):
    return {name: game.file(name) for name in os.listdir(game.work)}


def to_the_name_prompt(game):
    check_start_screen(game)
    game.line("1")
    check_game_screen(game, "the panel with the old record", best="-1", name="zhangsan")
    play_to_the_top(game)


def test_two_games_finishing_together_store_one_whole_record(binary):
    """Two games in one directory beat the loaded record with the same score and send their names together: one
    record is stored whole, and the other game is shown as equalling it."""
    for round_number in range(3):
        first = Game(binary, files=OLD)
        second = Game(binary)
        os.rmdir(second.work)
        os.symlink(first.work, second.work)  # the wrapper's cd takes the second game into the first one's directory
        with first, second:
            with ThreadPoolExecutor(max_workers=2) as pool:
                list(pool.map(to_the_name_prompt, (first, second)))
            first.line("Li")
            second.line("Wu")
            screens = {}
            for game, name in ((first, "Li"), (second, "Wu")):
                echo = (11, 28, 7, name)
                tail = [NAME_PROMPT, echo] + answer_question_after_error()
                screen = game.wait_until(lambda s: s.contains("GAME OVER!"), "the question after the name")
                screens[name] = "stored" if screen.contains("恭喜您打破记录") else "equalled"
                check_screen(game, [new_record(0) if screens[name] == "stored" else EQUAL] + tail,
                             "round %d: the game-over screen of %s" % (round_number, name))
            winners = [name for name, shown in screens.items() if shown == "stored"]
            check(len(winners) == 1, "round %d: the screens say %r" % (round_number, screens))
            files = left_files(first)
            check(files == new_pair(winners[0]), "round %d: %s won, the files hold %r" %
                  (round_number, winners[0], files))


def test_a_record_stored_while_a_game_is_played_is_what_its_game_over_compares_with(binary):
    """This game is set up against 0; another game in the same directory stores (300, Wu) while it is played. Ended
    with 0 points, it says how far it is behind the 300 stored now (it said it tied), asks for no name, and leaves
    the other game's record as it stands."""
    zero = {SCORE_FILE: bytes(4), NAME_FILE: bytes(50)}
    with Game(binary, files=zero) as game:
        check_start_screen(game)
        game.line("1")
        check_game_screen(game, "the panel with the record 0", best="0")
        stored = {SCORE_FILE: b"\x2c\x01\x00\x00", NAME_FILE: b"Wu" + bytes(48)}
        for name, content in stored.items():  # as a store brings its pair in: by renames
            path = os.path.join(game.work, name)
            with open(path + ".new", "wb") as new_file:
                new_file.write(content)
            os.rename(path + ".new", path)
        play_to_the_top(game)
        check_screen(game, [BELOW_300] + answer_question_after_error(), "the game-over screen of 0 points")
        check(not game.screen().contains("请输入你的名字"), "a name was asked for a score below the record")
        check(left_files(game) == stored, "the files hold %r" % left_files(game))
        answer_n_and_leave(game, "the answer n and a key")


def test_a_lock_that_is_never_let_go_fails_the_store(binary):
    """Something else holds the record lock and never lets go: the game waits a little, says that the record was
    not saved, and goes on; the old pair stays."""
    with Game(binary, files=OLD) as game:
        to_the_name_prompt(game)
        holder = os.open(game.work, os.O_RDONLY)
        try:
            fcntl.flock(holder, fcntl.LOCK_EX)
            game.line("Li")
            check_screen(game, [new_record(0), NAME_PROMPT, (11, 28, 7, "Li"), SAVE_FAILED] +
                         answer_question_after_error(), "the game-over screen while the lock is held elsewhere")
        finally:
            os.close(holder)
        check(left_files(game) == OLD, "the files hold %r" % left_files(game))
        answer_n_and_leave(game, "the answer n and a key")


if __name__ == "__main__":
    run_tests([
        test_two_games_finishing_together_store_one_whole_record,
        test_a_record_stored_while_a_game_is_played_is_what_its_game_over_compares_with,
        test_a_lock_that_is_never_let_go_fails_the_store,
    ])
