// A browser that keeps nothing for the page (a private window, storage
// blocked): the game plays, the page says once, outside the terminal, that
// the records will not be kept, and the storage is tried no more.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openSession, sleep, withViewport } from './harness.mjs';
import { END_SCREEN, START_SCREEN, allShown, checkItems, gameScreen } from './screens.mjs';
import { SCORE_FILE } from './stored_records.mjs';

const NOTICE = '这个浏览器不能保存纪录：关闭本页后，纪录就没有了。';

// Ways IndexedDB fails, each counting the page's tries in window.storageTries.
const BLOCKED = [
  {
    what: 'opening the database throws (storage blocked)',
    block: () => {
      window.storageTries = 0;
      IDBFactory.prototype.open = function () {
        ++window.storageTries;
        throw new DOMException('The user denied permission to access the database.', 'SecurityError');
      };
    },
  },
  {
    what: 'opening the database fails later (a private window)',
    block: () => {
      window.storageTries = 0;
      IDBFactory.prototype.open = function () {
        ++window.storageTries;
        const request = { error: new DOMException('A mutation operation was attempted on a database that did not allow mutations.', 'InvalidStateError') };
        setTimeout(() => request.onerror && request.onerror({ target: request, preventDefault() {} }));
        return request;
      };
    },
  },
];

let session;
before(async () => {
  session = await openSession();
});
after(async () => {
  await session.close();
});

// Whether the notice and the drawn terminal overlap.
async function noticeCoversTerminal(page) {
  return page.page.evaluate(() => {
    const a = document.getElementById('records-not-kept').getBoundingClientRect();
    const b = window.yunjie.term.element.querySelector('.xterm-screen').getBoundingClientRect();
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  });
}

for (const { what, block } of BLOCKED) {
  test(`without storage the game plays and the page says once that records are not kept: ${what}`, async () => {
    const page = await session.open(async (page) => {
      await page.evaluateOnNewDocument(block);
      await withViewport({ width: 1366, height: 768 })(page);
    });
    await page.waitFor(allShown(START_SCREEN), 'the start screen');
    await page.type('1');
    await page.press('Enter');
    await checkItems(page, gameScreen(), 'the game screen');
    // A few falls and keys: each is a wait of the program.
    for (let i = 0; i < 6; ++i) {
      await page.press('ArrowDown');
      await sleep(250);
    }
    await page.press('r'); // back to the start screen, and a second game set-up
    await page.waitFor(allShown(START_SCREEN), 'the start screen after R');
    await page.type('1');
    await page.press('Enter');
    await checkItems(page, gameScreen(), 'the second game screen');

    const notice = await page.page.evaluate(() => {
      const element = document.getElementById('records-not-kept');
      const terminal = window.yunjie.term.element;
      return {
        text: element.textContent,
        shown: !element.hidden && element.getBoundingClientRect().height > 0,
        outside: !terminal.contains(element),
        tries: window.storageTries,
      };
    });
    assert.deepEqual(notice, { text: NOTICE, shown: true, outside: true, tries: 1 }, 'one try, and the notice');
    assert.equal(await noticeCoversTerminal(page), false, 'the notice stands clear of the terminal');
    assert.ok(page.errors.length <= 1, `at most one warning: ${JSON.stringify(page.errors)}`);
  });
}

test('with storage the page says nothing of it', async () => {
  const page = await session.open();
  await page.waitFor(allShown(START_SCREEN), 'the start screen');
  assert.equal(await page.page.evaluate(() => document.getElementById('records-not-kept').hidden), true);
  assert.deepEqual(page.errors, []);
});

// The record a run sets, here written into its files as the game-over screen
// writes them: 100 as four bytes, lowest first.
const HUNDRED = [100, 0, 0, 0];

test('without storage 再玩一次 starts the program again in the same page, with the record of the run before', async () => {
  const phone = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
  const page = await session.open(async (page) => {
    await page.evaluateOnNewDocument(BLOCKED[0].block);
    await withViewport(phone)(page);
  });
  await page.waitFor(allShown(START_SCREEN), 'the start screen');
  await page.page.evaluate((path, bytes) => window.yunjie.program().FS.writeFile(path, new Uint8Array(bytes)), SCORE_FILE, HUNDRED);
  await page.tap('1');
  await page.tap('Enter');
  await checkItems(page, gameScreen({ best: 100 }), 'the game screen with the record in the files');
  assert.equal(await noticeCoversTerminal(page), false, 'the notice stands clear of the terminal on a phone');
  await page.tap('ESC');
  await page.tap('ESC');
  await checkItems(page, END_SCREEN, 'the end screen');
  await page.tap('Enter');
  await page.waitFor((screen) => screen.ended, 'the program ends');
  const button = await page.page.waitForSelector('#play-again', { visible: true });
  const box = await button.boundingBox();
  assert.ok(box.width >= 44 && box.height >= 44, `再玩一次 is 44 x 44 px or more: ${JSON.stringify(box)}`);
  await page.page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  await page.waitFor((screen) => !screen.ended && allShown(START_SCREEN)(screen), 'the start screen again');
  await page.tap('1');
  await page.tap('Enter');
  await checkItems(page, gameScreen({ best: 100 }), 'the second run\'s game with the same record');
});
