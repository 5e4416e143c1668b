"""The game on a pseudo-terminal of its own: the process, its output in
bursts (one burst per update of the screen), what each burst did to the
well, and the write() calls strace saw."""

import fcntl
import os
import pty
import re
import select
import signal
import struct
import termios
import time

from terminal_model import CellDiff, Terminal

ROWS, COLS = 30, 110  # the window the game is played in
BURST_GAP = 0.003  # output chunks closer than this form one burst (one update)

# The game's screen: well rows 0-27 at screen columns 2-37, the preview in the side panel.
WELL_ROWS = range(0, 28)
WELL_COLS = range(2, 38)
PREVIEW_ROWS = range(4, 8)
PREVIEW_COLS = range(46, 54)
BLOCK = "\u25a0"  # the piece cell
WALL = "\u25cf"  # a wall or floor cell

PROBE_QUERY = b"\x1b[6n"
KEYS = {"esc": b"\x1b", "pause": b"s", "nothing": b"x", "start": b"1\r"}
ARROWS = {"right": ("\x1b[C", "\x1bOC"), "left": ("\x1b[D", "\x1bOD")}  # normal, application mode


class Game:
    """One run of the game on a pseudo-terminal of its own, in a work directory
    of its own; records every chunk of output and every key written."""

    def __init__(self, argv, workdir, ambiguous_width, arrows):
        self.ambiguous_width = ambiguous_width
        self.arrows = arrows
        self.chunks = []  # (monotonic time, bytes)
        self.keys = []  # (monotonic time, key name)
        self.arrow_forms = set()  # the forms the arrows were sent in
        self.tail = b""
        self.application_cursor = False
        self.exit_status = None
        self.clock_offset = time.time() - time.monotonic()
        pid, fd = pty.fork()
        if pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
                os.chdir(workdir)
                env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
                os.execvpe(argv[0], argv, env)
            finally:
                os._exit(127)
        self.pid, self.fd = pid, fd

    def key_bytes(self, name):
        if name in ARROWS:
            normal, application = ARROWS[name]
            use_application = self.arrows == "ss3" or (self.arrows == "auto" and self.application_cursor)
            self.arrow_forms.add("ESC O" if use_application else "ESC [")
            return (application if use_application else normal).encode()
        return KEYS[name]

    def press(self, name):
        data = self.key_bytes(name)
        self.keys.append((time.monotonic(), name))
        os.write(self.fd, data)

    def alive(self):
        if self.exit_status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.exit_status = status
        return self.exit_status is None

    def pump(self, seconds, schedule=()):
        """Reads output for `seconds`, pressing the keys of `schedule` (pairs of
        an offset in seconds and a key name) at their times."""
        start = time.monotonic()
        end = start + seconds
        pending = sorted(schedule)
        while True:
            now = time.monotonic()
            while pending and start + pending[0][0] <= now:
                self.press(pending.pop(0)[1])
                now = time.monotonic()
            if now >= end:
                return True
            wake = min(end, start + pending[0][0]) if pending else end
            ready, _, _ = select.select([self.fd], [], [], max(wake - now, 0))
            if ready and not self.read_chunk():
                return False

    def read_chunk(self):
        try:
            data = os.read(self.fd, 65536)
        except OSError:  # the game has gone and closed the terminal
            data = b""
        if not data:
            return False
        self.chunks.append((time.monotonic(), data))
        seen = self.tail + data
        if PROBE_QUERY in seen:
            answer_col = 1 + self.ambiguous_width
            os.write(self.fd, f"\x1b[1;{answer_col}R".encode())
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

    def cpu(self):
        """The process's CPU time so far: (stat ticks in seconds, schedstat seconds or None)."""
        with open(f"/proc/{self.pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        ticks = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        try:
            with open(f"/proc/{self.pid}/schedstat") as schedstat:
                exact = int(schedstat.read().split()[0]) / 1e9
        except (OSError, ValueError, IndexError):
            exact = None
        return ticks, exact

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
        while self.read_chunk():
            pass
        os.close(self.fd)


class Burst:
    """Output that arrived together: one update of the screen."""

    def __init__(self, start):
        self.start = self.end = start
        self.data = b""
        self.kind = "other"  # "fall", "spawn" (a lock and a new piece), "move", "other"
        self.writes = None  # write() calls to the terminal, when traced
        self.other_writes = None  # write() calls elsewhere (ncurses' own buffer file)
        self.reference = 0  # what a renderer of changed cells alone would write


def bursts_of(chunks):
    bursts = []
    for when, data in chunks:
        if not bursts or when - bursts[-1].end > BURST_GAP:
            bursts.append(Burst(when))
        bursts[-1].end = when
        bursts[-1].data += data
    return bursts


def classify(bursts, ambiguous_width):
    """Replays the output and names each burst by what changed in the well: a
    new preview, or a block drawn above the falling piece, is a lock with a new
    piece; a block drawn below the piece's lowest row is a fall; any other
    change in the well is a move."""
    screen = Terminal(ROWS, COLS, ambiguous_width)
    reference = CellDiff()
    top = lowest = None  # the rows the falling piece spans
    for burst in bursts:
        before = screen.snapshot()
        screen.feed(burst.data)
        after = screen.grid
        burst.reference = reference.cost(before, after)
        changed = [(row, col) for row in range(ROWS) for col in range(COLS) if before[row][col] != after[row][col]]
        block_rows = [r for r, c in changed if r in WELL_ROWS and c in WELL_COLS and after[r][c][0] == BLOCK]
        well_changed = any(r in WELL_ROWS and c in WELL_COLS for r, c in changed)
        new_preview = any(r in PREVIEW_ROWS and c in PREVIEW_COLS for r, c in changed)
        if new_preview or (block_rows and top is not None and min(block_rows) < top):
            burst.kind = "spawn"
            spawned = [r for r in block_rows if r <= 3]
            top, lowest = min(spawned, default=0), max(spawned, default=3)
        elif block_rows and lowest is not None and max(block_rows) > lowest:
            burst.kind = "fall"
            top, lowest = top + 1, max(block_rows)
        elif well_changed:
            burst.kind = "move"
    return screen


def read_trace(path, bursts, clock_offset):
    """Counts the traced write() calls of each burst: a call belongs to the
    first burst that ends after it."""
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
