// Two tabs of the page share the records as two games in one directory do:
// each game set-up loads the record stored now, and a tab whose game began
// before another tab's record was stored compares with that record at its
// game over, under the lock every tab takes, and stores nothing over it.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openSession } from './harness.mjs';
import { NAME_PROMPT, NEW_RECORD, QUESTION, START_SCREEN, allShown, checkItems, gameScreen,
  pressToTheEnd } from './screens.mjs';
import { MINUS_ONE, NAME_FILE, SCORE_FILE, nameFile, storedFile, storeFile, waitForStored } from './stored_records.mjs';

const FIRST = ['甲', [0xbc, 0xd7]];
const SECOND = ['乙', [0xd2, 0xd2]];
// Row 12 of a game that ended level with the record stored meanwhile.
const LEVEL = [12, 12, 7, '与纪录持平，请突破你的极限！'];
const SHORT_BY = (points) => [12, 12, 7, `请继续努力，你与最高记录只差：${points}`];
const SAVE_FAILED = [20, 12, 7, '记录保存失败！'];

let session;
before(async () => {
  session = await openSession();
});
after(async () => {
  await session.close();
});

async function startGame(page, record, what) {
  await page.page.bringToFront();
  await page.waitFor(allShown(START_SCREEN), `${what}: the start screen`);
  await page.type('1');
  await page.press('Enter');
  await checkItems(page, gameScreen(record), `${what}: the game screen with the record it loaded`);
}

async function endGame(page, outcome, what) {
  await page.page.bringToFront();
  await pressToTheEnd(page, allShown([QUESTION]));
  const screen = await checkItems(page, [outcome, QUESTION], `${what}: the outcome and the question`);
  assert.ok(!allShown([NAME_PROMPT])(screen), `${what}: no name asked`);
}

async function setRecord(page, [name], outcome, what) {
  await page.page.bringToFront();
  await pressToTheEnd(page, allShown([NEW_RECORD(0)]));
  await checkItems(page, [NEW_RECORD(0), NAME_PROMPT], `${what}: congratulated at score 0`);
  await page.commitComposition(name);
  await page.press('Enter');
  await checkItems(page, [outcome, QUESTION], `${what}: the outcome and the question`);
}

test('a tab opened earlier loads the record stored now and never stores over it', async () => {
  const a = await session.open();
  await a.waitFor(allShown(START_SCREEN), 'A: the start screen');
  await storeFile(a, SCORE_FILE, MINUS_ONE);
  await a.reload();
  const b = await session.open();

  // B's game begins with the best score of -1; then A's ends at 0 and stores (0, 甲).
  await startGame(b, { best: -1 }, 'B');
  await startGame(a, { best: -1 }, 'A');
  await setRecord(a, FIRST, NEW_RECORD(0), 'A');
  await waitForStored(a, SCORE_FILE, [0, 0, 0, 0], 'A stored the score 0');
  await waitForStored(a, NAME_FILE, nameFile(FIRST[1]), 'A stored its name');

  // B's game ends at 0 too: above the -1 it loaded, level with what is stored now, so no name is asked.
  await endGame(b, LEVEL, 'B');
  assert.deepEqual(await storedFile(b, SCORE_FILE), [0, 0, 0, 0], 'the score file as A stored it');
  assert.deepEqual(await storedFile(b, NAME_FILE), nameFile(FIRST[1]), 'the name file as A stored it');

  // B's next game loads A's record.
  await b.type('y');
  await b.press('Enter');
  await startGame(b, { best: 0, name: FIRST[0] }, 'B again');

  assert.deepEqual([a.errors, b.errors], [[], []]);
});

test('a tab that ends with 0 after another stored 100 is told how far it is behind', async () => {
  const a = await session.open();
  await a.waitFor(allShown(START_SCREEN), 'A: the start screen');
  await storeFile(a, SCORE_FILE, [0, 0, 0, 0]);
  await storeFile(a, NAME_FILE, nameFile([]));
  const b = await session.open();
  await startGame(b, { best: 0 }, 'B');
  // A stores (100, 甲), as its program does under the lock, while B plays against the 0 it loaded.
  await storeFile(a, SCORE_FILE, [100, 0, 0, 0]);
  await storeFile(a, NAME_FILE, nameFile(FIRST[1]));
  await endGame(b, SHORT_BY(100), 'B');
  assert.deepEqual(await storedFile(b, SCORE_FILE), [100, 0, 0, 0], 'the score file as A stored it');
  assert.deepEqual(await storedFile(b, NAME_FILE), nameFile(FIRST[1]), 'the name file as A stored it');
  assert.deepEqual([a.errors, b.errors], [[], []]);
});

