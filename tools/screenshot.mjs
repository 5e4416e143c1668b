// Takes the README's picture of the game screen (docs/game-screen.png): the
// web page played for a few pieces in headless chromium, through the web
// tests' harness, and the terminal's area saved. The page's folder is
// YUNJIE_PAGE (build-web/page by default, as tools/web-page.sh builds it).
//
// usage: (cd tests/web && npm ci) && node tools/screenshot.mjs [OUT.png]

import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { openSession, sleep } from '../tests/web/harness.mjs';
import { START_SCREEN, allShown, checkItems, gameScreen } from '../tests/web/screens.mjs';

const root = path.join(path.dirname(fileURLToPath(import.meta.url)), '..');
const out = process.argv[2] || path.join(root, 'docs/game-screen.png');

// Each piece: sideways presses (negative: left), turns, then down to the floor.
const PIECES = [[-7, 0], [7, 1], [-3, 0], [3, 0], [0, 1], [-6, 1], [5, 0], [-1, 0]];

const session = await openSession();
try {
  const page = await session.open();
  await page.waitFor(allShown(START_SCREEN), 'the start screen');
  await page.type('1');
  await page.press('Enter');
  await checkItems(page, gameScreen(), 'the game screen');
  for (const [sideways, turns] of PIECES) {
    for (let turn = 0; turn < turns; ++turn) await page.press(' ');
    for (let step = 0; step < Math.abs(sideways); ++step) await page.press(sideways < 0 ? 'ArrowLeft' : 'ArrowRight');
    for (let step = 0; step < 30; ++step) await page.press('ArrowDown');
    await sleep(600); // the piece locks at its next fall, and the next one appears
  }
  await sleep(300);
  const box = await page.page.evaluate(() => {
    const { x, y, width, height } = window.yunjie.term.element.querySelector('.xterm-screen').getBoundingClientRect();
    return { x, y, width, height };
  });
  await page.page.screenshot({ path: out, clip: box });
  console.log(`wrote ${out}`);
} finally {
  await session.close();
}
