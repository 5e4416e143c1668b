#!/usr/bin/env python3
"""Smoke test of the Windows build: yunjie.exe under Wine, in a tmux pane.

The game runs through the end-to-end tests' tmux harness (tests/e2e/tmux_harness.py),
in a fresh Wine prefix shared by the runs:

- play, 110 x 30: the start screen; menu choice 1 gives the game screen with the
  cursor hidden and the footer in place; the left arrow moves the falling piece;
  R goes back to the start screen; 4 ends with exit code 0 and the cursor shown;
- Ctrl-C during play in a cooked terminal: exit code 130 and the cursor shown;
- a pane of 80 x 24, smaller than any of the game's screens: the notice of the
  size needed on its last row, both on the start screen and during play, and
  what does not fit left out.

How Wine shows the console's text: Wine's console in a terminal sends each
byte of the game's GBK text as the Unicode character of the same number (one
Latin-1 character per byte), so each console cell is one pane column. tmux does
not display the bytes 0x80-0x9F, which come out as C1 control characters: a GBK
character with such a trail byte (the footer's ▽, A8 8C) shows as its lead byte
alone, and the rest of its row moves one column left. They are not lost: the
raw stream the pane's terminal receives (tmux pipe-pane) holds every byte,
mapped U+0000-U+00FF back to bytes and decoded from GBK. So the screen is read
with capture-pane where positions matter, and the footer is checked in both.

Usage: smoke.py [path/to/yunjie.exe]
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "e2e"))
from tmux_harness import SIZE_NOTICE, Game, check, run_tests  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_EXE = os.path.join(ROOT, "build-win64", "yunjie.exe")

PIECE = "■".encode("gbk")  # a piece cell, two bytes
WALL = "●".encode("gbk")  # a wall or floor cell
WELL_ROWS = 28  # rows 0 to 27; the floor is row 28
WELL_FIRST_COL, WELL_LAST_COL = 1, 18  # well cell (r, c) is drawn at screen column 2c
FOOTER_ROW = 29
FOOTER = "～(￣▽￣～)~ ～(￣▽￣～)~ ～(￣▽￣～)~ ～(￣▽￣～)~ ～(".encode("gbk")
# Wine is slow to start in a fresh prefix.
START_SECONDS = 120
WAIT_SECONDS = 30


def console_bytes(text):
    """Pane text as the console's bytes: U+0000-U+00FF are bytes; anything else (a title) in GBK."""
    return b"".join(bytes([ord(ch)]) if ord(ch) < 0x100 else ch.encode("gbk", errors="replace") for ch in text)


def without_c1(data):
    """Bytes as tmux displays them: without 0x80-0x9F."""
    return bytes(b for b in data if not 0x80 <= b <= 0x9F)


def rows_of(screen):
    """The pane's rows as console bytes, one per cell."""
    return [console_bytes(screen.text(r, 0, screen.width)) for r in range(screen.height)]


def text_of(screen):
    return "\n".join(row.decode("gbk", errors="replace") for row in rows_of(screen))


def raw_text(game):
    """The pane's raw stream as GBK text."""
    return console_bytes(game.raw_output().decode("utf-8", errors="replace")).decode("gbk", errors="replace")


def start_screen_shown(screen):
    text = text_of(screen)
    return "开始游戏" in text and "请选择" in text


def game_screen_shown(screen):
    rows = rows_of(screen)
    return rows[WELL_ROWS].startswith(WALL * 20) and "分数" in text_of(screen)


def notice_shown(screen, cols, lines):
    notice = (SIZE_NOTICE % (cols, lines)).encode("gbk")
    return rows_of(screen)[screen.height - 1].startswith(notice)


def piece_cells(screen):
    """The well cells (row, column) showing a piece cell."""
    cells = set()
    for r, row in enumerate(rows_of(screen)[:WELL_ROWS]):
        for c in range(WELL_FIRST_COL, WELL_LAST_COL + 1):
            if row[2 * c:2 * c + 2] == PIECE:
                cells.add((r, c))
    return cells


