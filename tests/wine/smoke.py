#!/usr/bin/env python3
"""Smoke test of the Windows build: yunjie.exe under Wine, in a tmux pane.

The game runs through the end-to-end tests' tmux harness (tests/e2e/tmux_harness.py),
in a fresh Wine prefix shared by the runs, under the console reader
(tests/wine/console_reader.cpp), a program of ours in the same console that
starts the game and reads the console's cells back as it runs, and its title,
buffer and window once it has ended:

- play, 110 x 30: the start screen with its Chinese text; menu choice 1 gives the
  game screen with the cursor hidden, the panel's 云阶叠星谣 and the footer in their
  columns; the left arrow moves the falling piece (■); R goes back to the start
  screen; 4 ends with exit code 0 and the cursor shown; the console's title, buffer
  and window are as before;
- Ctrl-C during play in a cooked terminal: exit code 130, the cursor shown, and the
  console's title and its size as before the game;
- a pane of 80 x 24, smaller than any of the game's screens: the notice of the
  size needed on its last row, both on the start screen and during play, and
  what does not fit left out; during play the piece stands still and a move
  waits (Wine's console does not grow with the terminal), while R acts at
  once, and Ctrl-C, in a cooked terminal, ends the game with the console's
  title and size as before.

How Wine's console holds the game's text: each character in one cell, where a
code page 936 console on Windows gives a double-byte character two; the game
writes a blank after each such character, so that every character stands in
the columns the game gives it. The cells are read as the game's own bytes: a
double-byte character and the blank after it as its two GBK bytes.

Usage: smoke.py [path/to/yunjie.exe] [path/to/console_reader.exe]
(the reader is tests/console_reader.exe beside the game unless it is named, as for a game unpacked from its zip)
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "e2e"))
from tmux_harness import POLL_SECONDS, SIZE_NOTICE, Failure, Game, check, run_tests  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_EXE = os.path.join(ROOT, "build-win64", "yunjie.exe")

PIECE = "■".encode("gbk")  # a piece cell, two bytes
WALL = "●".encode("gbk")  # a wall or floor cell
WELL_ROWS = 28  # rows 0 to 27; the floor is row 28
WELL_FIRST_COL, WELL_LAST_COL = 1, 18  # well cell (r, c) is drawn at screen column 2c
PANEL_TITLE = (1, 42, " *云阶叠星谣*".encode("gbk"))
FOOTER_ROW = 29
FOOTER = "～(￣▽￣～)~ ～(￣▽￣～)~ ～(￣▽￣～)~ ～(￣▽￣～)~ ～(".encode("gbk")
READER_TITLE = "console reader"  # the title the reader sets before it starts the game
# Wine is slow to start in a fresh prefix.
START_SECONDS = 120
WAIT_SECONDS = 30


def console_row(text):
    """A row of cells as the game's GBK bytes, a byte a column: a double-byte character and the blank after
    it as its two bytes; one without that blank, out of the game's columns, as "?"."""
    row = b""
    i = 0
    while i < len(text):
        try:
            code = text[i].encode("gbk")
        except UnicodeEncodeError:
            code = b"?"
        if len(code) == 2:
            if i + 1 < len(text) and text[i + 1] == " ":
                i += 1
            else:
                code = b"?"
        row += code
        i += 1
    return row


class Cells:
    """The console's window as the reader last read it: rows of the game's bytes."""

    def __init__(self, text):
        self.rows = [console_row(line) for line in text.split("\n")[:-1]]
        self.height = len(self.rows)
        self.width = max((len(row) for row in self.rows), default=0)

    def row(self, r):
        return self.rows[r] if 0 <= r < self.height else b""

    def text(self):
        return "\n".join(row.decode("gbk", errors="replace") for row in self.rows)


def read_cells(game):
    try:
        with open(game.reader_out + ".cells", encoding="utf-8", errors="replace") as f:
            return Cells(f.read())
    except FileNotFoundError:
        return Cells("")


def wait_cells(game, predicate, what, timeout):
    deadline = time.monotonic() + timeout
    while True:
        cells = read_cells(game)
        if predicate(cells):
            return cells
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for %s; the console's cells:\n%s" % (what, cells.text()))
        time.sleep(POLL_SECONDS * 3)


