"""The record files and the game-over screen, reached by playing to the top with the down key."""

import os
import stat

from screens import (EQUAL, FACES, GAME_OVER, LEAVE, NAME_PROMPT, QUESTION, SAVE_FAILED, WRONG_ANSWER,
                     check_game_screen, check_screen, check_start_screen, leave_with_escape, new_record, piece_at,
                     wait_spawn, well_cells)
from tmux_harness import Failure, check, run_tests, Game

SCORE_FILE = "云阶叠星谣记录.txt"  # the best score, 4 bytes little-endian
NAME_FILE = "云阶叠星谣记录名字.txt"  # its holder's name, 50 bytes of GBK
MINUS_ONE = b"\xff\xff\xff\xff"  # a best score of -1, which the score 0 of a game without cleared rows beats
NAME = "张三"
NAME_ECHO = (11, 28, 7, NAME)  # the typed name echoes after the prompt, in the colour in force


def game_over_shows(screen):
    return screen.contains("GAME OVER!") or screen.contains("请输入你的名字：")


def play_to_the_top(game, pieces=40):
    """Sends each new piece down to the stack with the down key until the game-over screen shows.

    The pieces pile up in the middle columns, so no row fills and the score stays 0. The down keys go out
    only once a new piece has shown (four more cells in the well), long before it locks, so none of them
    is left over for the typed lines of the game-over screen."""
    shown = 0
    for _ in range(pieces):
        screen = game.wait_until(lambda s: game_over_shows(s) or len(well_cells(s)) >= shown + 4,
                                 "a new piece or the game-over screen")
        if game_over_shows(screen):
            return screen
        shown = len(well_cells(screen))
        game.keys(*["Down"] * 28)
    raise Failure("%d pieces did not reach the top" % pieces)


def answer_question_after_error():
    """The game-over screen after its first answer, the line end left pending, drew the error once."""
    return [FACES, GAME_OVER, QUESTION, WRONG_ANSWER]


def test_first_start_creates_zero_record_files(binary):
    with Game(binary) as game:
        check_start_screen(game)
        check(os.listdir(game.work) == [], "files before the first game: %s" % os.listdir(game.work))
        game.line("1")
        check_game_screen(game, "the panel without a record")
        check(game.file(SCORE_FILE) == bytes(4), "the score file holds %r, expected 4 zero bytes" %
              game.file(SCORE_FILE))
        check(game.file(NAME_FILE) == bytes(50), "the name file holds %r, expected 50 zero bytes" %
              game.file(NAME_FILE))
        leave_with_escape(game, "ESC and a key")


def answer_n_and_leave(game, what):
    """The answer n, the exit message and a key end the game; the terminal is put back."""
    game.line("n")
    game.wait_for(LEAVE[3], LEAVE[0], LEAVE[1])
    game.keys("x")
    game.check_restored(0, what)


def play_to_a_new_record(game):
    """From the start screen, with a best score of -1 on record, to the new-record screen asking for a name."""
    check_start_screen(game)
    game.line("1")
    check_game_screen(game, "the panel with a best score of -1", best="-1")
    play_to_the_top(game)
    check_screen(game, [new_record(0), NAME_PROMPT], "the new-record screen asking for a name")


def test_new_record_with_a_typed_name_then_y_shows_it_then_n_ends(binary):
    with Game(binary, files={SCORE_FILE: MINUS_ONE}) as game:
        play_to_a_new_record(game)
        game.line(NAME)
        # The name's line end is the first answer: the error shows once and the question waits again.
        check_screen(game, [new_record(0), NAME_PROMPT, NAME_ECHO] + answer_question_after_error(),
                     "the game-over screen after the name")
        check(game.file(SCORE_FILE) == bytes(4), "the score file holds %r, expected the score 0" %
              game.file(SCORE_FILE))
        expected = NAME.encode("gbk") + bytes(50 - len(NAME.encode("gbk")))
        check(game.file(NAME_FILE) == expected, "the name file holds %r, expected %r (GBK)" %
              (game.file(NAME_FILE), expected))
        game.line("y")
        check_start_screen(game, "the start screen after the answer y")
        game.line("1")
        check_game_screen(game, "the panel with the new record", name=NAME)
        # A second game with the score 0 equals the record: no name is asked; the answer n and a key end.
        wait_spawn(game)
        play_to_the_top(game)
        check_screen(game, [EQUAL] + answer_question_after_error(), "the game-over screen for an equalled record")
        game.line("n")
        check_screen(game, [EQUAL, FACES, GAME_OVER, QUESTION, (16, 35, 7, "n"), LEAVE, (18, 30, 7, "入!")],
                     "the screen after the answer n")
        game.settle()
        check(not game.exited(), "the program ended before a key was pressed after the answer n")
        game.keys("Space")
        game.check_restored(0, "the answer n and a key")


def test_record_files_that_cannot_be_opened_leave_a_working_game(binary):
    # Directories by the record files' names can be neither opened nor created as files, even by root.
    with Game(binary, directories=[SCORE_FILE, NAME_FILE]) as game:
        check_start_screen(game)
        game.line("1")
        check_game_screen(game, "the panel without a record when the files cannot be opened")
        kind, row = wait_spawn(game)
        game.keys("Left")
        game.wait_until(lambda s: piece_at(well_cells(s), kind, 0, 7, row) is not None, "the piece moved left")
        play_to_the_top(game)
        check_screen(game, [EQUAL] + answer_question_after_error(), "the game-over screen with a best score of 0")
        answer_n_and_leave(game, "the answer n and a key")


