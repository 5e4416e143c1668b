#!/usr/bin/env python3
"""Smoke test of the Windows build: yunjie.exe under Wine, in a tmux pane and in Wine's console window.

The game runs under the console reader (tests/wine/console_reader.cpp), a program of ours in the
same console that starts the game, reads the console's cells back as it runs, puts keys into the
console's input when the test asks, and reads the console's title, buffer and window once the game
has ended. A Wine prefix made once is shared by the runs, on a display of its own (Xvfb), as on a
desktop.

In a tmux pane (through the end-to-end tests' harness, tests/e2e/tmux_harness.py), Wine's console
draws its cells in the terminal it was started from; its window never shows:

- play, 110 x 30: the start screen, its menu items, its box and its title art in their columns on a
  black background, as tmux shows them (the items of tests/e2e/screens.py); keys without a character
  (arrows, F5, Delete) at the menu's prompt enter nothing into the typed line, so that 1 and Enter
  start a game; the game screen with the cursor hidden, the walls, the panel and the footer in their
  columns on black; the left arrow moves the falling piece (■); R goes back to the start screen; in
  a new game ESC shows the end screen, and a key ends the game with exit code 0 and the cursor
  shown; the console's title, buffer and window are as before;
- Ctrl-C during play in a cooked terminal: exit code 130, the cursor shown, and the console's title
  and its size as before the game;
- a pane of 80 x 24, smaller than any of the game's screens: the notice of the size needed on its
  last row, both on the start screen and during play, and what does not fit left out; during play
  the piece stands still and a move waits (Wine's console does not grow with the terminal), while
  R acts at once, and Ctrl-C, in a cooked terminal, ends the game with the console's title and size
  as before.

In Wine's console window (wineconsole, on the display), the window shows the cells: the start
screen's items and the game screen's panel, walls and footer in their columns, read back from the
cells; menu choice 4 on the start screen, whose window is wider than the console's own buffer, ends
the game with exit code 0 and the console's buffer and window as before.

How Wine's console holds the game's text: each character in one cell, where a code page 936 console
on Windows gives a double-byte character two. In its window the game writes a blank after each such
character; in a terminal, which draws a wide character in two columns by itself, a zero-width space
after a wide character and a blank after one of ambiguous width (■ ● ▽ ← →), which a UTF-8 terminal
draws in one column. Either way every character stands in the cells the game gives it, and the cells
are read as the game's own bytes: a double-byte character and what follows it as its two GBK bytes.

Usage: smoke.py [path/to/yunjie.exe] [path/to/console_reader.exe]
(the reader is tests/console_reader.exe beside the game unless it is named, as for a game unpacked from its zip)
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unicodedata

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "e2e"))
from tmux_harness import POLL_SECONDS, SIZE_NOTICE, Failure, Game, Screen, check, run_tests  # noqa: E402
from screens import (END_SCREEN, GAME_FREE, START_FREE, START_SCREEN, game_screen,  # noqa: E402
                     screen_faults)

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


ZERO_WIDTH_SPACE = "\u200b"
# What shows the console's cells.
WINDOW, TERMINAL = "Wine's console window", "a terminal"


def console_row(text, view):
    """A row of cells as the game's GBK bytes, a byte a column: a double-byte character and what
    follows it (a blank in Wine's window; in a terminal a zero-width space after a wide character,
    a blank after one of ambiguous width) as its two bytes; one without it, out of the game's
    columns, as "?"."""
    row = b""
    i = 0
    while i < len(text):
        try:
            code = text[i].encode("gbk")
        except UnicodeEncodeError:
            code = b"?"
        if len(code) == 2:
            wide = unicodedata.east_asian_width(text[i]) in ("W", "F")
            follower = ZERO_WIDTH_SPACE if view == TERMINAL and wide else " "
            if i + 1 < len(text) and text[i + 1] == follower:
                i += 1
            else:
                code = b"?"
        row += code
        i += 1
    return row


class Cells:
    """The console's window as the reader last read it: rows of the game's bytes."""

    def __init__(self, text, view):
        self.rows = [console_row(line, view) for line in text.split("\n")[:-1]]
        self.height = len(self.rows)
        self.width = max((len(row) for row in self.rows), default=0)

    def row(self, r):
        return self.rows[r] if 0 <= r < self.height else b""

    def text(self):
        return "\n".join(row.decode("gbk", errors="replace") for row in self.rows)


    def item_faults(self, items):
        """The items (row, column, colour, text) whose text is not in its columns; colours are not read."""
        faults = []
        for row, col, _, text in items:
            want = text.encode("gbk")
            got = self.row(row)[col:col + len(want)]
            if got != want:
                faults.append("(%d, %d): expected %r, the cells hold %r" %
                              (row, col, text, got.decode("gbk", errors="replace")))
        return faults


def read_cells(game):
    try:
        with open(game.reader_out + ".cells", encoding="utf-8", errors="replace") as f:
            return Cells(f.read(), game.view)
    except FileNotFoundError:
        return Cells("", game.view)


def wait_cells(game, predicate, what, timeout):
    deadline = time.monotonic() + timeout
    while True:
        cells = read_cells(game)
        if predicate(cells):
            return cells
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for %s; the console's cells:\n%s" % (what, cells.text()))
        time.sleep(POLL_SECONDS * 3)


def terminal_screen(game):
    """The pane as tmux shows it, colours included; a zero-width space, which tmux keeps with the
    character before it, takes no column."""
    width, height = game.size()
    text = game.tmux("capture-pane", "-p", "-e", "-N", "-t", "game")
    game.last_screen = Screen(text.replace(ZERO_WIDTH_SPACE, ""), width, height)
    return game.last_screen


def background_faults(screen, width, height):
    """The cells of the top-left width x height area not on a black background."""
    other = [(r, c, screen.cell(r, c).bg) for r in range(height) for c in range(width) if screen.cell(r, c).bg != 0]
    return ["%d cell(s) not on black, first (row, column, background) %s" % (len(other), other[:6])] if other else []


def wait_pane(game, faults, what, timeout=WAIT_SECONDS):
    """Waits until faults(screen) finds nothing in the pane; fails with what it found last."""
    deadline = time.monotonic() + timeout
    while True:
        found = faults(terminal_screen(game))
        if not found:
            return
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for %s:\n  %s" % (what, "\n  ".join(found)))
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


def start_display():
    """An X display of its own for Wine's windows: (the Xvfb process, its name ":N")."""
    read_end, write_end = os.pipe()
    process = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-screen", "0",
                                "1280x1024x24"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end, "rb") as numbers:  # the display's number once it is ready; nothing if it ends
        number = numbers.readline().strip().decode()
    if not number:
        process.wait()
        raise OSError("Xvfb started no display")
    return process, ":" + number


