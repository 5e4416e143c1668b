"""The record pair under faults: a kill at any moment of the game-over write, and two games finishing at once in
one working directory. Afterwards the files hold the old record or the new one, byte for byte, never a mix."""

import fcntl
import os
import random
import shutil
import tempfile
import threading
from concurrent.futures import ThreadPoolExecutor

from screens import (EQUAL, NAME_PROMPT, SAVE_FAILED, check_game_screen, check_screen, check_start_screen,
                     new_record)
from test_records import (NAME_FILE, SCORE_FILE, answer_n_and_leave, answer_question_after_error, leave_with_escape,
                          play_to_the_top)
from tmux_harness import Failure, Game, check, run_tests

# Both files longer than their written bytes, which every write keeps.
OLD = {SCORE_FILE: b"\xff\xff\xff\xff\xee", NAME_FILE: b"zhangsan" + bytes(42) + b"TAIL"}  # -1 by zhangsan


def new_pair(name):
    """The record a game of score 0 stores over OLD when its player types `name` (shorter than zhangsan)."""
    return {SCORE_FILE: bytes(4) + b"\xee", NAME_FILE: name.encode() + b"\x00" + b"zhangsan"[len(name) + 1:] +
            bytes(42) + b"TAIL"}


NEW = new_pair("Li")
STORE_CALLS = ("flock", "unlink", "fsync", "rename")  # the system calls of a store that change or pin files


def left_files(game):
    return {name: game.file(name) for name in os.listdir(game.work)}


def to_the_name_prompt(game):
    check_start_screen(game)
    game.line("1")
    check_game_screen(game, "the panel with the old record", best="-1", name="zhangsan")
    play_to_the_top(game)


def next_start_finds_a_whole_pair(binary, left, what):
    """Starts a game in a directory holding what a stopped store left: the set-up finishes or clears the store,
    and the files then hold the old pair or the new one and nothing else. Returns which."""
    with Game(binary, files=left) as game:
        check_start_screen(game)
        game.line("1")
        screen = game.wait_until(lambda s: s.contains("最高纪录:-1") or s.contains("最高纪录:0"),
                                 "%s: the best score in the panel" % what)
        is_new = screen.contains("最高纪录:0")
        check_game_screen(game, "%s: the panel of the pair loaded" % what, best="0" if is_new else "-1",
                          name="Li" if is_new else "zhangsan")
        files = left_files(game)
        check(files == (NEW if is_new else OLD), "%s: the next start left %r" % (what, files))
        leave_with_escape(game, "%s: ESC and a key" % what)
        return "new" if is_new else "old"


def count_calls(trace):
    with open(trace) as f:
        lines = f.read().splitlines()
    return {call: sum(line.startswith(call + "(") for line in lines) for call in STORE_CALLS}


def calls_of_a_store(binary):
    """How many of each STORE_CALLS the game makes before the name is typed, and how many more until the store
    is done, counted under strace."""
    trace = tempfile.mktemp(prefix="yunjie-store-trace-")
    with Game(binary, files=OLD, prefix=["strace", "-o", trace, "-e", "trace=" + ",".join(STORE_CALLS)]) as game:
        to_the_name_prompt(game)
        before = count_calls(trace)
        game.line("Li")
        check_screen(game, [new_record(0), NAME_PROMPT, (11, 28, 7, "Li")] + answer_question_after_error(),
                     "the game-over screen after the name, under strace")
        after = count_calls(trace)
    os.remove(trace)
    return before, after


def killed_run(binary, how):
    """One game whose store is killed: by strace at the n-th call of one kind (how = (call, n)), or at a random
    moment 0 to 4 ms after the name's Enter (how = seconds). Returns the outcome after the next start."""
    prefix = []
    if isinstance(how, tuple):
        prefix = ["strace", "-o", "/dev/null", "-e", "trace=" + how[0], "-e", "inject=%s:signal=KILL:when=%d" % how]
    with Game(binary, files=OLD, prefix=prefix) as game:
        to_the_name_prompt(game)
        pid = game.pid()
        game.line("Li")
        if not isinstance(how, tuple):
            threading.Event().wait(how)
            try:
                os.kill(pid, 9)
            except ProcessLookupError:
                pass
        game.wait_exit()
        left = left_files(game)
    return next_start_finds_a_whole_pair(binary, left, "killed at %r" % (how,))


def test_a_kill_at_any_moment_of_the_store_leaves_a_whole_pair(binary):
    if shutil.which("strace") is None:
        raise Failure("strace is not installed")
    before, after = calls_of_a_store(binary)
    points = [(call, n) for call in STORE_CALLS for n in range(before[call] + 1, after[call] + 1)]
    check(points, "the store made none of %s" % (STORE_CALLS,))
    moments = [random.uniform(0, 0.004) for _ in range(16)]
    with ThreadPoolExecutor(max_workers=4) as pool:
        at_calls = list(pool.map(lambda how: killed_run(binary, how), points))
        at_moments = list(pool.map(lambda how: killed_run(binary, how), moments))
    print("killed at each of %d calls of the store: %d old pairs, %d new; at %d random moments: %d old, %d new" %
          (len(points), at_calls.count("old"), at_calls.count("new"), len(moments), at_moments.count("old"),
           at_moments.count("new")))
    # Killed before its marker stands, the store leaves the old pair; after it, the next start brings the new one.
    check("old" in at_calls and "new" in at_calls, "the kills at the store's calls all left the %s pair" %
          at_calls[0])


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
        test_a_kill_at_any_moment_of_the_store_leaves_a_whole_pair,
        test_two_games_finishing_together_store_one_whole_record,
        test_a_lock_that_is_never_let_go_fails_the_store,
    ])
