"""Locales (GBK and GB18030 through luit, C) and redirected standard input and output."""

import os
import shutil
import subprocess
import tempfile

from screens import (check_game_screen, check_start_screen, leave_with_escape, piece_at, spawned_piece, wait_spawn,
                     well_cells)
from tmux_harness import EXIT_MARKER, SHELL_LINE, Game, Skip, check, run_tests

GAME_NAME = "云阶叠星谣"


def installed_locales():
    result = subprocess.run(["locale", "-a"], capture_output=True, text=True)
    return {name.lower().replace("-", "") for name in result.stdout.split()}


def test_gbk_and_gb18030_locales_through_luit(binary):
    locales = installed_locales()
    wanted = [(name, encoding) for name, encoding in [("zh_CN.GBK", "GBK"), ("zh_CN.GB18030", "GB18030")]
              if name.lower() in locales]
    if not wanted:
        raise Skip("locale -a lists neither zh_CN.GBK nor zh_CN.GB18030 (generate them with the locales package)")
    if shutil.which("luit") is None:
        raise Skip("luit is not installed")
    for locale_name, encoding in wanted:
        # The terminal (tmux) speaks UTF-8; luit between it and the game speaks the locale's encoding.
        with Game(binary, env={"LC_ALL": locale_name}, prefix=["luit", "-encoding", encoding, "--"]) as game:
            check_start_screen(game, "the start screen in %s through luit" % locale_name)
            game.line("4")
            check(game.wait_exit() == 0, "answer 4 in %s: exit status %d" % (locale_name, game.status()))
    # Without luit the same locale's text is no UTF-8: tmux cannot show the game's name.
    locale_name = wanted[0][0]
    with Game(binary, env={"LC_ALL": locale_name}) as game:
        screen = game.wait_until(lambda s: s.contains("[1] [2] [3] [4]"), "the menu prompt in %s" % locale_name)
        check(not screen.contains(GAME_NAME[0]), "in %s without luit the terminal still gets UTF-8 text" % locale_name)
        game.line("4")
        game.wait_exit()


def test_c_locale_still_shows_the_chinese_text(binary):
    with Game(binary, env={"LC_ALL": "C"}) as game:
        check_start_screen(game, "the start screen in the C locale")
        game.line("1")
        check_game_screen(game, "the game screen in the C locale")
        leave_with_escape(game, "ESC and a key in the C locale")


def test_piped_4_ends_at_once(binary):
    with Game(binary, stdin=b"4\n") as game:
        game.check_restored(0, "printf '4\\n' | yunjie")


def test_piped_1_starts_a_game_played_from_the_keyboard(binary):
    with Game(binary, stdin=b"1\n") as game:
        check_game_screen(game, "the game screen after the piped answer 1")
        kind, _ = wait_spawn(game)
        game.keys("Left")
        game.wait_until(lambda s: (piece_at(well_cells(s), kind, 0, 7) is not None), "the piece moved left by the "
                        "arrow key typed at the terminal")
        check(spawned_piece(game.screen()) is None, "the piece still stands at the spawn column")
        leave_with_escape(game, "ESC and a key with piped input")


# Runs the game with its standard input from a file and writes its peak memory (KiB) where the first
# argument says: python3 -c MEASURED out input game...
MEASURED = ("import os, resource, sys\n"
            "out, stdin, command = sys.argv[1], sys.argv[2], sys.argv[3:]\n"
            "child = os.fork()\n"
            "if child == 0:\n"
            "    fd = os.open(stdin, os.O_RDONLY); os.dup2(fd, 0); os.close(fd)\n"
            "    os.execv(command[0], command)\n"
            "_, status = os.waitpid(child, 0)\n"
            "open(out, 'w').write('%d' % resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n"
            "sys.exit(os.waitstatus_to_exitcode(status) & 0xFF)\n")


def test_standard_input_that_never_ends_a_line_ends_at_once_in_bounded_memory(binary):
    # yunjie < /dev/zero: the piped line is cut at 1024 bytes, which are no menu number, so the start sequence
    # returns at once; the memory used stays that of a run that reads "4" (more than 8 MiB over it fails).
    peaks = {}
    with tempfile.TemporaryDirectory(prefix="yunjie-peak-") as files:
        four = os.path.join(files, "four")
        with open(four, "w") as f:
            f.write("4\n")
        for what, stdin in (("4", four), ("/dev/zero", "/dev/zero")):
            peak_file = os.path.join(files, "peak")
            with Game(binary, prefix=["python3", "-c", MEASURED, peak_file, stdin]) as game:
                game.check_restored(0, "yunjie < %s" % what)
            with open(peak_file) as f:
                peaks[what] = int(f.read())
    print("peak memory: %d KiB reading 4, %d KiB reading /dev/zero" % (peaks["4"], peaks["/dev/zero"]))
    check(peaks["/dev/zero"] <= peaks["4"] + 8 * 1024,
          "yunjie < /dev/zero peaked at %d KiB, a run that reads 4 at %d KiB" % (peaks["/dev/zero"], peaks["4"]))


def test_closed_standard_input_reads_the_menu_from_the_keyboard(binary):
    # yunjie <&-: the terminal opened for the keys must not land on descriptor 0 and be read as a pipe.
    with Game(binary, prefix=["sh", "-c", 'exec "$@" <&-', "sh"]) as game:
        check_start_screen(game, "the start screen with standard input closed")
        game.line("1")
        check_game_screen(game, "the game screen after 1 and Enter typed with standard input closed")
        leave_with_escape(game, "ESC and a key with standard input closed")


def test_stdout_not_a_terminal_ends_with_1_and_one_line(binary):
    with Game(binary, stdout_to_file=True) as game:
        game.check_restored(1, "yunjie > file")
        errors = game.output("stderr").decode("utf-8", errors="replace")
        check(errors.endswith("\n") and errors.count("\n") == 1 and errors.strip(),
              "standard error holds %r, expected one line" % errors)
        check(game.output("stdout") == b"", "standard output (a file) got %r" % game.output("stdout")[:80])


def test_term_dumb_writes_nothing_to_the_terminal_before_refusing(binary):
    with Game(binary, env={"TERM": "dumb"}, held=True) as game:
        game.record_output()
        game.release()
        # The refusal on the terminal below the shell's line: the game's screen never came.
        game.check_restored(1, "TERM=dumb", shell_screen=False)
        written = game.output_bytes()
        ran = written.split(SHELL_LINE.encode() + b"\r\n", 1)[-1].split(EXIT_MARKER.encode(), 1)[0]
        check(ran == b"yunjie: this terminal cannot place the cursor (TERM=dumb)\r\n",
              "with TERM=dumb the run wrote %r to the terminal, expected the refusal alone" % ran)


if __name__ == "__main__":
    run_tests([
        test_gbk_and_gb18030_locales_through_luit,
        test_c_locale_still_shows_the_chinese_text,
        test_piped_4_ends_at_once,
        test_piped_1_starts_a_game_played_from_the_keyboard,
        test_standard_input_that_never_ends_a_line_ends_at_once_in_bounded_memory,
        test_closed_standard_input_reads_the_menu_from_the_keyboard,
        test_stdout_not_a_terminal_ends_with_1_and_one_line,
        test_term_dumb_writes_nothing_to_the_terminal_before_refusing,
    ])
