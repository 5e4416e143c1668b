"""Signals: INT, TERM, HUP and QUIT restore the terminal and end with 128 + signal; TSTP and CONT suspend and redraw.

The game runs as a job of the wrapper shell, which has job control on: SIGTSTP stops it and the shell's fg
brings it back to the foreground with SIGCONT, as in a user's shell."""

import os
import signal
import time

from screens import check_game_screen, check_start_screen, piece_at, wait_spawn, well_cells
from tmux_harness import Failure, Game, check, run_tests


def start_playing(game):
    """Menu choice 1; waits for the game screen with its first piece."""
    check_start_screen(game)
    game.line("1")
    check_game_screen(game)
    _, _, visible, alternate = game.cursor()
    check(not visible, "the cursor shows during play")
    check(not alternate, "the game plays on the alternate screen")
    return wait_spawn(game)


def test_ctrl_c_and_signals_during_play_restore_the_terminal(binary):
    ways = [("Ctrl-C", signal.SIGINT, lambda game: game.keys("C-c")),
            ("SIGTERM", signal.SIGTERM, lambda game: game.signal(signal.SIGTERM)),
            ("SIGHUP", signal.SIGHUP, lambda game: game.signal(signal.SIGHUP)),
            ("SIGQUIT", signal.SIGQUIT, lambda game: game.signal(signal.SIGQUIT))]
    for what, number, send in ways:
        with Game(binary) as game:
            start_playing(game)
            send(game)
            game.check_restored(128 + number, "%s during play" % what)


def test_ctrl_c_on_the_menu_restores_the_terminal(binary):
    with Game(binary) as game:
        check_start_screen(game)
        game.type("12")  # half a typed line, echoed
        game.keys("C-c")
        game.check_restored(128 + signal.SIGINT, "Ctrl-C at the menu prompt")


def test_suspend_and_continue_during_play_redraw_and_go_on(binary):
    with Game(binary) as game:
        kind, _ = start_playing(game)
        before = game.tty_settings()
        row_before = piece_at(well_cells(game.screen()), kind, 0, 8)
        game.signal(signal.SIGTSTP)
        game.wait_stopped()
        stopped_for = time.monotonic()
        # While stopped the terminal is the shell's again.
        _, _, visible, _ = game.cursor()
        check(visible, "the cursor stays hidden while the game is stopped")
        check(game.tty_settings() == game.stty_before(),
              "the terminal's settings while stopped differ from those before the start:\n  before  %s\n"
              "  stopped %s\n  (during play %s)" % (game.stty_before(), game.tty_settings(), before))
        # Another program writes over the screen meanwhile.
        game.write_tty(b"\x1b[2J\x1b[H" + b"\r\n".join(b"scribbled over by someone else %d" % i for i in range(30)))
        game.wait_until(lambda s: s.contains("scribbled"), "the scribbles on the stopped game's screen")
        # It stays stopped for a while (long enough for two or three falls) before fg.
        while time.monotonic() - stopped_for < 1.5:
            check(game.process_state() == "T", "the game is not stopped (state %r)" % game.process_state())
            time.sleep(0.1)
        game.resume()  # the wrapper's fg: the game is the foreground again and gets SIGCONT
        screen = check_game_screen(game, "the game screen redrawn after SIGCONT")
        stopped_for = time.monotonic() - stopped_for
        _, _, visible, _ = game.cursor()
        check(not visible, "the cursor shows again after SIGCONT")
        row = piece_at(well_cells(screen), kind, 0, 8)
        check(row is not None, "the falling piece is not on the redrawn screen")
        check(row <= row_before + 1, "the piece jumped from row %d to row %d over the %.1f s it was stopped" %
              (row_before, row, stopped_for))
        # The game goes on: the piece keeps falling.
        game.wait_until(lambda s: (piece_at(well_cells(s), kind, 0, 8) or 0) > row,
                        "the piece to fall on after SIGCONT (it was stopped for %.1f s)" % stopped_for)
        game.keys("Escape")
        game.wait_for("---游戏结束!---", 19, 20)
        game.keys("x")
        game.check_restored(0, "ESC and a key after the suspend")


def test_terminal_hang_up_ends_the_game(binary):
    # First as after closing a terminal window: the shell ends and the kernel sends SIGHUP to the game.
    # Then with a shell that outlives the hang-up, so that no SIGHUP comes: the terminal is gone all the
    # same (reads give end of file), and the game must end rather than poll it for ever.
    for shell_outlives_hangup in (False, True):
        what = "with no SIGHUP" if shell_outlives_hangup else "with SIGHUP"
        with Game(binary, shell_outlives_hangup=shell_outlives_hangup) as game:
            start_playing(game)
            pid = game.pid()
            game.hang_up()
            ticks = game.cpu_ticks()
            try:
                game.wait_state((None, "Z"), "ended after the terminal hung up %s" % what, timeout=5)
            except Failure as failure:
                used = game.cpu_ticks() - ticks
                raise Failure("%s; game %d still runs (state %s) and used %d clock ticks (%d per s) over the "
                              "5 s" % (failure, pid, game.process_state(), used, os.sysconf("SC_CLK_TCK")))


if __name__ == "__main__":
    run_tests([
        test_ctrl_c_and_signals_during_play_restore_the_terminal,
        test_ctrl_c_on_the_menu_restores_the_terminal,
        test_suspend_and_continue_during_play_redraw_and_go_on,
        test_terminal_hang_up_ends_the_game,
    ])
