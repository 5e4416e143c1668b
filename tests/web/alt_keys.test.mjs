// Alt and a letter during play: xterm.js sends Esc and the letter in one go,
// which the page hands over as the Windows console's _getch gives Alt and a
// key, so the game goes on; a lone Esc still ends it.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openSession, sleep } from './harness.mjs';
import { END_SCREEN, START_SCREEN, allShown, checkItems, gameScreen, wellCells } from './screens.mjs';

let session;
before(async () => {
  session = await openSession();
});
after(async () => {
  await session.close();
});

test('Alt and a letter during play changes nothing; Esc ends the game', async () => {
  const page = await session.open();
  await page.waitFor(allShown(START_SCREEN), 'the start screen');
  await page.type('1');
  await page.press('Enter');
  await checkItems(page, gameScreen(), 'the game screen');
  const first = wellCells(await page.waitFor((screen) => wellCells(screen).length === 4, 'the first piece'));
  const lowest = (cells) => Math.max(...cells.map(([row]) => row));
  await page.page.keyboard.down('Alt');
  for (const letter of ['r', 's', 'x']) await page.press(letter);
  await page.page.keyboard.up('Alt');
  await sleep(300);
  assert.ok(!allShown(END_SCREEN)(await page.screen()), 'Alt and a letter shows the end screen');
  assert.ok(!allShown(START_SCREEN)(await page.screen()), 'Alt and R goes back to the start screen');
  await page.waitFor((screen) => {
    const cells = wellCells(screen);
    return cells.length === 4 && lowest(cells) > lowest(first);
  }, 'the piece falling on after Alt and letters');
  await page.press('Escape');
  await page.waitFor(allShown(END_SCREEN), 'the end screen after a lone Esc');
});
