"""Figures of the terminal backend, each beside references measured in the same run, with their ratios:

- start to the whole first screen (the last byte before the output rests for 150 ms), beside a C program
  that writes the same bytes in one write() (bench/one_write.cpp, the floor: --refs names its folder), a
  shell's printf and cat writing them, and the Debian peers (tint, bastet) when installed; and the width
  probe's part of the game's start: from its question to the first byte of the screen after the answer;
- read() calls per arrow key (strace), beside cat in raw mode and the peers;
- CPU per key with arrows at 30 a second (/proc/<pid>/schedstat), beside cat in raw mode, the bare
  read-and-write program, and the peers;
- peak memory in play (VmHWM, with what of it is file pages: shared libraries), beside the same.

The game runs in a pseudo-terminal of 110 x 30, TERM=xterm-256color, UTF-8, its width probe answered at once.
It reports and never judges; it exits 0 whenever the game ran.

Usage: python3 bench/terminal_figures.py build-release/yunjie [--runs 5] [--refs build-bench/bench]
Python 3 standard library; strace for the read() counts.
"""

import argparse
import fcntl
import os
import pty
import select
import shutil
import signal
import statistics
import struct
import subprocess
import tempfile
import termios
import time

ROWS, COLS = 30, 110
QUIET = 0.15  # the first screen is whole once the output has rested this long
PROBE_QUERY = b"\x1b[6n"
PROBE_ANSWER = b"\x1b[2;2R"  # one column, as most terminals answer
ARROWS = (b"\x1bOD", b"\x1bOC")  # left, right, as the keypad's application mode sends them
# The Debian peers, with the keys that start a game: tint asks for a level, bastet's menu starts on "Play!".
PEERS = {"/usr/games/tint": b"1\r", "/usr/games/bastet": b"\r"}
GAME_START = b"1\r"  # menu choice 1
RAW_CAT = ["sh", "-c", "stty raw -echo; exec cat"]


