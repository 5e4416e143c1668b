// A game in the page: the game screen, the keys as on the console (arrows,
// space, S and Delete, R and Insert, Esc), the fall, and the end screen.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openSession, sleep } from './harness.mjs';
import { END_SCREEN, START_SCREEN, allShown, checkItems, gameScreen, pieceKey as key, shifted, waitForPiece,
  wellCells } from './screens.mjs';

let session;
before(async () => {
  session = await openSession();
});
after(async () => {
  await session.close();
});

async function startGame() {
  const page = await session.open();
  await page.waitFor(allShown(START_SCREEN), 'the start screen');
  await page.type('1');
  await page.press('Enter');
  const screen = await checkItems(page, gameScreen(), 'the game screen');
  assert.deepEqual([screen.cols, screen.rows], [60, 30], 'the game takes 60 x 30');
  assert.equal(screen.title, '云阶叠星谣', 'the game set-up titles the page');
  assert.equal(screen.cursorHidden, true, 'the game hides the cursor');
  return page;
}

function isSquare(cells) {
  const rows = new Set(cells.map(([row]) => row));
  const cols = new Set(cells.map(([, col]) => col));
  return rows.size === 2 && cols.size === 2;
}

test('a game: moves, a turn, a pause, the fall untouched, keys that do nothing, and R back to the start', async () => {
  const page = await startGame();
  let piece = wellCells(await page.waitFor((screen) => wellCells(screen).length === 4, 'the first piece'));
  // S pauses: the piece stands still however long the pause lasts.
  await page.press('s');
  await sleep(700); // S has taken effect, and a fall under way when it came shows, by now
  piece = wellCells(await page.screen());
  await sleep(1500);
  assert.equal(key(wellCells(await page.screen())), key(piece), 'a paused piece does not fall');
  // The key that ends a pause acts: the left arrow moves the piece one cell left.
  await page.press('ArrowLeft');
  piece = await waitForPiece(page, shifted(piece, 0, -2), [0, 1], 'the piece one cell left after the pause');
  await page.press('ArrowRight');
  piece = await waitForPiece(page, shifted(piece, 0, 2), [0, 1], 'the piece one cell right');
  await page.press('ArrowDown');
  piece = await waitForPiece(page, piece, [1, 2], 'the piece one row down');
  // Keys without a meaning in the game change nothing: the up arrow, k.
  await page.press('ArrowUp');
  await page.press('k');
  await sleep(200);
  const still = wellCells(await page.screen());
  assert.ok([0, 1].some((down) => key(shifted(piece, down, 0)) === key(still)), 'up arrow and k do nothing');
  piece = still;
  await page.press(' ');
  if (isSquare(piece)) {
    piece = await waitForPiece(page, piece, [0, 1], 'the square unchanged by a turn');
  } else {
    const turned = await page.waitFor((screen) => {
      const cells = wellCells(screen);
      return cells.length === 4 && ![0, 1].some((down) => key(shifted(piece, down, 0)) === key(cells));
    }, 'the piece turned');
    piece = wellCells(turned);
  }
  // Untouched, the piece falls by itself.
  await waitForPiece(page, piece, [1], 'the piece one row lower by itself');
  await page.press('r');
  const start = await checkItems(page, START_SCREEN, 'the start screen after R');
  assert.deepEqual([start.cols, start.rows, start.title, start.cursorHidden], [110, 30, '云阶叠星谣', true],
    'the start screen again at 110 x 30; the title and the hidden cursor stay');
  assert.deepEqual(page.errors, []);
});

test('Delete pauses as S does and Insert restarts as R does: their second codes are 83 and 82', async () => {
  const page = await startGame();
  await page.waitFor((screen) => wellCells(screen).length === 4, 'the first piece');
  await page.press('Delete');
  await sleep(700);
  const piece = wellCells(await page.screen());
  await sleep(1500);
  assert.equal(key(wellCells(await page.screen())), key(piece), 'Delete pauses the game');
  await page.press('Insert'); // ends the pause, then acts: a restart
  await checkItems(page, START_SCREEN, 'the start screen after Insert');
  assert.deepEqual(page.errors, []);
});

test('Esc shows the end screen, and a key ends the program', async () => {
  const page = await startGame();
  await page.press('Escape');
  const screen = await checkItems(page, END_SCREEN, 'the end screen');
  assert.deepEqual([screen.cols, screen.rows, screen.ended], [60, 30, false], 'the end screen keeps 60 x 30');
  await page.press('x');
  await page.waitFor((screen) => screen.ended, 'the program ends on a key');
  assert.ok(allShown(END_SCREEN)((await page.screen())), 'the end screen stays when the program has ended');
  assert.deepEqual(page.errors, []);
});

test('300 presses in a burst, faster than the game reads them, are all read in their order', async () => {
  const page = await startGame();
  const piece = wellCells(await page.waitFor((screen) => wellCells(screen).length === 4, 'the first piece'));
  // Left and right in turn, 301 of them in one task of the page, as the
  // terminal sends them: one column left in all.
  await page.page.evaluate(() => {
    for (let i = 0; i < 301; ++i) window.yunjie.term.input(i % 2 ? '\x1b[C' : '\x1b[D', true);
  });
  await waitForPiece(page, shifted(piece, 0, -2), [0, 1, 2, 3, 4, 5, 6], 'the piece one column left after the burst');
  assert.deepEqual(page.errors, []);
});
