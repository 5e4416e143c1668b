"""Runs the built game in a pane of a tmux server of its own and reads its screen.

Each Game owns one tmux server (its own -L socket, started with -f /dev/null
and killed when the game is closed) and one fresh temporary directory: the
game's working directory "work" (empty unless the test puts files there) and
the harness's own files beside it. The game runs under a small shell wrapper
that records `stty -g` and the flags of the terminal's open file before and
after the run and the exit status, and writes the game's PID to a file just
before it execs the game. The wrapper
has job control on, as a user's shell: the game is a job in the terminal's
foreground, and a stopped game is brought back with fg when the test asks.

The screen is read with capture-pane. tmux gives characters; display columns
are counted with unicodedata (East-Asian width W or F takes two columns,
everything else one). The console's ambiguous-width glyphs (■ ● ┏ ┛ ← → ▽)
take one column in tmux and are followed by a blank, so a text written as the
game writes it is compared in its terminal form: term_text("■■") == "■ ■ ".

Python 3 standard library only.
"""

import atexit
import itertools
import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time
import traceback
import unicodedata

# Glyphs that tmux draws one column wide; the game follows each with a blank.
AMBIGUOUS_GLYPHS = "■●┏┛←→▽"
# Printed by the wrapper once the game has ended, at the shell's cursor.
EXIT_MARKER = "<<exited>>"
# The exit status of a script whose tests were all skipped (CTest's SKIP_RETURN_CODE).
SKIP_EXIT = 77
# Printed by the wrapper on the first row just before the game starts: the shell's own screen, which must
# show again, with nothing of the game's, whenever the game has ended or is stopped.
SHELL_LINE = "<<the shell's screen before the game>>"
# Polling step of every wait.
POLL_SECONDS = 0.03
# Default deadline of a wait for the screen (the sanitizer build starts slowly).
WAIT_SECONDS = 10.0

# The notice over the last visible row while the terminal is smaller than the screen.
SIZE_NOTICE = "窗口太小，需要 %d x %d"

_servers = itertools.count(1)
_live_games = set()  # games whose tmux server runs: closed at exit, also when the run is interrupted


class Failure(Exception):
    """A check of an end-to-end test failed."""


def check(condition, message):
    if not condition:
        raise Failure(message)


def char_width(ch):
    """Display columns of one character in tmux."""
    if unicodedata.combining(ch):
        return 0
    return 2 if unicodedata.east_asian_width(ch) in ("W", "F") else 1


def text_width(text):
    return sum(char_width(ch) for ch in text)


def term_text(text):
    """A text as the game writes it, in the form tmux shows it."""
    return "".join(ch + " " if ch in AMBIGUOUS_GLYPHS else ch for ch in text)


def ansi_colour(console_colour):
    """Console colour number (bit 1 blue, 2 green, 4 red, 8 bright) -> ANSI index 0-15."""
    c = console_colour
    return (c & 8) | (c & 2) | ((c & 1) << 2) | ((c & 4) >> 2)


