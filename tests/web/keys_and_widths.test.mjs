// The page's key codes and column widths, without a browser: what xterm.js
// sends for a key becomes the codes the Windows console's _getch gives, and
// GBK's double-byte characters take two columns.

import assert from 'node:assert/strict';
import { test } from 'node:test';
import { GbkTable, consoleWidthRule } from '../../web/gbk.js';
import { keyCodes } from '../../web/keys.js';

const table = new GbkTable();
const MARK = 0x100; // an extended key's prefix carries it, as src/console/backend.h says

// What xterm.js sends, and the codes of the Windows console (GBK bytes by
// hand: 张 D5C5, 三 C8FD, ■ A1F6).
const KEYS = [
  ['left arrow', '\x1b[D', [224 | MARK, 75]],
  ['left arrow, application mode', '\x1bOD', [224 | MARK, 75]],
  ['right arrow', '\x1b[C', [224 | MARK, 77]],
  ['down arrow', '\x1b[B', [224 | MARK, 80]],
  ['up arrow', '\x1bOA', [224 | MARK, 72]],
  ['Insert', '\x1b[2~', [224 | MARK, 82]],
  ['Delete', '\x1b[3~', [224 | MARK, 83]],
  ['Home', '\x1b[H', [224 | MARK, 71]],
  ['Page Down', '\x1b[6~', [224 | MARK, 81]],
  ['F1', '\x1bOP', [0 | MARK, 59]],
  ['F10', '\x1b[21~', [0 | MARK, 68]],
  ['F12', '\x1b[24~', [224 | MARK, 134]],
  ['Esc', '\x1b', [27]],
  ['Enter', '\r', [13]],
  ['Backspace', '\x7f', [8]],
  ['Tab', '\t', [9]],
  ['space', ' ', [32]],
  ['letters', 'sR', [115, 82]],
  ['digits', '42', [52, 50]],
  ['Alt and a letter: the function prefix and the key', '\x1bx', [0 | MARK, 45]],
  ['Alt and a capital letter', '\x1bR', [0 | MARK, 19]],
  ['Alt and a digit', '\x1b1', [0 | MARK, 120]],
  ['Alt and [', '\x1b[', [0 | MARK, 26]],
  ['Alt and a backslash', '\x1b\\', [0 | MARK, 43]],
  ['Ctrl and an arrow: nothing', '\x1b[1;5D', []],
  ['an input method commits Chinese: GBK bytes', '张三', [0xd5, 0xc5, 0xc8, 0xfd]],
  ['a double-width sign', '■', [0xa1, 0xf6]],
  ['a character GBK lacks is left out', 'a😀b', [97, 98]],
  ['a paste of a name and Enter', '张 3\r', [0xd5, 0xc5, 32, 51, 13]],
];

test('keys give the codes of the Windows console', () => {
  for (const [what, sent, codes] of KEYS) assert.deepEqual(keyCodes(sent, table), codes, what);
});

test('GBK double-byte characters take two columns, the rest one, control codes none', () => {
  const rule = consoleWidthRule(table);
  const WIDTHS = [
    ['ASCII', 'A', 1],
    ['a Chinese character', '云', 2],
    ['the piece cell', '■', 2],
    ['the wall cell', '●', 2],
    ['box corners, East Asian ambiguous in Unicode', '┏', 2],
    ['', '┛', 2],
    ['arrows, ambiguous too', '←', 2],
    ['', '→', 2],
    ['a triangle', '▽', 2],
    ['a full-width tilde', '～', 2],
    ['a Latin letter GBK writes in two bytes', 'é', 2],
    ['a Latin letter GBK lacks', 'ß', 1],
    ['an escape', '\x1b', 0],
  ];
  for (const [what, char, columns] of WIDTHS) {
    const point = char.codePointAt(0);
    assert.equal(rule.wcwidth(point), columns, `${what} ${JSON.stringify(char)}`);
    assert.equal(rule.charProperties(point, 0) >> 1, columns, `${what}: the width xterm.js reads`);
  }
});
