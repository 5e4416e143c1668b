#!/usr/bin/env python3
"""Smoke test of the Windows build: yunjie.exe under Wine, in a tmux pane.

Runs the game in a 110 x 30 pane of a tmux server of its own (its own -L
socket, killed at the end), in a fresh Wine prefix: sees the start screen,
answers menu choice 1, sees the game screen, moves the falling piece left with
the arrow key, goes back to the start screen with R, leaves with 4 and checks
exit code 0 and a visible cursor. A second run in a cooked terminal starts a
game and ends it with Ctrl-C: exit code 130 and the cursor visible again.

Under Wine the game's GBK text reaches the terminal as Latin-1 characters, one
per byte: the captured screen, encoded back to Latin-1, gives the console's
bytes, one per cell, and decoded from GBK the text.

Usage: smoke.py [path/to/yunjie.exe]
"""

import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_EXE = os.path.join(ROOT, "build-win64", "yunjie.exe")
SOCKET = "yunjie-wine-smoke-%d" % os.getpid()

PIECE = "■".encode("gbk")  # a piece cell, two bytes
WALL = "●".encode("gbk")  # a wall or floor cell
WELL_ROWS = 28  # rows 0 to 27; the floor is row 28
WELL_FIRST_COL, WELL_LAST_COL = 1, 18  # well cell (r, c) is drawn at screen column 2c


class SmokeFailure(Exception):
    pass


class Wine:
    """A temporary Wine prefix and the tmux server that shows the game."""

    def __init__(self, exe):
        self.exe = os.path.abspath(exe)
        self.dir = tempfile.mkdtemp(prefix="yunjie-wine-")
        self.env = dict(os.environ, WINEPREFIX=os.path.join(self.dir, "prefix"), WINEDEBUG="-all")
        self.env.pop("TMUX", None)
        self.runs = 0

    def init_prefix(self):
        subprocess.run(["wineboot", "--init"], env=self.env, check=True, timeout=300,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def tmux(self, *args):
        result = subprocess.run(["tmux", "-L", SOCKET, *args], env=self.env, capture_output=True, timeout=30)
        if result.returncode != 0:
            raise SmokeFailure("tmux %s: %s" % (" ".join(args), result.stderr.decode(errors="replace").strip()))
        return result.stdout

    def start(self, raw):
        """Starts the game in a new 110 x 30 session; returns the session's name."""
        self.runs += 1
        name = "run%d" % self.runs
        work = os.path.join(self.dir, name)
        os.mkdir(work)
        exit_file = os.path.join(work, "exit-code")
        mode = "stty raw -echo; " if raw else ""
        command = "%swine %s; echo $? > %s; exec sleep 3600" % (mode, shlex.quote(self.exe), shlex.quote(exit_file))
        self.tmux("new-session", "-d", "-s", name, "-x", "110", "-y", "30", "-c", work, command)
        return name

    def exit_code(self, session):
        path = os.path.join(self.dir, session, "exit-code")
        if not os.path.exists(path):
            return None
        text = open(path).read().strip()
        return int(text) if text else None

    def cells(self, session):
        """The pane's rows as console bytes, one per cell."""
        captured = self.tmux("capture-pane", "-p", "-t", session).decode("utf-8", errors="replace")
        return [line.encode("latin-1", errors="replace") for line in captured.split("\n")]

    def text(self, session):
        return "\n".join(row.decode("gbk", errors="replace") for row in self.cells(session))

    def cursor_visible(self, session):
        return self.tmux("display-message", "-p", "-t", session, "#{cursor_flag}").strip() == b"1"

    def keys(self, session, *keys):
        self.tmux("send-keys", "-t", session, *keys)

    def close(self):
        subprocess.run(["tmux", "-L", SOCKET, "kill-server"], env=self.env, capture_output=True)
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True)
        shutil.rmtree(self.dir, ignore_errors=True)


