"""Record files of 4 GiB, nearly all hole, measured beside small ones in the same run: the time from menu
answer 1 to the game screen, and the game's peak memory (VmHWM) at that moment. Each figure is given with
its ratio to the small files' (the same build, the same machine, the same minute).

Usage: huge_records.py path/to/yunjie [runs]"""

import os
import statistics
import sys
import tempfile
import time

from pty_program import Program

SCORE_FILE = "云阶叠星谣记录.txt"
NAME_FILE = "云阶叠星谣记录名字.txt"
HUGE = 4 << 30
SCORE = bytes.fromhex("10 27 00 00")  # 10000
NAME = b"Wang" + bytes(46)
GAME_SCREEN = "分数:".encode()  # the side panel's score, drawn with the game screen

CASES = [
    ("small files", ()),
    ("4 GiB sparse score file", (SCORE_FILE,)),
    ("4 GiB sparse name file", (NAME_FILE,)),
    ("both 4 GiB sparse", (SCORE_FILE, NAME_FILE)),
]


def put_files(workdir, huge):
    for name, head in ((SCORE_FILE, SCORE), (NAME_FILE, NAME)):
        with open(os.path.join(workdir, name), "wb") as file:
            file.write(head)
            if name in huge:
                file.truncate(HUGE)


def peak_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def one_run(binary, huge):
    """(seconds from menu answer 1 to the game screen, peak KiB)."""
    with tempfile.TemporaryDirectory(prefix="yunjie-huge-") as workdir:
        put_files(workdir, huge)
        game = Program([os.path.abspath(binary)], workdir)
        try:
            if not game.wait_quiet(0.3, 10):
                raise RuntimeError("no start screen")
            first = len(game.chunks)
            answered = time.monotonic()
            game.press("1\r")
            if not game.pump_until(lambda: GAME_SCREEN in game.output_since(first), 120):
                raise RuntimeError("no game screen within 120 s")
            took = game.chunks[-1][0] - answered  # the chunk that brought the game screen
            peak = peak_kib(game.pid)
            game.press("\x1b")
            game.pump(0.3)
            game.press("x")
        finally:
            game.finish()
        return took, peak


def main():
    binary = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    results = {}
    for _ in range(runs):  # the cases interleaved, so that a slow moment of the machine hits all alike
        for what, huge in CASES:
            results.setdefault(what, []).append(one_run(binary, huge))
    base_time = statistics.median(t for t, _ in results[CASES[0][0]])
    base_peak = statistics.median(p for _, p in results[CASES[0][0]])
    print("Record files: menu answer 1 to the game screen, and peak memory (median of %d runs)" % runs)
    print("%-26s %12s %8s %12s %8s" % ("", "to screen", "ratio", "peak", "ratio"))
    for what, _ in CASES:
        took = statistics.median(t for t, _ in results[what])
        peak = statistics.median(p for _, p in results[what])
        print("%-26s %9.1f ms %7.2fx %8.1f MiB %7.2fx" % (what, took * 1000, took / base_time, peak / 1024,
                                                          peak / base_peak))


if __name__ == "__main__":
    main()
