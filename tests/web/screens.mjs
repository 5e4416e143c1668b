// The game's screens as tables of items (row, column, colour, text), and the
// checks that read them from the page's terminal.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { columnsOf, shows, textAt } from './harness.mjs';

// Console colour attributes as the terminal's palette numbers (whose order is
// black, red, green, yellow, blue, magenta, cyan, white, then the bright ones)
// and as the Windows console shows them.
export const PALETTE = { 7: 7, 10: 10, 11: 14, 12: 9, 13: 13, 14: 11, 15: 15 };
export const WINDOWS_RGB = {
  0: '#000000',
  10: '#00ff00',
  11: '#00ffff',
  12: '#ff0000',
  13: '#ff00ff',
  14: '#ffff00',
  15: '#ffffff',
};

// The start screen from the data file that the unit and terminal tests read too.
export const START_SCREEN = readFileSync(new URL('../data/start_screen.tsv', import.meta.url), 'utf8')
  .split('\n')
  .filter((line) => line !== '' && !line.startsWith('#'))
  .map((line) => {
    const [, row, col, colour, text] = line.split('\t');
    return [Number(row), Number(col), Number(colour), text];
  });
export const MENU_ANSWER_PLACE = [21, 46];

export const KEY_HELP = [
  [3, 32, 13, '按键说明'],
  [7, 18, 14, 'tip1:玩家可以通过左右方向键来移动方块'],
  [9, 18, 10, 'tip2:通过空格使方块旋转'],
  [11, 18, 14, 'tip3:通过下方向键'],
  [13, 18, 11, 'tip4:通过s键来停止游戏，再按其他键键继续游戏'],
  [15, 18, 14, 'tip5:按ESC退出游戏'],
];

export const RULES = [
  [3, 34, 13, '游戏规则'],
  [7, 16, 12, 'tip1:不同形状的小方块从屏幕上方落下，玩家通过调整'],
  [9, 22, 12, '方块的位置和方向，使他们在屏幕底端拼出完整的'],
  [11, 22, 12, '一条或几条'],
  [13, 16, 14, 'tip2:每消除一行，积分增加100'],
];

// The game screen with the record it loaded; the score is 0.
export function gameScreen({ best = 0, name = '' } = {}) {
  const walls = [];
  for (let row = 0; row <= 28; ++row) walls.push([row, 0, 15, '●'], [row, 38, 15, '●']);
  return [
    ...walls,
    [28, 2, 15, '●'.repeat(18)],
    [1, 42, 11, ' *云阶叠星谣*'],
    [11, 42, 15, '左移：←'],
    [13, 42, 15, '右移：→'],
    [15, 42, 15, '旋转：space'],
    [17, 42, 15, '暂停: S'],
    [19, 42, 15, '退出: ESC'],
    [21, 42, 15, '重新开始:R'],
    [23, 42, 15, '分数:0'],
    [25, 42, 15, `最高纪录:${best}`],
    [26, 42, 15, `名字:${name}`],
    [29, 0, 14, '～(￣▽￣～)~ ～(￣▽￣～)~ ～(￣▽￣～)~ ～(￣▽￣～)~ ～('],
  ];
}

const END_ART = ['■■■■  ■      ■   ■■    ', '■        ■■    ■   ■  ■  ', '■■■    ■  ■  ■   ■   ■ ',
  '■        ■    ■■   ■  ■  '];
export const END_SCREEN = [
  [11, 14, 12, END_ART[0]],
  [12, 14, 12, END_ART[1]],
  [13, 14, 12, END_ART[2]],
  [14, 14, 12, END_ART[3]],
  [15, 14, 12, END_ART[0]],
  [19, 20, 12, '---游戏结束!---'],
  [20, 20, 12, '---按任意键退出!---'],
];

export const NEW_RECORD = (score) => [12, 12, 7, `恭喜您打破记录，目前最高纪录为：${score}`];
export const NAME_PROMPT = [11, 12, 7, '请输入你的名字：'];
export const FACES = [10, 12, 12, '┏(＾0＾)┛ ┏(＾0＾)┛ ┏(＾0＾)┛'];
export const GAME_OVER = [14, 12, 7, 'GAME OVER!'];
export const QUESTION = [16, 12, 7, '是否重新开始游戏(y/n): '];
export const WRONG_ANSWER = [18, 12, 7, '输入错误，请重新输入!'];
export const PRESS_TO_LEAVE = [18, 12, 7, '按任意键退出游戏！'];

export function allShown(items) {
  return (screen) => items.every(([row, col, , text]) => shows(screen, row, col, text));
}

// Waits for every item's text, then checks the colours of the cells that
// show something: the item's colour on black.
export async function checkItems(page, items, what) {
  const screen = await page.waitFor(allShown(items), what);
  for (const [row, col, colour, text] of items) {
    const cells = await page.cells(row, col, columnsOf(text));
    cells.forEach((cell, i) => {
      if (cell.chars === '' || cell.chars === ' ' || cell.width === 0) return;
      assert.deepEqual([cell.fg, cell.bg], [PALETTE[colour], 0],
        `${what}: colour of "${cell.chars}" at (${row}, ${col + i}), an item in colour ${colour}`);
    });
  }
  return screen;
}

// Presses every piece straight down until `ended(screen)`: the well fills in
// the middle and the game reaches the top.
export async function pressToTheEnd(page, ended) {
  const deadline = Date.now() + 120000;
  while (!ended(await page.screen())) {
    assert.ok(Date.now() < deadline, 'the game reaches the top');
    for (let i = 0; i < 8; ++i) await page.press('ArrowDown');
  }
}

// The cells of the well (rows 0 to 27, well columns 1 to 18) that show "■".
export function wellCells(screen) {
  const cells = [];
  for (let row = 0; row <= 27; ++row)
    for (let col = 2; col <= 36; col += 2) if (screen.grid[row][col] === '■') cells.push([row, col]);
  return cells;
}

export function shifted(cells, rows, cols) {
  return cells.map(([row, col]) => [row + rows, col + cols]);
}

// The cells of a piece in one order, to compare as text.
export const pieceKey = (cells) => JSON.stringify([...cells].sort((a, b) => a[0] - b[0] || a[1] - b[1]));

// Waits for the falling piece to show as `expected` moved down by any of
// `rows` (a fall may come between a key and its answer).
export async function waitForPiece(page, expected, rows, what) {
  const wanted = rows.map((down) => pieceKey(shifted(expected, down, 0)));
  const screen = await page.waitFor((screen) => wanted.includes(pieceKey(wellCells(screen))), what);
  return wellCells(screen);
}

export { textAt };
