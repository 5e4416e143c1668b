#!/usr/bin/env python3
"""Console calls per update of the Windows build, counted under Wine.

Every call to the console is a round trip to the console's host on Windows,
so the figure that matters is calls per update, not bytes. The game runs in a
tmux pane (the end-to-end tests' harness) under WINEDEBUG=+relay, with a relay
include list of the console's output functions; the calls of the game's
drawing thread are cut into updates where they pause. It starts a game, lets
the piece fall untouched (gravity steps), then presses Left and Right in turn
between two falls (sideways moves); a mark in the log before each press tells
the move's update from the falls.

Beside it, measured the same way in the same run: a small C program
(bench/wine_per_glyph_drawing.c) that moves a piece the plainest way, each
glyph with its own cursor move and standard output holding nothing back.

It reports and never judges; it exits 0 whenever the game ran.

With --compare, another build of the game (an earlier one, say) is measured
in the same run too.

Usage: bench/wine_console_calls.py path/to/yunjie.exe [--compare other/yunjie.exe] [--fall-seconds 6] [--moves 10]
"""

import argparse
import collections
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "tests", "wine"))
from tmux_harness import Game  # noqa: E402
from smoke import game_screen_shown, start_screen_shown  # noqa: E402

# The console functions that change what the console shows, or ask it.
RELAYED = ["SetConsoleCursorPosition", "SetConsoleTextAttribute", "WriteConsoleW", "WriteConsoleA", "WriteFile",
           "SetConsoleCursorInfo", "GetConsoleCursorInfo", "GetConsoleScreenBufferInfo", "SetConsoleScreenBufferSize",
           "SetConsoleWindowInfo", "FillConsoleOutputCharacterA", "FillConsoleOutputAttribute"]
CALL = re.compile(r"^(\d+\.\d+):([0-9a-f]+):Call KERNEL32\.(\w+)\(")
MARK = "yunjie-bench: "
# Calls closer together than this belong to one update.
UPDATE_GAP_SECONDS = 0.04


class Update:
    def __init__(self, label, first, start):
        self.label, self.first, self.end = label, first, start  # first: the first update after its mark
        self.calls = collections.Counter()

    def total(self):
        return sum(self.calls.values())


def updates_of(log_path):
    """The drawing thread's updates in log order, each with the label of the last mark before it."""
    drawing_thread = None
    label = None
    after_mark = False
    updates = []
    with open(log_path, errors="replace") as log:
        for line in log:
            if line.startswith(MARK):
                label = line[len(MARK):].strip()
                after_mark = True
                continue
            match = CALL.match(line)
            if not match:
                continue
            stamp, thread, name = float(match.group(1)), match.group(2), match.group(3)
            if drawing_thread is None and name == "SetConsoleTextAttribute":
                drawing_thread = thread
            if thread != drawing_thread:
                continue
            last = updates[-1] if updates else None
            if last is None or after_mark or stamp - last.end > UPDATE_GAP_SECONDS:
                last = Update(label, after_mark, stamp)
                updates.append(last)
                after_mark = False
            last.end = stamp
            last.calls[name] += 1
    return updates


def summary(counts):
    if not counts:
        return "none seen"
    return "%g [%d-%d], %d updates" % (statistics.median(counts), min(counts), max(counts), len(counts))


def by_function(updates):
    total = collections.Counter()
    for update in updates:
        total.update(update.calls)
    return ", ".join("%s %.1f" % (name, count / len(updates)) for name, count in total.most_common()) if updates else ""


