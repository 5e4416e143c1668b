"""--help and --version: answered without a terminal, in the locale's language and encoding; other arguments
are ignored and the game starts."""

import os
import re
import subprocess

from screens import check_start_screen
from tmux_harness import Failure, Game, Skip, check, run_tests

SOURCE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
GAME_NAME = "云阶叠星谣"
# What the usage tells in either language: the sizes, the two record files, the keys' one ASCII name.
USAGE_FACTS = ["110 x 30", "60 x 30", "云阶叠星谣记录.txt", "云阶叠星谣记录名字.txt", "Esc", "--help", "--version"]


def project_version():
    with open(os.path.join(SOURCE_DIR, "CMakeLists.txt"), encoding="utf-8") as f:
        match = re.search(r"project\(yunjie\s+VERSION\s+([0-9.]+)", f.read())
    check(match is not None, "CMakeLists.txt names no project version")
    return match.group(1)


def installed_locales():
    result = subprocess.run(["locale", "-a"], capture_output=True, text=True)
    return {name.lower().replace("-", "") for name in result.stdout.split()}


def run_plain(binary, args, env=None, stdout=subprocess.PIPE):
    """The game with standard input from /dev/null, no controlling terminal and only the locale variables given."""
    base = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k not in ("LANG", "LANGUAGE")}
    base.update(env or {})
    return subprocess.run([binary] + args, stdin=subprocess.DEVNULL, stdout=stdout, stderr=subprocess.PIPE,
                          env=base, start_new_session=True, timeout=10)


# Locale variables, the encoding the answer must come in, and the language's first word.
HELP_CASES = [
    ({}, "utf-8", "Usage: yunjie"),
    ({"LC_ALL": "C"}, "utf-8", "Usage: yunjie"),
    ({"LC_ALL": "C.UTF-8"}, "utf-8", "Usage: yunjie"),
    ({"LC_ALL": "zh_CN.UTF-8"}, "utf-8", "用法：yunjie"),
    ({"LANG": "zh_CN.UTF-8"}, "utf-8", "用法：yunjie"),
    ({"LC_ALL": "zh_CN.GBK"}, "gbk", "用法：yunjie"),
    ({"LC_ALL": "zh_CN.GB18030"}, "gb18030", "用法：yunjie"),
    # The language follows LC_MESSAGES; the encoding follows LC_CTYPE.
    ({"LANG": "zh_CN.UTF-8", "LC_MESSAGES": "C"}, "utf-8", "Usage: yunjie"),
    ({"LANG": "C", "LC_MESSAGES": "zh_CN.UTF-8", "LC_CTYPE": "zh_CN.GBK"}, "gbk", "用法：yunjie"),
    # A Chinese locale that is not installed is the C locale.
    ({"LC_ALL": "zh_CN.NOSUCHCODESET"}, "utf-8", "Usage: yunjie"),
]


def test_help_speaks_the_locales_language_in_its_encoding(binary):
    locales = installed_locales()
    skipped = []
    for env, encoding, first_words in HELP_CASES:
        wanted = [v for v in env.values() if v != "zh_CN.NOSUCHCODESET"]
        if any(v.lower().replace("-", "") not in locales for v in wanted):
            skipped.append(str(env))
            continue
        result = run_plain(binary, ["--help"], env)
        what = "--help with %s" % env
        check(result.returncode == 0, "%s: exit status %d" % (what, result.returncode))
        check(result.stderr == b"", "%s wrote to standard error: %r" % (what, result.stderr[:200]))
        try:
            text = result.stdout.decode(encoding)
        except UnicodeDecodeError as error:
            raise Failure("%s: the answer is no %s: %s" % (what, encoding, error))
        check(text.startswith(first_words), "%s begins %r, expected %r" % (what, text[:40], first_words))
        missing = [fact for fact in USAGE_FACTS if fact not in text]
        check(not missing, "%s does not tell %s" % (what, missing))
        check(text.endswith("\n") and "\x1b" not in text, "%s: no plain text ending in a line end" % what)
    if skipped:
        print("locales not installed, cases left out: %s" % ", ".join(skipped))


def test_version_prints_the_name_and_the_projects_version(binary):
    expected = "yunjie (%s) %s\n" % (GAME_NAME, project_version())
    for env, encoding in [({"LC_ALL": "C"}, "utf-8"), ({"LC_ALL": "zh_CN.GBK"}, "gbk")]:
        if encoding == "gbk" and "zh_cn.gbk" not in installed_locales():
            continue
        result = run_plain(binary, ["--version"], env)
        check(result.returncode == 0, "--version with %s: exit status %d" % (env, result.returncode))
        check(result.stdout.decode(encoding) == expected,
              "--version with %s printed %r, expected %r" % (env, result.stdout, expected))


def test_the_first_option_decides_and_others_are_ignored(binary):
    for args, first_words in [(["--version", "--help"], "yunjie ("), (["-x", "--help", "--version"], "Usage:"),
                              (["extra", "--version"], "yunjie (")]:
        result = run_plain(binary, args, {"LC_ALL": "C"})
        text = result.stdout.decode("utf-8")
        check(result.returncode == 0 and text.startswith(first_words),
              "%s: exit status %d, printed %r" % (args, result.returncode, text[:40]))


def test_an_answer_that_cannot_be_written_ends_with_1(binary):
    if not os.path.exists("/dev/full"):
        raise Skip("no /dev/full")
    for option in ["--help", "--version"]:
        with open("/dev/full", "wb") as full:
            result = run_plain(binary, [option], {"LC_ALL": "C"}, stdout=full)
        check(result.returncode == 1, "%s > /dev/full: exit status %d" % (option, result.returncode))


def test_other_arguments_start_the_game(binary):
    # The harness starts the binary without arguments: a small shell puts them after it.
    with Game(binary, prefix=["sh", "-c", 'exec "$0" -h --helpx help version']) as game:
        check_start_screen(game, "the start screen of yunjie -h --helpx help version")
        game.line("4")
        game.check_restored(0, "answer 4 after arguments that are no option")


if __name__ == "__main__":
    run_tests([
        test_help_speaks_the_locales_language_in_its_encoding,
        test_version_prints_the_name_and_the_projects_version,
        test_the_first_option_decides_and_others_are_ignored,
        test_an_answer_that_cannot_be_written_ends_with_1,
        test_other_arguments_start_the_game,
    ])