class Pty:
    """A program on a pseudo-terminal of its own; its output with the time each chunk came."""

    def __init__(self, argv, workdir, strace_to=None):
        if strace_to:
            argv = ["strace", "-qq", "-e", "trace=read", "-ttt", "-o", strace_to] + argv
        self.started = time.monotonic()
        pid, fd = pty.fork()
        if pid == 0:
            try:
                signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # as a shell starts a program, not as Python leaves it
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
                os.chdir(workdir)
                env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
                os.execvpe(argv[0], argv, env)
            finally:
                os._exit(127)
        self.pid, self.fd = pid, fd
        self.chunks = []
        self.output = b""

    def read_for(self, seconds):
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            self._read(left)

    def _read(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            return False
        now = time.monotonic()
        self.chunks.append((now, data))
        self.output += data
        if PROBE_QUERY in self.output[-len(data) - 3:]:
            os.write(self.fd, PROBE_ANSWER)
        return bool(data)

    def wait_quiet(self, limit=5.0):
        """Reads until the output rests for QUIET; returns the time of its last byte after the start."""
        end = time.monotonic() + limit
        while time.monotonic() < end:
            if not self._read(QUIET):
                break
        return self.chunks[-1][0] - self.started if self.chunks else None

    def press(self, data):
        os.write(self.fd, data)

    def target_pid(self):
        """The measured process: the program itself, also under strace or a shell that execs it."""
        return self.pid

    def status(self):
        with open("/proc/%d/status" % self.target_pid()) as f:
            return {line.split(":")[0]: line.split(":")[1].strip() for line in f}

    def cpu_ns(self):
        with open("/proc/%d/schedstat" % self.target_pid()) as f:
            return int(f.read().split()[0])

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        try:
            os.waitpid(self.pid, 0)
        except ChildProcessError:
            pass
        os.close(self.fd)


def kib(field):
    return int(field.split()[0])


def spread(values, unit, scale=1.0, digits=2):
    values = [v * scale for v in values if v is not None]
    if not values:
        return "-"
    form = "%%.%df" % digits
    return (form + " [" + form + "-" + form + "]%s") % (statistics.median(values), min(values), max(values), unit)


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def into_play(prog, start_keys):
    """Past the start screen into a game, with the keys that start one (none for cat)."""
    prog.wait_quiet()
    if start_keys:
        prog.press(start_keys)
    prog.read_for(0.5)


def arrows_at(prog, count, per_second):
    gap = 1.0 / per_second
    start = time.monotonic()
    for i in range(count):
        target = start + i * gap
        prog.read_for(max(0.0, target - time.monotonic()))
        prog.press(ARROWS[i % 2])
    prog.read_for(gap)


def first_screen(argv, workdir):
    prog = Pty(argv, workdir)
    try:
        return prog.wait_quiet(), prog.output, probe_wait(prog.chunks)
    finally:
        prog.close()


def probe_wait(chunks):
    """Seconds from the chunk that holds the width probe's question to the next one, or None."""
    for i, (when, data) in enumerate(chunks[:-1]):
        if PROBE_QUERY in data:
            return chunks[i + 1][0] - when
    return None


def play_figures(argv, workdir, start_keys):
    """CPU per key (arrows at 30 a second for 3 s), the idle share, peak memory and its file pages."""
    prog = Pty(argv, workdir)
    try:
        into_play(prog, start_keys)
        before = prog.cpu_ns()
        prog.read_for(2.0)
        idle = (prog.cpu_ns() - before) / 2.0  # ns per second
        keys = 90
        before, started = prog.cpu_ns(), time.monotonic()
        arrows_at(prog, keys, 30)
        used = prog.cpu_ns() - before
        elapsed = time.monotonic() - started
        status = prog.status()
        return {
            "cpu_per_key_us": used / keys / 1000.0,
            "cpu_per_key_less_idle_us": (used - idle * elapsed) / keys / 1000.0,
            "idle_share": idle / 1e9,
            "hwm_kib": kib(status["VmHWM"]),
            "file_kib": kib(status.get("RssFile", "0 kB")),
            "anon_kib": kib(status.get("RssAnon", "0 kB")),
        }
    finally:
        prog.close()


def reads_per_key(argv, workdir, start_keys, trace_dir):
    """read() calls on the terminal per arrow key, 20 keys 100 ms apart, under strace."""
    trace = os.path.join(trace_dir, "trace")
    prog = Pty(argv, workdir, strace_to=trace)
    try:
        into_play(prog, start_keys)
        phase_start = time.time()
        keys = 20
        arrows_at(prog, keys, 10)
        phase_end = time.time()
    finally:
        prog.close()
    reads = 0
    with open(trace) as f:
        for line in f:
            fields = line.split(None, 2)
            if len(fields) < 3 or not fields[1].startswith("read(0,"):
                continue
            if phase_start <= float(fields[0]) <= phase_end:
                reads += 1
    os.remove(trace)
    return reads / keys


def ratio(value, reference):
    if value is None or not reference:
        return "-"
    return "%.2f x" % (value / reference)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("game")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--refs", metavar="DIR", help="where bench/one_write.cpp was built (build-bench/bench)")
    parser.add_argument("--variant", action="append", default=[], metavar="NAME=PATH",
                        help="another build of the game, measured beside it (start-up, CPU, memory)")
    args = parser.parse_args()
    game = [os.path.abspath(args.game)]
    variants = {name: [os.path.abspath(path)] for name, path in (v.split("=", 1) for v in args.variant)}
    workdir = tempfile.mkdtemp(prefix="yunjie-terminal-bench-")
    peers = {p: keys for p, keys in PEERS.items() if os.path.exists(p)}

    # Start to the whole first screen.
    starts = {"game": []}
    probe_waits = []
    screen_bytes = b""
    for _ in range(args.runs):
        seconds, output, waited = first_screen(game, workdir)
        starts["game"].append(seconds)
        if waited is not None:
            probe_waits.append(waited)
        screen_bytes = output
    screen_file = os.path.join(workdir, "first-screen")
    with open(screen_file, "wb") as f:
        f.write(screen_bytes)
    floor = "one write(), the same bytes"
    references = {}
    one_write = os.path.join(os.path.abspath(args.refs), "one_write") if args.refs else None
    if one_write and os.path.exists(one_write):
        references[floor] = [one_write, screen_file]
    references.update({"printf, the same bytes": ["sh", "-c", 'printf "%s" "$0"', screen_bytes],
                       "cat, the same bytes": ["cat", screen_file]})
    references.update({os.path.basename(p): [p] for p in peers})
    references.update(variants)
    for name, argv in references.items():
        starts[name] = [first_screen(argv, workdir)[0] for _ in range(args.runs)]

    base = floor if floor in starts else "printf, the same bytes"
    print("Start to the whole first screen (ms), median [min-max] of %d runs; the game's is %d bytes:" %
          (args.runs, len(screen_bytes)))
    for name, values in starts.items():
        print("  %-28s %-28s %s" % (name, spread(values, " ms", 1000.0), ratio(median(values), median(
            starts[base]))) + (" of " + base if name != base else ""))
    if probe_waits:
        print("  the width probe: %s from its question to the screen's first byte after the answer" %
              spread(probe_waits, " ms", 1000.0, digits=3))

    # CPU per key and memory in play.
    programs = {"game": (game, GAME_START), "cat (raw mode)": (RAW_CAT, b"")}
    programs.update({os.path.basename(p): ([p], keys) for p, keys in peers.items()})
    programs.update({name: (argv, GAME_START) for name, argv in variants.items()})
    plays = {name: [play_figures(argv, workdir, keys) for _ in range(max(1, args.runs // 2))]
             for name, (argv, keys) in programs.items()}
    cat_cpu = median([r["cpu_per_key_us"] for r in plays["cat (raw mode)"]])
    print("\nCPU per key, 90 arrows at 30 a second (us), median [min-max]; idle share before them; peak memory "
          "(VmHWM) and its file pages (shared libraries, the program) at the end:")
    for name, runs in plays.items():
        cpu = [r["cpu_per_key_us"] for r in runs]
        print("  %-28s CPU/key %-24s %-10s of cat, less idle %-8s idle %.3f%%  VmHWM %.2f MiB (file %.2f, anon "
              "%.2f)" % (name, spread(cpu, " us", digits=1), ratio(median(cpu), cat_cpu),
                         "%.1f us" % median([r["cpu_per_key_less_idle_us"] for r in runs]),
                         100 * median([r["idle_share"] for r in runs]),
                         median([r["hwm_kib"] for r in runs]) / 1024.0,
                         median([r["file_kib"] for r in runs]) / 1024.0,
                         median([r["anon_kib"] for r in runs]) / 1024.0))

    # read() calls per arrow key.
    if shutil.which("strace"):
        print("\nread() calls on the terminal per arrow key (strace, 20 keys 100 ms apart):")
        trace_dir = tempfile.mkdtemp(prefix="yunjie-terminal-trace-")
        for name, (argv, keys) in programs.items():
            try:
                print("  %-28s %.2f" % (name, reads_per_key(argv, workdir, keys, trace_dir)))
            except (OSError, subprocess.SubprocessError) as error:
                print("  %-16s not measured: %s" % (name, error))
        shutil.rmtree(trace_dir, ignore_errors=True)
    else:
        print("\nread() calls per key: strace is not installed")
    shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
