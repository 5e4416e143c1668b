#!/usr/bin/env python3
"""Plays yunjie in a pseudo-terminal and measures what a player feels.

Figures: the fall interval of an untouched piece; the CPU share while a piece
falls and while the game is paused; the time from a key to the first byte of
the screen's answer; the bytes (and, under strace, the write() calls) per
gravity step and per sideways move, beside what sending only the changed cells
would take; the falls made while a key is held at 30 and 60 presses a second;
what the game makes of an arrow key in the other cursor-key form.

The terminal is 110 x 30, TERM=xterm-256color, UTF-8; the width probe is
answered at once. Arrows are sent in the form the cursor-key mode asks for,
which the game sets to application mode (ESC O C). Times are only reported,
never judged: the script exits 0 whenever the game ran and ended, 1 when it
could not be run. Python 3 standard library only.

    pty_bench.py BUILD/yunjie [--runs N] [--wake-cost BUILD/bench/yunjie_wake_cost]
"""

import argparse
import codecs
import fcntl
import os
import pty
import random
import re
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unicodedata

ROWS, COLS = 30, 110  # the window the game is played in
BURST_GAP = 0.003  # output chunks closer than this form one burst (one update)
KEY_ANSWER_WINDOW = 0.040  # a key's answer must start within this time
BATCH_MS = 20  # the terminal backend sleeps once per batch of keyboard checks of this length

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


