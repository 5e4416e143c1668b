"""The window as the player left it: after every way out, and while the game is suspended, the bytes the game
sent to its terminal ask for the size the window had before the game's first size request and pop the title
that the game pushed on the terminal's title stack before its first title.

The pane starts at 120 x 32, a size none of the game's screens asks for, so that the request that gives it
back is told from the game's own. The bytes are read from the pane's raw stream."""

import re
import signal
import time

from screens import check_game_screen, check_start_screen, leave_with_escape, wait_spawn
from tmux_harness import Game, check, run_tests

FOUND = (120, 32)
GAME_SIZE = (60, 30)
# A size request, a title pushed or popped, a title set.
WINDOW_OP = re.compile(rb"\x1b\[8;(\d+);(\d+)t|\x1b\[(22|23);0t|\x1b\]2;")


def window_ops(raw):
    """The window requests in the order sent: ("size", cols, lines), ("push",), ("pop",), ("title",)."""
    ops = []
    for match in WINDOW_OP.finditer(raw):
        if match.group(1):
            ops.append(("size", int(match.group(2)), int(match.group(1))))
        elif match.group(3):
            ops.append(("push",) if match.group(3) == b"22" else ("pop",))
        else:
            ops.append(("title",))
    return ops


def given_back_faults(ops, what):
    """What is wrong with the window as these requests leave it: the size found must be asked for after the
    game's last size request, and every title pushed popped, none set while nothing was pushed."""
    faults = []
    depth = 0
    for op in ops:
        if op[0] == "push":
            depth += 1
        elif op[0] == "pop":
            depth -= 1
            if depth < 0:
                faults.append("%s: a title popped that the game did not push" % what)
                depth = 0
        elif op[0] == "title" and depth == 0:
            faults.append("%s: a title set before the shell's was pushed" % what)
    if depth:
        faults.append("%s: %d title(s) pushed and not popped" % (what, depth))
    sizes = [op[1:] for op in ops if op[0] == "size"]
    if sizes and sizes[-1] != FOUND:
        faults.append("%s: the last size asked for is %s, not the %s found" % (what, sizes[-1], FOUND))
    return faults


def start_playing(game):
    check_start_screen(game)
    game.line("1")
    check_game_screen(game)
    wait_spawn(game)


def ended_by(game, expected_status, what):
    """Waits for the end; the faults of the window as the game's bytes leave it."""
    faults = game.restore_faults(expected_status, shell_screen=False)
    ops = window_ops(game.raw_output())
    faults += given_back_faults(ops, what)
    check(("size",) + GAME_SIZE in ops or "menu" in what, "%s: the game never asked for its size: %s" % (what, ops))
    return faults


def test_every_way_out_gives_the_window_size_and_title_back(binary):
    def menu_four(game):
        check_start_screen(game)
        game.line("4")
        return 0

    def escape_and_a_key(game):
        start_playing(game)
        game.keys("Escape")
        game.wait_for("---游戏结束!---", 19, 20)
        game.keys("x")
        return 0

    def terminated(game):
        start_playing(game)
        game.signal(signal.SIGTERM)
        return 128 + signal.SIGTERM

    faults = []
    for what, way in (("menu 4", menu_four), ("ESC and a key", escape_and_a_key), ("SIGTERM", terminated)):
        with Game(binary, width=FOUND[0], height=FOUND[1], raw_log=True) as game:
            status = way(game)
            faults += ended_by(game, status, what)
            if what != "menu 4" and ("push",) not in window_ops(game.raw_output()):
                faults.append("%s: the shell's title was never pushed" % what)
    check(not faults, "\n  ".join(faults))


def test_a_suspend_gives_the_window_back_and_the_resume_takes_it_again(binary):
    with Game(binary, width=FOUND[0], height=FOUND[1], raw_log=True) as game:
        start_playing(game)
        game.signal(signal.SIGTSTP)
        game.wait_stopped()
        time.sleep(0.2)  # what the stop wrote reaches the pane's log
        at_stop = window_ops(game.raw_output())
        faults = given_back_faults(at_stop, "while suspended")
        game.resume()
        check_game_screen(game, "the game screen after the resume")
        game.wait_until(lambda s: len(window_ops(game.raw_output())) > len(at_stop), "the resume's requests")
        time.sleep(0.2)
        resumed = window_ops(game.raw_output())[len(at_stop):]
        check(("size",) + GAME_SIZE in resumed, "the resume does not ask for the game's size again: %s" % resumed)
        check(resumed[:3].count(("push",)) == 1 and ("title",) in resumed,
              "the resume does not push the shell's title and set the game's again: %s" % resumed)
        leave_with_escape(game, "ESC and a key after the resume", shell_screen=False)
        faults += given_back_faults(window_ops(game.raw_output()), "after the resume and ESC")
        check(not faults, "\n  ".join(faults))


def test_a_size_the_game_already_has_is_not_asked_back(binary):
    # The pane is the game screen's size: the play's request changes nothing, and the start screen's
    # 110 x 30 is the only one to give back.
    with Game(binary, width=GAME_SIZE[0], height=GAME_SIZE[1], raw_log=True) as game:
        # The start screen does not fit: its prompt takes the answer all the same.
        game.wait_until(lambda s: window_ops(game.raw_output()), "the start screen's size request")
        game.line("4")
        game.wait_exit()
        sizes = [op[1:] for op in window_ops(game.raw_output()) if op[0] == "size"]
        check(sizes == [(110, 30), GAME_SIZE], "the sizes asked for: %s, not the start screen's and back" % sizes)


if __name__ == "__main__":
    run_tests([
        test_every_way_out_gives_the_window_size_and_title_back,
        test_a_suspend_gives_the_window_back_and_the_resume_takes_it_again,
        test_a_size_the_game_already_has_is_not_asked_back,
    ])
