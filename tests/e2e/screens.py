"""The game's screens as tables of items (row, column, console colour, text), and the well as tmux shows it.

Texts are written as the game writes them; tmux_harness.term_text gives their terminal form.
"""

import os

from tmux_harness import EXIT_MARKER, SIZE_NOTICE, Failure, ansi_colour, check, term_text, text_width

# ---- start screen (110 x 30)


def _start_screen_parts():
    """The start screen's items by part, from the data file that the unit and page tests read too."""
    parts = {}
    path = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "data", "start_screen.tsv")
    with open(path, encoding="utf-8") as data:
        for line in data:
            if line.startswith("#") or not line.strip("\n"):
                continue
            part, row, col, colour, text = line.rstrip("\n").split("\t")
            parts.setdefault(part, []).append((int(row), int(col), int(colour), text))
    return parts


_PARTS = _start_screen_parts()
TITLE = _PARTS["title"]
CREDITS = _PARTS["credits"]
MENU_BOX = _PARTS["box"]
PROMPT = _PARTS["prompt"][0]
MENU_ITEMS = _PARTS["menu"] + [PROMPT]
START_SCREEN = TITLE + CREDITS + MENU_BOX + MENU_ITEMS
ANSWER_PLACE = (21, 46)  # the cursor on the start screen; the typed answer echoes here in colour 14
# The makers' names after the label "制作：" are the game's own choice: row 9 from column 70, before column 110.
START_FREE = [(9, 70, 40)]

# ---- help pages (100 x 30)

KEY_HELP = [
    (3, 32, 13, "按键说明"),
    (7, 18, 14, "tip1:玩家可以通过左右方向键来移动方块"),
    (9, 18, 10, "tip2:通过空格使方块旋转"),
    (11, 18, 14, "tip3:通过下方向键"),
    (13, 18, 11, "tip4:通过s键来停止游戏，再按其他键键继续游戏"),
    (15, 18, 14, "tip5:按ESC退出游戏"),
]
RULES = [
    (3, 34, 13, "游戏规则"),
    (7, 16, 12, "tip1:不同形状的小方块从屏幕上方落下，玩家通过调整"),
    (9, 22, 12, "方块的位置和方向，使他们在屏幕底端拼出完整的"),
    (11, 22, 12, "一条或几条"),
    (13, 16, 14, "tip2:每消除一行，积分增加100"),
]

# ---- game screen (60 x 30)

WELL_ROWS = 28  # rows 0 to 27; the floor is row 28
WELL_COLS = range(1, 19)  # well column c is drawn at screen column 2c
WALLS = ([(row, col, 15, "●") for row in range(29) for col in (0, 38)] + [(28, 2, 15, "●" * 18)])
FOOTER = (29, 0, 14, "～(￣▽￣～)~ ～(￣▽￣～)~ ～(￣▽￣～)~ ～(￣▽￣～)~ ～(")
PANEL = [
    (1, 42, 11, " *云阶叠星谣*"),
    (11, 42, 15, "左移：←"),
    (13, 42, 15, "右移：→"),
    (15, 42, 15, "旋转：space"),
    (17, 42, 15, "暂停: S"),
    (19, 42, 15, "退出: ESC"),
    (21, 42, 15, "重新开始:R"),
]


def game_screen(best="0", name="", score="分数:0"):
    """The game screen's fixed items, with the panel's record and score lines."""
    return WALLS + PANEL + [(25, 42, 15, "最高纪录:" + best), (26, 42, 15, "名字:" + name),
                            (23, 42, 15 if score.startswith("分数:") else 7, score), FOOTER]


# Where pieces may show: the inside of the well and the next-piece preview.
GAME_FREE = [(row, 2, 36) for row in range(WELL_ROWS)] + [(row, 46, 8) for row in range(4, 8)]

# ---- end screen after ESC (60 x 30)

END_ART = ["■■■■  ■      ■   ■■    ", "■        ■■    ■   ■  ■  ", "■■■    ■  ■  ■   ■   ■ ",
           "■        ■    ■■   ■  ■  "]
END_SCREEN = ([(11 + i, 14, 12, art) for i, art in enumerate(END_ART)] + [(15, 14, 12, END_ART[0])] +
              [(19, 20, 12, "---游戏结束!---"), (20, 20, 12, "---按任意键退出!---")])

