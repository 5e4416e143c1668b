"""Resizes of the tmux window on the menu, on a help page and during play, small terminals and 1 x 1."""

import time

from screens import (END_SCREEN, GAME_FREE, KEY_HELP, START_FREE, START_SCREEN, check_game_screen, check_screen,
                     check_small_screen, check_start_screen, game_screen, leave_with_escape, piece_at, start_screen,
                     wait_spawn, well_cells)
from tmux_harness import Game, check, run_tests

# tmux 3.3a lets a line written across the whole width of its alternate screen after a resize leak into the
# saved screen of the shell: after resizes the shell's screen is not checked.
SHELL_SCREEN_AFTER_RESIZES = False


def check_running(game, what):
    game.settle()
    check(not game.exited(), "the game ended (status %s) %s" % (game.status() if game.exited() else None, what))


def test_start_in_40x15_shows_the_notice_and_growing_shows_the_start_screen(binary):
    with Game(binary, width=40, height=15) as game:
        check_small_screen(game, START_SCREEN, START_FREE, (110, 30), "the start screen in 40 x 15")
        check_running(game, "in a 40 x 15 terminal")
        game.resize(110, 30)
        check_start_screen(game, "the start screen after growing to 110 x 30")
        game.line("4")
        game.check_restored(0, "answer 4 after starting small", shell_screen=SHELL_SCREEN_AFTER_RESIZES)


def test_resize_on_the_menu(binary):
    with Game(binary) as game:
        check_start_screen(game)
        game.type("9")  # an answer being typed stays through the resizes
        game.resize(80, 24)
        check_small_screen(game, start_screen("9"), START_FREE, (110, 30), "the start screen shrunk to 80 x 24")
        game.resize(1, 1)
        check_running(game, "after a resize to 1 x 1 on the menu")
        game.resize(130, 40)
        check_start_screen(game, "the start screen grown to 130 x 40", answer="9")
        game.resize(110, 30)
        check_start_screen(game, "the start screen back at 110 x 30", answer="9")
        game.keys("BSpace")
        game.type("4")
        check_start_screen(game, "the start screen with the answer 4 in place of the erased 9", answer="4")
        game.keys("Enter")
        game.check_restored(0, "answer 4 after the resizes", shell_screen=SHELL_SCREEN_AFTER_RESIZES)


def test_resize_on_a_help_page(binary):
    with Game(binary) as game:
        check_start_screen(game)
        game.line("2")
        check_screen(game, KEY_HELP, "the key-help page")
        game.resize(90, 25)
        check_small_screen(game, KEY_HELP, (), (100, 30), "the key-help page shrunk to 90 x 25")
        game.resize(1, 1)
        check_running(game, "after a resize to 1 x 1 on a help page")
        game.resize(100, 30)
        check_screen(game, KEY_HELP, "the key-help page at 100 x 30")
        game.keys("x")
        # The start screen needs 110 columns: in 100 it shows what fits and the notice.
        check_small_screen(game, START_SCREEN, START_FREE, (110, 30), "the start screen in the help page's 100 x 30")
        game.resize(110, 30)
        check_start_screen(game, "the start screen at 110 x 30 after the help page")
        game.line("4")
        game.check_restored(0, "answer 4 after the help page's resizes", shell_screen=SHELL_SCREEN_AFTER_RESIZES)


def test_resize_during_play(binary):
    with Game(binary) as game:
        check_start_screen(game)
        game.line("1")
        check_game_screen(game)
        kind, _ = wait_spawn(game)
        game.resize(50, 20)
        check_small_screen(game, game_screen(), GAME_FREE, (60, 30), "the game screen shrunk to 50 x 20")
        game.resize(1, 1)
        check_running(game, "after a resize to 1 x 1 during play")
        game.resize(60, 30)
        screen = check_game_screen(game, "the game screen back at 60 x 30")
        row = piece_at(well_cells(screen), kind, 0, 8)
        check(row is not None, "the falling piece is not on the screen after the resizes: %s" % well_cells(screen))
        game.resize(120, 35)
        check_game_screen(game, "the game screen in 120 x 35")
        # The game goes on: the piece keeps falling.
        game.wait_until(lambda s: (piece_at(well_cells(s), kind, 0, 8) or 0) > row, "the piece to fall on")
        leave_with_escape(game, "ESC and a key after the resizes", shell_screen=SHELL_SCREEN_AFTER_RESIZES)


def test_a_window_too_small_during_play_holds_the_piece(binary):
    # While the size notice shows, the piece stands where it was, for three falls' time and more, and a key
    # typed meanwhile waits; once the window fits, the game goes on from there.
    with Game(binary) as game:
        check_start_screen(game)
        game.line("1")
        check_game_screen(game)
        kind, _ = wait_spawn(game)
        game.resize(50, 20)
        screen = check_small_screen(game, game_screen(), GAME_FREE, (60, 30), "the game screen shrunk to 50 x 20")
        held_row = piece_at(well_cells(screen), kind, 0, 8)
        check(held_row is not None, "the falling piece does not show in the small window: %s" % well_cells(screen))
        game.keys("Down")  # waits until the window fits
        held_since = time.monotonic()
        while time.monotonic() - held_since < 1.6:
            row = piece_at(well_cells(game.screen()), kind, 0, 8)
            check(row == held_row, "the piece moved from row %s to %s %.1f s after the window became too small" %
                  (held_row, row, time.monotonic() - held_since))
            time.sleep(0.1)
        game.resize(60, 30)
        screen = check_game_screen(game, "the game screen back at 60 x 30")
        cells = well_cells(screen)
        row = piece_at(cells, kind, 0, 8)
        check(row in (held_row, held_row + 1, held_row + 2),
              "after the hold the piece is at row %s, not where it was held (%d) or one key's step and one fall "
              "lower: %s" % (row, held_row, cells))
        game.wait_until(lambda s: (piece_at(well_cells(s), kind, 0, 8) or 0) > row + 1, "the piece to fall on")
        leave_with_escape(game, "ESC and a key after the hold", shell_screen=SHELL_SCREEN_AFTER_RESIZES)


def test_in_an_80x24_window_that_keeps_its_size_esc_and_r_act_at_once(binary):
    # A terminal that ignores the size requests holds the game (the notice shows), but not its ways out: ESC
    # brings the end screen, shown as far as it fits, and a key ends the game; R brings the start screen back.
    with Game(binary, width=80, height=24) as game:
        game.wait_for("[1] [2] [3] [4]")
        game.line("1")
        check_small_screen(game, game_screen(), GAME_FREE, (60, 30), "the game screen in 80 x 24")
        game.keys("r")
        check_small_screen(game, START_SCREEN, START_FREE, (110, 30), "the start screen after R in 80 x 24")
        game.line("1")
        check_small_screen(game, game_screen(), GAME_FREE, (60, 30), "the game screen again in 80 x 24")
        game.keys("Escape")
        check_small_screen(game, END_SCREEN, (), (60, 30), "the end screen after ESC in 80 x 24", timeout=3)
        game.keys("x")
        status = game.wait_exit(timeout=3)
        check(status == 0, "ESC and a key in 80 x 24: exit status %d" % status)


if __name__ == "__main__":
    run_tests([
        test_start_in_40x15_shows_the_notice_and_growing_shows_the_start_screen,
        test_resize_on_the_menu,
        test_resize_on_a_help_page,
        test_resize_during_play,
        test_a_window_too_small_during_play_holds_the_piece,
        test_in_an_80x24_window_that_keeps_its_size_esc_and_r_act_at_once,
    ])
