"""Play in a real terminal: the game screen, moves and turns, pause, ESC and R."""

import termios
import time

from screens import (END_SCREEN, FALLING_COLOUR, KIND_NAMES, SPAWN_COLUMN, check_colour, check_game_screen,
                     check_screen, check_start_screen, leave_with_escape, piece_at, placed, wait_spawn, well_cells)
from tmux_harness import Failure, ansi_colour, check, run_tests, Game


def start_game(game):
    check_start_screen(game)
    game.line("1")
    check_game_screen(game)
    return wait_spawn(game)


def preview_kind(screen):
    """The kind that the preview (well rows 4-7, columns 23-26, rotation 0) shows, and its cells' colours."""
    cells = {(row, col // 2) for row in range(4, 8) for col in range(46, 54, 2) if screen.cell(row, col).char == "■"}
    for kind in range(7):
        if cells == placed(kind, 0, 4, 23):
            return kind, {screen.cell(row, 2 * col).fg for row, col in cells}
    return None, cells


def wait_piece(game, kind, rotation, col, lowest_row, what):
    """Waits until the piece shows in that rotation and column, at lowest_row or below; returns its row."""
    screen = game.wait_until(lambda s: (piece_at(well_cells(s), kind, rotation, col, lowest_row) is not None),
                             "%s (%s in rotation %d at column %d, row %d or lower)" %
                             (what, KIND_NAMES[kind], rotation, col, lowest_row))
    return piece_at(well_cells(screen), kind, rotation, col, lowest_row)


def top_piece(screen):
    """(kind, box row) of a new piece in rotation 0 at the spawn column, from the well's top rows only."""
    cells = {cell for cell in well_cells(screen) if cell[0] < 12}
    for kind in range(7):
        for row in range(6):
            if cells == placed(kind, 0, row, SPAWN_COLUMN):
                return kind, row
    return None


def drop_until_new_piece(game):
    """Moves the piece down onto the floor with the down key and waits for the next piece; returns it."""
    game.keys(*["Down"] * 30)
    game.wait_until(lambda s: any(row >= 20 for row, _ in well_cells(s)), "the piece moved down to the floor")
    screen = game.wait_until(lambda s: top_piece(s) is not None, "the next piece after the drop")
    return top_piece(screen)


def start_game_without_o(game):
    """A game whose first piece is not the O, which turns onto its own cells: R and 1 until one comes."""
    kind, row = start_game(game)
    for _ in range(30):
        if kind != 5:
            return kind, row
        # The game seeds its pieces from the clock's second: a game set up in the same second would begin
        # with the same O.
        time.sleep(1.05)
        game.keys("R")
        kind, row = start_game(game)
    raise Failure("thirty games in a row began with an O")


def test_game_screen_texts_preview_and_colours(binary):
    with Game(binary) as game:
        kind, row = start_game(game)
        screen = game.screen()
        check(not game.cursor()[2], "the cursor shows during play")
        check_colour(screen, placed(kind, 0, row, SPAWN_COLUMN), FALLING_COLOUR[kind],
                     "the falling %s" % KIND_NAMES[kind])
        next_kind, colours = preview_kind(screen)
        check(next_kind is not None, "the preview shows no piece: cells %s" % (colours,))
        check(colours == {ansi_colour(FALLING_COLOUR[next_kind])},
              "the preview's %s shows in %s, expected colour %d" % (KIND_NAMES[next_kind], colours,
                                                                   FALLING_COLOUR[next_kind]))
        # The previewed kind falls next.
        following = drop_until_new_piece(game)
        check(following[0] == next_kind, "the preview showed %s but %s came next" %
              (KIND_NAMES[next_kind], KIND_NAMES[following[0]]))
        check_game_screen(game, "the game screen with the first piece locked")


def test_moves_and_turns(binary):
    with Game(binary) as game:
        kind, row = start_game_without_o(game)
        for keys, col in [(["Left"], 7), (["Right"], 8), (["Right", "Right"], 10), (["K"], 9), (["M"], 10)]:
            game.keys(*keys)
            row = wait_piece(game, kind, 0, col, row, "the piece after %s" % "+".join(keys))
        # Turns: each shows the next rotation in the same box column; four bring the start back.
        for rotation in (1, 2, 3, 0):
            game.keys("Space")
            row = wait_piece(game, kind, rotation, 10, row, "the piece after a turn")
            check_colour(game.screen(), placed(kind, rotation, row, 10), FALLING_COLOUR[kind], "the turned piece")
        # Down: eight presses move it eight rows at once, not row by row as it falls.
        seen = set()

        def moved_down(screen):
            now = piece_at(well_cells(screen), kind, 0, 10, row)
            if now is not None:
                seen.add(now)
            return now is not None and now >= row + 8

        game.keys(*["Down"] * 8)
        game.wait_until(moved_down, "the piece eight rows lower after eight presses of the down key")
        between = sorted(r for r in seen if row + 1 < r < row + 8)
        check(len(between) <= 1, "the piece passed rows %s on its way down: it fell, the down key did not move "
              "it" % between)


def test_game_mode_takes_every_key_and_keeps_ctrl_c(binary):
    # Keys one by one without echo, no flow control (Ctrl-S would stop the game's output), Ctrl-C a signal.
    with Game(binary) as game:
        kind, row = start_game(game)
        iflag, _, _, lflag = game.tty_modes()
        faults = ["%s %s during play" % (name, "on" if wanted_off else "off")
                  for name, flags, bit, wanted_off in [("IXON", iflag, termios.IXON, True),
                                                       ("ECHO", lflag, termios.ECHO, True),
                                                       ("ICANON", lflag, termios.ICANON, True),
                                                       ("ISIG", lflag, termios.ISIG, False)]
                  if bool(flags & bit) == wanted_off]
        check(not faults, "the terminal's modes: " + ", ".join(faults))
        game.keys("C-s")
        try:
            game.wait_until(lambda s: (piece_at(well_cells(s), kind, 0, SPAWN_COLUMN) or 0) > row + 1,
                            "the piece to fall on after Ctrl-S (the screen froze?)")
        finally:
            game.keys("C-q")  # the output flows again, should it have stopped
        leave_with_escape(game, "ESC and a key after Ctrl-S")


def test_pause_holds_everything_and_any_key_goes_on(binary):
    with Game(binary) as game:
        kind, row = start_game(game)
        game.keys("s")
        game.settle()
        held = game.screen().lines()
        deadline = time.monotonic() + 2.0
        while time.monotonic() < deadline:
            check(game.screen().lines() == held, "something moved during the pause")
            time.sleep(0.1)
        row = piece_at(well_cells(game.last_screen), kind, 0, SPAWN_COLUMN)
        game.keys("x")  # a key without meaning ends the pause
        row = wait_piece(game, kind, 0, SPAWN_COLUMN, row + 1, "the piece falling on after the pause")
        # The key that ends a pause acts as well: the left arrow moves the piece.
        game.keys("S")
        game.settle()
        game.keys("Left")
        wait_piece(game, kind, 0, SPAWN_COLUMN - 1, row, "the piece moved left by the key that ended the pause")


def test_esc_shows_the_end_screen_and_a_key_ends(binary):
    with Game(binary) as game:
        start_game(game)
        game.keys("Escape")
        check_screen(game, END_SCREEN, "the end screen after ESC")
        game.settle()
        check(not game.exited(), "the program ended before a key was pressed on the end screen")
        game.keys("q")
        game.check_restored(0, "a key on the end screen")


def test_alt_and_a_letter_changes_nothing(binary):
    # A terminal sends Alt and a letter as ESC and the letter in one go: neither the end screen nor a restart.
    with Game(binary) as game:
        kind, row = start_game(game)
        for key in ("M-r", "M-R", "M-s", "M-x"):
            game.keys(key)
        game.settle()
        screen = game.screen()
        check(not screen.contains("---游戏结束!---"), "Alt and a letter shows the end screen")
        check(not game.exited(), "the program ended after Alt and a letter")
        wait_piece(game, kind, 0, SPAWN_COLUMN, row + 1, "the piece falling on after Alt and a letter")
        game.keys("Escape")
        check_screen(game, END_SCREEN, "the end screen after a lone ESC")
        game.keys("q")
        game.check_restored(0, "a key on the end screen")


def test_r_returns_to_the_start_screen(binary):
    with Game(binary) as game:
        start_game(game)
        game.keys("R")
        check_start_screen(game, "the start screen after R")
        game.line("1")
        check_game_screen(game, "a fresh game screen after R and 1")
        wait_spawn(game)
        game.keys("r")
        check_start_screen(game, "the start screen after r")
        game.line("4")
        game.check_restored(0, "answer 4 after R")


if __name__ == "__main__":
    run_tests([
        test_game_screen_texts_preview_and_colours,
        test_moves_and_turns,
        test_game_mode_takes_every_key_and_keeps_ctrl_c,
        test_pause_holds_everything_and_any_key_goes_on,
        test_esc_shows_the_end_screen_and_a_key_ends,
        test_alt_and_a_letter_changes_nothing,
        test_r_returns_to_the_start_screen,
    ])
