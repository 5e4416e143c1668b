// A browser that keeps nothing for the page (a private window, storage
// blocked): the game plays, the page says once, outside the terminal, that
// the records will not be kept, and the storage is tried no more.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openSession, sleep } from './harness.mjs';
import { START_SCREEN, allShown, checkItems, gameScreen } from './screens.mjs';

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

for (const { what, block } of BLOCKED) {
  test(`without storage the game plays and the page says once that records are not kept: ${what}`, async () => {
    const page = await session.open((page) => page.evaluateOnNewDocument(block));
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
    assert.ok(page.errors.length <= 1, `at most one warning: ${JSON.stringify(page.errors)}`);
  });
}

test('with storage the page says nothing of it', async () => {
  const page = await session.open();
  await page.waitFor(allShown(START_SCREEN), 'the start screen');
  assert.equal(await page.page.evaluate(() => document.getElementById('records-not-kept').hidden), true);
  assert.deepEqual(page.errors, []);
});
