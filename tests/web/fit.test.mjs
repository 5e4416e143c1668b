// The terminal fitted to the window: whole and without scrolling at a common
// laptop size, after the program resizes the terminal (110 x 30 at the start,
// 60 x 30 in a game) and after the window is resized; larger than 16 px on a
// large window.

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

// Where the terminal's drawn cells stand in the window (the blank margin may
// be cut off), and how far the page scrolls.
async function layout(page) {
  const box = await page.drawnBox();
  return page.page.evaluate((box) => {
    const root = document.scrollingElement;
    return {
      top: box.top,
      left: box.left,
      bottom: box.bottom,
      right: box.right,
      width: innerWidth,
      height: innerHeight,
      scrolls: root.scrollHeight > root.clientHeight || root.scrollWidth > root.clientWidth,
      fontSize: window.yunjie.term.options.fontSize,
      cols: window.yunjie.term.cols,
      rowsHeight: box.cellHeight * window.yunjie.term.rows,
    };
  }, box);
}

const wholeAndStill = (at) =>
  at.top >= 0 && at.left >= 0 && at.bottom <= at.height && at.right <= at.width && !at.scrolls;

// Waits until the terminal of `cols` columns stands whole in the window.
async function waitForFit(page, cols, what) {
  const deadline = Date.now() + 5000;
  let at;
  do {
    at = await layout(page);
    if (at.cols === cols && wholeAndStill(at)) return at;
    await new Promise((resolve) => setTimeout(resolve, 50));
  } while (Date.now() < deadline);
  assert.fail(`${what}: the terminal does not fit: ${JSON.stringify(at)}`);
}

test('at 1366 x 657 the start screen and the game stand whole, also after the program and the window resize', async () => {
  const page = await session.open(withViewport({ width: 1366, height: 657 }));
  await page.waitFor(allShown(START_SCREEN), 'the start screen');
  const start = await waitForFit(page, 110, 'the start screen at 1366 x 657');
  // The window's height is what bounds it: nearly all of it is used.
  assert.ok(start.rowsHeight > 0.85 * 657, `the start screen fills the height: ${JSON.stringify(start)}`);
  await page.type('1');
  await page.press('Enter');
  await checkItems(page, gameScreen(), 'the game screen');
  await waitForFit(page, 60, 'the game at 1366 x 657');
  await page.page.setViewport({ width: 900, height: 500 });
  await waitForFit(page, 60, 'the game after the window shrinks to 900 x 500');
  // From 60 columns back to 110: fitted to the new width, not to the old one.
  await page.press('r');
  await checkItems(page, START_SCREEN, 'the start screen after R');
  await waitForFit(page, 110, 'the start screen at 900 x 500 after the game');
  await page.screenshot('web-fit-900x500.png');
  assert.deepEqual(page.errors, []);
});

test('a large window draws the terminal larger than 16 px', async () => {
  const page = await session.open(withViewport({ width: 1920, height: 1080 }));
  await page.waitFor(allShown(START_SCREEN), 'the start screen');
  const at = await waitForFit(page, 110, 'the start screen at 1920 x 1080');
  assert.ok(at.fontSize > 16, `the font grows with the window: ${at.fontSize} px`);
  assert.deepEqual(page.errors, []);
});

// The page's layout shifts while it loads, summed as the browser scores them
// (cumulative layout shift), until the start screen has stood for a while.
async function layoutShift(page) {
  await page.waitFor(allShown(START_SCREEN), 'the start screen');
  await new Promise((resolve) => setTimeout(resolve, 500));
  return page.page.evaluate(() => window.layoutShifts.reduce((sum, shift) => sum + shift, 0));
}

function countShifts() {
  window.layoutShifts = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.layoutShifts.push(entry.value);
  }).observe({ type: 'layout-shift', buffered: true });
}

test('the terminal has its place before the first paint: layout shift under 0.1 on a desktop and on a phone', async (t) => {
  for (const viewport of [{ width: 1366, height: 768 }, { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 },
    { width: 844, height: 390, isMobile: true, hasTouch: true, deviceScaleFactor: 3 }]) {
    const page = await session.open(async (page) => {
      await page.evaluateOnNewDocument(countShifts);
      await withViewport(viewport)(page);
    });
    const shift = await layoutShift(page);
    t.diagnostic(`${viewport.width} x ${viewport.height}: layout shift ${shift.toFixed(3)}`);
    assert.ok(shift < 0.1, `${viewport.width} x ${viewport.height}: layout shift ${shift.toFixed(3)}`);
    assert.deepEqual(page.errors, []);
    await page.page.close();
  }
});