class Relay:
    """A Wine prefix whose relay log holds the console functions only."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="yunjie-wine-bench-")
        self.env = {"WINEPREFIX": os.path.join(self.dir, "prefix"), "WINEDEBUG": "-all"}
        env = dict(os.environ, **self.env)
        subprocess.run(["wineboot", "--init"], env=env, check=True, timeout=300, capture_output=True)
        include = ";".join("kernel32." + name for name in RELAYED)
        subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\Debug", "/v", "RelayInclude", "/t", "REG_SZ",
                        "/d", include, "/f"], env=env, check=True, timeout=120, capture_output=True)
        subprocess.run(["wineserver", "-w"], env=env, timeout=120)
        self.runs = 0

    def game(self, exe):
        """The program in a 110 x 30 pane, its relay log appended to a file of its own."""
        self.runs += 1
        log = os.path.join(self.dir, "relay-%d.log" % self.runs)
        open(log, "w").close()
        # The shell appends: the marks written beside the program's own lines keep their place.
        prefix = ["sh", "-c", 'stty raw -echo; exec "$@" 2>>"$0"', log, "wine"]
        env = dict(self.env, WINEDEBUG="+timestamp,+relay")
        return Game(exe, width=110, height=30, env=env, prefix=prefix), log

    def close(self):
        subprocess.run(["wineserver", "-k"], env=dict(os.environ, **self.env), capture_output=True)
        shutil.rmtree(self.dir, ignore_errors=True)


def mark(log, label):
    with open(log, "a") as f:
        f.write(MARK + label + "\n")


def wait_quiet(log, quiet=0.06, timeout=3.0):
    """Waits until the log has grown and then stayed the same for `quiet` seconds: an update has just ended."""
    deadline = time.monotonic() + timeout
    size = os.path.getsize(log)
    grown = False
    still_since = time.monotonic()
    while time.monotonic() < deadline:
        time.sleep(0.005)
        now_size = os.path.getsize(log)
        if now_size != size:
            size, grown, still_since = now_size, True, time.monotonic()
        elif grown and time.monotonic() - still_since >= quiet:
            return True
    return False


def measure_game(relay, exe, fall_seconds, moves):
    game, log = relay.game(exe)
    with game:
        game.wait_until(start_screen_shown, "the start screen", 120)
        game.type("1")
        game.keys("-H", "0d")
        game.wait_until(game_screen_shown, "the game screen", 60)
        time.sleep(1.0)
        mark(log, "fall")
        time.sleep(fall_seconds)
        for i in range(moves):
            wait_quiet(log)  # a fall has just been drawn: the next one is half a second away
            time.sleep(0.1)
            mark(log, "move")
            game.keys("Left" if i % 2 == 0 else "Right")
            time.sleep(0.25)
        mark(log, "end")
        game.type("r")
        game.wait_until(start_screen_shown, "the start screen after R", 60)
        game.type("4")
        game.keys("-H", "0d")
        status = game.wait_exit(60)
    updates = updates_of(log)
    moved = [u for u in updates if u.label == "move" and u.first]
    falls = [u for u in updates if u.label == "fall" or (u.label == "move" and not u.first)]
    return falls, moved, status


def measure_reference(relay, source):
    exe = os.path.join(relay.dir, "per_glyph_drawing.exe")
    subprocess.run(["x86_64-w64-mingw32-gcc", "-O1", "-o", exe, source], check=True, capture_output=True)
    game, log = relay.game(exe)
    with game:
        game.wait_exit(120)
    updates = updates_of(log)
    # The first draw, then ten falls and ten sideways moves.
    return updates[1:11], updates[11:21]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("exe")
    parser.add_argument("--fall-seconds", type=float, default=6.0)
    parser.add_argument("--moves", type=int, default=10)
    parser.add_argument("--compare", help="another build of the game, measured beside it")
    args = parser.parse_args()
    relay = Relay()
    columns = []  # (name, falls, moves)
    statuses = []
    try:
        for name, exe in [("yunjie.exe", args.exe)] + ([("compared build", args.compare)] if args.compare else []):
            falls, moved, status = measure_game(relay, exe, args.fall_seconds, args.moves)
            columns.append((name, falls, moved))
            statuses.append(status)
        ref_falls, ref_moved = measure_reference(relay, os.path.join(ROOT, "bench", "wine_per_glyph_drawing.c"))
        columns.append(("per-glyph drawing (reference)", ref_falls, ref_moved))
    finally:
        relay.close()
    print("| Figure | %s |" % " | ".join(name for name, _, _ in columns))
    print("|---|%s" % ("---|" * len(columns)))
    print("| console calls per gravity step, median [min-max] | %s |" %
          " | ".join(summary([u.total() for u in falls]) for _, falls, _ in columns))
    print("| console calls per sideways move, median [min-max] | %s |" %
          " | ".join(summary([u.total() for u in moved]) for _, _, moved in columns))
    print()
    for name, falls, moved in columns:
        print("%s: gravity step: %s; sideways move: %s" % (name, by_function(falls), by_function(moved)))
    print("exit codes: %s" % ", ".join(str(status) for status in statuses))
    return 0


if __name__ == "__main__":
    sys.exit(main())