class Wine:
    """A Wine prefix of its own, made once and shared by the runs."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="yunjie-wine-")
        self.env = {"WINEPREFIX": os.path.join(self.dir, "prefix"), "WINEDEBUG": "-all"}
        subprocess.run(["wineboot", "--init"], env=dict(os.environ, **self.env), check=True, timeout=300,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def game(self, exe, raw, width=110, height=30):
        # In a raw terminal every key reaches Wine's console at once; in a cooked one
        # Ctrl-C becomes the console's Ctrl-C event, and typed keys come line by line.
        prefix = ["sh", "-c", 'stty raw -echo; exec "$@"', "sh"] if raw else []
        return Game(exe, width=width, height=height, env=self.env, prefix=prefix + ["wine"], raw_log=True)

    def close(self):
        subprocess.run(["wineserver", "-k"], env=dict(os.environ, **self.env), capture_output=True)
        shutil.rmtree(self.dir, ignore_errors=True)


WINE = None


def enter(game):
    game.keys("-H", "0d")  # Enter reaches Wine as a carriage return


def check_exit(game, expected, what):
    status = game.wait_exit(WAIT_SECONDS)
    check(status == expected, "%s ended with exit code %d, not %d" % (what, status, expected))
    check(game.cursor()[2], "the cursor is hidden after %s" % what)


def test_play(exe):
    with WINE.game(exe, raw=True) as game:
        game.wait_until(start_screen_shown, "the start screen", START_SECONDS)
        game.type("1")
        enter(game)
        game.wait_until(game_screen_shown, "the game screen", WAIT_SECONDS)
        check(not game.cursor()[2], "the cursor shows during play")

        # Wine's console may still be sending the screen to the terminal.
        game.wait_until(lambda s: rows_of(s)[FOOTER_ROW].rstrip() == without_c1(FOOTER),
                        "the footer, as tmux shows it without the bytes 0x80-0x9F", WAIT_SECONDS)
        check(FOOTER.decode("gbk") in raw_text(game), "the footer with its ▽ is not in the pane's raw stream")

        def leftmost(screen):
            cells = piece_cells(screen)
            return min(col for _, col in cells) if cells else None

        start_col = leftmost(game.wait_until(leftmost, "a falling piece", WAIT_SECONDS))
        game.keys("Left")
        game.wait_until(lambda s: leftmost(s) == start_col - 1, "the piece one cell further left", WAIT_SECONDS)

        game.type("r")
        game.wait_until(start_screen_shown, "the start screen after R", WAIT_SECONDS)
        game.type("4")
        enter(game)
        check_exit(game, 0, "menu choice 4")


def test_interrupt(exe):
    with WINE.game(exe, raw=False) as game:
        game.wait_until(start_screen_shown, "the start screen", START_SECONDS)
        game.type("1")
        game.keys("Enter")
        game.wait_until(game_screen_shown, "the game screen", WAIT_SECONDS)
        game.keys("C-c")
        check_exit(game, 130, "Ctrl-C during play")


def test_small_window(exe):
    # Wine's console takes the size, but its window no more than the terminal holds.
    with WINE.game(exe, raw=True, width=80, height=24) as game:
        # Wine's console may still be sending the screen to the terminal: each check waits.
        game.wait_until(lambda s: notice_shown(s, 110, 30) and start_screen_shown(s),
                        "the start screen's menu above the notice", START_SECONDS)
        game.type("1")
        enter(game)

        def walls_shown(screen):
            return all(row[0:2] == WALL and row[38:40] == WALL for row in rows_of(screen)[:23])

        screen = game.wait_until(lambda s: notice_shown(s, 60, 30) and walls_shown(s),
                                 "the notice during play below the walls of rows 0-22", WAIT_SECONDS)
        check(not screen.blank_outside(60, 24), "text beyond the game's 60 columns: %r" % screen.blank_outside(60, 24))
        game.type("r")
        game.wait_until(lambda s: notice_shown(s, 110, 30), "the notice on the start screen after R", WAIT_SECONDS)
        game.type("4")
        enter(game)
        check_exit(game, 0, "menu choice 4 in a small window")


def main():
    exe = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_EXE
    if not os.path.isfile(exe):
        print("FAIL: no %s" % exe)
        return 1
    global WINE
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
