#!/usr/bin/env python3
"""Plays yunjie in a pseudo-terminal and measures what a player feels, beside references measured in the same
run: three bare programs built from bench/ (one that wakes from poll() every 0.5 s and writes 40 bytes, one that
answers each key read with 40 bytes, and one that does both: it sleeps in poll() on a 0.5 s deadline and answers
each key read with 40 bytes, the least a game whose piece also falls does per key), cat, ncurses' own output for
the game's screens, and two Debian peer games, bastet and tint, which the bench installs itself (with apt-get, as
root) and runs as the unprivileged user nobody. The CPU per step and per key are measured while another copy
of a bare program paces the phase, so that the game and its references are measured alike (Phases.measure).

Figures: CPU per gravity step of an untouched piece; wake-ups a second while paused, at the menu and on a help
page; CPU per key with the arrows at 30 a second; how long the first piece stays at row 0 (first game, after R,
after the game-over answer y); the next fall after a pause begun 0.2 s after a fall; the fall interval
untouched and with a key held at 30 and 60 a second; the time from a key to the first byte of the answer;
bytes per gravity step and per sideways move; write() calls per update under strace; what the game makes of
the right arrow in its normal-mode form (ESC [ C). Each figure is shown with its ratio to its reference.

The terminal is 110 x 30, TERM=xterm-256color, UTF-8, modelled by Debian's python3-pyte; the width probe is
answered at once. Times are only reported, never judged: the script exits 0 whenever the game ran and ended.

    pty_bench.py BUILD/yunjie --refs BUILD/bench [--runs N]
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from pty_program import COLS, ROWS, Program, bursts_of, in_phase, read_trace

KEY_ANSWER_WINDOW = 0.040  # a key's answer must start within this time
PEER_USER = "nobody"
PEER_PACKAGES = ["bastet", "tint", "python3-pyte"]


class Peer:
    """A Debian peer game: how to start a game in it from its first screen, pause it and move a piece."""

    def __init__(self, name, argv, start, pause, unpause, left, right):
        self.name, self.argv = name, argv
        self.start, self.pause, self.unpause, self.left, self.right = start, pause, unpause, left, right


PEERS = [
    # bastet: its menu, then Play! (normal version); level 0.
    Peer("bastet", ["/usr/games/bastet"], [b"\r"], b"p", b" ", "left", "right"),
    # tint: its level prompt, answered with level 1, its slowest (a row every third of a second); j and l move.
    Peer("tint", ["/usr/games/tint"], [b"1", b"\r"], b"p", b"x", b"j", b"l"),
]


def missing_packages():
    return [p for p in PEER_PACKAGES
            if subprocess.run(["dpkg-query", "-W", "-f=${Status}", p], capture_output=True,
                              text=True).stdout.strip() != "install ok installed"]


def ensure_packages():
    """Installs the peers and pyte when missing and the bench runs as root; returns what is still missing."""
    missing = missing_packages()
    if missing and os.geteuid() == 0 and shutil.which("apt-get"):
        print(f"installing {' '.join(missing)}")
        subprocess.run(["apt-get", "-o", "DPkg::Lock::Timeout=900", "install", "-y", "--no-install-recommends"]
                       + missing, stdout=subprocess.DEVNULL, check=False)
        missing = missing_packages()
    return missing


def spread(values, unit="", scale=1.0, digits=1):
    """median [min-max] (n) of the values, or "-" when there are none."""
    if not values:
        return "-"
    scaled = [v * scale for v in values]
    fmt = f"{{:.{digits}f}}"
    return (f"{fmt.format(statistics.median(scaled))}{unit} "
            f"[{fmt.format(min(scaled))}-{fmt.format(max(scaled))}] (n={len(scaled)})")


def median(values):
    return statistics.median(values) if values else None


def alternating(count, first_gap, gap_of, left="left", right="right"):
    """Presses right and left by turns, `gap_of(k)` seconds apart."""
    schedule, at = [], first_gap
    for k in range(count):
        schedule.append((at, right if k % 2 == 0 else left))
        at += gap_of(k)
    return schedule, at


def latencies(keys, chunks):
    """For each key, the time to the first output chunk after it (None when none came in time)."""
    times = [when for when, _ in chunks]
    found = []
    for k, (when, _) in enumerate(keys):
        limit = min(when + KEY_ANSWER_WINDOW, keys[k + 1][0] if k + 1 < len(keys) else when + 1)
        first = next((t for t in times if when <= t < limit), None)
        found.append(None if first is None else first - when)
    return found


def answers(keys, bursts):
    """The burst that answers each key (the first one starting after it, before the next key)."""
    found = []
    for k, (when, _) in enumerate(keys):
        limit = min(when + KEY_ANSWER_WINDOW, keys[k + 1][0] if k + 1 < len(keys) else when + 1)
        burst = next((b for b in bursts if when <= b.start < limit), None)
        if burst is not None:
            found.append(burst)
    return found


class Phases:
    """Named stretches of a run, with the CPU time and wake-ups the program spent in each."""

    def __init__(self, program):
        self.program = program
        self.spans = {}

    def measure(self, name, seconds, schedule=(), companions=(), driver=None):
        """Pumps the program (and its companions, measured in the same moments) and notes what each spent:
        in all, and between every two updates of the program's screen (one gravity step, or one key).

        With a driver (a bare program, not measured), the driver is pumped instead and gets the schedule's
        keys, the program and its companions get theirs in the same moments (`companion_keys`), and the
        updates counted are the driver's. The program pumped costs more per key than its companions (by
        5-10 us here, whichever program it is), so a figure to be held beside a reference is measured among
        the companions, all alike."""
        programs = (self.program,) + tuple(companions)
        samples = [program.usage() for program in programs]
        start = time.monotonic()
        per_update = [[] for _ in programs]

        def sample():
            for k, program in enumerate(programs):
                usage = program.usage()
                per_update[k].append(usage[0] - last[k][0])
                last[k] = usage

        last = list(samples)
        if driver is None:
            self.program.pump(seconds, schedule, companions, on_quiet=sample)
        else:
            driver.pump(seconds, schedule, programs, on_quiet=sample)
        end = time.monotonic()
        after = [program.usage() for program in programs]
        spent = [{"span": (start, end), "cpu": a[0] - b[0], "wakes": a[1] - b[1], "seconds": end - start,
                  "keys": len(schedule), "per_update": updates[1:]}  # the first runs from the phase's start
                 for a, b, updates in zip(after, samples, per_update)]
        self.spans[name] = spent[0]
        for program, span in zip(companions, spent[1:]):
            self.spans[(name, program)] = span
        return self.spans[name]


def untouched_figures(span, bursts):
    steps = in_phase(bursts, span["span"])
    starts = [b.start for b in steps]
    return {
        "cpu_per_step": median(span["per_update"]),
        "interval": [b - a for a, b in zip(starts, starts[1:])],
        "step_bytes": [len(b.data) for b in steps],
    }


def per_key_cpu(span):
    """CPU per key: the median CPU between two answers of the program (a window with a fall in it is rare)."""
    return median(span["per_update"])


def wakes_per_second(span):
    return span["wakes"] / span["seconds"]


# ---- the game


def game_started(program, first_chunk):
    from game_bursts import WALL
    return WALL.encode() in program.output_since(first_chunk)


def start_game(program, what):
    """At the start screen: answers 1 and waits for the game screen; the time the answer went out."""
    if not program.wait_quiet(0.25, 10.0):
        raise RuntimeError(f"no quiet start screen before {what}")
    first = len(program.chunks)
    at = time.monotonic()
    program.press("1\r")
    if not program.pump_until(lambda: game_started(program, first), 10.0):
        raise RuntimeError(f"the game did not start ({what})")
    return at


def next_output(program, limit=2.0):
    """Waits for the next chunk of output; its time."""
    count = len(program.chunks)
    if not program.pump_until(lambda: len(program.chunks) > count, limit):
        raise RuntimeError("no output came")
    return program.chunks[count][0]


def play_to_the_top(program):
    """Sends every new piece down with P (the down key) until the game-over screen shows."""
    first = len(program.chunks)
    for _ in range(60):
        program.press("P" * 28)
        program.pump(0.7)
        if b"GAME OVER!" in program.output_since(first):
            program.wait_quiet(0.3, 5.0)
            return
    raise RuntimeError("60 pieces did not reach the top")


def play_game(binary, args, rng, references):
    """The game's timed run, with the reference programs (argv by name: poll, read, cat) run beside it and
    measured in the same moments: poll+write while the piece falls untouched; read+write, poll+read+write
    and cat get the same keys at the same times. Returns the game's figures and the references'."""
    from game_bursts import classify
    workdir = tempfile.mkdtemp(prefix="yunjie-bench-")
    program = Program([binary], workdir, args.ambiguous_width)
    program.companion_keys = ["right", "left"]  # as the schedules of alternating() press them
    refs = {name: Program(argv, workdir) for name, argv in references.items()}
    # The unmeasured programs that pace the phases whose CPU is held beside a reference (Phases.measure):
    # a bare poll+write while the piece falls (its 0.5 s updates), a bare read+write while keys come.
    drivers = {name: Program(references[name], workdir) for name in ("poll", "read") if name in references}
    beside_fall, beside_hold, beside_keys = (tuple(refs[n] for n in names if n in refs)
                                             for names in (["poll"], ["read", "pollread"], ["read", "cat"]))
    phases = Phases(program)
    marks = {}
    try:
        if not program.wait_quiet(0.25, 10.0):
            raise RuntimeError("no start screen")
        phases.measure("menu", args.idle_seconds)
        marks["first game"] = start_game(program, "the first game")
        phases.measure("untouched", args.fall_seconds, companions=beside_fall, driver=drivers.get("poll"))
        # A pause begun 0.2 s after a fall, ended by a key that means nothing.
        fell = next_output(program)
        program.pump(max(0.0, fell + 0.2 - time.monotonic()))
        marks["pause"] = (fell, time.monotonic())
        program.press("s")
        program.pump(0.3)
        phases.measure("paused", args.idle_seconds)
        marks["unpause"] = time.monotonic()
        program.press("x")
        program.pump(1.0)
        schedule, length = alternating(args.presses, 0.05, lambda k: rng.uniform(0.05, 0.25))
        phases.measure("latency", length + 0.2, schedule, companions=beside_keys)
        for rate in args.hold_rates:
            schedule, length = alternating(int(args.hold_seconds * rate), 0.0, lambda k: 1 / rate)
            if rate == 30:
                phases.measure(f"hold {rate}", length, schedule, companions=beside_hold, driver=drivers.get("read"))
            else:
                phases.measure(f"hold {rate}", length, schedule)
            program.pump(0.3)
        program.press("R")
        marks["after R"] = start_game(program, "the game after R")
        program.pump(1.2)
        play_to_the_top(program)
        program.press("y\r")
        marks["after y"] = start_game(program, "the game after y")
        program.pump(1.2)
        program.press("R")
        program.wait_quiet(0.25, 10.0)
        program.press("2\r")
        program.wait_quiet(0.25, 10.0)
        phases.measure("help page", args.idle_seconds)
        program.press("x")
        program.wait_quiet(0.25, 10.0)
        program.press("4\r")
        program.finish()
    finally:
        if program.alive():
            program.finish()
        for ref in list(refs.values()) + list(drivers.values()):
            ref.finish(limit=0.2)
        shutil.rmtree(workdir, ignore_errors=True)

    bursts = bursts_of(program.chunks)
    classify(bursts)
    spans = phases.spans
    figures = untouched_figures(spans["untouched"], bursts)
    figures["wakes"] = {name: wakes_per_second(spans[name]) for name in ("paused", "menu", "help page")}
    figures["cpu_per_key"] = per_key_cpu(spans["hold 30"])
    figures["latency"] = [v for v in latencies(program.keys_in(spans["latency"]), program.chunks) if v is not None]
    figures["presses"] = spans["latency"]["keys"]
    moves = [b for b in answers(program.keys_in(spans["latency"]), bursts) if b.kind == "move"]
    figures["move_bytes"] = [len(b.data) for b in moves]
    figures["step_bytes"] = [len(b.data) for b in in_phase(bursts, spans["untouched"]["span"]) if b.kind == "fall"]
    figures["first_piece"] = {}
    for name in ("first game", "after R", "after y"):
        spawn = next((b for b in bursts if b.start >= marks[name] and b.kind == "spawn"), None)
        fall = next((b for b in bursts if spawn and b.start > spawn.start and b.kind == "fall"), None)
        figures["first_piece"][name] = fall.start - spawn.start if fall else None
    fell, paused = marks["pause"]
    after = next((b for b in bursts if b.start > marks["unpause"] and b.kind in ("fall", "spawn")), None)
    figures["after_pause"] = (after.start - marks["unpause"] if after else None, 0.5 - (paused - fell))
    figures["holds"] = []
    for rate in args.hold_rates:
        hold = in_phase(bursts, spans[f"hold {rate}"]["span"])
        falls = [b.start for b in hold if b.kind in ("fall", "spawn")]
        figures["holds"].append({"rate": rate, "interval": [b - a for a, b in zip(falls, falls[1:])]})
    figures["exit"] = os.waitstatus_to_exitcode(program.exit_status) if program.exit_status is not None else None
    figures["arrow_form"] = " and ".join(sorted(program.arrow_forms))
    figures["bursts"] = bursts
    ref_figures = {name: {} for name in refs}
    for name, ref in refs.items():
        if ("untouched", ref) in spans:
            ref_figures[name].update(untouched_figures(spans[("untouched", ref)], bursts_of(ref.chunks)))
        if ("hold 30", ref) in spans:
            ref_figures[name]["cpu_per_key"] = per_key_cpu(spans[("hold 30", ref)])
        if ("latency", ref) in spans:
            found = latencies(ref.keys_in(spans[("latency", ref)]), ref.chunks)
            ref_figures[name]["latency"] = [v for v in found if v is not None]
    return figures, ref_figures


def check_csi_arrow(binary, args):
    """Sends the right arrow in its normal-mode form (ESC [ C) although the game has switched the terminal to
    application cursor keys, as some terminals and multiplexers do: says what the game made of it, from the
    columns of the piece on the screen before the key and 0.3 s after it."""
    from game_bursts import BLOCK, END_SCREEN, WELL_COLS, WELL_ROWS
    from terminal_screen import Terminal
    workdir = tempfile.mkdtemp(prefix="yunjie-csi-")
    program = Program([binary], workdir, args.ambiguous_width, "csi")
    try:
        start_game(program, "the ESC [ C check")
        program.pump(0.3)
        before = len(program.chunks)
        program.press("right")
        program.pump(0.3)
        after = len(program.chunks)
        program.press("\x1b")
        program.pump(0.4)
        program.press("x")
        program.finish()
    finally:
        if program.alive():
            program.finish()
        shutil.rmtree(workdir, ignore_errors=True)

    def leftmost_block(chunks):
        terminal = Terminal(ROWS, COLS)
        terminal.feed(b"".join(data for _, data in chunks))
        grid = terminal.grid()
        return min((col for row in WELL_ROWS for col in WELL_COLS if grid[row][col][0] == BLOCK), default=None)

    if END_SCREEN.encode() in b"".join(data for _, data in program.chunks[before:after]):
        return "read as Esc: the end screen shows"
    left_before, left_after = leftmost_block(program.chunks[:before]), leftmost_block(program.chunks[:after])
    if left_before is not None and left_after == left_before + 2:
        return "moves the piece"
    return f"no move seen (the piece's leftmost column {left_before}, then {left_after})"


def play_traced(binary, args):
    """A short run under strace: untouched falls and sideways moves, to count write() calls per update."""
    from game_bursts import classify
    workdir = tempfile.mkdtemp(prefix="yunjie-trace-")
    trace_path = os.path.join(workdir, "write.trace")
    traced = ["strace", "-f", "-qq", "-ttt", "-s", "0", "-e", "trace=write", "-e", "signal=none"]
    traced += ["--seccomp-bpf"] if args.seccomp else []
    program = Program(traced + ["-o", trace_path, binary], workdir, args.ambiguous_width)
    try:
        start_game(program, "the traced run")
        start = time.monotonic()
        program.pump(3.2)
        fall = (start, time.monotonic())
        schedule, length = alternating(20, 0.05, lambda k: 0.12)
        start = time.monotonic()
        program.pump(length + 0.2, schedule)
        keys = (start, time.monotonic())
        program.press("\x1b")
        program.pump(0.5)
        program.press("x")
        program.finish()
        bursts = bursts_of(program.chunks)
        classify(bursts)
        if not os.path.exists(trace_path):
            return None
        read_trace(trace_path, bursts, program.clock_offset)
        return {"fall": [b for b in in_phase(bursts, fall) if b.kind == "fall"],
                "moves": [b for b in in_phase(bursts, keys) if b.kind == "move"]}
    except RuntimeError:
        return None
    finally:
        if program.alive():
            program.finish()
        shutil.rmtree(workdir, ignore_errors=True)


def ncurses_bytes(replay, bursts):
    """What ncurses writes for the same screens, in the same order: bytes per fall and per move."""
    from game_bursts import frames
    if not replay:
        return None
    done = subprocess.run([replay, "xterm-256color", str(ROWS), str(COLS)], input=frames(bursts), capture_output=True,
                          text=True)
    if done.returncode != 0:
        return None
    sizes = {"fall": [], "move": []}
    for line in done.stdout.splitlines():
        name, size = line.rsplit(" ", 1)
        kind = name.rsplit("-", 1)[0]
        if kind in sizes:
            sizes[kind].append(int(size))
    return sizes


# ---- the peers


def play_peer(argv, args, rng, user, peer):
    """A peer game, measured like the game: its menu, untouched steps, paused, keys."""
    workdir = tempfile.mkdtemp(prefix="yunjie-peer-")
    os.chmod(workdir, 0o777)
    program = Program(argv, workdir, args.ambiguous_width, user=user)
    phases = Phases(program)
    figures = {}
    try:
        program.wait_quiet(0.5, 5.0)
        figures["wakes"] = {"menu": wakes_per_second(phases.measure("menu", args.idle_seconds))}
        for key in peer.start:
            program.press(key)
            program.pump(0.3)
        phases.measure("untouched", args.fall_seconds)
        program.press(peer.pause)
        program.pump(0.3)
        figures["wakes"]["paused"] = wakes_per_second(phases.measure("paused", args.idle_seconds))
        program.press(peer.unpause)
        program.pump(0.5)
        schedule, length = alternating(args.presses, 0.05, lambda k: rng.uniform(0.05, 0.25), peer.left, peer.right)
        phases.measure("latency", length + 0.2, schedule)
        schedule, length = alternating(int(args.hold_seconds * 30), 0.0, lambda k: 1 / 30, peer.left, peer.right)
        phases.measure("hold 30", length, schedule)
    finally:
        program.finish(limit=0.2)
        shutil.rmtree(workdir, ignore_errors=True)
    bursts = bursts_of(program.chunks)
    spans = phases.spans
    figures.update(untouched_figures(spans["untouched"], bursts))
    figures["latency"] = [v for v in latencies(program.keys_in(spans["latency"]), program.chunks) if v is not None]
    figures["cpu_per_key"] = per_key_cpu(spans["hold 30"])
    figures["move_bytes"] = [len(b.data) for b in answers(program.keys_in(spans["latency"]), bursts)]
    return figures


# ---- the report


def ratio(ours, reference):
    if ours is None or reference in (None, 0):
        return "-"
    return f"{ours / reference:.2f} x"


def fmt(value, scale=1.0, digits=1, unit=""):
    return "-" if value is None else f"{value * scale:.{digits}f}{unit}"


def show(run, game, refs, peers, traced, csi, ncurses):
    names = [p.name for p in PEERS if p.name in peers]
    header = ["figure", "yunjie", "reference", "ratio"] + names
    rows = []

    def peer_values(get):
        return [get(peers[name]) for name in names]

    us = 1e6
    rows.append(["CPU per gravity step, untouched (us)", fmt(game["cpu_per_step"], us, 0),
                 "bare poll+write " + fmt(refs["poll"].get("cpu_per_step"), us, 0),
                 ratio(game["cpu_per_step"], refs["poll"].get("cpu_per_step"))]
                + peer_values(lambda p: fmt(p.get("cpu_per_step"), us, 0)))
    for place in ("paused", "menu", "help page"):
        rows.append([f"wake-ups a second, {place}", fmt(game["wakes"][place], digits=2), "", ""]
                    + peer_values(lambda p: fmt(p.get("wakes", {}).get(place), digits=2)))
    rows.append(["CPU per key, arrows at 30/s (us)", fmt(game["cpu_per_key"], us, 0),
                 "bare poll+read+write " + fmt(refs["pollread"].get("cpu_per_key"), us, 0),
                 ratio(game["cpu_per_key"], refs["pollread"].get("cpu_per_key"))]
                + peer_values(lambda p: fmt(p.get("cpu_per_key"), us, 0)))
    rows.append(["  the same beside bare read+write (us)", fmt(game["cpu_per_key"], us, 0),
                 "bare read+write " + fmt(refs["read"].get("cpu_per_key"), us, 0),
                 ratio(game["cpu_per_key"], refs["read"].get("cpu_per_key"))] + [""] * len(names))
    for name, seconds in game["first_piece"].items():
        rows.append([f"first piece at row 0, {name} (s)", fmt(seconds, digits=3), "a step " +
                     fmt(median(game["interval"]), digits=3), ratio(seconds, median(game["interval"]))]
                    + [""] * len(names))
    rest, expected = game["after_pause"]
    rows.append(["next fall after a pause begun 0.2 s after a fall (s)", fmt(rest, digits=3),
                 "rest of the countdown " + fmt(expected, digits=3), ratio(rest, expected)] + [""] * len(names))
    rows.append(["fall interval, untouched (s)", spread(game["interval"], digits=3), "", ""]
                + peer_values(lambda p: fmt(median(p.get("interval", [])), digits=3)))
    for hold in game["holds"]:
        rows.append([f"fall interval, key held at {hold['rate']}/s (s)", spread(hold["interval"], digits=3),
                     "untouched " + fmt(median(game["interval"]), digits=3),
                     ratio(median(hold["interval"]), median(game["interval"]))] + [""] * len(names))
    rows.append(["key to output, median (ms)", fmt(median(game["latency"]), 1e3, 3),
                 "cat " + fmt(median(refs["cat"].get("latency", [])), 1e3, 3),
                 ratio(median(game["latency"]), median(refs["cat"].get("latency", [])))]
                + peer_values(lambda p: fmt(median(p.get("latency", [])), 1e3, 3)))
    rows.append(["  bare read+write, median (ms)", fmt(median(refs["read"].get("latency", [])), 1e3, 3), "", ""]
                + [""] * len(names))
    nc = ncurses or {"fall": [], "move": []}
    rows.append(["bytes per gravity step", fmt(median(game["step_bytes"]), digits=0),
                 "ncurses " + fmt(median(nc["fall"]), digits=0), ratio(median(game["step_bytes"]), median(nc["fall"]))]
                + peer_values(lambda p: fmt(median(p.get("step_bytes", [])), digits=0)))
    rows.append(["bytes per sideways move", fmt(median(game["move_bytes"]), digits=0),
                 "ncurses " + fmt(median(nc["move"]), digits=0), ratio(median(game["move_bytes"]), median(nc["move"]))]
                + peer_values(lambda p: fmt(median(p.get("move_bytes", [])), digits=0)))
    if traced:
        rows.append(["write() per gravity step / per move", f"{fmt(median([b.writes for b in traced['fall']]), digits=0)}"
                     f" / {fmt(median([b.writes for b in traced['moves']]), digits=0)}", "", ""] + [""] * len(names))
    if csi:
        rows.append(["right arrow sent as ESC [ C", csi, "", ""] + [""] * len(names))
    rows.append(["exit code", str(game["exit"]), "", ""] + [""] * len(names))

    print(f"\nrun {run}  (arrows sent as {game['arrow_form']}; peers as {PEER_USER}: {', '.join(names) or 'none'})")
    widths = [max(len(str(row[i])) for row in rows + [header]) for i in range(len(header))]
    for row in [header] + rows:
        print("  " + "  ".join(str(cell).ljust(width) for cell, width in zip(row, widths)))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary", help="the yunjie executable")
    parser.add_argument("--refs", metavar="DIR", help="where the bare_* programs and ncurses_replay are")
    parser.add_argument("--runs", type=int, default=1, help="timed runs (default 1)")
    parser.add_argument("--fall-seconds", type=float, default=8.0, help="untouched fall (default 8)")
    parser.add_argument("--idle-seconds", type=float, default=4.0, help="paused, menu, help page (default 4)")
    parser.add_argument("--presses", type=int, default=60, help="key presses for the latency (default 60)")
    parser.add_argument("--hold-seconds", type=float, default=3.0, help="time a key is held (default 3)")
    parser.add_argument("--hold-rates", type=lambda text: [int(r) for r in text.split(",")], default=[30, 60],
                        help="auto-repeat rates held, presses a second (default 30,60)")
    parser.add_argument("--ambiguous-width", type=int, choices=(1, 2), default=1,
                        help="columns the terminal gives to the piece glyph (default 1)")
    parser.add_argument("--no-peers", action="store_true", help="skip bastet and tint")
    parser.add_argument("--no-strace", action="store_true", help="skip the write() count under strace")
    parser.add_argument("--no-seccomp", dest="seccomp", action="store_false",
                        help="trace without strace's --seccomp-bpf filter")
    parser.add_argument("--seed", type=int, default=1, help="seed of the irregular key spacing")
    args = parser.parse_args()

    binary = os.path.abspath(args.binary)
    if not os.access(binary, os.X_OK):
        print(f"pty_bench: {binary} is not an executable", file=sys.stderr)
        return 1
    missing = ensure_packages()
    if "python3-pyte" in missing:
        print("pty_bench: python3-pyte is not installed (the terminal model); run as root to install it",
              file=sys.stderr)
        return 1
    import terminal_screen
    terminal_screen.set_ambiguous_width(args.ambiguous_width)
    refs_dir = os.path.abspath(args.refs) if args.refs else None

    def ref(name):
        path = os.path.join(refs_dir, name) if refs_dir else None
        return path if path and os.access(path, os.X_OK) else None

    print(f"yunjie pty benchmark: {binary}")
    load = ", ".join(f"{v:.1f}" for v in os.getloadavg())
    print(f"machine: {os.uname().machine}, {os.cpu_count()} CPUs (nproc), load {load}, "
          f"{time.strftime('%Y-%m-%d %H:%M')}")
    peers_to_run = [] if args.no_peers else [p for p in PEERS if os.access(p.argv[0], os.X_OK)]
    if not args.no_peers and len(peers_to_run) < len(PEERS):
        print(f"peers not installed: {', '.join(p.name for p in PEERS if p not in peers_to_run)}")
    user = PEER_USER if os.geteuid() == 0 else None

    traced = None
    if not args.no_strace and shutil.which("strace"):
        traced = play_traced(binary, args)
        if traced is None and args.seccomp:  # an strace or a kernel without the seccomp filter
            args.seccomp = False
            traced = play_traced(binary, args)
    csi = check_csi_arrow(binary, args)

    rng = random.Random(args.seed)
    for run in range(1, args.runs + 1):
        references = {"cat": ["sh", "-c", "stty raw -echo && exec cat"]}
        for name, program in (("poll", "bare_poll_write"), ("read", "bare_read_write"),
                              ("pollread", "bare_poll_read_write")):
            if ref(program):
                references[name] = [ref(program)]
        try:
            game, refs = play_game(binary, args, rng, references)
        except RuntimeError as error:
            print(f"pty_bench: {error}", file=sys.stderr)
            return 1
        refs = {name: refs.get(name, {}) for name in ("poll", "read", "pollread", "cat")}
        peers = {p.name: play_peer(p.argv, args, rng, user, p) for p in peers_to_run}
        show(run, game, refs, peers, traced if run == 1 else None, csi if run == 1 else None,
             ncurses_bytes(ref("ncurses_replay"), game["bursts"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