def wait_for(what, check, timeout, describe=lambda: ""):
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise SmokeFailure("timed out waiting for %s\n%s" % (what, describe()))
        time.sleep(0.1)


def wait_for_exit(wine, session, screen):
    wait_for("the program's end", lambda: wine.exit_code(session) is not None, 30, screen)
    return wine.exit_code(session)


def piece_cells(rows):
    """The well cells (row, column) showing a piece cell."""
    cells = set()
    for r, row in enumerate(rows[:WELL_ROWS]):
        for c in range(WELL_FIRST_COL, WELL_LAST_COL + 1):
            if row[2 * c:2 * c + 2] == PIECE:
                cells.add((r, c))
    return cells


def start_screen_shown(text):
    return "开始游戏" in text and "请选择" in text


def game_screen_shown(rows, text):
    return len(rows) > WELL_ROWS and rows[WELL_ROWS].startswith(WALL * 20) and "分数" in text


def check_play(wine):
    session = wine.start(raw=True)
    screen = lambda: wine.text(session)
    wait_for("the start screen", lambda: start_screen_shown(screen()), 120, screen)
    print("ok: start screen shown")

    wine.keys(session, "-l", "1")
    wine.keys(session, "-H", "0d")  # Enter reaches Wine as a carriage return
    wait_for("the game screen", lambda: game_screen_shown(wine.cells(session), screen()), 30, screen)
    if wine.cursor_visible(session):
        raise SmokeFailure("the cursor shows during play")
    print("ok: menu choice 1 starts a game (cursor hidden)")

    def leftmost():
        cells = piece_cells(wine.cells(session))
        return min(col for _, col in cells) if cells else None

    start_col = wait_for("a falling piece", leftmost, 10, screen)
    wine.keys(session, "Left")
    wait_for("the piece one cell further left", lambda: leftmost() == start_col - 1, 5, screen)
    print("ok: the left arrow moves the piece from well column %d to %d" % (start_col, start_col - 1))

    wine.keys(session, "-l", "r")
    wait_for("the start screen after R", lambda: start_screen_shown(screen()), 30, screen)
    wine.keys(session, "-l", "4")
    wine.keys(session, "-H", "0d")
    code = wait_for_exit(wine, session, screen)
    if code != 0:
        raise SmokeFailure("menu choice 4 ended with exit code %d, not 0\n%s" % (code, screen()))
    wait_for("the cursor shown again", lambda: wine.cursor_visible(session), 5)
    print("ok: R goes back to the start screen; 4 ends with exit code 0 and the cursor shown")


def check_interrupt(wine):
    # In a raw terminal Wine's console swallows Ctrl-C; a cooked one turns it
    # into the console's Ctrl-C event. Typed keys then arrive line by line.
    session = wine.start(raw=False)
    screen = lambda: wine.text(session)
    wait_for("the start screen", lambda: start_screen_shown(screen()), 60, screen)
    wine.keys(session, "-l", "1")
    wine.keys(session, "Enter")
    wait_for("the game screen", lambda: game_screen_shown(wine.cells(session), screen()), 30, screen)
    wine.keys(session, "C-c")
    code = wait_for_exit(wine, session, screen)
    if code != 130:
        raise SmokeFailure("Ctrl-C ended with exit code %d, not 130" % code)
    wait_for("the cursor shown again", lambda: wine.cursor_visible(session), 5)
    print("ok: Ctrl-C during play ends with exit code 130 and the cursor shown")


def main():
    exe = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_EXE
    if not os.path.isfile(exe):
        print("FAIL: no %s" % exe)
        return 1
    wine = Wine(exe)
    try:
        wine.init_prefix()
        check_play(wine)
        check_interrupt(wine)
    except (SmokeFailure, subprocess.SubprocessError, OSError) as failure:
        print("FAIL: %s" % failure)
        return 1
    finally:
        wine.close()
    print("wine smoke test passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