def _state(pid):
    """A process's state letter from /proc, or None when there is no such process."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, ProcessLookupError):
        return None


class Cell:
    """One display column: its character ('' for the right half of a wide one) and colours."""

    __slots__ = ("char", "fg", "bg", "bold")

    def __init__(self, char=" ", fg=None, bg=None, bold=False):
        self.char, self.fg, self.bg, self.bold = char, fg, bg, bold

    def __repr__(self):
        return "Cell(%r, fg=%r, bg=%r, bold=%r)" % (self.char, self.fg, self.bg, self.bold)


def _apply_sgr(params, state):
    """Updates state (dict fg/bg/bold) by one SGR parameter list."""
    values = [int(p) if p.isdigit() else 0 for p in params.split(";")] if params else [0]
    i = 0
    while i < len(values):
        v = values[i]
        if v == 0:
            state.update(fg=None, bg=None, bold=False)
        elif v == 1:
            state["bold"] = True
        elif v == 22:
            state["bold"] = False
        elif 30 <= v <= 37:
            state["fg"] = v - 30
        elif v == 39:
            state["fg"] = None
        elif 40 <= v <= 47:
            state["bg"] = v - 40
        elif v == 49:
            state["bg"] = None
        elif 90 <= v <= 97:
            state["fg"] = v - 90 + 8
        elif 100 <= v <= 107:
            state["bg"] = v - 100 + 8
        elif v in (38, 48) and i + 1 < len(values):
            key = "fg" if v == 38 else "bg"
            if values[i + 1] == 5 and i + 2 < len(values):
                state[key] = values[i + 2]
                i += 2
            elif values[i + 1] == 2 and i + 4 < len(values):
                state[key] = ("rgb",) + tuple(values[i + 2:i + 5])
                i += 4
        i += 1


class Screen:
    """A captured pane: rows of Cells, one per display column."""

    def __init__(self, text, width, height):
        self.width, self.height = width, height
        self.rows = []
        state = dict(fg=None, bg=None, bold=False)
        lines = text.split("\n")
        for line in lines[:height]:
            cells = []
            i = 0
            while i < len(line):
                ch = line[i]
                if ch == "\x1b":
                    j = i + 1
                    if j < len(line) and line[j] == "[":
                        k = j + 1
                        while k < len(line) and not ("@" <= line[k] <= "~"):
                            k += 1
                        if k < len(line) and line[k] == "m":
                            _apply_sgr(line[j + 1:k], state)
                        i = k + 1
                    else:
                        i = j + 1
                    continue
                w = char_width(ch)
                if w == 0 and cells:
                    cells[-1].char += ch
                else:
                    cells.append(Cell(ch, state["fg"], state["bg"], state["bold"]))
                    if w == 2:
                        cells.append(Cell("", state["fg"], state["bg"], state["bold"]))
                i += 1
            while len(cells) < width:
                cells.append(Cell())
            self.rows.append(cells)
        while len(self.rows) < height:
            self.rows.append([Cell() for _ in range(width)])

    def cell(self, row, col):
        if 0 <= row < len(self.rows) and 0 <= col < len(self.rows[row]):
            return self.rows[row][col]
        return Cell()

    def text(self, row, col, columns):
        """The characters shown in display columns col .. col+columns-1 of a row."""
        return "".join(self.cell(row, c).char for c in range(col, col + columns))

    def line(self, row):
        """A whole row as text, trailing blanks removed."""
        return self.text(row, 0, max(self.width, len(self.rows[row]) if row < len(self.rows) else 0)).rstrip()

    def lines(self):
        return [self.line(r) for r in range(self.height)]

    def contains(self, text):
        return any(text in line for line in self.lines())

    def find(self, text):
        """(row, display column) of the first place a text shows, or None."""
        for r, line in enumerate(self.lines()):
            index = line.find(text)
            if index >= 0:
                return r, text_width(line[:index])
        return None

    def has_text(self, row, col, text):
        """True when the game's text (GBK form) shows at (row, col)."""
        shown = term_text(text)
        return self.text(row, col, text_width(shown)) == shown

    def item_faults(self, row, col, colour, text):
        """What is wrong with one screen item (row, column, console colour, text); [] when right."""
        shown = term_text(text)
        got = self.text(row, col, text_width(shown))
        if got != shown:
            return ["(%d, %d): expected %r, shows %r" % (row, col, shown, got)]
        if colour is None:
            return []
        want = ansi_colour(colour)
        for c in range(col, col + text_width(shown)):
            cell = self.cell(row, c)
            if cell.char.strip() and (cell.fg != want or cell.bg != 0):
                return ["(%d, %d) %r: expected colour %d (ANSI %d on black), cell %d shows fg %r bg %r" %
                        (row, col, text, colour, want, c, cell.fg, cell.bg)]
        return []

    def items_faults(self, items):
        faults = []
        for item in items:
            faults += self.item_faults(*item)
        return faults

    def blank_outside(self, width, height):
        """Places outside the top-left width x height area that show anything."""
        shown = []
        for r in range(self.height):
            for c in range(self.width):
                if (r >= height or c >= width) and self.cell(r, c).char.strip():
                    shown.append((r, c, self.cell(r, c).char))
        return shown

    def dump(self):
        numbered = ["%2d|%s" % (r, line) for r, line in enumerate(self.lines())]
        return "\n".join(numbered)


