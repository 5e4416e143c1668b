// Every glyph in its own column: chromium trims the space of full-width
// punctuation standing next to other text (text-spacing-trim), which would
// narrow "：" and "，" and push the rest of their row out of its columns.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openSession, withViewport } from './harness.mjs';
import { START_SCREEN, allShown, checkItems, gameScreen } from './screens.mjs';

let session;
before(async () => {
  session = await openSession();
});
after(async () => {
  await session.close();
});

// The glyphs of every row that holds full-width punctuation, and how far the
// worst of them stands from its column.
async function worstPlaces(page) {
  const screen = await page.screen();
  const worst = [];
  for (let row = 0; row < screen.rows; ++row) {
    if (!/[：，！（）]/.test(screen.lines[row])) continue;
    const places = await page.glyphPlaces(row);
    const far = places.reduce((a, b) => (Math.abs(b.offset) > Math.abs(a.offset) ? b : a), { offset: 0 });
    worst.push({ row, ...far, after: places.filter((place, i) => i > 0 && /[：，]/.test(places[i - 1].char)).length });
  }
  return worst;
}

const QUARTER = 0.25;

test('text after a full-width comma or colon stands in its column, at the start and in a game, on a desktop and a phone', async () => {
  for (const viewport of [{ width: 1366, height: 768 }, { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 }]) {
    const page = await session.open(withViewport(viewport));
    await page.waitFor(allShown(START_SCREEN), 'the start screen');
    const start = await worstPlaces(page);
    assert.ok(start.some((row) => row.after > 0), `the start screen has text after "：": ${JSON.stringify(start)}`);
    for (const row of start) assert.ok(Math.abs(row.offset) <= QUARTER, `${viewport.width} px, start screen: ${JSON.stringify(row)}`);
    await page.type('1');
    await page.press('Enter');
    await checkItems(page, gameScreen(), 'the game screen');
    const game = await worstPlaces(page);
    assert.ok(game.some((row) => row.after > 0), `the game screen has text after "：": ${JSON.stringify(game)}`);
    for (const row of game) assert.ok(Math.abs(row.offset) <= QUARTER, `${viewport.width} px, game screen: ${JSON.stringify(row)}`);
    assert.deepEqual(page.errors, []);
    await page.page.close();
  }
});

// The fonts that drew each of the terminal's rows, as chromium reports them.
async function rowFonts(page) {
  const cdp = await page.page.createCDPSession();
  await cdp.send('DOM.enable');
  await cdp.send('CSS.enable');
  const { root } = await cdp.send('DOM.getDocument', { depth: -1 });
  const { nodeIds } = await cdp.send('DOM.querySelectorAll', { nodeId: root.nodeId, selector: '.xterm-rows > div > span' });
  const fonts = new Map();
  for (const nodeId of nodeIds) {
    const { fonts: used } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
    for (const font of used) fonts.set(`${font.familyName}${font.isCustomFont ? ' (the page\'s)' : ''}`, (fonts.get(font.familyName) || 0) + font.glyphCount);
  }
  await cdp.detach();
  return [...fonts.keys()];
}

test('every screen is drawn in the page\'s own font, whatever fonts the device has', async () => {
  const page = await session.open(withViewport({ width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 }));
  await page.waitFor(allShown(START_SCREEN), 'the start screen');
  assert.deepEqual(await rowFonts(page), ['Yunjie Mono (the page\'s)'], 'the start screen');
  await page.tap('1');
  await page.tap('Enter');
  await checkItems(page, gameScreen(), 'the game screen');
  assert.deepEqual(await rowFonts(page), ['Yunjie Mono (the page\'s)'], 'the game screen');
  assert.deepEqual(page.errors, []);
});