def leave_with_escape(game, what, shell_screen=True):
    """During play: ESC, the end screen and a key end the game; the terminal is put back."""
    game.keys("Escape")
    game.wait_for("---游戏结束!---", 19, 20)
    game.keys("x")
    game.check_restored(0, what, shell_screen=shell_screen)


# ---- game-over screen (60 x 30)

FACES = (10, 12, 12, "┏(＾0＾)┛ ┏(＾0＾)┛ ┏(＾0＾)┛")
GAME_OVER = (14, 12, 7, "GAME OVER!")
QUESTION = (16, 12, 7, "是否重新开始游戏(y/n): ")
WRONG_ANSWER = (18, 12, 7, "输入错误，请重新输入!")
LEAVE = (18, 12, 7, "按任意键退出游戏！")
EQUAL = (12, 12, 7, "与纪录持平，请突破你的极限！")
NAME_PROMPT = (11, 12, 7, "请输入你的名字：")
SAVE_FAILED = (20, 12, 7, "记录保存失败！")


def new_record(score):
    return (12, 12, 7, "恭喜您打破记录，目前最高纪录为：%d" % score)


# ---- checks over whole screens


def stray_cells(screen, items, free=()):
    """Non-blank cells that no item and no free area (row, column, width) covers.

    The wrapper's marker, printed at the shell's cursor after the end, is not the game's."""
    covered = set()
    marker = screen.find(EXIT_MARKER)
    if marker is not None:
        covered.update((marker[0], c) for c in range(marker[1], marker[1] + len(EXIT_MARKER)))
    for row, col, _, text in items:
        covered.update((row, c) for c in range(col, col + text_width(term_text(text))))
    for row, col, width in free:
        covered.update((row, c) for c in range(col, col + width))
    return [(r, c, screen.cell(r, c).char) for r in range(screen.height) for c in range(screen.width)
            if (r, c) not in covered and screen.cell(r, c).char.strip()]


def screen_faults(screen, items, free=()):
    """Every item that is wrong, and every cell that shows something where nothing belongs."""
    faults = screen.items_faults(items)
    stray = stray_cells(screen, items, free)
    if stray:
        faults.append("%d cell(s) show text where nothing belongs, first %s" % (len(stray), stray[:8]))
    return faults


def wait_without_faults(game, faults, what, timeout=10.0):
    """Waits until faults(screen) finds nothing; fails with what it found last."""
    try:
        return game.wait_until(lambda s: not faults(s), what, timeout)
    except Failure as failure:
        found = faults(game.last_screen)
        raise Failure("%s: %d fault(s):\n  %s" % (failure, len(found), "\n  ".join(found)))


def check_screen(game, items, what, free=(), timeout=10.0):
    """Waits until the screen is exactly the items (plus free areas)."""
    return wait_without_faults(game, lambda s: screen_faults(s, items, free), what, timeout)


def clipped(items, width, height):
    """The items, or their parts, that lie fully inside a width x height area."""
    kept = []
    for row, col, colour, text in items:
        if row >= height:
            continue
        part, end = "", col
        for ch in text:
            shown = text_width(term_text(ch))
            if end + shown > width:
                break
            part, end = part + ch, end + shown
        if part:
            kept.append((row, col, colour, part))
    return kept


def check_small_screen(game, items, free, needed, what, timeout=10.0):
    """A terminal smaller than the screen: what fits shows, the last visible row holds the size notice.

    The last row apart from the notice, and the last column, where half a glyph may show, are not checked."""
    width, height = game.size()
    notice = SIZE_NOTICE % needed
    fits = clipped(items, width, height - 1)
    rest = list(free) + [(height - 1, 0, width)] + [(row, width - 1, 1) for row in range(height)]

    def faults(screen):
        found = screen_faults(screen, fits, rest)
        if not screen.has_text(height - 1, 0, notice):
            found.append("no notice %r at the start of the last visible row %d: %r" %
                         (notice, height - 1, screen.line(height - 1)))
        return found

    return wait_without_faults(game, faults, "%s (%dx%d)" % (what, width, height), timeout)


def check_game_screen(game, what="the game screen", timeout=10.0, **panel):
    """The whole game screen: its items, nothing but pieces in the well and the preview, nothing beside it."""
    items = game_screen(**panel)

    def faults(screen):
        found = screen_faults(screen, items, GAME_FREE) + well_faults(screen)
        preview = [screen.text(row, 46, 8) for row in range(4, 8)]
        if any(ch not in "■ " for text in preview for ch in text):
            found.append("the preview shows %r" % preview)
        return found

    return wait_without_faults(game, faults, what, timeout)


