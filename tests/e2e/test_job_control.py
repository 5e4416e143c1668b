"""Job control as players meet it: a game started in the background and brought to the foreground, a stop
signal to a game stopped in the background, and Ctrl-Z where no shell with job control is above the game
(its process group orphaned: tmux or a terminal starting it directly, ssh -t, setsid), so that nothing can
stop it."""

import os
import signal
import termios
import time

from screens import check_game_screen, check_start_screen, leave_with_escape, piece_at, wait_spawn, well_cells
from test_stalled_terminal import process_state, read_until_quiet, start, wait_for_end
from tmux_harness import Game, check, run_tests

GAME_MODE_OFF = termios.ICANON | termios.ECHO  # local modes the game turns off


def check_game_mode(modes, what):
    _, _, _, lflag = modes[:4]
    check(not lflag & GAME_MODE_OFF, "%s: the terminal is not in the game's mode (ICANON %s, ECHO %s)" %
          (what, bool(lflag & termios.ICANON), bool(lflag & termios.ECHO)))


def test_started_in_the_background_then_fg_plays_in_game_mode(binary):
    # `yunjie &`: the game's first mode change stops it (SIGTTOU); fg continues it, and the interrupted
    # change must be made all the same.
    with Game(binary, background=True) as game:
        game.wait_stopped()
        game.resume()
        check_start_screen(game, "the start screen after fg")
        check_game_mode(game.tty_modes(), "on the start screen after fg")
        game.line("1")
        kind, row = wait_spawn(game)
        check_game_mode(game.tty_modes(), "during play after fg")
        game.keys("Left")
        game.wait_until(lambda s: piece_at(well_cells(s), kind, 0, 7) is not None, "the piece moved left")
        leave_with_escape(game, "ESC and a key after fg")


def test_sigterm_ends_a_game_stopped_in_the_background_at_once(binary):
    # `kill %1` to the game stopped by SIGTTOU before it took the terminal: the shell sends SIGTERM and then
    # SIGCONT, since a stopped process takes no signal but SIGKILL before it is continued. The game, continued
    # in the background, must end by SIGTERM (143 in the shell) at once, writing nothing to the terminal and
    # leaving its mode alone, not once it is brought to the foreground.
    with Game(binary, background=True) as game:
        game.wait_stopped()
        tty_before = game.tty_settings()
        game.record_output()
        game.signal(signal.SIGTERM)
        game.signal(signal.SIGCONT)
        game.wait_state((None, "Z"), "ended by SIGTERM", timeout=3)
        check(game.output_bytes() == b"", "the game ended in the background wrote %r to the terminal" %
              game.output_bytes()[:80])
        check(game.tty_settings() == tty_before, "the stopped game's end changed the terminal's mode")
        game.resume()  # the wrapper's fg finds the job gone and reports its status
        game.check_restored(128 + signal.SIGTERM, "SIGTERM to a game stopped in the background")


def test_ctrl_z_with_no_job_control_above_plays_on_in_game_mode(binary):
    # The game as the session leader of its terminal: its process group is orphaned, so the kernel drops the
    # stop of Ctrl-Z. The game must take the terminal again and go on in its own mode.
    with_dir = os.path.join(os.environ.get("TMPDIR", "/tmp"), "yunjie-session-%d" % os.getpid())
    os.makedirs(with_dir, exist_ok=True)
    pid, fd = start(binary, with_dir)
    status = None
    try:
        read_until_quiet(fd)
        os.write(fd, b"1\r")
        read_until_quiet(fd)
        game_mode = termios.tcgetattr(fd)
        check_game_mode(game_mode, "during play")
        os.write(fd, b"\x1a")  # Ctrl-Z
        deadline = time.monotonic() + 1.0
        while time.monotonic() < deadline:
            check(process_state(pid) != "T", "the game stopped though nothing can continue it")
            time.sleep(0.05)
        check(termios.tcgetattr(fd)[:4] == game_mode[:4], "1 s after Ctrl-Z the terminal's mode is not the "
              "game's: %s, during play %s" % (termios.tcgetattr(fd)[:4], game_mode[:4]))
        os.write(fd, b"\x1b")
        time.sleep(0.3)
        os.write(fd, b"x")
        status = wait_for_end(pid, 5)
        check(status is not None, "ESC and a key after Ctrl-Z did not end the game")
        check(os.waitstatus_to_exitcode(status) == 0, "ESC and a key after Ctrl-Z: exit status %d" %
              os.waitstatus_to_exitcode(status))
    finally:
        if status is None and wait_for_end(pid, 0) is None:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        os.close(fd)
        for name in os.listdir(with_dir):
            os.remove(os.path.join(with_dir, name))
        os.rmdir(with_dir)


if __name__ == "__main__":
    run_tests([
        test_started_in_the_background_then_fg_plays_in_game_mode,
        test_sigterm_ends_a_game_stopped_in_the_background_at_once,
        test_ctrl_z_with_no_job_control_above_plays_on_in_game_mode,
    ])
