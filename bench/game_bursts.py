"""What each burst of the game's output did to its well, read from the screen that pyte replays: a new
piece, a fall, a move, or something else; and the screens themselves, for the ncurses replay."""

from pty_program import COLS, ROWS
from terminal_screen import Terminal

# The game's screen: well rows 0-27 at screen columns 2-37, the preview in the side panel.
WELL_ROWS = range(0, 28)
WELL_COLS = range(2, 38)
PREVIEW_ROWS = range(4, 8)
PREVIEW_COLS = range(46, 54)
BLOCK = "\u25a0"  # the piece cell
WALL = "\u25cf"  # a wall or floor cell
END_SCREEN = "\u6e38\u620f\u7ed3\u675f"  # the end screen's "游戏结束"

COLOUR_NAMES = ["black", "red", "green", "brown", "blue", "magenta", "cyan", "white"]


def colour_code(name):
    """pyte's colour name as one character: 0-9, a-f for the sixteen colours, '.' for the default."""
    bright = name.startswith("bright")
    base = name[6:] if bright else name
    if base not in COLOUR_NAMES:
        return "."
    return "0123456789abcdef"[COLOUR_NAMES.index(base) + (8 if bright else 0)]


def classify(bursts):
    """Replays the output and names each burst by what changed in the well: a new preview, or a block drawn
    above the falling piece, is a lock with a new piece ("spawn"); a block drawn below the piece's lowest
    row is a fall; any other change in the well is a move. Keeps each burst's screen; returns the last."""
    terminal = Terminal(ROWS, COLS)
    before = terminal.grid()
    top = lowest = None  # the rows the falling piece spans
    for burst in bursts:
        terminal.feed(burst.data)
        after = terminal.grid()
        burst.screen = after
        changed = [(row, col) for row in range(ROWS) for col in range(COLS) if before[row][col] != after[row][col]]
        block_rows = [r for r, c in changed if r in WELL_ROWS and c in WELL_COLS and after[r][c][0] == BLOCK]
        well_changed = any(r in WELL_ROWS and c in WELL_COLS for r, c in changed)
        new_preview = any(r in PREVIEW_ROWS and c in PREVIEW_COLS for r, c in changed)
        if new_preview or (block_rows and top is not None and min(block_rows) < top):
            burst.kind = "spawn"
            spawned = [r for r in block_rows if r <= 3]
            top, lowest = min(spawned, default=0), max(spawned, default=3)
        elif block_rows and lowest is not None and max(block_rows) > lowest:
            burst.kind = "fall"
            top, lowest = top + 1, max(block_rows)
        elif well_changed:
            burst.kind = "move"
        before = after
    return terminal


def frames(bursts):
    """The screens after the bursts, in the ncurses replay's input form."""
    lines = []
    for index, burst in enumerate(bursts):
        lines.append(f"{burst.kind}-{index}")
        cells = [[cell for cell in row if cell[0] != ""] for row in burst.screen]  # a wide character once
        lines += ["".join(cell[0] for cell in row) for row in cells]
        lines += ["".join(colour_code(cell[1]) for cell in row) for row in cells]
    return "\n".join(lines) + "\n"
