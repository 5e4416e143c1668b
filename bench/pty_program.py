"""A program on a pseudo-terminal of its own: the process, its output in bursts (one burst per update of the
screen), the keys written to it, its CPU time and its wake-ups. Used alike for the game, the two bare
reference programs, cat and the Debian peer games."""

import fcntl
import os
import pty
import re
import select
import signal
import struct
import termios
import time

ROWS, COLS = 30, 110  # the window every program is played in
BURST_GAP = 0.003  # output chunks closer than this form one burst (one update)
QUIET_GAP = 0.004  # after an update, the time without output after which a program is asleep again
PROBE_QUERY = b"\x1b[6n"  # the game's width probe asks where the cursor went
ARROWS = {"right": (b"\x1b[C", b"\x1bOC"), "left": (b"\x1b[D", b"\x1bOD")}  # normal, application mode


class Program:
    """One run of a program on a pseudo-terminal of its own, in a work directory of its own; records every
    chunk of output and every key written. `user` runs it as that unprivileged user (by setpriv, which
    execs in place, so that the process measured is the program itself)."""

    def __init__(self, argv, workdir, ambiguous_width=1, arrows="auto", user=None):
        self.ambiguous_width = ambiguous_width
        self.arrows = arrows
        self.chunks = []  # (monotonic time, bytes)
        self.keys = []  # (monotonic time, key name)
        self.arrow_forms = set()
        self.tail = b""
        self.application_cursor = False
        self.exit_status = None
        self.companion_keys = [b"x"]  # what it gets as a companion, in turn (key names or bytes)
        self.companion_presses = 0
        self.clock_offset = time.time() - time.monotonic()
        if user is not None:
            argv = ["setpriv", "--reuid=" + user, "--regid=nogroup", "--clear-groups", "--"] + list(argv)
        pid, fd = pty.fork()
        if pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
                os.chdir(workdir)
                env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8", HOME=workdir)
                os.execvpe(argv[0], argv, env)
            finally:
                os._exit(127)
        self.pid, self.fd = pid, fd

    def key_bytes(self, key):
        if key in ARROWS:
            normal, application = ARROWS[key]
            use_application = self.arrows == "ss3" or (self.arrows == "auto" and self.application_cursor)
            self.arrow_forms.add("ESC O" if use_application else "ESC [")
            return application if use_application else normal
        return key if isinstance(key, bytes) else key.encode()

    def press(self, key):
        data = self.key_bytes(key)
        self.keys.append((time.monotonic(), key))
        os.write(self.fd, data)

    def alive(self):
        if self.exit_status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.exit_status = status
        return self.exit_status is None

    def pump(self, seconds, schedule=(), companions=(), on_quiet=None):
        """Reads output for `seconds`, pressing the keys of `schedule` (pairs of an offset in seconds and a
        key) at their times; false when the program closed its terminal. Companions, programs measured beside
        this one in the same moments, get their own keys (`companion_keys`, in turn) at the same times and have their
        output read too. on_quiet() is called once after each update of this program's screen, when its
        output has paused for QUIET_GAP: the program is asleep again."""
        start = time.monotonic()
        end = start + seconds
        pending = sorted(schedule, key=lambda item: item[0])
        by_fd = {program.fd: program for program in (self,) + tuple(companions)}
        quiet_at = None  # when to call on_quiet, after the last chunk
        while True:
            now = time.monotonic()
            while pending and start + pending[0][0] <= now:
                self.press(pending.pop(0)[1])
                for companion in companions:
                    keys = companion.companion_keys
                    companion.press(keys[companion.companion_presses % len(keys)])
                    companion.companion_presses += 1
                now = time.monotonic()
            if quiet_at is not None and now >= quiet_at:
                on_quiet()
                quiet_at = None
            if now >= end:
                return True
            wake = min(end, start + pending[0][0]) if pending else end
            if quiet_at is not None:
                wake = min(wake, quiet_at)
            ready, _, _ = select.select(list(by_fd), [], [], max(wake - now, 0))
            for fd in ready:
                if not by_fd[fd].read_chunk():
                    if fd == self.fd:
                        return False
                elif fd == self.fd and on_quiet is not None:
                    quiet_at = time.monotonic() + QUIET_GAP

    def pump_until(self, predicate, limit):
        """Reads output until predicate() holds (true) or `limit` seconds have passed (false)."""
        deadline = time.monotonic() + limit
        while not predicate():
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            ready, _, _ = select.select([self.fd], [], [], min(left, 0.05))
            if ready and not self.read_chunk():
                return False
        return True

    def read_chunk(self):
        try:
            data = os.read(self.fd, 65536)
        except OSError:  # the program has gone and closed the terminal
            data = b""
        if not data:
            return False
        self.chunks.append((time.monotonic(), data))
        seen = self.tail + data
        # A query that ends in the new data, once: a query seen in the tail was answered before.
        if PROBE_QUERY in seen[max(0, len(self.tail) - len(PROBE_QUERY) + 1):]:
            # The probe's glyph stands at row 2, column 1 (width_probe.h): the cursor is on row 2 after it.
            os.write(self.fd, f"\x1b[2;{1 + self.ambiguous_width}R".encode())
        for params, final in re.findall(rb"\x1b\[\?([0-9;]*)([hl])", seen):
            if b"1" in params.split(b";"):
                self.application_cursor = final == b"h"
        self.tail = seen[-16:]
        return True

    def wait_quiet(self, quiet, limit):
        """Reads until no output came for `quiet` seconds (false after `limit`)."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            count = len(self.chunks)
            if not self.pump(quiet):
                return False
            if len(self.chunks) == count and count > 0:
                return True
        return False

    def keys_in(self, phase):
        """The keys pressed in a phase given by its "span" (start, end)."""
        start, end = phase["span"]
        return [key for key in self.keys if start <= key[0] < end]

    def output_since(self, first_chunk):
        return b"".join(data for _, data in self.chunks[first_chunk:])

    def usage(self):
        """(CPU seconds from /proc/<pid>/schedstat, wake-ups: context switches from /proc/<pid>/status)."""
        with open(f"/proc/{self.pid}/schedstat") as schedstat:
            cpu = int(schedstat.read().split()[0]) / 1e9
        switches = 0
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    switches += int(line.split()[1])
        return cpu, switches

    def finish(self, limit=3.0):
        deadline = time.monotonic() + limit
        while self.alive() and time.monotonic() < deadline:
            self.pump(0.05)
        if self.alive():
            os.kill(self.pid, signal.SIGTERM)
            time.sleep(0.2)
            if self.alive():
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
                self.exit_status = -signal.SIGKILL
        while self.read_chunk():
            pass
        os.close(self.fd)


class Burst:
    """Output that arrived together: one update of the screen."""

    def __init__(self, start):
        self.start = self.end = start
        self.data = b""
        self.kind = "other"  # for the game: "fall", "spawn" (a lock and a new piece), "move", "other"
        self.writes = None  # write() calls to the terminal, when traced
        self.other_writes = None  # write() calls elsewhere
        self.screen = None  # the terminal's cells after this burst, when replayed


def bursts_of(chunks):
    bursts = []
    for when, data in chunks:
        if not bursts or when - bursts[-1].end > BURST_GAP:
            bursts.append(Burst(when))
        bursts[-1].end = when
        bursts[-1].data += data
    return bursts


def in_phase(bursts, phase):
    start, end = phase
    return [b for b in bursts if start <= b.start < end]


def read_trace(path, bursts, clock_offset):
    """Counts the traced write() calls of each burst: a call belongs to the first burst that ends after it."""
    line_re = re.compile(r"^(?:\d+\s+)?(\d+\.\d+)\s+write\((\d+),.*\)\s*=\s*(-?\d+)")
    calls = []
    with open(path, errors="replace") as trace:
        for line in trace:
            match = line_re.match(line)
            if match:
                calls.append((float(match.group(1)) - clock_offset, int(match.group(2))))
    for burst in bursts:
        burst.writes, burst.other_writes = 0, 0
    index = 0
    for when, fd in calls:
        while index < len(bursts) and bursts[index].end < when - 0.0005:
            index += 1
        if index == len(bursts):
            break
        if fd == 1:
            bursts[index].writes += 1
        else:
            bursts[index].other_writes += 1
    return calls
