// The page for a screen reader and by axe-core's rules: a main landmark and a
// heading, the screen's text told as it changes (but not a falling piece),
// and no violations on the start screen, in a game and at the end, on a
// desktop and on a phone.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import { openSession, sleep, withViewport } from './harness.mjs';
import { END_SCREEN, START_SCREEN, allShown, checkItems, gameScreen, wellCells } from './screens.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const AXE = readFileSync(path.join(here, 'node_modules/axe-core/axe.min.js'), 'utf8');
const PHONE = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };

let session;
before(async () => {
  session = await openSession();
});
after(async () => {
  await session.close();
});

async function violations(page) {
  if (!(await page.page.evaluate(() => 'axe' in window))) await page.page.addScriptTag({ content: AXE });
  return page.page.evaluate(async () =>
    (await window.axe.run(document)).violations.map((rule) => `${rule.id}: ${rule.nodes.map((node) => node.target.join(' ')).join(', ')}`));
}

// What the live region holds, one line a paragraph.
const told = (page) => page.page.evaluate(() => [...document.querySelectorAll('#screen-text p')].map((p) => p.textContent));

for (const [name, viewport] of [['desktop', { width: 1366, height: 768 }], ['phone', PHONE]]) {
  test(`${name}: no axe-core violations at the start, in a game and at the end; a main landmark and a heading`, async () => {
    const page = await session.open(withViewport(viewport));
    await page.waitFor(allShown(START_SCREEN), 'the start screen');
    assert.deepEqual(await violations(page), [], 'the start screen');
    assert.deepEqual(await page.page.evaluate(() => [document.querySelectorAll('main').length, document.querySelector('h1')?.textContent]),
      [1, '云阶叠星谣']);
    await page.type('1');
    await page.press('Enter');
    await checkItems(page, gameScreen(), 'the game screen');
    assert.deepEqual(await violations(page), [], 'the game screen');
    await page.press('Escape');
    await checkItems(page, END_SCREEN, 'the end screen');
    await page.press('Enter');
    await page.page.waitForSelector('#play-again', { visible: true });
    assert.deepEqual(await violations(page), [], 'the end of the program');
    assert.deepEqual(page.errors, []);
    await page.page.close();
  });
}

test('a screen reader is told the screen\'s text as it changes, and nothing while a piece falls', async () => {
  const page = await session.open();
  await page.waitFor(allShown(START_SCREEN), 'the start screen');
  const start = await told(page);
  for (const line of ['云 阶 叠 星 谣', '|| 1.开始游戏 2.按键说明 ||', '请选择[1] [2] [3] [4]:[ ]'])
    assert.ok(start.includes(line), `the start screen tells "${line}": ${JSON.stringify(start)}`);
  await page.type('1');
  await page.press('Enter');
  await checkItems(page, gameScreen(), 'the game screen');
  assert.ok((await told(page)).includes('分数:0'), 'the game screen tells the score');
  await page.waitFor((screen) => wellCells(screen).length === 4, 'the first piece');
  await page.page.evaluate(() => {
    window.toldChanges = 0;
    new MutationObserver(() => ++window.toldChanges).observe(document.getElementById('screen-text'), { childList: true, subtree: true, characterData: true });
  });
  await sleep(1600); // three falls
  assert.equal(await page.page.evaluate(() => window.toldChanges), 0, 'a falling piece tells nothing');
  await page.press('Escape');
  await checkItems(page, END_SCREEN, 'the end screen');
  await page.waitFor(() => true, 'a moment');
  assert.ok((await told(page)).includes('---游戏结束!---'), 'the end screen is told');
  assert.deepEqual(page.errors, []);
});
