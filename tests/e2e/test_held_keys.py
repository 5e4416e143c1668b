"""Keys held into the game over: the down key held at 60 presses a second as the stack tops out leaves arrow
keys queued for the typed lines of the game-over screen, which take characters only. The screen shows what
its own flow draws and nothing of the arrows: the error once, for the line end of the menu still pending, no echo,
and the player's answer is taken."""

import time

from screens import (EQUAL, FACES, GAME_OVER, LEAVE, QUESTION, WRONG_ANSWER, check_game_screen, check_screen,
                     check_start_screen)
from tmux_harness import Failure, Game, check, run_tests

PRESSES_A_SECOND = 60
HELD_AFTER_THE_TOP = 0.5  # s the key stays down once the game-over screen shows


def hold_down_to_the_top(game, seconds=60):
    """Presses the down key 60 times a second until the game-over screen shows, and a while after it."""
    deadline = time.monotonic() + seconds
    presses = 0
    while time.monotonic() < deadline:
        game.keys("Down")
        presses += 1
        time.sleep(1 / PRESSES_A_SECOND)
        if presses % 6 == 0 and game.screen().contains("GAME OVER!"):
            until = time.monotonic() + HELD_AFTER_THE_TOP
            while time.monotonic() < until:
                game.keys("Down")
                time.sleep(1 / PRESSES_A_SECOND)
            return
    raise Failure("the game did not reach the top in %d s of the down key held" % seconds)


def test_down_held_into_three_game_overs_enters_no_typed_line(binary):
    with Game(binary) as game:
        for number in (1, 2, 3):
            check_start_screen(game, "the start screen before game %d" % number)
            game.line("1")
            check_game_screen(game, "game %d" % number)
            hold_down_to_the_top(game)
            # Only the menu's line end answered so far: the error once, the question waiting with no echo.
            check_screen(game, [EQUAL, FACES, GAME_OVER, QUESTION, WRONG_ANSWER],
                         "game %d's game-over screen after the down key held into it" % number)
            if number < 3:
                game.line("y")
        game.line("n")
        check_screen(game, [EQUAL, FACES, GAME_OVER, QUESTION, (16, 35, 7, "n"), LEAVE, (18, 30, 7, "入!")],
                     "the screen after the answer n")
        game.settle()
        check(not game.exited(), "the program ended before a key was pressed after the answer n")
        game.keys("Space")
        game.check_restored(0, "the answer n and a key after three games")


if __name__ == "__main__":
    run_tests([
        test_down_held_into_three_game_overs_enters_no_typed_line,
    ])