class Game:
    """The game in a tmux pane: start it, type at it, read its screen, signal it, see it end."""

    def __init__(self, binary, width=110, height=30, env=None, prefix=(), stdin=None, stdout_to_file=False,
                 files=None, directories=(), shell_outlives_hangup=False, held=False, record_death=False,
                 raw_log=False, background=False):
        """
        binary: the game; env: variables for the game on top of LANG=C.UTF-8 (LC_* unset);
        prefix: a command put before the game (e.g. luit); stdin: bytes piped into the game;
        stdout_to_file: redirect the game's stdout and stderr to files; files: {name: bytes}
        and directories: names, made in the working directory before the start;
        shell_outlives_hangup: the wrapper ignores the hang-up of the terminal, so that no SIGHUP
        reaches the game when the terminal goes away;
        held: the wrapper waits for release() before it starts the game;
        record_death: the game runs as the child of a small waiter that records how it ended, an exit
        status or a signal (death()), which a shell's status cannot tell apart;
        raw_log: keep every byte the pane's program writes to its terminal, from the start, for
        raw_output();
        background: the wrapper starts the game in the background (`yunjie &`) and waits until it has
        stopped, as it does when it changes the terminal's mode; resume() brings it to the foreground.
        """
        self.binary = os.path.abspath(binary)
        self.width, self.height = width, height
        self.root = tempfile.mkdtemp(prefix="yunjie-e2e-")
        self.work = os.path.join(self.root, "work")
        self.meta = os.path.join(self.root, "meta")
        os.mkdir(self.work)
        os.mkdir(self.meta)
        for name, data in (files or {}).items():
            with open(os.path.join(self.work, name), "wb") as f:
                f.write(data)
        for name in directories:
            os.mkdir(os.path.join(self.work, name))
        self.server = "yunjie-e2e-%d-%d" % (os.getpid(), next(_servers))
        self.tmux_env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "TMUX"}
        self.tmux_env["LANG"] = "C.UTF-8"
        self.last_screen = None
        self._write_wrapper(env or {}, list(prefix), stdin, stdout_to_file, shell_outlives_hangup, held,
                            record_death, background)
        self.raw_log = raw_log
        self._started = False
        self.socket = None
        self.wrapper_pid = None

    # ---- set-up and tear-down

    def _path(self, name):
        return os.path.join(self.meta, name)

    def _write_wrapper(self, env, prefix, stdin, stdout_to_file, shell_outlives_hangup, held, record_death,
                       background):
        q = shlex.quote
        game = ["env", "-u", "LC_ALL", "-u", "LC_CTYPE", "-u", "LC_MESSAGES", "LANG=C.UTF-8"]
        game += ["%s=%s" % (k, v) for k, v in env.items()]
        game += prefix + [self.binary]
        if record_death:
            with open(self._path("waiter.py"), "w") as f:
                f.write(_WAITER)
            run = " ".join(q(a) for a in [sys.executable, self._path("waiter.py"), self._path("pid"),
                                          self._path("death")] + game)
        else:
            run = "sh -c 'echo $$ > \"$0\"; exec \"$@\"' %s %s" % (q(self._path("pid")),
                                                                   " ".join(q(a) for a in game))
        if stdin is not None:
            with open(self._path("stdin"), "wb") as f:
                f.write(stdin)
            run = "cat %s | %s" % (q(self._path("stdin")), run)
        if stdout_to_file:
            run += " >%s 2>%s" % (q(self._path("stdout")), q(self._path("stderr")))
        # Job control puts the game in a process group of its own, in the terminal's foreground, as a shell
        # does: a stopped game is then reported to the wrapper, which brings it back with fg on request.
        # The wrapper outlives the game's signals to record its status. It leaves a hang-up of the terminal
        # alone, as a login shell does: it ends, and the kernel sends SIGHUP to the game's job.
        # The flags of the terminal's open file, which the game shares with the wrapper, are recorded from
        # /proc (through the standard input of grep, the same open file) before and after the run: the game
        # must leave them as it found them.
        jobs = q(self._path("jobs"))
        script = "\n".join([
            "trap : INT QUIT TERM TSTP" + (" HUP" if shell_outlives_hangup else ""),
            "set -m",
            "cd %s || exit 99" % q(self.work),
            "stty -g > %s 2>&1" % q(self._path("stty-before")),
            "grep '^flags:' /proc/self/fdinfo/0 > %s" % q(self._path("file-flags-before")),
            "until [ -e %s ]; do sleep 0.02; done" % q(self._path("go")) if held else ":",
            "printf '%%s\\n' %s" % q(SHELL_LINE),
            run + (" &" if background else ""),
            "status=$?",
            "until jobs > %s && grep -q Stopped %s; do sleep 0.02; done" % (jobs, jobs) if background else ":",
            "while jobs > %s && grep -q Stopped %s; do" % (q(self._path("jobs")), q(self._path("jobs"))),
            "  : > %s" % q(self._path("stopped")),
            "  until [ -e %s ]; do sleep 0.02; done" % q(self._path("fg")),
            "  rm -f %s %s" % (q(self._path("fg")), q(self._path("stopped"))),
            "  fg > /dev/null 2>&1",
            "  status=$?",
            "done",
            "stty -g > %s 2>&1" % q(self._path("stty-after")),
            "grep '^flags:' /proc/self/fdinfo/0 > %s" % q(self._path("file-flags-after")),
            "echo $status > %s && mv %s %s" % (q(self._path("status.part")), q(self._path("status.part")),
                                               q(self._path("status"))),
            "printf '%%s' %s" % q(EXIT_MARKER),
            "exec sleep 3600",
            "",
        ])
        with open(self._path("wrapper.sh"), "w") as f:
            f.write(script)

    def tmux(self, *args, check_result=True):
        result = subprocess.run(["tmux", "-u", "-f", "/dev/null", "-L", self.server, *args], env=self.tmux_env,
                                capture_output=True, timeout=30)
        if check_result and result.returncode != 0:
            raise Failure("tmux %s failed: %s" % (" ".join(args), result.stderr.decode(errors="replace").strip()))
        return result.stdout.decode("utf-8", errors="replace")

    def start(self):
        args = ["new-session", "-d", "-s", "game", "-x", str(self.width), "-y", str(self.height), "-c", self.work,
                "sh", self._path("wrapper.sh"), ";", "set-option", "-g", "window-size", "manual"]
        if self.raw_log:
            # Commands after new-session run before the server reads the pane: the log misses nothing.
            args += [";", "pipe-pane", "-t", "game", "cat > %s" % shlex.quote(self._path("raw"))]
        self.tmux(*args)
        self._started = True
        _live_games.add(self)
        self.socket = self.pane("#{socket_path}")
        self.wrapper_pid = int(self.pane("#{pane_pid}"))
        return self

    def release(self):
        """Lets a held wrapper start the game."""
        open(self._path("go"), "w").close()

    def record_output(self):
        """From now on every byte written to the pane's terminal goes into a file too (output_bytes())."""
        self.tmux("pipe-pane", "-o", "-t", "game", "cat >> %s" % shlex.quote(self._path("pane-output")))

    def output_bytes(self):
        try:
            with open(self._path("pane-output"), "rb") as f:
                return f.read()
        except FileNotFoundError:
            return b""

    def hang_up(self):
        """The terminal goes away: kills this game's own tmux server, which closes the pane's terminal."""
        if self._started:
            self.tmux("kill-server", check_result=False)
            self._started = False
            if self.socket and os.path.basename(self.socket) == self.server:
                try:
                    os.remove(self.socket)
                except OSError:
                    pass

    def close(self):
        """Kills this game's own tmux server, then the game and the wrapper if they outlived it; removes the
        directory."""
        self.hang_up()
        game_pid = self._read_pid()
        for pid, grace in ((game_pid, 2.0), (self.wrapper_pid, 0.5)):
            if pid is None:
                continue
            deadline = time.monotonic() + grace
            while _state(pid) not in (None, "Z") and time.monotonic() < deadline:
                time.sleep(POLL_SECONDS)
            if _state(pid) not in (None, "Z"):
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
        _live_games.discard(self)
        if not os.environ.get("YUNJIE_E2E_KEEP"):
            shutil.rmtree(self.root, ignore_errors=True)

    def __enter__(self):
        return self.start()

    def __exit__(self, kind, value, tb):
        if isinstance(value, Failure):
            # A failure reports the screen it was seen on.
            screen = self.last_screen
            if screen is None and self._started:
                try:
                    screen = self.screen()
                except Failure:
                    pass
            if screen is not None:
                value.args = ("%s\nlast screen (%dx%d):\n%s" % (value, screen.width, screen.height, screen.dump()),)
        self.close()
        return False

    # ---- keys and typed text

    def keys(self, *names):
        """tmux key names: Enter, Escape, Left, Right, Down, Up, C-c, Space, or single characters."""
        self.tmux("send-keys", "-t", "game", *names)

    def type(self, text):
        """Literal text, as typed."""
        self.tmux("send-keys", "-t", "game", "-l", "--", text)

    def line(self, text):
        """A typed line: the text and Enter."""
        self.type(text)
        self.keys("Enter")

    # ---- the screen

    def pane(self, fmt):
        return self.tmux("display-message", "-p", "-t", "game", fmt).strip()

    def size(self):
        w, h = self.pane("#{pane_width} #{pane_height}").split()
        return int(w), int(h)

    def screen(self):
        w, h = self.size()
        text = self.tmux("capture-pane", "-p", "-e", "-t", "game")
        self.last_screen = Screen(text, w, h)
        return self.last_screen

    def cursor(self):
        """(row, column, visible, alternate screen on)."""
        x, y, flag, alt = self.pane("#{cursor_x} #{cursor_y} #{cursor_flag} #{alternate_on}").split()
        return int(y), int(x), flag == "1", alt == "1"

    def wait_until(self, predicate, what, timeout=WAIT_SECONDS, running=True):
        """Polls the screen until predicate(screen) holds; returns that screen.

        With running, an end of the game before that fails at once."""
        deadline = time.monotonic() + timeout
        while True:
            screen = self.screen()
            if predicate(screen):
                return screen
            if time.monotonic() > deadline:
                raise Failure("timed out after %.1f s waiting for %s" % (timeout, what))
            if running and self.exited():
                raise Failure("the game ended (status %s) while waiting for %s" % (self.status(), what))
            time.sleep(POLL_SECONDS)

    def wait_for(self, text, row=None, col=None, timeout=WAIT_SECONDS):
        """Waits until the game's text shows (at (row, col) when given); returns the screen."""
        if row is None:
            return self.wait_until(lambda s: s.contains(term_text(text)), repr(text), timeout)
        if col is None:
            return self.wait_until(lambda s: term_text(text) in s.line(row), "%r on row %d" % (text, row), timeout)
        return self.wait_until(lambda s: s.has_text(row, col, text), "%r at (%d, %d)" % (text, row, col), timeout)

    def settle(self, seconds=0.3):
        """A short settling pause, for checks that something does NOT happen."""
        time.sleep(min(seconds, 0.3))

    # ---- size

    def resize(self, width, height):
        self.tmux("resize-window", "-t", "game", "-x", str(width), "-y", str(height))
        deadline = time.monotonic() + 5
        while self.size() != (width, height):
            check(time.monotonic() < deadline, "the pane did not take the size %dx%d" % (width, height))
            time.sleep(POLL_SECONDS)

    def pane_tty(self):
        return self.pane("#{pane_tty}")

    def tty_settings(self):
        """`stty -g` of the pane's terminal, read from outside."""
        with open(self.pane_tty(), "rb") as tty:
            return subprocess.run(["stty", "-g"], stdin=tty, capture_output=True, text=True).stdout.strip()

    def tty_modes(self):
        """The pane's terminal modes read from outside: (iflag, oflag, cflag, lflag) of termios."""
        with open(self.pane_tty(), "rb") as tty:
            return tuple(termios.tcgetattr(tty.fileno())[:4])

    def write_tty(self, data):
        """Writes bytes to the pane's terminal, as another program on it would."""
        with open(self.pane_tty(), "wb") as tty:
            tty.write(data)

    # ---- the process

    def _read_pid(self):
        try:
            with open(self._path("pid")) as f:
                text = f.read().strip()
            return int(text) if text else None
        except FileNotFoundError:
            return None

    def pid(self, timeout=WAIT_SECONDS):
        deadline = time.monotonic() + timeout
        while self._read_pid() is None:
            check(time.monotonic() < deadline, "the wrapper wrote no pid file")
            time.sleep(POLL_SECONDS)
        return self._read_pid()

    def signal(self, sig):
        os.kill(self.pid(), sig)

    def process_state(self):
        """The game's state letter from /proc (R, S, T, Z ...), or None once it is gone."""
        return _state(self.pid())

    def cpu_ticks(self):
        """User and system time the game has used so far, in clock ticks; 0 once it has ended and been reaped."""
        try:
            with open("/proc/%d/stat" % self.pid()) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except FileNotFoundError:
            return 0
        return int(fields[11]) + int(fields[12])

    def wait_state(self, letters, what, timeout=WAIT_SECONDS):
        deadline = time.monotonic() + timeout
        while self.process_state() not in letters:
            check(time.monotonic() < deadline, "timed out waiting for the game to be %s (state %r)" %
                  (what, self.process_state()))
            time.sleep(POLL_SECONDS)

    def wait_stopped(self, timeout=WAIT_SECONDS):
        """Waits until the wrapper, as the game's shell, sees the game stopped."""
        deadline = time.monotonic() + timeout
        while not os.path.exists(self._path("stopped")):
            check(time.monotonic() < deadline, "the game did not stop (state %r)" % self.process_state())
            time.sleep(POLL_SECONDS)

    def resume(self):
        """Has the wrapper bring the stopped game back with fg, which sends it SIGCONT."""
        open(self._path("fg"), "w").close()

    def exited(self):
        return os.path.exists(self._path("status"))

    def status(self):
        with open(self._path("status")) as f:
            return int(f.read().strip())

    def wait_exit(self, timeout=WAIT_SECONDS):
        """Waits for the game to end and the wrapper's marker to show; returns the exit status."""
        deadline = time.monotonic() + timeout
        while not self.exited():
            if time.monotonic() > deadline:
                self.screen()
                raise Failure("the game did not end within %.1f s" % timeout)
            time.sleep(POLL_SECONDS)
        self.wait_until(lambda s: s.contains(EXIT_MARKER), "the wrapper's marker after the exit", 5, running=False)
        return self.status()

    def death(self):
        """How a game run with record_death ended: ("exit", status) or ("signal", number)."""
        with open(self._path("death")) as f:
            how, number = f.read().split()
        return how, int(number)

    def shell_screen_faults(self, what, stopped=False):
        """What shows of the game where the shell's own screen must be: its line on the first row and,
        once the game has ended, the wrapper's marker on the line after it, nothing else. While the game is
        stopped, the shell's job report follows its line (ASCII); nothing of the game's screens may show."""
        screen = self.screen()
        faults = []
        if screen.line(0) != SHELL_LINE:
            faults.append("%s: the first row shows %r, not the shell's %r" % (what, screen.line(0), SHELL_LINE))
        marker = screen.find(EXIT_MARKER)
        if marker not in (None, (1, 0)):
            faults.append("%s: the shell's next output lands at %s, not on the line after its own" %
                          (what, marker))
        shown = [(r, line) for r, line in enumerate(screen.lines()[1:], 1) if line and line != EXIT_MARKER]
        if stopped:
            shown = [(r, line) for r, line in shown if not line.isascii()]
        if shown:
            faults.append("%s: the game's screen is left behind, rows %s" % (what, shown[:3]))
        return faults

    def stty_before(self):
        with open(self._path("stty-before")) as f:
            return f.read().strip()

    def file_flags(self, when):
        """The flags of the terminal's open file (from /proc) "before" or "after" the run."""
        with open(self._path("file-flags-" + when)) as f:
            return int(f.read().split(":", 1)[-1].strip(), 8)

    def stty_after(self):
        with open(self._path("stty-after")) as f:
            return f.read().strip()

    def raw_output(self):
        """Every byte written to the pane's terminal so far (with raw_log)."""
        with open(self._path("raw"), "rb") as f:
            return f.read()

    def output(self, name):
        """The game's redirected "stdout" or "stderr"."""
        with open(self._path(name), "rb") as f:
            return f.read()

    def file(self, name):
        """A file of the game's working directory, or None."""
        try:
            with open(os.path.join(self.work, name), "rb") as f:
                return f.read()
        except (FileNotFoundError, IsADirectoryError):
            return None

    # ---- the terminal after the end

    def restore_faults(self, expected_status, shell_screen=True):
        """Waits for the end; what is wrong with its status and the terminal left behind (with shell_screen,
        the shell's own screen must be back)."""
        faults = []
        status = self.wait_exit()
        if status != expected_status:
            faults.append("exit status %d, expected %d" % (status, expected_status))
        if self.stty_after() != self.stty_before():
            faults.append("stty -g after the run differs:\n    before %s\n    after  %s" %
                          (self.stty_before(), self.stty_after()))
        # Only O_NONBLOCK is the game's to set and give back: a build run before it (make) may set O_APPEND.
        if (self.file_flags("after") ^ self.file_flags("before")) & os.O_NONBLOCK:
            faults.append("the terminal's open file is left with O_NONBLOCK %s after the run (flags before %o, "
                          "after %o)" % ("set" if self.file_flags("after") & os.O_NONBLOCK else "cleared",
                                         self.file_flags("before"), self.file_flags("after")))
        _, _, visible, alternate = self.cursor()
        if not visible:
            faults.append("the cursor is hidden after the run")
        if alternate:
            faults.append("the terminal is left on the alternate screen")
        if shell_screen:
            faults += self.shell_screen_faults("after the run")
        screen = self.screen()
        where = screen.find(EXIT_MARKER)
        if where is not None:
            cell = screen.cell(*where)
            if cell.fg is not None or cell.bg is not None or cell.bold:
                faults.append("text after the run is not in the default colours: fg %r bg %r bold %r" %
                              (cell.fg, cell.bg, cell.bold))
        return faults

    def check_restored(self, expected_status, what, shell_screen=True):
        faults = self.restore_faults(expected_status, shell_screen)
        check(not faults, "%s:\n  %s" % (what, "\n  ".join(faults)))


