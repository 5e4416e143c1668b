"""A model of the terminal the benchmark plays on: what an xterm does with the
game's output, and what sending only the changed cells would cost."""

import codecs
import re
import unicodedata


class Terminal:
    """The part of an xterm the game's output needs: cursor moves, erasing,
    scrolling regions, colours, repeats, autowrap, the cursor-key mode."""

    CSI = re.compile(r"\x1b\[([0-9;?>=!]*)([ -/]*)([@-~])")
    OSC = re.compile(r"\x1b\][^\x07\x1b]*(\x07|\x1b\\)")

    def __init__(self, rows, cols, ambiguous_width):
        self.rows, self.cols = rows, cols
        self.ambiguous_width = ambiguous_width
        self.blank = (" ", 39, 49)
        self.grid = [[self.blank] * cols for _ in range(rows)]
        self.row = self.col = 0
        self.saved = (0, 0)
        self.top, self.bottom = 0, rows - 1
        self.fg, self.bg = 39, 49
        self.wrap_pending = False
        self.last_char = " "
        self.application_cursor = False
        self.decoder = codecs.getincrementaldecoder("utf-8")(errors="replace")
        self.pending = ""

    def width(self, char):
        kind = unicodedata.east_asian_width(char)
        if kind in ("W", "F"):
            return 2
        return self.ambiguous_width if kind == "A" else 1

    def feed(self, data):
        text = self.pending + self.decoder.decode(data)
        self.pending = ""
        i = 0
        while i < len(text):
            char = text[i]
            if char == "\x1b":
                used = self.escape(text, i)
                if used == 0:  # an unfinished sequence waits for the next chunk
                    self.pending = text[i:]
                    return
                i += used
                continue
            i += 1
            if char == "\r":
                self.col, self.wrap_pending = 0, False
            elif char == "\n":
                self.line_feed()
            elif char == "\b":
                self.col, self.wrap_pending = max(self.col - 1, 0), False
            elif char == "\t":
                self.col = min((self.col // 8 + 1) * 8, self.cols - 1)
            elif char >= " " and char != "\x7f":
                self.put(char)

    def escape(self, text, i):
        if i + 1 >= len(text):
            return 0
        second = text[i + 1]
        if second == "[":
            match = self.CSI.match(text, i)
            if not match:
                return 0 if re.fullmatch(r"\x1b\[[0-9;?>=! -/]*", text[i:]) else 2
            self.control(match.group(1), match.group(2), match.group(3))
            return match.end() - i
        if second == "]":
            match = self.OSC.match(text, i)
            return match.end() - i if match else 0
        if second in "()*+":
            return 3 if i + 2 < len(text) else 0
        if second == "M":  # reverse index
            if self.row == self.top:
                self.scroll_down(1)
            else:
                self.row = max(self.row - 1, 0)
        elif second == "D":
            self.line_feed()
        elif second == "E":
            self.col = 0
            self.line_feed()
        elif second == "7":
            self.saved = (self.row, self.col)
        elif second == "8":
            self.row, self.col = self.saved
        return 2

    def control(self, params, intermediate, final):
        private = params.startswith("?")
        numbers = [int(p) if p.isdigit() else 0 for p in params.lstrip("?>=!").split(";")] if params else []
        first = numbers[0] if numbers else 0
        count = max(first, 1)
        if intermediate:
            return
        if private:
            if final in "hl" and 1 in numbers:
                self.application_cursor = final == "h"
            return
        self.wrap_pending = final == "m" and self.wrap_pending
        if final in "Hf":
            row = numbers[0] if numbers else 1
            col = numbers[1] if len(numbers) > 1 else 1
            self.move(max(row, 1) - 1, max(col, 1) - 1)
        elif final == "d":
            self.move(count - 1, self.col)
        elif final in "G`":
            self.move(self.row, count - 1)
        elif final == "A":
            self.move(self.row - count, self.col)
        elif final in "Be":
            self.move(self.row + count, self.col)
        elif final in "Ca":
            self.move(self.row, self.col + count)
        elif final == "D":
            self.move(self.row, self.col - count)
        elif final == "E":
            self.move(self.row + count, 0)
        elif final == "F":
            self.move(self.row - count, 0)
        elif final == "X":
            for col in range(self.col, min(self.col + count, self.cols)):
                self.grid[self.row][col] = self.erased()
        elif final == "K":
            span = {0: range(self.col, self.cols), 1: range(0, self.col + 1), 2: range(self.cols)}.get(first, ())
            for col in span:
                self.grid[self.row][col] = self.erased()
        elif final == "J":
            rows = {0: range(self.row + 1, self.rows), 1: range(0, self.row), 2: range(self.rows)}.get(first, ())
            if first == 0:
                self.control("0", "", "K")
            elif first == 1:
                self.control("1", "", "K")
            for row in rows:
                self.grid[row] = [self.erased()] * self.cols
        elif final == "r":
            top = numbers[0] if numbers else 1
            bottom = numbers[1] if len(numbers) > 1 and numbers[1] else self.rows
            self.top, self.bottom = max(top, 1) - 1, min(bottom, self.rows) - 1
            self.move(0, 0)
        elif final == "m":
            self.graphics(numbers or [0])
        elif final == "b":
            for _ in range(first):
                self.put(self.last_char)
        elif final == "@":
            line = self.grid[self.row]
            self.grid[self.row] = (line[: self.col] + [self.erased()] * count + line[self.col :])[: self.cols]
        elif final == "P":
            line = self.grid[self.row]
            self.grid[self.row] = line[: self.col] + line[self.col + count :] + [self.erased()] * count
        elif final in "LM" and self.top <= self.row <= self.bottom:
            saved_top = self.top
            self.top = self.row
            (self.scroll_down if final == "L" else self.scroll_up)(count)
            self.top = saved_top
        elif final == "S":
            self.scroll_up(count)
        elif final == "T":
            self.scroll_down(count)

    def graphics(self, numbers):
        i = 0
        while i < len(numbers):
            n = numbers[i]
            if n == 0:
                self.fg, self.bg = 39, 49
            elif 30 <= n <= 37 or 90 <= n <= 97 or n == 39:
                self.fg = n
            elif 40 <= n <= 47 or 100 <= n <= 107 or n == 49:
                self.bg = n
            elif n in (38, 48) and i + 2 < len(numbers) and numbers[i + 1] == 5:
                if n == 38:
                    self.fg = 1000 + numbers[i + 2]  # 256-colour foregrounds from 1000, backgrounds from 2000
                else:
                    self.bg = 2000 + numbers[i + 2]
                i += 2
            i += 1

    def erased(self):
        return (" ", self.fg, self.bg)

    def move(self, row, col):
        self.row = min(max(row, 0), self.rows - 1)
        self.col = min(max(col, 0), self.cols - 1)
        self.wrap_pending = False

    def put(self, char):
        width = self.width(char)
        if self.wrap_pending:
            self.col = 0
            self.line_feed()
        if self.col + width > self.cols:
            self.col = 0
            self.line_feed()
        self.grid[self.row][self.col] = (char, self.fg, self.bg)
        if width == 2:
            self.grid[self.row][self.col + 1] = ("", self.fg, self.bg)
        self.last_char = char
        if self.col + width >= self.cols:
            self.col, self.wrap_pending = self.cols - 1, True
        else:
            self.col += width

    def line_feed(self):
        self.wrap_pending = False
        if self.row == self.bottom:
            self.scroll_up(1)
        else:
            self.row = min(self.row + 1, self.rows - 1)

    def scroll_up(self, count):
        for _ in range(count):
            del self.grid[self.top]
            self.grid.insert(self.bottom, [self.erased()] * self.cols)

    def scroll_down(self, count):
        for _ in range(count):
            del self.grid[self.bottom]
            self.grid.insert(self.top, [self.erased()] * self.cols)

    def snapshot(self):
        return [list(line) for line in self.grid]

    def text(self):
        return "\n".join("".join(cell[0] for cell in line).rstrip() for line in self.grid)


class CellDiff:
    """The bytes a renderer that sends only changed cells would write for the
    same change: one cursor move per run of changed cells (runs closer than
    four columns joined), a colour sequence where the colour differs from the
    last one sent (kept across updates, never reset), then the glyphs."""

    def __init__(self):
        self.fg = self.bg = None

    @staticmethod
    def code(colour):
        if colour >= 2000:
            return f"48;5;{colour - 2000}"
        if colour >= 1000:
            return f"38;5;{colour - 1000}"
        return str(colour)

    def cost(self, before, after):
        size, cursor = 0, None
        for row in range(len(after)):
            runs = []
            for col in range(len(after[row])):
                if before[row][col] == after[row][col]:
                    continue
                if after[row][col][0] == "" and col > 0:
                    col -= 1  # the second column of a wide glyph: the glyph again
                if runs and col - runs[-1][1] <= 4:
                    runs[-1][1] = max(runs[-1][1], col)
                else:
                    runs.append([col, col])
            for first, last in runs:
                if cursor != (row, first):
                    size += len(f"\x1b[{row + 1};{first + 1}H")
                for col in range(first, last + 1):
                    char, fg, bg = after[row][col]
                    wanted = [bg != self.bg] + [fg != self.fg and char not in (" ", "")]
                    codes = [self.code(bg)] * wanted[0] + [self.code(fg)] * wanted[1]
                    if codes:
                        size += len("\x1b[" + ";".join(codes) + "m")
                        self.bg = bg
                        self.fg = fg if wanted[1] else self.fg
                    size += len(char.encode())
                cursor = (row, last + 1)
        return size
