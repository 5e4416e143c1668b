"""The record pair when the game is killed at any moment of its game-over write: at each system call of the store
that changes or pins a file (by strace), and at random moments. The next start then finds the old record or the new
one, byte for byte, never a mix, and nothing else."""

import os
import random
import shutil
import subprocess
import tempfile
import threading
from concurrent.futures import ThreadPoolExecutor

from screens import NAME_PROMPT, check_game_screen, check_screen, check_start_screen, new_record
from test_record_faults import OLD, left_files, new_pair, to_the_name_prompt
from test_records import answer_question_after_error, leave_with_escape
from tmux_harness import Game, Skip, check, run_tests

NEW = new_pair("Li")
STORE_CALLS = ("flock", "unlink", "fsync", "rename")  # the system calls of a store that change or pin files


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


def test_a_kill_at_each_call_of_the_store_leaves_a_whole_pair(binary):
    if shutil.which("strace") is None or subprocess.run(["strace", "-o", "/dev/null", "true"]).returncode != 0:
        raise Skip("strace cannot trace here")
    before, after = calls_of_a_store(binary)
    points = [(call, n) for call in STORE_CALLS for n in range(before[call] + 1, after[call] + 1)]
    check(points, "the store made none of %s" % (STORE_CALLS,))
    with ThreadPoolExecutor(max_workers=4) as pool:
        outcomes = list(pool.map(lambda how: killed_run(binary, how), points))
    print("killed at each of %d calls of the store: %d old pairs, %d new" %
          (len(points), outcomes.count("old"), outcomes.count("new")))
    # Killed before its marker stands, the store leaves the old pair; after it, the next start brings the new one.
    check("old" in outcomes and "new" in outcomes, "the kills at the store's calls all left the %s pair" %
          outcomes[0])


def test_a_kill_at_random_moments_of_the_store_leaves_a_whole_pair(binary):
    moments = [random.uniform(0, 0.004) for _ in range(16)]
    with ThreadPoolExecutor(max_workers=4) as pool:
        outcomes = list(pool.map(lambda how: killed_run(binary, how), moments))
    print("killed at %d random moments 0-4 ms after the name's Enter: %d old pairs, %d new" %
          (len(moments), outcomes.count("old"), outcomes.count("new")))


if __name__ == "__main__":
    run_tests([
        test_a_kill_at_each_call_of_the_store_leaves_a_whole_pair,
        test_a_kill_at_random_moments_of_the_store_leaves_a_whole_pair,
    ])