def _close_live_games(*_):
    for game in list(_live_games):
        game.close()


def _end_on_signal(number, _frame):
    _close_live_games()
    os._exit(128 + number)


def run_tests(tests):
    """Runs test functions test(binary) named in a list; exits 0 when all pass,
    SKIP_EXIT when none failed and none ran to the end but some were skipped.

    YUNJIE_E2E_TEST names the one function to run (as CTest runs each on its
    own); YUNJIE_E2E_ONLY, a part of the names of those to run.
    A run stopped by a signal (a CTest timeout, Ctrl-C) still kills its tmux servers."""
    atexit.register(_close_live_games)
    for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(number, _end_on_signal)
    if len(sys.argv) != 2:
        sys.stderr.write("usage: %s path/to/yunjie\n" % sys.argv[0])
        sys.exit(2)
    binary = sys.argv[1]
    if shutil.which("tmux") is None:
        print("SKIP: tmux is not installed")
        sys.exit(SKIP_EXIT)
    exact = os.environ.get("YUNJIE_E2E_TEST")
    only = os.environ.get("YUNJIE_E2E_ONLY")
    failed = []
    skipped = passed = 0
    for test in tests:
        if (exact and test.__name__ != exact) or (only and only not in test.__name__):
            continue
        started = time.monotonic()
        try:
            test(binary)
        except Skip as skip:
            print("SKIP %s: %s" % (test.__name__, skip))
            skipped += 1
            continue
        except Failure as failure:
            failed.append(test.__name__)
            print("FAIL %s (%.1f s): %s" % (test.__name__, time.monotonic() - started, failure))
            continue
        except Exception:
            failed.append(test.__name__)
            print("ERROR %s:\n%s" % (test.__name__, traceback.format_exc()))
            continue
        print("ok   %s (%.1f s)" % (test.__name__, time.monotonic() - started))
        passed += 1
    sys.stdout.flush()
    if failed:
        print("%d failed: %s" % (len(failed), ", ".join(failed)))
        sys.exit(1)
    if exact and not (passed or skipped):
        print("no test %s in %s" % (exact, sys.argv[0]))
        sys.exit(1)
    if skipped and not passed:
        sys.exit(SKIP_EXIT)  # CTest shows the script as skipped, not passed


