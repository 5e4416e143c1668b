// The record files in the browser's storage: a stored best score of -1 shows
// after a reload, a game pressed down to the top beats it, the holder's
// Chinese name comes from an input method, the files hold exactly the
// record's bytes, and the browser closed and opened again shows the record.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openSession, shows, sleep } from './harness.mjs';
import { FACES, GAME_OVER, NAME_PROMPT, NEW_RECORD, PRESS_TO_LEAVE, QUESTION, START_SCREEN, WRONG_ANSWER, allShown,
  checkItems, gameScreen } from './screens.mjs';

const SCORE_FILE = '/records/云阶叠星谣记录.txt';
const NAME_FILE = '/records/云阶叠星谣记录名字.txt';
const NAME = '张三';
const NAME_GBK = [0xd5, 0xc5, 0xc8, 0xfd];
const MINUS_ONE = [0xff, 0xff, 0xff, 0xff];

let session;
before(async () => {
  session = await openSession();
});
after(async () => {
  await session.close();
});

// The browser's storage as emscripten's IDBFS keeps it: one database named
// after the mounted directory, one entry per file.
async function storedFile(page, path) {
  return page.page.evaluate(async (path) => {
    const db = await new Promise((resolve, reject) => {
      const request = indexedDB.open('/records');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    const entry = await new Promise((resolve, reject) => {
      const request = db.transaction('FILE_DATA').objectStore('FILE_DATA').get(path);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    db.close();
    if (!entry || !entry.contents) return null;
    const contents = entry.contents; // a typed array of either signedness
    return Array.from(new Uint8Array(contents.buffer, contents.byteOffset, contents.byteLength));
  }, path);
}

async function storeFile(page, path, bytes) {
  await page.page.evaluate(async (path, bytes) => {
    const db = await new Promise((resolve, reject) => {
      const request = indexedDB.open('/records');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    await new Promise((resolve, reject) => {
      const transaction = db.transaction('FILE_DATA', 'readwrite');
      const entry = { timestamp: new Date(), mode: 0o100666, contents: new Uint8Array(bytes) };
      transaction.objectStore('FILE_DATA').put(entry, path);
      transaction.oncomplete = resolve;
      transaction.onerror = () => reject(transaction.error);
    });
    db.close();
  }, path, bytes);
}

async function waitForStored(page, path, bytes, what) {
  const deadline = Date.now() + 10000;
  let stored;
  while (Date.now() < deadline) {
    stored = await storedFile(page, path);
    if (JSON.stringify(stored) === JSON.stringify(bytes)) return;
    await sleep(50);
  }
  assert.deepEqual(stored, bytes, what);
}

test('a game pressed to the top sets a record with a name from an input method; it outlasts the browser', async () => {
  const page = await session.open();
  await page.waitFor(allShown(START_SCREEN), 'the start screen');
  // The page has made its storage; a best score of -1 goes in before the next load.
  await storeFile(page, SCORE_FILE, MINUS_ONE);
  await page.reload();
  await page.waitFor(allShown(START_SCREEN), 'the start screen after the reload');
  await page.type('1');
  await page.press('Enter');
  await checkItems(page, gameScreen({ best: -1 }), 'the game screen with the stored best score of -1');

  // Every piece pressed straight down: the well fills in the middle.
  const [row, col, , text] = NEW_RECORD(0);
  const deadline = Date.now() + 120000;
  while (!shows(await page.screen(), row, col, text)) {
    assert.ok(Date.now() < deadline, 'the game reaches the top');
    for (let i = 0; i < 8; ++i) await page.press('ArrowDown');
  }
  await checkItems(page, [NEW_RECORD(0), NAME_PROMPT], 'the new record and the name prompt');

  await page.commitComposition(NAME);
  await page.waitForText(11, 28, NAME, 'the name echoed after the prompt');
  await page.press('Enter');
  // The line end of the name is the first answer: wrong, and the question again.
  await checkItems(page, [NEW_RECORD(0), NAME_PROMPT, FACES, GAME_OVER, QUESTION, WRONG_ANSWER],
    'the game-over screen asking again');
  await waitForStored(page, SCORE_FILE, [0, 0, 0, 0], 'the score file holds the score 0');
  await waitForStored(page, NAME_FILE, [...NAME_GBK, ...new Array(46).fill(0)],
    'the name file holds the name in GBK and zero bytes to 50');

  await page.type('n');
  await page.press('Enter');
  await checkItems(page, [PRESS_TO_LEAVE], 'the answer n');
  await page.press('Enter');
  await page.waitFor((screen) => screen.ended, 'the program ends on a key');

  assert.deepEqual(page.errors, []);

  // The browser closed and opened again keeps the record.
  await session.restartBrowser();
  const again = await session.open();
  await again.waitFor(allShown(START_SCREEN), 'the start screen in the browser opened again');
  await again.type('1');
  await again.press('Enter');
  await checkItems(again, gameScreen({ best: 0, name: NAME }), 'the game screen with the new record');
  await again.screenshot('web-game-with-record.png');
  assert.deepEqual(again.errors, []);
});
