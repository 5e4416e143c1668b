#!/usr/bin/env python3
"""Counts the instructions the game spends per key and per gravity step, under valgrind's callgrind, in a
pseudo-terminal of 110 x 30 as pty_bench.py plays it. Instruction counts repeat from run to run where times
do not: this is how a change to the hot path is confirmed.

The game is started under callgrind, a game begun, and then two stretches are counted, each with its own
dump: `keys` (arrows left and right in turn, 10 a second, each answered by the game) and `steps` (the piece
falling untouched). Prints each stretch's instructions per update and the cost per call of the layer's
pass, the update of the terminal, the keys and the piece's box walks; --out keeps the dumps for
callgrind_annotate.

A stretch's mean takes in whatever its seconds held: the falls between the keys, and a piece that lands
(the rows checked, a new piece and its preview drawn) or not, as the timing falls out. So single updates are
counted too, each between a zeroing and a dump of its own: a key and its answer alone, one fall alone.
Their medians are the figures that repeat from run to run.

    callgrind_play.py BUILD/yunjie [--keys 40] [--steps 6] [--singles 15] [--out DIR]
"""

import argparse
import glob
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from pty_program import Program, bursts_of


# The functions whose cost per call is shown: one pass of the drop loop's layer call (the sleep, the keys,
# the update of the terminal), the update alone, the keys alone, and the piece's two box walks.
SHOWN = ["con::kbhit_countdown(int&)", "con::Terminal::present(con::ScreenModel&)",
         "con::Terminal::read_keys(std::vector<int, std::allocator<int> >&)", "game::draw_dia(int, int, int, int)",
         "game::draw_kong(int, int, int, int)"]


def inclusive_costs(path):
    """{function: [calls, inclusive instructions]} over every call site in a dump (its calls= lines)."""
    names, costs = {}, {}
    callee, take_cost = None, False
    with open(path) as dump:
        for line in dump:
            if take_cost:
                take_cost = False
                fields = line.split()
                if callee is not None and len(fields) > 1:
                    costs[callee][1] += int(fields[1])
                continue
            if line.startswith("cfn="):
                text = line[4:].strip()
                ident, _, name = text.partition(" ")
                if name:
                    names[ident] = name
                callee = names.get(ident, text)
            elif line.startswith("calls="):
                costs.setdefault(callee, [0, 0])[0] += int(line[6:].split()[0])
                take_cost = True
    return costs


def total_instructions(path):
    with open(path) as dump:
        for line in dump:
            if line.startswith("summary:") or line.startswith("totals:"):
                return int(line.split()[1])
    return None


def dump(pid, name, out):
    """Dumps callgrind's counts since the last zeroing into out/name.<n>; the dump's path."""
    before = set(glob.glob(os.path.join(out, "callgrind.out*")))
    subprocess.run(["callgrind_control", "--dump=" + name, str(pid)], capture_output=True, check=False)
    for _ in range(100):
        found = set(glob.glob(os.path.join(out, "callgrind.out*"))) - before
        if found:
            time.sleep(0.2)
            return found.pop()
        time.sleep(0.05)
    return None


def zero(pid):
    subprocess.run(["callgrind_control", "--zero", str(pid)], capture_output=True, check=False)


def single_updates(program, singles, out, keep):
    """Instructions of single updates, each counted between a zeroing and its own dump: {"key": [...],
    "fall": [...]}. A count whose interval held more than one update (a fall came with the key) is left out.
    The dumps stay in `out` when `keep`."""
    counts = {"key": [], "fall": []}
    for k in range(2 * singles):
        kind = "key" if k % 2 == 0 else "fall"
        program.pump(0.6 if kind == "key" else 0.05)  # past a fall, so that a key is answered alone
        first = len(program.chunks)
        zero(program.pid)
        if kind == "key":
            program.press("left" if k % 4 else "right")
            program.pump_until(lambda: len(program.chunks) > first, 10.0)
            program.pump(0.05)
        else:
            program.pump_until(lambda: len(program.chunks) > first, 10.0)
            program.pump(0.05)
        path = dump(program.pid, "single-" + kind, out)
        total = total_instructions(path) if path else None
        if total and len(bursts_of(program.chunks[first:])) == 1:
            counts[kind].append(total)
        if path and not keep:
            os.remove(path)
    return counts


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary")
    parser.add_argument("--keys", type=int, default=40, help="arrows pressed (default 40)")
    parser.add_argument("--steps", type=int, default=6, help="gravity steps waited for (default 6)")
    parser.add_argument("--singles", type=int, default=15, help="single keys and single falls counted (default 15)")
    parser.add_argument("--out", help="where the dumps go (default a temporary folder, removed)")
    args = parser.parse_args()
    if not shutil.which("valgrind"):
        print("callgrind_play: valgrind is not installed", file=sys.stderr)
        return 1
    out = os.path.abspath(args.out) if args.out else tempfile.mkdtemp(prefix="yunjie-callgrind-")
    os.makedirs(out, exist_ok=True)
    workdir = tempfile.mkdtemp(prefix="yunjie-callgrind-play-")
    argv = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + os.path.join(out, "callgrind.out.%p"),
            os.path.abspath(args.binary)]
    program = Program(argv, workdir)
    results = {}
    try:
        if not program.wait_quiet(1.0, 30.0):
            raise RuntimeError("no start screen")
        program.press("1\r")
        program.wait_quiet(1.0, 30.0)
        for name, count in (("keys", args.keys), ("steps", args.steps)):
            program.pump(0.6)  # past a fall, so that the stretch begins asleep
            first = len(program.chunks)
            zero(program.pid)
            started = time.monotonic()
            if name == "keys":
                schedule = [(0.1 * k, "left" if k % 2 else "right") for k in range(count)]
                program.pump(0.1 * count + 0.05, schedule)
            else:
                program.pump(0.5 * count + 0.25)
            path = dump(program.pid, name, out)
            updates = len(bursts_of(program.chunks[first:]))
            results[name] = (path, updates, time.monotonic() - started)
        singles = single_updates(program, args.singles, out, keep=bool(args.out))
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

    for name, (path, updates, _) in results.items():
        total = total_instructions(path) if path else None
        if not total or not updates:
            print(f"{name}: no counts ({path}, {updates} updates)")
            continue
        print(f"{name}: {total} instructions over {updates} updates, {total / updates:.0f} an update  ({path})")
        costs = inclusive_costs(path)
        for function in SHOWN:
            calls, cost = costs.get(function, (0, 0))
            if calls:
                print(f"  {function.split('(')[0]:28} {calls:5} calls, {cost / calls:7.0f} instructions a call")
    for kind, counts in singles.items():
        if counts:
            print(f"single {kind}: median {statistics.median(counts):.0f} instructions an update over {len(counts)}"
                  f" (from {min(counts)} to {max(counts)})")
        else:
            print(f"single {kind}: no counts")
    if not args.out:
        shutil.rmtree(out, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
