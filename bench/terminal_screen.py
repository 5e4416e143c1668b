"""The terminal that the benchmark's programs draw on, as Debian's python3-pyte models it.

Two things this shim adds to pyte: pyte counts a character's columns with wcwidth, which gives
East-Asian-ambiguous characters (the game's "■" and "●") one column, so a terminal set to draw them two
columns wide (as the game's width probe may find) is modelled by counting them as wide; and pyte names the
bright foreground colours (SGR 90-97) as the normal ones, so they are given names of their own."""

import sys
import unicodedata

try:
    import pyte
except ImportError:  # Debian's package, under an interpreter of another installation
    sys.path.append("/usr/lib/python3/dist-packages")
    import pyte
import pyte.graphics
import pyte.screens

for _code, _name in list(pyte.graphics.FG_AIXTERM.items()):
    if not _name.startswith("bright"):
        pyte.graphics.FG_AIXTERM[_code] = "bright" + _name

_narrow_wcwidth = pyte.screens.wcwidth


def set_ambiguous_width(width):
    """Columns that East-Asian-ambiguous characters take from now on (1 or 2)."""
    if width == 2:
        def wcwidth(char):
            return 2 if unicodedata.east_asian_width(char) == "A" else _narrow_wcwidth(char)
        pyte.screens.wcwidth = wcwidth
    else:
        pyte.screens.wcwidth = _narrow_wcwidth


class Terminal:
    """A screen of rows x cols fed with a program's output bytes (UTF-8)."""

    def __init__(self, rows, cols):
        self.rows, self.cols = rows, cols
        self.screen = pyte.Screen(cols, rows)
        self.stream = pyte.ByteStream(self.screen)

    def feed(self, data):
        self.stream.feed(data)

    def grid(self):
        """Every cell as (character, foreground, background, bold), row by row."""
        buffer = self.screen.buffer
        return [[(c.data, c.fg, c.bg, c.bold) for c in (buffer[row][col] for col in range(self.cols))]
                for row in range(self.rows)]

    def text(self):
        return "\n".join(line.rstrip() for line in self.screen.display)