# The waiter of Game(record_death=True): runs the game as its child, writes the child's PID where the
# wrapper's PID file goes, and records how the child ended. It passes the game's status on as a shell would.
_WAITER = r"""
import os, signal, sys
pid_file, death_file, command = sys.argv[1], sys.argv[2], sys.argv[3:]
quiet = (signal.SIGINT, signal.SIGQUIT, signal.SIGTERM, signal.SIGHUP, signal.SIGTSTP)
child = os.fork()
if child == 0:
    for number in quiet + (signal.SIGPIPE,):
        signal.signal(number, signal.SIG_DFL)
    os.execvp(command[0], command)
for number in quiet:
    signal.signal(number, signal.SIG_IGN)
with open(pid_file + ".part", "w") as f:
    f.write("%d\n" % child)
os.rename(pid_file + ".part", pid_file)
_, status = os.waitpid(child, 0)
with open(death_file, "w") as f:
    if os.WIFSIGNALED(status):
        f.write("signal %d\n" % os.WTERMSIG(status))
    else:
        f.write("exit %d\n" % os.WEXITSTATUS(status))
sys.exit(128 + os.WTERMSIG(status) if os.WIFSIGNALED(status) else os.WEXITSTATUS(status))
"""


class Skip(Exception):
    """A test that cannot run on this machine, with the reason."""


__all__ = ["AMBIGUOUS_GLYPHS", "EXIT_MARKER", "SHELL_LINE", "SIZE_NOTICE", "Failure", "Game", "Screen", "Skip", "ansi_colour",
           "check", "run_tests", "term_text", "text_width"]
