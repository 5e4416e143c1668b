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
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from pty_game import WALL, Game, bursts_of, classify, read_trace

KEY_ANSWER_WINDOW = 0.040  # a key's answer must start within this time
BATCH_MS = 20  # the terminal backend sleeps once per batch of keyboard checks of this length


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
        if traced is None and args.seccomp:  # an strace or a kernel without the seccomp filter
            args.seccomp = False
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