class WindowGame:
    """The game under the reader in Wine's console window, which wineconsole opens on the display.

    Keys go to it through the reader; the game's working directory is a folder of its own."""

    def __init__(self, exe, reader, env, out):
        self.reader_out = out
        self.view = WINDOW
        self.work = out + ".work"
        os.mkdir(self.work)
        self.process = subprocess.Popen(["wineconsole", reader, out, os.path.abspath(exe)], env=env, cwd=self.work,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)

    def keys(self, *names):
        """Enter, Esc, Left, Right, Up, Down, or single characters."""
        with open(self.reader_out + ".keys", "a", encoding="utf-8") as f:
            f.write("".join(name + "\n" for name in names))

    def wait_exit(self, timeout):
        """The game's exit code, once the reader has seen it end."""
        deadline = time.monotonic() + timeout
        while not os.path.exists(self.reader_out + ".end"):
            check(time.monotonic() < deadline, "the game did not end within %d s" % timeout)
            time.sleep(POLL_SECONDS * 3)
        return int(console_after(self).get("exit", "-1"))

    def __enter__(self):
        return self

    def __exit__(self, kind, value, tb):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        return False


class Wine:
    """A Wine prefix of its own, made once and shared by the runs, on a display of its own."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="yunjie-wine-")
        self.env = {"WINEPREFIX": os.path.join(self.dir, "prefix"), "WINEDEBUG": "-all"}
        self.runs = 0
        # The server and the desktop it starts take the display from the first program.
        self.display, self.env["DISPLAY"] = start_display()
        try:
            self._boot()
        except (subprocess.SubprocessError, OSError):
            subprocess.run(["wineserver", "-k"], env=dict(os.environ, **self.env), capture_output=True)
            self.display.terminate()
            self.display.wait()
            shutil.rmtree(self.dir, ignore_errors=True)
            raise

    def _boot(self):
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
        game.view = TERMINAL
        return game

    def window_game(self, exe, reader):
        self.runs += 1
        env = dict({k: v for k, v in os.environ.items() if not k.startswith("LC_")}, **self.env)
        return WindowGame(exe, reader, env, os.path.join(self.dir, "run%d" % self.runs))

    def close(self):
        subprocess.run(["wineserver", "-k"], env=dict(os.environ, **self.env), capture_output=True)
        self.display.terminate()
        self.display.wait()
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
        # What the terminal shows: every item in its columns, in its colour, on black.
        wait_pane(game, lambda s: screen_faults(s, START_SCREEN, START_FREE) + background_faults(s, 110, 30),
                  "the start screen in the terminal", START_SECONDS)
        wait_cells(game, start_screen_shown, "the start screen's Chinese text in the console", WAIT_SECONDS)
        # Keys without a character enter nothing into the menu's typed line.
        game.keys("Down", "Left", "Up", "F5", "DC")
        game.type("1")
        wait_pane(game, lambda s: [] if s.text(21, 44, 5) == "[ 1 ]" else ["the answer shows %r" % s.text(21, 44, 5)],
                  "the menu's answer 1 alone in its brackets")
        enter(game)
        wait_cells(game, game_screen_shown, "the game screen", WAIT_SECONDS)
        check(not game.cursor()[2], "the cursor shows during play")
        row, col, title = PANEL_TITLE
        wait_cells(game, lambda c: c.row(row)[col:col + len(title)] == title and c.row(FOOTER_ROW).rstrip() == FOOTER,
                   "the panel's %s at row %d, column %d and the footer in its columns" %
                   (title.decode("gbk"), row, col), WAIT_SECONDS)
        wait_pane(game, lambda s: screen_faults(s, game_screen(), GAME_FREE) + background_faults(s, 60, 30),
                  "the game screen in the terminal")

        def leftmost(cells):
            found = piece_cells(cells)
            return min(c for _, c in found) if found else None

        start_col = leftmost(wait_cells(game, leftmost, "a falling piece (■) in the well", WAIT_SECONDS))
        game.keys("Left")
        wait_cells(game, lambda c: leftmost(c) == start_col - 1, "the piece one cell further left", WAIT_SECONDS)

        game.type("r")
        wait_cells(game, start_screen_shown, "the start screen after R", WAIT_SECONDS)
        game.type("1")
        enter(game)
        wait_cells(game, game_screen_shown, "the game screen of a new game", WAIT_SECONDS)
        game.keys("Escape")
        wait_pane(game, lambda s: screen_faults(s, END_SCREEN), "the end screen after ESC")
        game.type("x")
        check_exit(game, 0, "ESC and a key")
        check_console_given_back(game, "ESC and a key")


def test_console_window(exe):
    with WINE.window_game(exe, READER) as game:
        wait_cells(game, lambda c: not c.item_faults(START_SCREEN), "the start screen in the window's cells",
                   START_SECONDS)
        game.keys("1", "Enter")
        wait_cells(game, lambda c: not c.item_faults(game_screen()), "the game screen in the window's cells",
                   WAIT_SECONDS)
        game.keys("r")
        wait_cells(game, start_screen_shown, "the start screen after R", WAIT_SECONDS)
        # The start screen's window is wider than the console's own buffer, which it must shrink to first.
        game.keys("4", "Enter")
        status = game.wait_exit(WAIT_SECONDS)
        check(status == 0, "menu choice 4 in the window ended with exit code %d, not 0" % status)
        check_console_given_back(game, "menu choice 4 in the window")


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
        run_tests([test_play, test_interrupt, test_small_window, test_console_window])
    finally:
        WINE.close()
    print("wine smoke test passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