def console_after(game):
    """What the reader found once the game had ended: {"before title": ..., "after buffer": ..., "exit": ...}."""
    with open(game.reader_out + ".end", encoding="utf-8", errors="replace") as f:
        text = f.read()
    state = {}
    for line in text.splitlines():
        words = line.split(" ", 2)
        if words[0] == "exit":
            state["exit"] = words[1]
        elif len(words) >= 2:
            state[words[0] + " " + words[1]] = words[2] if len(words) > 2 else ""
    return state


def check_console_given_back(game, what):
    state = console_after(game)
    check(state.get("after title") == READER_TITLE,
          "%s: the console's title is %r, not the %r it had" % (what, state.get("after title"), READER_TITLE))
    for part in ("buffer", "window"):
        check(state.get("after " + part) == state.get("before " + part),
              "%s: the console's %s is %s, not the %s it had" %
              (what, part, state.get("after " + part), state.get("before " + part)))


def start_screen_shown(cells):
    text = cells.text()
    return "开始游戏" in text and "请选择" in text and "云     阶     叠     星     谣" in text


def game_screen_shown(cells):
    return cells.row(WELL_ROWS).startswith(WALL * 20) and "分数" in cells.text()


def notice_shown(cells, cols, lines):
    notice = (SIZE_NOTICE % (cols, lines)).encode("gbk")
    return cells.height > 0 and cells.row(cells.height - 1).startswith(notice)


def piece_cells(cells):
    """The well cells (row, column) showing a piece cell."""
    found = set()
    for r in range(WELL_ROWS):
        row = cells.row(r)
        for c in range(WELL_FIRST_COL, WELL_LAST_COL + 1):
            if row[2 * c:2 * c + 2] == PIECE:
                found.add((r, c))
    return found


