// The start screen and the menu in the page: texts, colours as the Windows
// console shows them, sizes, and typed answers with their editing.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openSession, shows } from './harness.mjs';
import { KEY_HELP, MENU_ANSWER_PLACE, PALETTE, RULES, START_SCREEN, WINDOWS_RGB, allShown, checkItems } from './screens.mjs';

let session;
before(async () => {
  session = await openSession();
});
after(async () => {
  await session.close();
});

test('the start screen shows every item in its colour, 110 x 30, drawn as the Windows console draws it', async () => {
  const page = await session.open();
  const screen = await checkItems(page, START_SCREEN, 'the start screen');
  assert.deepEqual([screen.cols, screen.rows], [110, 30], 'the terminal takes the size of "mode con"');
  assert.deepEqual(screen.cursor, MENU_ANSWER_PLACE, 'the cursor waits inside the answer brackets');
  assert.equal(screen.cursorHidden, false, 'the cursor shows at the menu');
  assert.equal(screen.title, '云阶叠星谣', 'the page is titled before any title command has run');
  // Every "■" takes two columns, so the figures stand where the console puts them.
  assert.equal(screen.grid[7].slice(52, 58).join(''), '■■■');
  // What the player sees: the pixels of the figures and of the background.
  const seen = [];
  for (const [row, col, colour] of [[5, 18, 11], [6, 28, 14], [6, 36, 10], [5, 45, 13], [6, 56, 12]])
    seen.push([row, col, await page.pixel(row, col, 2), WINDOWS_RGB[colour]]);
  seen.push([0, 0, await page.pixel(0, 0), WINDOWS_RGB[0]], [25, 100, await page.pixel(25, 100), WINDOWS_RGB[0]]);
  for (const [row, col, shown, expected] of seen) assert.equal(shown, expected, `the colour shown at (${row}, ${col})`);
  assert.deepEqual(page.errors, []);
});

// Each answer starts a fresh page, and with it a fresh program.
const ANSWERS = [
  { typed: '0', ends: true },
  { typed: '5', ends: true },
  { typed: '-1', ends: true },
  { typed: '42', ends: true },
  { typed: '4', ends: true },
  { typed: '   3', opens: RULES },
  { typed: '2', opens: KEY_HELP },
  // The typed line's editing: Backspace takes back the 7, Esc the whole line.
  { keys: ['7', 'Backspace', '2'], opens: KEY_HELP, echo: '2' },
  { keys: ['9', '1', 'Escape', '3'], opens: RULES, echo: '3' },
];

test('menu answers end the program or open a help page; typed lines echo and edit', async () => {
  for (const answer of ANSWERS) {
    const what = `the menu answer ${JSON.stringify(answer.typed || answer.keys)}`;
    const page = await session.open();
    await page.waitFor(allShown(START_SCREEN), 'the start screen');
    if (answer.typed) await page.type(answer.typed);
    for (const key of answer.keys || []) await page.press(key);
    const echo = answer.echo || answer.typed;
    const [row, col] = MENU_ANSWER_PLACE;
    const typed = await page.waitFor((screen) => shows(screen, row, col, echo), `${what} echoed at the prompt`);
    assert.equal(typed.ended, false, `${what}: nothing happens before Enter`);
    const echoed = (await page.cells(row, col, echo.length)).filter((cell) => cell.chars.trim() !== '');
    assert.deepEqual(echoed.map((cell) => cell.fg), echoed.map(() => PALETTE[14]), `${what}: the echo is yellow`);
    await page.press('Enter');
    if (answer.ends) {
      const screen = await page.waitFor((screen) => screen.ended, `${what} ends the program`);
      assert.ok(allShown(START_SCREEN.slice(0, -1))(screen), `${what}: the start screen stays`);
      assert.ok(shows(screen, row, col, echo), `${what}: the answer stays`);
    } else {
      const screen = await checkItems(page, answer.opens, `${what} opens its page`);
      assert.deepEqual([screen.cols, screen.rows], [100, 30], `${what}: a help page is 100 x 30`);
    }
    assert.deepEqual(page.errors, [], what);
    await page.page.close();
  }
});

test('a key ends either help page and shows the start screen again; a key of two codes ends it on the first', async () => {
  for (const [choice, items] of [['2', KEY_HELP], ['3', RULES]]) {
    const page = await session.open();
    await page.waitFor(allShown(START_SCREEN), 'the start screen');
    await page.type(choice);
    await page.press('Enter');
    await checkItems(page, items, `help page ${choice}`);
    await page.press('x');
    const screen = await checkItems(page, START_SCREEN, `the start screen after help page ${choice}`);
    assert.deepEqual([screen.cols, screen.rows, screen.ended], [110, 30, false]);
    // The menu reads afresh: the key that ended the page is used up.
    await page.type('2');
    await page.press('Enter');
    await checkItems(page, KEY_HELP, 'the key help from the fresh menu');
    // An arrow gives two codes: the first ends the page, the second waits for
    // the next key read, which is the fresh menu's typed line: it takes no part.
    await page.press('ArrowLeft');
    await checkItems(page, START_SCREEN, 'the start screen after an arrow');
    await page.type('5');
    await page.press('Enter');
    await page.waitFor((screen) => screen.ended, 'the answer 5 ends the program');
    await page.page.close();
  }
});
