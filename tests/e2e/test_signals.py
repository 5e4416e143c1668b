"""Signals: every signal that would end the game restores the terminal first and ends with 128 + signal, or,
for a crash, dies of the signal itself; TSTP and CONT hand the shell its screen and take it back with a redraw.

The game runs as a job of the wrapper shell, which has job control on: SIGTSTP stops it and the shell's fg
brings it back to the foreground with SIGCONT, as in a user's shell."""

import os
import signal
import time

from screens import check_game_screen, check_start_screen, leave_with_escape, piece_at, wait_spawn, well_cells
from tmux_harness import Failure, Game, check, run_tests

# Signals whose default action ends the program, beside Ctrl-C: the game restores, then exits with 128 + signal.
ENDING_SIGNALS = ["SIGTERM", "SIGHUP", "SIGQUIT", "SIGPIPE", "SIGUSR1", "SIGUSR2", "SIGALRM", "SIGVTALRM",
                  "SIGPROF", "SIGXCPU", "SIGXFSZ"]
# Crashes: the game restores, then dies of the signal, so that its status and a core dump are the signal's.
CRASH_SIGNALS = ["SIGSEGV", "SIGBUS", "SIGFPE", "SIGILL", "SIGABRT", "SIGTRAP", "SIGSYS"]


def start_playing(game):
    """Menu choice 1; waits for the game screen with its first piece."""
    check_start_screen(game)
    game.line("1")
    check_game_screen(game)
    _, _, visible, alternate = game.cursor()
    check(not visible, "the cursor shows during play")
    check(alternate, "the game plays on the shell's screen, not on the alternate screen")
    return wait_spawn(game)


def test_ctrl_c_and_signals_during_play_restore_the_terminal(binary):
    ways = [("Ctrl-C", signal.SIGINT, lambda game: game.keys("C-c"))]
    ways += [(name, getattr(signal, name), lambda game, name=name: game.signal(getattr(signal, name)))
             for name in ENDING_SIGNALS]
    faults = []
    for what, number, send in ways:
        with Game(binary) as game:
            start_playing(game)
            send(game)
            faults += ["%s during play: %s" % (what, fault) for fault in game.restore_faults(128 + number)]
    check(not faults, "\n  ".join(faults))


def test_crash_signals_restore_the_terminal_and_end_the_game_by_the_signal(binary):
    faults = []
    for name in CRASH_SIGNALS:
        number = getattr(signal, name)
        with Game(binary, record_death=True) as game:
            start_playing(game)
            game.signal(number)
            faults += ["%s during play: %s" % (name, fault) for fault in game.restore_faults(128 + number)]
            if game.death() != ("signal", number):
                faults.append("%s during play: the game ended by %s %d, not by the signal" % ((name,) + game.death()))
    check(not faults, "\n  ".join(faults))


def test_a_signal_ignored_at_the_start_stays_ignored(binary):
    # As under nohup: the game started with SIGHUP and SIGUSR1 ignored goes on after them.
    with Game(binary, prefix=["python3", "-c", "import os, signal, sys; signal.signal(signal.SIGHUP, "
                                               "signal.SIG_IGN); signal.signal(signal.SIGUSR1, signal.SIG_IGN); "
                                               "os.execv(sys.argv[1], sys.argv[1:])"]) as game:
        kind, row = start_playing(game)
        game.signal(signal.SIGHUP)
        game.signal(signal.SIGUSR1)
        game.wait_until(lambda s: (piece_at(well_cells(s), kind, 0, 8) or 0) > row,
                        "the piece to fall on after the ignored signals")
        leave_with_escape(game, "ESC and a key after the ignored signals")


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
        # While stopped the terminal and its screen are the shell's again.
        _, _, visible, alternate = game.cursor()
        check(visible, "the cursor stays hidden while the game is stopped")
        check(not alternate, "the terminal stays on the alternate screen while the game is stopped")
        faults = game.shell_screen_faults("while stopped", stopped=True)
        check(not faults, "; ".join(faults))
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
        # The shell's screen as the scribbles left it, nothing of the game's.
        leave_with_escape(game, "ESC and a key after the suspend", shell_screen=False)
        screen = game.screen()
        check(screen.contains("scribbled over by someone else 29") and all(line.isascii() for line in screen.lines()),
              "after the run the shell's screen is not as the scribbles left it")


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
        test_crash_signals_restore_the_terminal_and_end_the_game_by_the_signal,
        test_a_signal_ignored_at_the_start_stays_ignored,
        test_ctrl_c_on_the_menu_restores_the_terminal,
        test_suspend_and_continue_during_play_redraw_and_go_on,
        test_terminal_hang_up_ends_the_game,
    ])
