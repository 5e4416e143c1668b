#!/usr/bin/env python3
"""Counts the instructions the game spends per key and per gravity step, under valgrind's callgrind, in a
pseudo-terminal of 110 x 30 as pty_bench.py plays it. Instruction counts repeat from run to run where times
do not: this is how a change to the hot path is confirmed.

Callgrind dumps its counts after every update of the terminal (--dump-after on Terminal::present), so each
dump holds one update whole: the wake, the keys read, the game's pass and the terminal's update. The game is
started, a game begun, and two stretches played: `keys` (arrows left and right in turn, 10 a second, each
answered by the game) and `steps` (the piece falling untouched). Each update of a stretch is told by what it
called: a key (it read a key code), a landing (the piece locked, a new one drawn) or a fall.

Prints, for each kind of update, the median of its counts with their range, and for each stretch its mean
over every update it held with the cost per call of the layer's pass, the update of the terminal, the keys
and the piece's box walks. The medians are the figures that repeat: a stretch's mean takes in whichever
landings its seconds held. --out keeps the dumps for callgrind_annotate.

    callgrind_play.py BUILD/yunjie [--keys 40] [--steps 6] [--out DIR]
"""

import argparse
import glob
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

from pty_program import Program


# The functions whose cost per call is shown: one pass of the drop loop's layer call (the sleep, the keys,
# the update of the terminal), the update alone, the keys alone, and the piece's two box walks.
SHOWN = ["con::kbhit_countdown(int&, std::initializer_list<int>)", "con::Terminal::present(con::ScreenModel&)",
         "con::Terminal::read_keys(std::vector<int, std::allocator<int> >&)", "game::draw_dia(int, int, int, int)",
         "game::draw_kong(int, int, int, int)"]
# What an update called tells its kind: a key is read with _getch; a landing draws the next piece and its
# preview, a fall only the piece it moved.
KEY_MARK = "con::_getch()"
DRAW = "game::draw_dia(int, int, int, int)"


def read_dump(path):
    """(total instructions, {function: [calls, inclusive instructions]}) of one dump, over its calls= lines."""
    names, costs, total = {}, {}, 0
    callee, take_cost = None, False
    with open(path) as dump:
        for line in dump:
            if take_cost:
                take_cost = False
                fields = line.split()
                if callee is not None and len(fields) > 1:
                    costs[callee][1] += int(fields[1])
                continue
            match = re.match(r"(c?)fn=\((\d+)\)(?: (.*))?", line)
            if match:
                if match.group(3):
                    names[match.group(2)] = match.group(3).strip()
                if match.group(1):
                    callee = names.get(match.group(2), match.group(2))
            elif line.startswith("calls="):
                costs.setdefault(callee, [0, 0])[0] += int(line[6:].split()[0])
                take_cost = True
            elif line.startswith("summary:") or line.startswith("totals:"):
                total = int(line.split()[1])
    return total, costs


def dumps_in(out):
    """The dumps written so far, in order."""
    numbered = []
    for path in glob.glob(os.path.join(out, "callgrind.out.*")):
        match = re.search(r"callgrind\.out\.\d+\.(\d+)$", path)  # the last, at the end, has no number
        if match:
            numbered.append((int(match.group(1)), path))
    return [path for _, path in sorted(numbered)]


def kind_of(costs):
    if KEY_MARK in costs:
        return "key"
    return "landing" if costs.get(DRAW, [0])[0] > 1 else "fall"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary")
    parser.add_argument("--keys", type=int, default=40, help="arrows pressed (default 40)")
    parser.add_argument("--steps", type=int, default=6, help="gravity steps waited for (default 6)")
    parser.add_argument("--out", help="where the dumps go (default a temporary folder, removed)")
    args = parser.parse_args()
    if not shutil.which("valgrind"):
        print("callgrind_play: valgrind is not installed", file=sys.stderr)
        return 1
    out = os.path.abspath(args.out) if args.out else tempfile.mkdtemp(prefix="yunjie-callgrind-")
    os.makedirs(out, exist_ok=True)
    workdir = tempfile.mkdtemp(prefix="yunjie-callgrind-play-")
    argv = ["valgrind", "--tool=callgrind", "--dump-after=con::Terminal::present*",
            "--callgrind-out-file=" + os.path.join(out, "callgrind.out.%p"), os.path.abspath(args.binary)]
    program = Program(argv, workdir)
    stretches = {}
    try:
        if not program.wait_quiet(1.0, 30.0):
            raise RuntimeError("no start screen")
        program.press("1\r")
        program.wait_quiet(1.0, 30.0)
        for name, count in (("keys", args.keys), ("steps", args.steps)):
            program.pump(0.6)  # past a fall, so that the stretch begins asleep
            first = len(dumps_in(out))
            if name == "keys":
                schedule = [(0.1 * k, "left" if k % 2 else "right") for k in range(count)]
                program.pump(0.1 * count + 0.05, schedule)
            else:
                program.pump(0.5 * count + 0.25)
            stretches[name] = dumps_in(out)[first:]
        program.press("\x1b")
        program.pump(1.0)
        program.press("x")
        program.finish(limit=10.0)
    except RuntimeError as error:
        print(f"callgrind_play: {error}", file=sys.stderr)
        return 1
    finally:
        if program.alive():
            program.finish(limit=1.0)
        shutil.rmtree(workdir, ignore_errors=True)

    by_kind = {"key": [], "fall": [], "landing": []}
    for name, paths in stretches.items():
        updates = [read_dump(path) for path in paths]
        if not updates:
            print(f"{name}: no updates")
            continue
        total = sum(count for count, _ in updates)
        print(f"{name}: {total} instructions over {len(updates)} updates, {total / len(updates):.0f} an update")
        summed = {}
        for count, costs in updates:
            by_kind[kind_of(costs)].append(count)
            for function, (calls, cost) in costs.items():
                entry = summed.setdefault(function, [0, 0])
                entry[0] += calls
                entry[1] += cost
        for function in SHOWN:
            calls, cost = summed.get(function, (0, 0))
            if calls:
                print(f"  {function.split('(')[0]:28} {calls:5} calls, {cost / calls:7.0f} instructions a call")
    for kind, counts in by_kind.items():
        if counts:
            print(f"a {kind}: median {statistics.median(counts):.0f} instructions over {len(counts)} updates"
                  f" (from {min(counts)} to {max(counts)})")
    if not args.out:
        shutil.rmtree(out, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