def check_start_screen(game, what="the start screen", timeout=10.0, answer=""):
    """The whole start screen, with a typed answer echoed in colour 14 at column 46."""
    return check_screen(game, start_screen(answer), what, START_FREE, timeout)


def start_screen(answer=""):
    """The start screen's items, with a typed answer echoed in colour 14 at column 46."""
    items = list(START_SCREEN)
    if answer:
        # The answer covers the prompt's field from column 46 on; the rest of the prompt stays.
        row, col, colour, prompt = items.pop(items.index(PROMPT))
        head = prompt[:3 + ANSWER_PLACE[1] - col - 6]  # "请选择" takes 6 columns for its 3 characters
        tail = prompt[len(head) + len(answer):]
        items += [(row, col, colour, head), (row, ANSWER_PLACE[1], 14, answer)]
        if tail:
            items.append((row, ANSWER_PLACE[1] + len(answer), colour, tail))
    return items


# ---- pieces

KIND_CELLS = [  # rotation 0 of each kind, (box row, box column)
    [(1, 0), (1, 1), (1, 2), (2, 1)],  # 0 T
    [(1, 1), (1, 2), (2, 1), (3, 1)],  # 1 J
    [(1, 1), (1, 2), (2, 2), (3, 2)],  # 2 L
    [(1, 0), (1, 1), (2, 1), (2, 2)],  # 3 Z
    [(1, 1), (1, 2), (2, 0), (2, 1)],  # 4 S
    [(1, 1), (1, 2), (2, 1), (2, 2)],  # 5 O
    [(0, 2), (1, 2), (2, 2), (3, 2)],  # 6 I
]
KIND_NAMES = "TJLZSOI"
FALLING_COLOUR = [14, 12, 12, 14, 14, 10, 13]  # what each kind shows while it falls
SPAWN_COLUMN = 8


def shape(kind, rotation):
    """Solid box cells of a kind in a rotation: each turn maps box cell (i, j) to (j, 3 - i)."""
    cells = KIND_CELLS[kind]
    for _ in range(rotation % 4):
        cells = [(j, 3 - i) for i, j in cells]
    return frozenset(cells)


def placed(kind, rotation, row, col):
    """Well cells of a piece whose box has its top-left cell on well cell (row, col)."""
    return frozenset((row + i, col + j) for i, j in shape(kind, rotation))


def well_cells(screen):
    """{(well row, well column): colour} of every cell that shows "■" inside the well."""
    cells = {}
    for row in range(WELL_ROWS):
        for col in WELL_COLS:
            cell = screen.cell(row, 2 * col)
            if cell.char == "■":
                cells[(row, col)] = cell.fg
    return cells


def well_faults(screen):
    """Anything in the well other than "■ " cells and blanks."""
    faults = []
    for row in range(WELL_ROWS):
        for col in WELL_COLS:
            first, second = screen.cell(row, 2 * col).char, screen.cell(row, 2 * col + 1).char
            if first not in ("■", " ") or second != " ":
                faults.append("well cell (%d, %d) shows %r" % (row, col, first + second))
    return faults


def spawned_piece(screen):
    """(kind, box row) when the well shows exactly one piece in rotation 0 at the spawn column, else None."""
    cells = frozenset(well_cells(screen))
    for kind in range(7):
        for row in range(0, 6):
            if cells == placed(kind, 0, row, SPAWN_COLUMN):
                return kind, row
    return None


def piece_at(cells, kind, rotation, col, lowest_row=0):
    """The box row at which cells are exactly that piece in that column, or None."""
    for row in range(lowest_row, WELL_ROWS):
        if frozenset(cells) == placed(kind, rotation, row, col):
            return row
    return None


def wait_spawn(game, timeout=10.0):
    """Waits until a new piece shows in the empty well; returns (kind, box row)."""
    screen = game.wait_until(lambda s: spawned_piece(s) is not None, "a piece at the spawn place", timeout)
    return spawned_piece(screen)


def check_colour(screen, cells, colour, what):
    wrong = {cell: fg for cell, fg in well_cells(screen).items() if cell in cells and fg != ansi_colour(colour)}
    check(not wrong, "%s: cells not in colour %d: %s" % (what, colour, wrong))
