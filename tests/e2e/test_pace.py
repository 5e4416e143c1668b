"""The pace of the falls in a real terminal: the first piece of a game stays at row 0 a whole step (in a fresh
run, after R, after the game-over answer y), and a pause keeps what was left of the countdown.

Durations are never compared with a fixed figure: each is compared with the step of the same piece, measured
in the same run by the same polling of the screen, so that a loaded machine slows both alike."""

import statistics
import time

from screens import SPAWN_COLUMN, QUESTION, check_game_screen, check_start_screen, piece_at, well_cells
from test_records import play_to_the_top
from tmux_harness import check, run_tests, Game

# How much shorter than the step a duration may look: the screen is polled, each look taking a few ms.
SLACK = 0.2


def falling_piece(screen):
    """(kind, box row) of the one piece in the well, unturned in the spawn column, else None."""
    cells = well_cells(screen)
    for kind in range(7):
        row = piece_at(cells, kind, 0, SPAWN_COLUMN)
        if row is not None:
            return kind, row
    return None


def sightings(game, last_row, what):
    """Polls the screen from now until the piece in the otherwise empty well reaches box row last_row;
    returns {box row: the time it was first seen there}, the first row seen included."""
    seen = {}
    deadline = time.monotonic() + 10 + last_row
    while last_row not in seen:
        before = time.monotonic()
        piece = falling_piece(game.screen())
        at = (before + time.monotonic()) / 2
        if piece is not None and piece[1] not in seen:
            seen[piece[1]] = at
        check(at < deadline, "%s: the piece was seen at rows %s only" % (what, sorted(seen)))
    return seen


def step_of(seen, rows):
    """The median time between two falls over the given box rows."""
    return statistics.median(seen[row + 1] - seen[row] for row in rows)


def start_and_check_first_piece(game, what):
    """Answers the menu's 1: the piece shows first at row 0 and stays there as long as at the rows below.
    Its time at row 0 is counted from the answer, since the piece cannot show before it: the first look at
    row 0 may come late, when the terminal is slow to take the whole game screen on a loaded machine, while
    the looks at the rows below each follow a small change."""
    answered_at = time.monotonic()
    game.line("1")
    check_game_screen(game, what)
    seen = sightings(game, 4, what)
    check(min(seen) == 0, "%s: the first piece was first seen at row %d" % (what, min(seen)))
    step = step_of(seen, (1, 2, 3))
    at_row_0 = seen[1] - answered_at
    check(at_row_0 >= (1 - SLACK) * step, "%s: the first piece stayed at row 0 for %.0f%% of a step "
          "(%.3f s against %.3f s at the next rows)" % (what, 100 * at_row_0 / step, at_row_0, step))


def test_first_piece_stays_at_row_0_a_whole_step(binary):
    with Game(binary) as game:
        check_start_screen(game)
        start_and_check_first_piece(game, "the first game of a run")
        game.keys("R")
        check_start_screen(game, "the start screen after R")
        start_and_check_first_piece(game, "the game after R")
        play_to_the_top(game)
        game.wait_for(QUESTION[3], QUESTION[0], QUESTION[1])
        game.line("y")
        check_start_screen(game, "the start screen after y")
        start_and_check_first_piece(game, "the game after y")


def test_pause_keeps_the_rest_of_the_countdown(binary):
    with Game(binary) as game:
        check_start_screen(game)
        game.line("1")
        check_game_screen(game)
        seen = sightings(game, 5, "before the pause")
        step = step_of(seen, (2, 3, 4))
        held = falling_piece(game.last_screen)  # at row 5
        # S two fifths of a step after the fall to row 5, a pause of 1.7 steps, then a key without meaning.
        time.sleep(max(0.0, seen[5] + 0.4 * step - time.monotonic()))
        paused_at = time.monotonic()
        game.keys("S")
        time.sleep(1.7 * step)
        check(falling_piece(game.screen()) == held, "the piece moved during the pause")
        ended_at = time.monotonic()
        game.keys("x")
        after = sightings(game, 6, "after the pause")
        rest = after[6] - ended_at
        expected = step - (paused_at - seen[5])
        check(abs(rest - expected) <= SLACK * step, "the fall after the pause came %.3f s after the key that "
              "ended it; %.3f s of the countdown were left (a step is %.3f s)" % (rest, expected, step))


if __name__ == "__main__":
    run_tests([
        test_first_piece_stays_at_row_0_a_whole_step,
        test_pause_keeps_the_rest_of_the_countdown,
    ])
