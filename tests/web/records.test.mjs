// The record files in the browser's storage: a stored best score of -1 shows
// after a reload, a game pressed down to the top beats it, the holder's
// Chinese name comes from an input method, the files hold exactly the
// record's bytes, and the browser closed and opened again shows the record.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openSession } from './harness.mjs';
import { FACES, GAME_OVER, NAME_PROMPT, NEW_RECORD, PRESS_TO_LEAVE, QUESTION, START_SCREEN, WRONG_ANSWER, allShown,
  checkItems, gameScreen, pressToTheEnd } from './screens.mjs';
import { MINUS_ONE, NAME_FILE, SCORE_FILE, nameFile, storeFile, waitForStored } from './stored_records.mjs';

const NAME = '张三';
const NAME_GBK = [0xd5, 0xc5, 0xc8, 0xfd];

let session;
before(async () => {
  session = await openSession();
});
after(async () => {
  await session.close();
});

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

  await pressToTheEnd(page, allShown([NEW_RECORD(0)]));
  await checkItems(page, [NEW_RECORD(0), NAME_PROMPT], 'the new record and the name prompt');

  // The input method opens its composition where the name goes.
  assert.deepEqual(await page.compose(NAME), [11, 28], 'the composition view at the name');
  await page.commitComposition(NAME);
  await page.waitForText(11, 28, NAME, 'the name echoed after the prompt');
  await page.press('Enter');
  // The line end of the name is the first answer: wrong, and the question again.
  await checkItems(page, [NEW_RECORD(0), NAME_PROMPT, FACES, GAME_OVER, QUESTION, WRONG_ANSWER],
    'the game-over screen asking again');
  await waitForStored(page, SCORE_FILE, [0, 0, 0, 0], 'the score file holds the score 0');
  await waitForStored(page, NAME_FILE, nameFile(NAME_GBK), 'the name file holds the name in GBK and zero bytes to 50');
  // And at the answer of the question.
  assert.deepEqual(await page.compose('是'), [16, 35], 'the composition view at the answer');
  await page.cancelComposition();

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
