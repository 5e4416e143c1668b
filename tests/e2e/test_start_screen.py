"""The start screen, the menu answers and both help pages, in a 110 x 30 tmux pane."""

from screens import ANSWER_PLACE, KEY_HELP, RULES, check_screen, check_start_screen
from tmux_harness import EXIT_MARKER, Game, check, run_tests


def test_start_screen_items_places_and_colours(binary):
    with Game(binary) as game:
        check_start_screen(game)
        row, col, visible, alternate = game.cursor()
        check((row, col) == ANSWER_PLACE, "the cursor waits at (%d, %d), expected %s" % (row, col, ANSWER_PLACE))
        check(visible, "the cursor is hidden on the start screen")
        check(alternate, "the game draws on the shell's screen, not on the alternate screen")
        screen = game.screen()
        credits = screen.line(9)[screen.line(9).find("制作："):]
        check(credits.rstrip() != "制作：", "no makers' names after the label: %r" % credits)
        # The typed answer echoes where the cursor waits, in colour 14, and ends the program at 4.
        game.type("4")
        check_start_screen(game, "the start screen with the typed 4", answer="4")
        game.keys("Enter")
        game.check_restored(0, "answer 4")


def test_answers_outside_the_menu_end_with_0(binary):
    for answer in ["0", "5", "-1", "42", "abc"]:
        with Game(binary) as game:
            check_start_screen(game)
            game.type(answer)
            check_start_screen(game, "the start screen with the answer %r" % answer, answer=answer)
            game.keys("Enter")
            game.check_restored(0, "answer %r" % answer)


def test_end_of_input_ends_with_0(binary):
    with Game(binary) as game:
        check_start_screen(game)
        game.keys("C-d")
        game.check_restored(0, "the end of input (Ctrl-D) at the menu")


def test_enter_and_blanks_keep_waiting_then_blanks_before_3_open_the_rules(binary):
    with Game(binary) as game:
        check_start_screen(game)
        game.keys("Enter")
        game.line("   ")
        game.settle()
        check(not game.exited(), "Enter alone or a line of blanks ended the program (status %s)" %
              (game.status() if game.exited() else None))
        game.line("  3")
        check_screen(game, RULES, "the rules page after '  3'")


def test_help_pages_and_back_to_the_start_screen(binary):
    with Game(binary) as game:
        check_start_screen(game)
        game.line("2")
        check_screen(game, KEY_HELP, "the key-help page")
        game.keys("x")
        check_start_screen(game, "the start screen after the key-help page")
        game.line("3")
        check_screen(game, RULES, "the rules page")
        game.keys("Enter")  # any key, Enter too, ends the page
        check_start_screen(game, "the start screen after the rules page")
        game.line("4")
        game.check_restored(0, "answer 4 after both help pages")


def test_without_an_alternate_screen_the_shell_goes_on_below_the_last_screen(binary):
    # TERM=vt100 has no alternate screen. As after a console program, the shell goes on below the last
    # screen: after the answer 4 the last text is the prompt line (row 21), on the ESC end screen the line
    # "---按任意键退出!---" (row 20); the notice of a terminal too small is erased.
    def answer_4(game):
        game.line("4")

    def esc_and_a_key(game):
        game.line("1")
        game.wait_for("分数:0", 23, 42)
        game.keys("Escape")
        game.wait_for("---按任意键退出!---", 20, 20)
        game.keys("x")

    faults = []
    for what, leave, expected, size in [("answer 4", answer_4, (22, 0), (110, 30)),
                                        ("ESC and a key", esc_and_a_key, (21, 0), (110, 30)),
                                        ("answer 4 in a small terminal", answer_4, (14, 0), (40, 15))]:
        with Game(binary, width=size[0], height=size[1], env={"TERM": "vt100"}) as game:
            game.wait_until(lambda s: s.contains("[1]") or s.contains("窗口太小"), "the start screen")
            leave(game)
            game.wait_exit()
            screen = game.screen()
            where = screen.find(EXIT_MARKER)
            if where != expected:
                faults.append("after %s the shell's next output lands at %s, expected %s, the line after the "
                              "last text" % (what, where, expected))
            if screen.contains("需要 110 x 30"):  # the notice, or what the shell left of it
                faults.append("after %s the size notice is left behind" % what)
            faults += ["after %s: %s" % (what, fault) for fault in game.restore_faults(0, shell_screen=False)]
    check(not faults, "; ".join(faults))


if __name__ == "__main__":
    run_tests([
        test_start_screen_items_places_and_colours,
        test_answers_outside_the_menu_end_with_0,
        test_end_of_input_ends_with_0,
        test_enter_and_blanks_keep_waiting_then_blanks_before_3_open_the_rules,
        test_help_pages_and_back_to_the_start_screen,
        test_without_an_alternate_screen_the_shell_goes_on_below_the_last_screen,
    ])
