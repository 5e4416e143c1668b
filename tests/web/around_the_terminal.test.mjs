// The page around the terminal: its title, icon and input label from the
// start, the browser's shortcuts left to the browser, the end of the program
// with a button that starts it again, and a hidden page pausing the game.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openSession, sleep } from './harness.mjs';
import { MENU_ANSWER_PLACE, START_SCREEN, allShown, checkItems, gameScreen, pieceKey, shifted, waitForPiece,
  wellCells } from './screens.mjs';

let session;
before(async () => {
  session = await openSession();
});
after(async () => {
  await session.close();
});

test('the page has its title, its icon and a Chinese label on the terminal input from the start', async () => {
  const page = await session.open();
  await page.waitFor(allShown(START_SCREEN), 'the start screen');
  const seen = await page.page.evaluate(async () => {
    const icon = document.querySelector('link[rel="icon"]');
    const response = await fetch(icon.href);
    return {
      title: document.title,
      iconType: response.headers.get('content-type'),
      icon: await response.text(),
      label: window.yunjie.term.textarea.getAttribute('aria-label'),
    };
  });
  assert.equal(seen.title, '云阶叠星谣');
  assert.match(seen.iconType, /^image\/svg\+xml/);
  assert.match(seen.icon, /<svg[^>]*viewBox="0 0 64 64"/, 'the game\'s own icon');
  assert.equal(seen.label, '游戏键盘输入');
  assert.deepEqual(page.errors, []);
});

// Keys as puppeteer names them, and whether the browser gets them: the page
// leaves the key event as it came (not cancelled) for the browser to act on.
const SHORTCUTS = [
  ['F5', true], // reload
  ['Control+KeyR', true],
  ['F11', true], // full screen
  ['Control+KeyW', true], // close the tab
  ['Control+KeyT', true],
  ['Control+KeyL', true], // the address bar
  ['Control+Tab', true],
  ['Control+Shift+Tab', true],
  ['Alt+ArrowLeft', true], // back
  ['F12', true],
  ['ArrowLeft', false], // the game's
  ['Control+KeyD', false], // the end of input, on an empty typed line
  ['Control+KeyZ', false],
  ['Escape', false], // last: it empties the typed line
];

async function pressChord(page, chord) {
  const keys = chord.split('+');
  for (const key of keys.slice(0, -1)) await page.page.keyboard.down(key);
  await page.press(keys.at(-1));
  for (const key of keys.slice(0, -1).reverse()) await page.page.keyboard.up(key);
}

test('the browser\'s shortcuts reach the browser; the game\'s keys stay the terminal\'s', async () => {
  const page = await session.open();
  await page.waitFor(allShown(START_SCREEN), 'the start screen');
  await page.type('x'); // a typed line that Ctrl-D and Ctrl-Z do not end
  // Seen first, before the terminal's handlers (which may stop the event);
  // read once the event has gone its way.
  await page.page.evaluate(() => {
    window.keyEvents = [];
    window.addEventListener('keydown', (event) => window.keyEvents.push(event), true);
  });
  for (const [chord, toBrowser] of SHORTCUTS) {
    await page.page.evaluate(() => (window.keyEvents = []));
    await pressChord(page, chord);
    const left = await page.page.evaluate(() => !window.keyEvents.at(-1).defaultPrevented);
    assert.equal(left, toBrowser, `${chord} ${toBrowser ? 'reaches the browser' : 'stays the terminal\'s'}`);
  }
  assert.deepEqual(page.errors, []);
});

test('when the program ends the terminal stays put without a cursor, and 再玩一次 starts it again', async () => {
  const page = await session.open();
  await page.waitFor(allShown(START_SCREEN), 'the start screen');
  const placeOf = () =>
    page.page.evaluate(() => {
      const box = window.yunjie.term.element.querySelector('.xterm-screen').getBoundingClientRect();
      return [box.left, box.top];
    });
  const before = await placeOf();
  await page.type('4');
  await page.press('Enter');
  await page.waitFor((screen) => screen.ended && screen.cursorHidden, 'the program ends at the answer 4, no cursor shown');
  assert.deepEqual(await placeOf(), before, 'the terminal where it was');
  const button = await page.page.waitForSelector('#play-again', { visible: true });
  assert.equal(await button.evaluate((element) => element.textContent), '再玩一次');
  // Started again in the same page: what the page holds stays.
  await page.page.evaluate(() => (window.samePage = true));
  await button.click();
  await page.page.waitForFunction(() => window.yunjie !== undefined && !window.yunjie.hasEnded());
  await page.waitFor(allShown(START_SCREEN), 'the start screen again');
  assert.equal(await page.page.evaluate(() => window.samePage), true, 'no reload');
  assert.equal(await page.page.evaluate(() => document.getElementById('ended').hidden), true, 'the end notice goes');
  await page.type('4');
  await page.press('Enter');
  await page.waitFor((screen) => screen.ended, 'the second run ends at the answer 4 too');
  assert.deepEqual(page.errors, []);
});

test('a hidden page pauses a falling piece as S does, and the next key goes on; at the menu it does nothing', async () => {
  const page = await session.open();
  const other = await session.open();
  const hide = async () => {
    await other.page.bringToFront();
    await page.page.waitForFunction(() => document.hidden);
  };
  const show = async () => {
    await page.page.bringToFront();
    await page.page.waitForFunction(() => !document.hidden);
  };
  await page.page.bringToFront();
  await page.waitFor(allShown(START_SCREEN), 'the start screen');
  await hide();
  await show();
  const menu = await page.screen();
  assert.ok(allShown(START_SCREEN)(menu), 'nothing typed at the menu');
  assert.deepEqual(menu.cursor, MENU_ANSWER_PLACE);
  await page.type('1');
  await page.press('Enter');
  await checkItems(page, gameScreen(), 'the game screen');

  await page.waitFor((screen) => wellCells(screen).length === 4, 'the first piece');
  await hide();
  await sleep(700); // the pause has taken effect, and a fall under way when it came shows, by now
  let piece = wellCells(await page.screen());
  await sleep(1500);
  assert.equal(pieceKey(wellCells(await page.screen())), pieceKey(piece), 'no fall while the page is hidden');
  await show();
  await sleep(1000);
  assert.equal(pieceKey(wellCells(await page.screen())), pieceKey(piece), 'still paused when the page shows again');
  await page.press('ArrowLeft');
  piece = await waitForPiece(page, shifted(piece, 0, -2), [0, 1], 'the key that ends the pause moves the piece');
  await page.waitFor((screen) => pieceKey(wellCells(screen)) === pieceKey(shifted(piece, 1, 0)), 'the piece falls again');
  assert.deepEqual([page.errors, other.errors], [[], []]);
});
