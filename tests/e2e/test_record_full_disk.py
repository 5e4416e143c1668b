"""A new record on a file system that is full, or read-only: the failure is said and the old record stays whole.

Needs a small file system of its own: a tmpfs mounted over the game's working directory, which takes the right to
mount; without it the test is skipped."""

import errno
import os
import shutil
import subprocess

from screens import NAME_PROMPT, SAVE_FAILED, check_game_screen, check_screen, check_start_screen, new_record
from test_record_faults import OLD
from test_records import NAME, NAME_ECHO, answer_n_and_leave, answer_question_after_error, play_to_the_top
from tmux_harness import Game, Skip, check, run_tests


def mount_small_fs(path):
    if shutil.which("mount") is None:
        raise Skip("mount is not installed")
    result = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k,mode=0755", "tmpfs", path], capture_output=True)
    if result.returncode != 0:
        raise Skip("a tmpfs cannot be mounted here: %s" % result.stderr.decode(errors="replace").strip())


def fill(path):
    """Writes a file until the file system is full."""
    with open(os.path.join(path, "filler"), "wb", buffering=0) as f:
        try:
            while True:
                f.write(bytes(4096))
        except OSError as error:
            check(error.errno == errno.ENOSPC, "filling the file system: %s" % error)
    # A little more in smaller pieces, so that no page is left half empty.
    try:
        with open(os.path.join(path, "filler"), "ab", buffering=0) as f:
            while True:
                f.write(b"x")
    except OSError:
        pass


def make_read_only(path):
    subprocess.run(["mount", "-o", "remount,ro", path], check=True, capture_output=True)


def test_a_record_that_cannot_be_written_keeps_the_old_one(binary):
    cases = [("a full file system", fill, ["filler"]), ("a read-only file system", make_read_only, [])]
    for what, fault, extra in cases:
        game = Game(binary)
        mount_small_fs(game.work)
        try:
            for name, data in OLD.items():
                with open(os.path.join(game.work, name), "wb") as f:
                    f.write(data)
            with game:
                check_start_screen(game)
                game.line("1")
                check_game_screen(game, "%s: the panel with the old record" % what, best="-1", name="zhangsan")
                play_to_the_top(game)
                fault(game.work)
                game.line(NAME)
                check_screen(game, [new_record(0), NAME_PROMPT, NAME_ECHO, SAVE_FAILED] +
                             answer_question_after_error(), "%s: the game-over screen after the name" % what)
                files = {name: game.file(name) for name in os.listdir(game.work)}
                expected = dict(OLD, **{name: files.get(name) for name in extra})
                check(files == expected, "%s: the files hold %r" % (what, files))
                answer_n_and_leave(game, "%s: the answer n and a key" % what)
        finally:
            subprocess.run(["umount", game.work], capture_output=True)
            shutil.rmtree(game.root, ignore_errors=True)


if __name__ == "__main__":
    run_tests([test_a_record_that_cannot_be_written_keeps_the_old_one])