def test_new_record_that_cannot_be_saved_says_so(binary):
    with Game(binary, files={SCORE_FILE: MINUS_ONE}) as game:
        check_start_screen(game)
        game.line("1")
        check_game_screen(game, "the panel with a best score of -1", best="-1")
        # Once the record is loaded, the files give way to directories: the record cannot be written.
        for name in (SCORE_FILE, NAME_FILE):
            path = os.path.join(game.work, name)
            os.remove(path)
            os.mkdir(path)
        play_to_the_top(game)
        game.line(NAME)
        check_screen(game, [new_record(0), NAME_PROMPT, NAME_ECHO, SAVE_FAILED] + answer_question_after_error(),
                     "the game-over screen with a record that could not be saved")
        answer_n_and_leave(game, "the answer n and a key after the failed save")


def test_fifos_and_devices_count_as_no_record(binary):
    """A FIFO or a device where a record file belongs is never read: the game starts at once with no record."""
    cases = [
        ("a FIFO as the score file", SCORE_FILE, lambda path: os.mkfifo(path), stat.S_ISFIFO),
        ("a FIFO as the name file", NAME_FILE, lambda path: os.mkfifo(path), stat.S_ISFIFO),
        # Read as a file, the terminal would take the player's keys as the best score.
        ("the score file a link to the terminal", SCORE_FILE, lambda path: os.symlink("/dev/tty", path),
         stat.S_ISLNK),
        ("the name file a link to /dev/zero", NAME_FILE, lambda path: os.symlink("/dev/zero", path), stat.S_ISLNK),
    ]
    for what, name, make, still in cases:
        other = NAME_FILE if name == SCORE_FILE else SCORE_FILE
        record = {SCORE_FILE: b"\x28\x0d\x0a\x00\x00", NAME_FILE: b"Wang" + bytes(46)}  # 2600 by Wang
        game = Game(binary, files={other: record[other]})
        make(os.path.join(game.work, name))
        with game:
            check_start_screen(game)
            game.line("1")
            check_game_screen(game, "%s: the panel without a record" % what)
            check(still(os.lstat(os.path.join(game.work, name)).st_mode), "%s: it was replaced" % what)
            check(game.file(other) == record[other], "%s: the other file was changed" % what)
            leave_with_escape(game, "%s: ESC and a key" % what)


def test_symlinked_records_are_written_to_their_targets(binary):
    """Record files that are links, one relative and one absolute: the record goes to the targets, and the
    links stay links."""
    game = Game(binary)
    elsewhere = os.path.join(game.root, "elsewhere")
    os.mkdir(elsewhere)
    targets = {SCORE_FILE: os.path.join(elsewhere, "score.bin"), NAME_FILE: os.path.join(elsewhere, "name.bin")}
    with open(targets[SCORE_FILE], "wb") as f:
        f.write(MINUS_ONE + b"\xee")  # a longer file keeps its tail
    with open(targets[NAME_FILE], "wb") as f:
        f.write(b"zhangsan" + bytes(42))
    os.symlink(os.path.join("..", "elsewhere", "score.bin"), os.path.join(game.work, SCORE_FILE))
    os.symlink(targets[NAME_FILE], os.path.join(game.work, NAME_FILE))
    with game:
        check_start_screen(game)
        game.line("1")
        check_game_screen(game, "the panel with the linked record", best="-1", name="zhangsan")
        play_to_the_top(game)
        game.line(NAME)
        check_screen(game, [new_record(0), NAME_PROMPT, NAME_ECHO] + answer_question_after_error(),
                     "the game-over screen after the name")
        for name, target in targets.items():
            check(os.path.islink(os.path.join(game.work, name)), "%s is no link any more" % name)
        with open(targets[SCORE_FILE], "rb") as f:
            score = f.read()
        with open(targets[NAME_FILE], "rb") as f:
            name_field = f.read()
        check(score == bytes(4) + b"\xee", "the score file's target holds %r" % score)
        expected = NAME.encode("gbk") + b"\x00" + b"zhangsan"[len(NAME.encode("gbk")) + 1:] + bytes(42)
        check(name_field == expected, "the name file's target holds %r, expected %r" % (name_field, expected))
        check(sorted(os.listdir(elsewhere)) == ["name.bin", "score.bin"], "left beside the targets: %s" %
              os.listdir(elsewhere))
        check(sorted(os.listdir(game.work)) == sorted([SCORE_FILE, NAME_FILE]), "left in the working directory: %s" %
              os.listdir(game.work))
        answer_n_and_leave(game, "the answer n and a key")


def test_a_tab_ends_the_typed_name_and_the_rest_answers_the_question(binary):
    with Game(binary, files={SCORE_FILE: MINUS_ONE}) as game:
        play_to_a_new_record(game)
        game.type("Bob\tSmith")
        game.keys("Enter")
        # The Tab echoes to the next tab stop (column 32) and ends the word; what follows it answers the
        # question, wrongly.
        check_screen(game, [new_record(0), NAME_PROMPT, (11, 28, 7, "Bob Smith")] + answer_question_after_error(),
                     "the game-over screen after the name typed with a Tab")
        check(game.file(NAME_FILE) == b"Bob" + bytes(47), "the name file holds %r, expected b'Bob' and zero bytes" %
              game.file(NAME_FILE))
        answer_n_and_leave(game, "the answer n and a key after the name typed with a Tab")


if __name__ == "__main__":
    run_tests([
        test_first_start_creates_zero_record_files,
        test_new_record_with_a_typed_name_then_y_shows_it_then_n_ends,
        test_record_files_that_cannot_be_opened_leave_a_working_game,
        test_new_record_that_cannot_be_saved_says_so,
        test_fifos_and_devices_count_as_no_record,
        test_symlinked_records_are_written_to_their_targets,
        test_a_tab_ends_the_typed_name_and_the_rest_answers_the_question,
    ])
