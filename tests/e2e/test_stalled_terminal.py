"""A terminal that stopped reading (a stuck emulator, a stopped ssh client): the game's output fills the
pseudo-terminal and its write waits. SIGTERM and SIGINT must end it all the same, within a bounded time,
with the terminal's mode back and 128 + the signal as its status.

The pseudo-terminal is our own here, not tmux's, so that nobody reads it while the game writes."""

import errno
import fcntl
import os
import pty
import select
import signal
import struct
import tempfile
import termios
import time

from tmux_harness import Failure, check, run_tests

ROWS, COLS = 30, 110
WAIT_FOR_END = 10  # s: generous; a game that waits for the terminal never ends
CURSOR_QUERY = b"\x1b[6n"


def unread_bytes(fd):
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]


def resize(fd, rows, cols):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))


def read_until_quiet(fd, quiet=0.5, timeout=10):
    """Reads the game's output, answering its cursor query, until it has written something and then nothing
    for `quiet` s: the start screen waits for the menu answer."""
    seen = b""
    deadline = time.monotonic() + timeout
    while True:
        left = deadline - time.monotonic()
        check(left > 0, "the game's output never paused within %d s: %r" % (timeout, seen[-200:]))
        if not select.select([fd], [], [], min(left, quiet))[0]:
            if seen:
                return seen
            continue
        seen += os.read(fd, 65536)
        if CURSOR_QUERY in seen:
            os.write(fd, b"\x1b[2;2R")
            seen = seen.replace(CURSOR_QUERY, b"")


def start(binary, workdir):
    """The game as the session leader of a pseudo-terminal of its own: (pid, the terminal's master)."""
    binary = os.path.abspath(binary)
    pid, fd = pty.fork()
    if pid == 0:
        try:
            resize(0, ROWS, COLS)
            os.chdir(workdir)
            env = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
            env.update(TERM="xterm-256color", LANG="C.UTF-8")
            os.execve(binary, [binary], env)
        finally:
            os._exit(127)
    return pid, fd


def start_as_job(binary, workdir):
    """The game as the foreground job of a session leader that waits for it, as under a shell with job
    control, so that SIGTSTP can stop it: (the leader's pid, which ends as the game does, the game's pid,
    the terminal's master)."""
    binary = os.path.abspath(binary)
    reader, writer = os.pipe()
    pid, fd = pty.fork()
    if pid == 0:
        try:
            os.close(reader)
            game = os.fork()
            if game == 0:
                os.setpgid(0, 0)
                signal.signal(signal.SIGTTOU, signal.SIG_IGN)  # to take the foreground from the background
                os.tcsetpgrp(0, os.getpid())
                signal.signal(signal.SIGTTOU, signal.SIG_DFL)
                os.close(writer)
                resize(0, ROWS, COLS)
                os.chdir(workdir)
                env = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
                env.update(TERM="xterm-256color", LANG="C.UTF-8")
                os.execve(binary, [binary], env)
            os.write(writer, b"%d" % game)
            os.close(writer)
            _, status = os.waitpid(game, 0)
            os._exit(os.waitstatus_to_exitcode(status) & 0xFF)
        finally:
            os._exit(127)
    os.close(writer)
    game = int(os.read(reader, 32))
    os.close(reader)
    return pid, game, fd


def process_state(pid):
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0]
    except FileNotFoundError:
        return None


def read_to_end(fd):
    """All that is left to read once the game has ended."""
    rest = b""
    while select.select([fd], [], [], 1)[0]:
        try:
            chunk = os.read(fd, 65536)
        except OSError as error:  # the game's end closed the last slave: all is read
            if error.errno != errno.EIO:
                raise
            break
        if not chunk:
            break
        rest += chunk
    return rest