class Terminal:
    """The part of an xterm the game's output needs: cursor moves, erasing,
    scrolling regions, colours, repeats, autowrap, the cursor-key mode."""

    CSI = re.compile(r"\x1b\[([0-9;?>=!]*)([ -/]*)([@-~])")
    OSC = re.compile(r"\x1b\][^\x07\x1b]*(\x07|\x1b\\)")

    def __init__(self, rows, cols, ambiguous_width):
        self.rows, self.cols = rows, cols
        self.ambiguous_width = ambiguous_width
        self.blank = (" ", 39, 49)
        self.grid = [[self.blank] * cols for _ in range(rows)]
        self.row = self.col = 0
        self.saved = (0, 0)
        self.top, self.bottom = 0, rows - 1
        self.fg, self.bg = 39, 49
        self.wrap_pending = False
        self.last_char = " "
        self.application_cursor = False
        self.decoder = codecs.getincrementaldecoder("utf-8")(errors="replace")
        self.pending = ""

    def width(self, char):
        kind = unicodedata.east_asian_width(char)
        if kind in ("W", "F"):
            return 2
        return self.ambiguous_width if kind == "A" else 1

    def feed(self, data):
        text = self.pending + self.decoder.decode(data)
        self.pending = ""
        i = 0
        while i < len(text):
            char = text[i]
            if char == "\x1b":
                used = self.escape(text, i)
                if used == 0:  # an unfinished sequence waits for the next chunk
                    self.pending = text[i:]
                    return
                i += used
                continue
            i += 1
            if char == "\r":
                self.col, self.wrap_pending = 0, False
            elif char == "\n":
                self.line_feed()
            elif char == "\b":
                self.col, self.wrap_pending = max(self.col - 1, 0), False
            elif char == "\t":
                self.col = min((self.col // 8 + 1) * 8, self.cols - 1)
            elif char >= " " and char != "\x7f":
                self.put(char)

    def escape(self, text, i):
        if i + 1 >= len(text):
            return 0
        second = text[i + 1]
        if second == "[":
            match = self.CSI.match(text, i)
            if not match:
                return 0 if re.fullmatch(r"\x1b\[[0-9;?>=! -/]*", text[i:]) else 2
            self.control(match.group(1), match.group(2), match.group(3))
            return match.end() - i
        if second == "]":
            match = self.OSC.match(text, i)
            return match.end() - i if match else 0
        if second in "()*+":
            return 3 if i + 2 < len(text) else 0
        if second == "M":  # reverse index
            if self.row == self.top:
                self.scroll_down(1)
            else:
                self.row = max(self.row - 1, 0)
        elif second == "D":
            self.line_feed()
        elif second == "E":
            self.col = 0
            self.line_feed()
        elif second == "7":
            self.saved = (self.row, self.col)
        elif second == "8":
            self.row, self.col = self.saved
        return 2

    def control(self, params, intermediate, final):
        private = params.startswith("?")
        numbers = [int(p) if p.isdigit() else 0 for p in params.lstrip("?>=!").split(";")] if params else []
        first = numbers[0] if numbers else 0
        count = max(first, 1)
        if intermediate:
            return
        if private:
            if final in "hl" and 1 in numbers:
                self.application_cursor = final == "h"
            return
        self.wrap_pending = final == "m" and self.wrap_pending
        if final in "Hf":
            row = numbers[0] if numbers else 1
            col = numbers[1] if len(numbers) > 1 else 1
            self.move(max(row, 1) - 1, max(col, 1) - 1)
        elif final == "d":
            self.move(count - 1, self.col)
        elif final in "G`":
            self.move(self.row, count - 1)
        elif final == "A":
            self.move(self.row - count, self.col)
        elif final in "Be":
            self.move(self.row + count, self.col)
        elif final in "Ca":
            self.move(self.row, self.col + count)
        elif final == "D":
            self.move(self.row, self.col - count)
        elif final == "E":
            self.move(self.row + count, 0)
        elif final == "F":
            self.move(self.row - count, 0)
        elif final == "X":
            for col in range(self.col, min(self.col + count, self.cols)):
                self.grid[self.row][col] = self.erased()
        elif final == "K":
            span = {0: range(self.col, self.cols), 1: range(0, self.col + 1), 2: range(self.cols)}.get(first, ())
            for col in span:
                self.grid[self.row][col] = self.erased()
        elif final == "J":
            rows = {0: range(self.row + 1, self.rows), 1: range(0, self.row), 2: range(self.rows)}.get(first, ())
            if first == 0:
                self.control("0", "", "K")
            elif first == 1:
                self.control("1", "", "K")
            for row in rows:
                self.grid[row] = [self.erased()] * self.cols
        elif final == "r":
            top = numbers[0] if numbers else 1
            bottom = numbers[1] if len(numbers) > 1 and numbers[1] else self.rows
            self.top, self.bottom = max(top, 1) - 1, min(bottom, self.rows) - 1
            self.move(0, 0)
        elif final == "m":
            self.graphics(numbers or [0])
        elif final == "b":
            for _ in range(first):
                self.put(self.last_char)
        elif final == "@":
            line = self.grid[self.row]
            self.grid[self.row] = (line[: self.col] + [self.erased()] * count + line[self.col :])[: self.cols]
        elif final == "P":
            line = self.grid[self.row]
            self.grid[self.row] = line[: self.col] + line[self.col + count :] + [self.erased()] * count
        elif final in "LM" and self.top <= self.row <= self.bottom:
            saved_top = self.top
            self.top = self.row
            (self.scroll_down if final == "L" else self.scroll_up)(count)
            self.top = saved_top
        elif final == "S":
            self.scroll_up(count)
        elif final == "T":
            self.scroll_down(count)

    def graphics(self, numbers):
        i = 0
        while i < len(numbers):
            n = numbers[i]
            if n == 0:
                self.fg, self.bg = 39, 49
            elif 30 <= n <= 37 or 90 <= n <= 97 or n == 39:
                self.fg = n
            elif 40 <= n <= 47 or 100 <= n <= 107 or n == 49:
                self.bg = n
            elif n in (38, 48) and i + 2 < len(numbers) and numbers[i + 1] == 5:
                if n == 38:
                    self.fg = 1000 + numbers[i + 2]  # 256-colour foregrounds from 1000, backgrounds from 2000
                else:
                    self.bg = 2000 + numbers[i + 2]
                i += 2
            i += 1

    def erased(self):
        return (" ", self.fg, self.bg)

    def move(self, row, col):
        self.row = min(max(row, 0), self.rows - 1)
        self.col = min(max(col, 0), self.cols - 1)
        self.wrap_pending = False

    def put(self, char):
        width = self.width(char)
        if self.wrap_pending:
            self.col = 0
            self.line_feed()
        if self.col + width > self.cols:
            self.col = 0
            self.line_feed()
        self.grid[self.row][self.col] = (char, self.fg, self.bg)
        if width == 2:
            self.grid[self.row][self.col + 1] = ("", self.fg, self.bg)
        self.last_char = char
        if self.col + width >= self.cols:
            self.col, self.wrap_pending = self.cols - 1, True
        else:
            self.col += width

    def line_feed(self):
        self.wrap_pending = False
        if self.row == self.bottom:
            self.scroll_up(1)
        else:
            self.row = min(self.row + 1, self.rows - 1)

    def scroll_up(self, count):
        for _ in range(count):
            del self.grid[self.top]
            self.grid.insert(self.bottom, [self.erased()] * self.cols)

    def scroll_down(self, count):
        for _ in range(count):
            del self.grid[self.bottom]
            self.grid.insert(self.top, [self.erased()] * self.cols)

    def snapshot(self):
        return [list(line) for line in self.grid]

    def text(self):
        return "\n".join("".join(cell[0] for cell in line).rstrip() for line in self.grid)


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


class CellDiff:
    """The bytes a renderer that sends only changed cells would write for the
    same change: one cursor move per run of changed cells (runs closer than
    four columns joined), a colour sequence where the colour differs from the
    last one sent (kept across updates, never reset), then the glyphs."""

    def __init__(self):
        self.fg = self.bg = None

    @staticmethod
    def code(colour):
        if colour >= 2000:
            return f"48;5;{colour - 2000}"
        if colour >= 1000:
            return f"38;5;{colour - 1000}"
        return str(colour)

    def cost(self, before, after):
        size, cursor = 0, None
        for row in range(ROWS):
            runs = []
            for col in range(COLS):
                if before[row][col] == after[row][col]:
                    continue
                if after[row][col][0] == "" and col > 0:
                    col -= 1  # the second column of a wide glyph: the glyph again
                if runs and col - runs[-1][1] <= 4:
                    runs[-1][1] = max(runs[-1][1], col)
                else:
                    runs.append([col, col])
            for first, last in runs:
                if cursor != (row, first):
                    size += len(f"\x1b[{row + 1};{first + 1}H")
                for col in range(first, last + 1):
                    char, fg, bg = after[row][col]
                    wanted = [bg != self.bg] + [fg != self.fg and char not in (" ", "")]
                    codes = [self.code(bg)] * wanted[0] + [self.code(fg)] * wanted[1]
                    if codes:
                        size += len("\x1b[" + ";".join(codes) + "m")
                        self.bg = bg
                        self.fg = fg if wanted[1] else self.fg
                    size += len(char.encode())
                cursor = (row, last + 1)
        return size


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


def spread(values, unit="", scale=1.0, digits=1):
    """median [min-max] (n) of the values, or "-" when there are none."""
    if not values:
        return "-"
    scaled = [v * scale for v in values]
    fmt = f"{{:.{digits}f}}"
    return (
        f"{fmt.format(statistics.median(scaled))}{unit} "
        f"[{fmt.format(min(scaled))}-{fmt.format(max(scaled))}] (n={len(scaled)})"
    )


def in_phase(bursts, phase):
    start, end = phase
    return [b for b in bursts if start <= b.start < end]


def start_game(game):
    """Waits for the menu, answers 1, and waits for the game screen."""
    if not game.wait_quiet(0.25, 5.0):
        return False
    first = len(game.chunks)
    game.press("start")
    if not game.wait_quiet(0.2, 5.0):
        return False
    return WALL.encode() in b"".join(data for _, data in game.chunks[first:])


def alternating(count, first_gap, gap_of):
    """Presses right and left by turns, `gap_of(k)` seconds apart."""
    schedule, at = [], first_gap
    for k in range(count):
        schedule.append((at, "right" if k % 2 == 0 else "left"))
        at += gap_of(k)
    return schedule, at


def play_measured(argv, args, rng):
    """The timed run: untouched fall, pause, key latency, held key, then Esc."""
    workdir = tempfile.mkdtemp(prefix="yunjie-bench-")
    game = Game(argv, workdir, args.ambiguous_width, args.arrows)
    results = {"ok": False}
    try:
        if not start_game(game):
            return results, game
        phases = {}

        # (1), (2), (4): a piece falls untouched.
        cpu_start, start = game.cpu(), time.monotonic()
        game.pump(args.fall_seconds)
        cpu_end, end = game.cpu(), time.monotonic()
        phases["fall"] = (start, end)
        results["cpu_fall"] = cpu_share(cpu_start, cpu_end, end - start)

        # (2): paused.
        game.press("pause")
        game.pump(0.3)
        cpu_start, start = game.cpu(), time.monotonic()
        game.pump(args.pause_seconds)
        cpu_end, end = game.cpu(), time.monotonic()
        phases["pause"] = (start, end)
        results["cpu_pause"] = cpu_share(cpu_start, cpu_end, end - start)
        game.press("nothing")  # ends the pause and then means nothing
        game.pump(0.3)

        # (3): key latency, presses spaced irregularly.
        schedule, length = alternating(args.presses, 0.05, lambda k: rng.uniform(0.05, 0.25))
        first_key = len(game.keys)
        start = time.monotonic()
        game.pump(length + 0.2, schedule)
        phases["keys"] = (start, time.monotonic())
        results["latency_keys"] = game.keys[first_key:]

        # (5): a key held down, at each auto-repeat rate by turns.
        for rate in args.hold_rates:
            schedule, length = alternating(int(args.hold_seconds * rate), 0.0, lambda k: 1 / rate)
            start = time.monotonic()
            game.pump(length, schedule)
            phases[f"hold {rate}"] = (start, time.monotonic())
            game.pump(0.3)

        game.press("esc")
        game.pump(0.5)
        game.press("nothing")
        game.finish()
        results["phases"] = phases
        results["ok"] = True
        return results, game
    finally:
        if game.alive():
            game.finish()
        shutil.rmtree(workdir, ignore_errors=True)


def play_traced(argv, args):
    """The run under strace: a few untouched falls and sideways moves, to count write() calls."""
    workdir = tempfile.mkdtemp(prefix="yunjie-trace-")
    trace_path = os.path.join(workdir, "write.trace")
    traced = ["strace", "-f", "-qq", "-ttt", "-s", "0", "-e", "trace=write", "-e", "signal=none"]
    traced += ["--seccomp-bpf"] if args.seccomp else []
    game = Game(traced + ["-o", trace_path] + argv, workdir, args.ambiguous_width, args.arrows)
    try:
        if not start_game(game):
            return None
        start = time.monotonic()
        game.pump(3.2)
        fall = (start, time.monotonic())
        schedule, length = alternating(20, 0.05, lambda k: 0.12)
        start = time.monotonic()
        game.pump(length + 0.2, schedule)
        keys = (start, time.monotonic())
        game.press("esc")
        game.pump(0.5)
        game.press("nothing")
        game.finish()
        bursts = bursts_of(game.chunks)
        classify(bursts, args.ambiguous_width)
        if not os.path.exists(trace_path):
            return None
        read_trace(trace_path, bursts, game.clock_offset)
        return {"fall": in_phase(bursts, fall), "keys": in_phase(bursts, keys)}
    finally:
        if game.alive():
            game.finish()
        shutil.rmtree(workdir, ignore_errors=True)


def echo_baseline(args, rng):
    """The same irregular key presses answered by cat in raw mode: how quickly
    this machine lets any program answer a key on a pseudo-terminal."""
    workdir = tempfile.mkdtemp(prefix="yunjie-echo-")
    game = Game(["sh", "-c", "stty raw -echo && exec cat"], workdir, args.ambiguous_width, args.arrows)
    try:
        game.pump(0.3)
        schedule, length = alternating(args.presses, 0.05, lambda k: rng.uniform(0.05, 0.25))
        schedule = [(at, "nothing") for at, _ in schedule]
        first_key, first_chunk = len(game.keys), len(game.chunks)
        game.pump(length + 0.1, schedule)
        found = latencies(game.keys[first_key:], game.chunks[first_chunk:])
        return [v for v in found if v is not None]
    finally:
        if game.alive():
            os.kill(game.pid, signal.SIGTERM)
        game.finish(limit=1.0)
        shutil.rmtree(workdir, ignore_errors=True)


def check_csi_arrow(argv, args):
    """Sends the right arrow in its normal-mode form (ESC [ C) although the game
    has switched the terminal to application cursor keys, as some terminals and
    multiplexers do: says what the game made of it."""
    workdir = tempfile.mkdtemp(prefix="yunjie-csi-")
    game = Game(argv, workdir, args.ambiguous_width, "csi")
    try:
        if not start_game(game):
            return "the game did not start"
        first = len(game.chunks)
        game.press("right")
        game.pump(0.4)
        bursts = bursts_of(game.chunks)
        screen = classify(bursts, args.ambiguous_width)
        answer = [b for b in bursts if b.start >= game.chunks[first][0]] if len(game.chunks) > first else []
        if "\u6e38\u620f\u7ed3\u675f" in screen.text():  # the end screen's "游戏结束"
            verdict = "read as Esc: the end screen shows"
        elif any(b.kind == "move" for b in answer):
            verdict = "moves the piece"
        else:
            verdict = "no visible effect"
        game.press("esc")
        game.pump(0.4)
        game.press("nothing")
        game.finish()
        return verdict
    finally:
        if game.alive():
            game.finish()
        shutil.rmtree(workdir, ignore_errors=True)


def cpu_share(before, after, seconds):
    ticks = (after[0] - before[0]) / seconds * 100
    exact = (after[1] - before[1]) / seconds * 100 if before[1] is not None and after[1] is not None else None
    return ticks, exact


def latencies(keys, chunks):
    """For each key, the time to the first output chunk after it, or None."""
    times = [when for when, _ in chunks]
    found = []
    for k, (when, _) in enumerate(keys):
        limit = min(when + KEY_ANSWER_WINDOW, keys[k + 1][0] if k + 1 < len(keys) else when + 1)
        first = next((t for t in times if when <= t < limit), None)
        found.append(None if first is None else first - when)
    return found


def key_bursts(keys, bursts):
    """The burst that answers each key (the first one starting after it, before the next key)."""
    answers = []
    for k, (when, _) in enumerate(keys):
        limit = min(when + KEY_ANSWER_WINDOW, keys[k + 1][0] if k + 1 < len(keys) else when + 1)
        burst = next((b for b in bursts if when <= b.start < limit), None)
        if burst is not None:
            answers.append(burst)
    return answers


def analyse(results, game, args):
    bursts = bursts_of(game.chunks)
    screen = classify(bursts, args.ambiguous_width)
    phases = results["phases"]
    fall = in_phase(bursts, phases["fall"])
    starts = [b.start for b in fall]
    figures = {
        "interval": [b - a for a, b in zip(starts, starts[1:])],
        "fall_kinds": [b.kind for b in fall],
        "cpu_fall": results["cpu_fall"],
        "cpu_pause": results["cpu_pause"],
        "pause_bytes": sum(len(b.data) for b in in_phase(bursts, phases["pause"])),
        "fall_bytes": [len(b.data) for b in fall if b.kind == "fall"],
        "fall_reference": [b.reference for b in fall if b.kind == "fall"],
        "spawn_bytes": [len(b.data) for b in fall if b.kind == "spawn"],
    }
    keys = results["latency_keys"]
    key_phase = in_phase(bursts, phases["keys"])
    start, end = phases["keys"]
    found = latencies(keys, [chunk for chunk in game.chunks if start <= chunk[0] < end])
    figures["latency"] = [v for v in found if v is not None]
    figures["unanswered"] = sum(1 for v in found if v is None)
    figures["presses"] = len(keys)
    moves = [b for b in key_bursts(keys, key_phase) if b.kind == "move"]
    figures["move_bytes"] = [len(b.data) for b in moves]
    figures["move_reference"] = [b.reference for b in moves]
    figures["holds"] = []
    for rate in args.hold_rates:
        phase = phases[f"hold {rate}"]
        hold = in_phase(bursts, phase)
        falls = [b.start for b in hold if b.kind in ("fall", "spawn")]
        figures["holds"].append(
            {
                "rate": rate,
                "falls": len(falls),
                "moves": sum(1 for b in hold if b.kind == "move"),
                "seconds": phase[1] - phase[0],
                "interval": [b - a for a, b in zip(falls, falls[1:])],
            }
        )
    figures["exit"] = os.waitstatus_to_exitcode(game.exit_status) if game.exit_status is not None else None
    figures["arrow_form"] = " and ".join(sorted(game.arrow_forms))
    figures["screen"] = screen.text()
    return figures


def show(run, figures, traced, csi_verdict, echo):
    def cpu(share):
        ticks, exact = share
        return f"{exact:.3f}%" if exact is not None else f"{ticks:.3f}% (stat ticks)"

    rows = [
        ("fall interval, no key (s)", spread(figures["interval"], digits=3), "0.3-1.0, about 0.5"),
        ("CPU while falling untouched", cpu(figures["cpu_fall"]) + f" (stat: {figures['cpu_fall'][0]:.2f}%)", "< 0.1%"),
        ("CPU while paused", cpu(figures["cpu_pause"]) + f" (stat: {figures['cpu_pause'][0]:.2f}%)", "< 0.1%"),
        ("bytes written while paused", str(figures["pause_bytes"]), "0"),
        ("key latency (ms)", spread(figures["latency"], scale=1000, digits=3), "median < 1, max < 5"),
        ("  same keys answered by cat (machine)", spread(echo, scale=1000, digits=3), "reference"),
        ("keys without an answer", f"{figures['unanswered']} of {figures['presses']}", "0"),
        ("bytes per gravity step", spread(figures["fall_bytes"], digits=0), ""),
        ("bytes per lock + new piece", spread(figures["spawn_bytes"], digits=0), ""),
        ("bytes per sideways move", spread(figures["move_bytes"], digits=0), "40-65"),
        ("  same changes, changed cells only", "", ""),
        ("    per gravity step", spread(figures["fall_reference"], digits=0), "reference"),
        ("    per sideways move", spread(figures["move_reference"], digits=0), "reference"),
    ]
    if traced:
        fall = [b for b in traced["fall"] if b.kind == "fall"]
        moves = [b for b in traced["keys"] if b.kind == "move"]
        rows += [
            ("write() to terminal per gravity step", spread([b.writes for b in fall], digits=0), "1"),
            ("write() to terminal per move", spread([b.writes for b in moves], digits=0), "1"),
            ("other write() per update", spread([b.other_writes for b in fall + moves], digits=0), ""),
        ]
    else:
        rows.append(("write() calls", "not traced (one burst per update read)", "1"))
    for hold in figures["holds"]:
        held = f"{hold['falls']} falls, {hold['moves']} moves in {hold['seconds']:.1f} s"
        expected = hold["seconds"] / statistics.median(figures["interval"]) if figures["interval"] else 0
        rows.append((f"key held, {hold['rate']} presses/s", held, f"falls go on, about {expected:.0f}"))
        rows.append(("  fall interval while held (s)", spread(hold["interval"], digits=3), "as untouched"))
    if csi_verdict:
        rows.append(("right arrow sent as ESC [ C", csi_verdict, "moves"))
    rows.append(("exit code", str(figures["exit"]), "0"))
    print(f"\nrun {run}  (arrows sent as {figures['arrow_form']})")
    width = max(len(r[0]) for r in rows)
    print(f"  {'figure'.ljust(width)}  {'measured: median [min-max] (n)':48}  target")
    for name, value, target in rows:
        print(f"  {name.ljust(width)}  {value:48}  {target}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary", help="the yunjie executable")
    parser.add_argument("--runs", type=int, default=1, help="timed runs (default 1)")
    parser.add_argument("--fall-seconds", type=float, default=14.0, help="untouched fall (default 14)")
    parser.add_argument("--pause-seconds", type=float, default=6.0, help="paused time measured (default 6)")
    parser.add_argument("--presses", type=int, default=60, help="key presses for the latency (default 60)")
    parser.add_argument("--hold-seconds", type=float, default=3.0, help="time a key is held (default 3)")
    parser.add_argument("--hold-rates", type=lambda text: [int(r) for r in text.split(",")], default=[30, 60],
                        help="auto-repeat rates held, presses a second (default 30,60)")
    parser.add_argument("--ambiguous-width", type=int, choices=(1, 2), default=1,
                        help="columns the terminal gives to the piece glyph (default 1)")
    parser.add_argument("--arrows", choices=("auto", "csi", "ss3"), default="auto",
                        help="arrow key form: auto follows the cursor-key mode the game sets (default)")
    parser.add_argument("--no-strace", action="store_true", help="skip the write() count under strace")
    parser.add_argument("--no-seccomp", dest="seccomp", action="store_false",
                        help="trace without strace's --seccomp-bpf filter")
    parser.add_argument("--wake-cost", metavar="PATH",
                        help="yunjie_wake_cost, run first to show what sleeping at the game's pace costs here")
    parser.add_argument("--seed", type=int, default=1, help="seed of the irregular key spacing")
    parser.add_argument("--show-screen", action="store_true", help="print the last screen of each run")
    args = parser.parse_args()

    binary = os.path.abspath(args.binary)
    if not os.access(binary, os.X_OK):
        print(f"pty_bench: {binary} is not an executable", file=sys.stderr)
        return 1
    print(f"yunjie pty benchmark: {binary}")
    load = ", ".join(f"{v:.1f}" for v in os.getloadavg())
    print(f"machine: {os.uname().machine}, {os.cpu_count()} CPUs (nproc), load {load}, {time.strftime('%Y-%m-%d %H:%M')}")
    rng = random.Random(args.seed)
    if args.wake_cost:
        # The pace at which the terminal backend sleeps and wakes: one batch of checks (pacer.h).
        for slice_ms in (BATCH_MS, 5 * BATCH_MS):
            floor = subprocess.run([args.wake_cost, str(slice_ms), "5"], capture_output=True, text=True)
            print(f"machine floor: {floor.stdout.strip() or floor.stderr.strip()}")

    traced = None
    if not args.no_strace and shutil.which("strace"):
        traced = play_traced([binary], args)
        if traced is None:
            print("strace run failed; write() calls are not counted")

    csi_verdict = check_csi_arrow([binary], args) if args.arrows == "auto" else None

    for run in range(1, args.runs + 1):
        results, game = play_measured([binary], args, rng)
        if not results["ok"]:
            print("pty_bench: the game did not start or ended early", file=sys.stderr)
            sys.stderr.write(b"".join(d for _, d in game.chunks).decode("utf-8", "replace")[-2000:] + "\n")
            return 1
        figures = analyse(results, game, args)
        echo = echo_baseline(args, rng)
        show(run, figures, traced if run == 1 else None, csi_verdict if run == 1 else None, echo)
        if args.show_screen:
            print(figures["screen"])
    return 0


if __name__ == "__main__":
    sys.exit(main())