// Holds the records lock in `holder`'s tab, by the name every tab of the page
// uses, until the function it resolves to is called.
async function holdLock(holder) {
  await holder.page.evaluate(() => {
    window.releaseLock = new Promise((release) => {
      navigator.locks.request('yunjie-records', () => new Promise((held) => {
        window.lockHeld = true;
        release(held);
      }));
    });
  });
  // Polled on a timer: a tab out of sight may draw no frames.
  await holder.page.waitForFunction(() => window.lockHeld, { polling: 50 });
  return () => holder.page.evaluate(async () => (await window.releaseLock)());
}

test('a tab whose wait for the records lock timed out stores nothing', async () => {
  const holder = await session.open();
  await holder.waitFor(allShown(START_SCREEN), 'the holder: the start screen');
  await storeFile(holder, SCORE_FILE, MINUS_ONE);
  await storeFile(holder, NAME_FILE, nameFile(FIRST[1]));
  const page = await session.open();
  await startGame(page, { best: -1, name: FIRST[0] }, 'the game');
  const release = await holdLock(holder);
  try {
    // Each take of the lock gives up after its patience: the game over's read
    // and the store go on with the files as the set-up loaded them.
    await page.page.bringToFront();
    await pressToTheEnd(page, allShown([NAME_PROMPT]));
    await checkItems(page, [NEW_RECORD(0), NAME_PROMPT], 'congratulated at score 0 over the -1 loaded');
    await page.commitComposition(SECOND[0]);
    await page.press('Enter');
    await checkItems(page, [NEW_RECORD(0), SAVE_FAILED, QUESTION], 'the store without the lock fails');
    assert.deepEqual(await storedFile(page, SCORE_FILE), MINUS_ONE, 'the score file as it was');
    assert.deepEqual(await storedFile(page, NAME_FILE), nameFile(FIRST[1]), 'the name file as it was');
  } finally {
    await release();
  }
  assert.deepEqual([holder.errors, page.errors], [[], []]);
});

test('a game set-up waits for the records lock another tab holds, and loads what that tab stored', async () => {
  const holder = await session.open();
  const page = await session.open();
  await page.waitFor(allShown(START_SCREEN), 'the start screen');
  // The other tab takes the lock and stores a record under it.
  const release = await holdLock(holder);
  try {
    await page.type('1');
    await page.press('Enter');
    await storeFile(holder, SCORE_FILE, [7, 0, 0, 0]);
    await storeFile(holder, NAME_FILE, nameFile(SECOND[1]));
    const waiting = await page.screen();
    assert.ok(!allShown(gameScreen({ best: 7, name: SECOND[0] }))(waiting), 'no game before the lock is let go');
  } finally {
    await release();
  }
  await checkItems(page, gameScreen({ best: 7, name: SECOND[0] }), 'the game with the record stored under the lock');
  assert.deepEqual([holder.errors, page.errors], [[], []]);
});

test('without Web Locks (a page that is no secure context) each game set-up still loads the record stored now', async () => {
  const page = await session.open((page) =>
    page.evaluateOnNewDocument(() => Object.defineProperty(Navigator.prototype, 'locks', { get: () => undefined })));
  await page.waitFor(allShown(START_SCREEN), 'the start screen');
  assert.equal(await page.page.evaluate(() => navigator.locks), undefined);
  await storeFile(page, SCORE_FILE, [9, 0, 0, 0]);
  await storeFile(page, NAME_FILE, nameFile(FIRST[1]));
  await page.type('1');
  await page.press('Enter');
  await checkItems(page, gameScreen({ best: 9, name: FIRST[0] }), 'the game with the record stored after the page loaded');
  assert.deepEqual(page.errors, []);
});