def fill_until_blocked(pid, fd):
    """Makes the game write (a full repaint at each resize) without reading any of it, until what it wrote
    stays unread and grows no more: its write waits for the terminal."""
    sizes = [(ROWS, COLS), (ROWS + 10, COLS + 10)]
    stable_since = None
    last = -1
    for turn in range(2000):
        check(os.waitpid(pid, os.WNOHANG) == (0, 0), "the game ended while its terminal was being filled")
        resize(fd, *sizes[turn % 2])
        time.sleep(0.02)
        unread = unread_bytes(fd)
        if unread != last:
            last, stable_since = unread, time.monotonic()
        elif time.monotonic() - stable_since > 1.0 and unread > 0:
            return unread
    raise Failure("the game's output never filled the terminal (%d bytes unread)" % last)


def wait_for_end(pid, timeout):
    """The game's wait status, or None while it still runs after `timeout` s."""
    deadline = time.monotonic() + timeout
    while True:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return status
        if time.monotonic() >= deadline:
            return None
        time.sleep(0.05)


def test_an_ending_signal_ends_the_game_while_the_terminal_reads_nothing(binary):
    faults = []
    for number in (signal.SIGTERM, signal.SIGINT):
        name = signal.Signals(number).name
        with tempfile.TemporaryDirectory(prefix="yunjie-stalled-") as workdir:
            pid, fd = start(binary, workdir)
            status = None
            try:
                shell_mode = termios.tcgetattr(fd)  # the child's before the game sets its own
                read_until_quiet(fd)
                os.write(fd, b"1\r")
                time.sleep(0.5)
                unread = fill_until_blocked(pid, fd)
                os.kill(pid, number)
                ended = time.monotonic()
                status = wait_for_end(pid, WAIT_FOR_END)
                if status is None:
                    faults.append("%s: the game still runs %d s after the signal, with %d bytes unread"
                                  % (name, WAIT_FOR_END, unread))
                    continue
                took = time.monotonic() - ended
                code = os.waitstatus_to_exitcode(status)
                if code != 128 + number:
                    faults.append("%s: exit status %d, not %d" % (name, code, 128 + number))
                if termios.tcgetattr(fd)[:6] != shell_mode[:6]:
                    faults.append("%s: the terminal's mode is not given back" % name)
                tail = read_to_end(fd)
                if b"\x1b[?25h" not in tail:
                    faults.append("%s: no visible cursor among the last bytes written %r" % (name, tail[-80:]))
                print("%s: ended %.2f s after the signal with %d bytes unread" % (name, took, unread))
            finally:
                if status is None and wait_for_end(pid, 0) is None:
                    os.kill(pid, signal.SIGKILL)
                    os.waitpid(pid, 0)
                os.close(fd)
    check(not faults, "\n  ".join(faults))


def test_a_stop_gives_the_terminal_back_while_it_reads_nothing(binary):
    with tempfile.TemporaryDirectory(prefix="yunjie-stalled-") as workdir:
        leader, game, fd = start_as_job(binary, workdir)
        try:
            shell_mode = termios.tcgetattr(fd)
            read_until_quiet(fd)
            os.write(fd, b"1\r")
            time.sleep(0.5)
            unread = fill_until_blocked(leader, fd)
            os.kill(game, signal.SIGTSTP)
            deadline = time.monotonic() + WAIT_FOR_END
            while process_state(game) not in ("T", None) and time.monotonic() < deadline:
                time.sleep(0.05)
            state = process_state(game)
            check(state == "T", "the game is not stopped %d s after SIGTSTP (state %s, %d bytes unread)"
                  % (WAIT_FOR_END, state, unread))
            check(termios.tcgetattr(fd)[:6] == shell_mode[:6], "the terminal's mode is not given back while "
                  "the game is stopped")
        finally:
            if process_state(game) is not None:
                os.kill(game, signal.SIGKILL)
            os.waitpid(leader, 0)
            os.close(fd)


if __name__ == "__main__":
    run_tests([
        test_an_ending_signal_ends_the_game_while_the_terminal_reads_nothing,
        test_a_stop_gives_the_terminal_back_while_it_reads_nothing,
    ])