class Wine:
    """A Wine prefix of its own, made once and shared by the runs."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="yunjie-wine-")
        self.env = {"WINEPREFIX": os.path.join(self.dir, "prefix"), "WINEDEBUG": "-all"}
        self.runs = 0
        # The prefix made in the locale its game runs in (see Game): Wine names
        # the Unix files in the locale's character set.
        self.env["LANG"] = "C.UTF-8"
        boot_env = dict({k: v for k, v in os.environ.items() if not k.startswith("LC_")}, **self.env)
        # A server that stays until close(): one that ends with each game can
        # still be going away when the next game connects to it.
        os.makedirs(self.env["WINEPREFIX"])
        subprocess.run(["wineserver", "-p"], env=boot_env, check=True, timeout=60)
        subprocess.run(["wineboot", "--init"], env=boot_env, check=True, timeout=300,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def game(self, exe, reader, raw, width=110, height=30):
        # In a raw terminal every key reaches Wine's console at once; in a cooked one
        # Ctrl-C becomes the console's Ctrl-C event, and typed keys come line by line.
        self.runs += 1
        out = os.path.join(self.dir, "run%d" % self.runs)
        prefix = ["sh", "-c", 'stty raw -echo; exec "$@"', "sh"] if raw else []
        game = Game(exe, width=width, height=height, env=self.env, prefix=prefix + ["wine", reader, out])
        game.reader_out = out
        return game

    def close(self):
        subprocess.run(["wineserver", "-k"], env=dict(os.environ, **self.env), capture_output=True)
        shutil.rmtree(self.dir, ignore_errors=True)


WINE = None
READER = None


def enter(game):
    game.keys("-H", "0d")  # Enter reaches Wine as a carriage return


def check_exit(game, expected, what):
    status = game.wait_exit(WAIT_SECONDS)
    check(status == expected, "%s ended with exit code %d, not %d" % (what, status, expected))
    check(game.cursor()[2], "the cursor is hidden after %s" % what)


def test_play(exe):
    with WINE.game(exe, READER, raw=True) as game:
        wait_cells(game, start_screen_shown, "the start screen's Chinese text in the console", START_SECONDS)
        game.type("1")
        enter(game)
        wait_cells(game, game_screen_shown, "the game screen", WAIT_SECONDS)
        check(not game.cursor()[2], "the cursor shows during play")
        row, col, title = PANEL_TITLE
        wait_cells(game, lambda c: c.row(row)[col:col + len(title)] == title and c.row(FOOTER_ROW).rstrip() == FOOTER,
                   "the panel's %s at row %d, column %d and the footer in its columns" %
                   (title.decode("gbk"), row, col), WAIT_SECONDS)

        def leftmost(cells):
            found = piece_cells(cells)
            return min(c for _, c in found) if found else None

        start_col = leftmost(wait_cells(game, leftmost, "a falling piece (■) in the well", WAIT_SECONDS))
        game.keys("Left")
        wait_cells(game, lambda c: leftmost(c) == start_col - 1, "the piece one cell further left", WAIT_SECONDS)

        game.type("r")
        wait_cells(game, start_screen_shown, "the start screen after R", WAIT_SECONDS)
        game.type("4")
        enter(game)
        check_exit(game, 0, "menu choice 4")
        check_console_given_back(game, "menu choice 4")


def test_interrupt(exe):
    with WINE.game(exe, READER, raw=False) as game:
        wait_cells(game, start_screen_shown, "the start screen", START_SECONDS)
        game.type("1")
        game.keys("Enter")
        wait_cells(game, game_screen_shown, "the game screen", WAIT_SECONDS)
        game.keys("C-c")
        check_exit(game, 130, "Ctrl-C during play")
        check_console_given_back(game, "Ctrl-C during play")


def test_small_window(exe):
    # Wine's console takes the size, but its window no more than the terminal holds.
    with WINE.game(exe, READER, raw=False, width=80, height=24) as game:
        # A cooked terminal, for Ctrl-C at the end: typed keys reach the console with Enter.
        wait_cells(game, lambda c: notice_shown(c, 110, 30) and start_screen_shown(c),
                   "the start screen's menu above the notice", START_SECONDS)
        game.type("1")
        game.keys("Enter")

        def walls_shown(cells):
            return all(cells.row(r)[0:2] == WALL and cells.row(r)[38:40] == WALL for r in range(23))

        cells = wait_cells(game, lambda c: notice_shown(c, 60, 30) and walls_shown(c),
                           "the notice during play below the walls of rows 0-22", WAIT_SECONDS)
        beyond = [r for r in range(cells.height) if cells.row(r)[60:].strip()]
        check(not beyond, "text beyond the game's 60 columns on rows %s" % beyond)
        # While the window is too small the game stands still: the piece stays, a move (K) waits.
        held = piece_cells(wait_cells(game, piece_cells, "a falling piece in the small window", WAIT_SECONDS))
        game.type("K")
        game.keys("Enter")
        held_since = time.monotonic()
        while time.monotonic() - held_since < 1.6:
            check(piece_cells(read_cells(game)) == held, "the piece moved while the window was too small")
            time.sleep(0.1)
        # R, a way out, acts at once all the same.
        game.type("r")
        game.keys("Enter")
        wait_cells(game, lambda c: notice_shown(c, 110, 30) and start_screen_shown(c),
                   "the start screen after R in the small window", WAIT_SECONDS)
        game.type("1")
        game.keys("Enter")
        wait_cells(game, lambda c: notice_shown(c, 60, 30) and walls_shown(c), "the game again after R",
                   WAIT_SECONDS)
        # Wine's console does not grow with the terminal: Ctrl-C ends the game here.
        game.keys("C-c")
        check_exit(game, 130, "Ctrl-C in a small window")
        check_console_given_back(game, "Ctrl-C in a small window")


def main():
    exe = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_EXE
    global WINE, READER
    if len(sys.argv) > 2:
        READER = os.path.abspath(sys.argv[2])
    else:
        READER = os.path.join(os.path.dirname(os.path.abspath(exe)), "tests", "console_reader.exe")
    for needed in (exe, READER):
        if not os.path.isfile(needed):
            print("FAIL: no %s" % needed)
            return 1
    try:
        WINE = Wine()
    except (subprocess.SubprocessError, OSError) as failure:
        print("FAIL: no Wine prefix: %s" % failure)
        return 1
    try:
        sys.argv = [sys.argv[0], exe]
        run_tests([test_play, test_interrupt, test_small_window])
    finally:
        WINE.close()
    print("wine smoke test passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
