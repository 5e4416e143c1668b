// The page on a phone, in chromium's touch emulation: the buttons below the
// terminal when the screen is taller than wide and beside it when wider, the
// whole screen shown without zoom or scrolling, and the whole game played by
// taps alone: started, moved, turned, paused, a move held down, a name typed
// into the text field, and ended.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openSession, shows, sleep, withViewport } from './harness.mjs';
import { END_SCREEN, FACES, GAME_OVER, KEY_HELP, NAME_PROMPT, NEW_RECORD, PRESS_TO_LEAVE, QUESTION, RULES, START_SCREEN, WRONG_ANSWER,
  allShown, checkItems, gameScreen, shifted, wellCells } from './screens.mjs';
import { MINUS_ONE, NAME_FILE, SCORE_FILE, nameFile, storeFile, waitForStored } from './stored_records.mjs';

const PHONE = { isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
const PORTRAIT = { ...PHONE, width: 390, height: 844 };
const LANDSCAPE = { ...PHONE, width: 844, height: 390 };

let session;
before(async () => {
  session = await openSession();
});
after(async () => {
  await session.close();
});

// Where the terminal and the panel stand, and what would let the page move.
async function layout(page) {
  return page.page.evaluate(() => {
    const box = (element) => {
      const { top, left, bottom, right } = element.getBoundingClientRect();
      return { top, left, bottom, right };
    };
    const root = document.scrollingElement;
    return {
      panel: box(document.getElementById('touch')),
      width: document.documentElement.clientWidth,
      height: document.documentElement.clientHeight,
      scale: visualViewport.scale,
      scrolls: root.scrollHeight > root.clientHeight || root.scrollWidth > root.clientWidth,
      touchAction: getComputedStyle(document.body).touchAction,
      overscroll: [getComputedStyle(document.documentElement).overscrollBehaviorY, getComputedStyle(document.body).overscrollBehaviorY],
    };
  });
}

const inside = (box, at) => box.top >= 0 && box.left >= 0 && box.bottom <= at.height && box.right <= at.width;

test('the buttons stand below the terminal in portrait and beside it in landscape; all of it shown, still', async () => {
  for (const [name, viewport, apart] of [
    ['portrait', PORTRAIT, (at) => at.panel.top >= at.screen.bottom],
    ['landscape', LANDSCAPE, (at) => at.panel.left >= at.screen.right],
  ]) {
    const page = await session.open(withViewport(viewport));
    await page.waitFor(allShown(START_SCREEN), `the start screen in ${name}`);
    const at = { ...(await layout(page)), screen: await page.drawnBox() };
    assert.ok(inside(at.screen, at) && inside(at.panel, at) && apart(at), `${name}: terminal and buttons whole, apart: ${JSON.stringify(at)}`);
    assert.deepEqual([at.scale, at.scrolls], [1, false], `${name}: no zoom, no scrolling`);
    assert.equal(at.touchAction, 'manipulation', `${name}: no double-tap zoom`);
    assert.deepEqual(at.overscroll, ['none', 'none'], `${name}: no pull to refresh`);
    // Two quick taps on a button are two keys, not a zoom.
    await page.tap('2');
    await page.tap('2');
    await sleep(300);
    assert.equal((await layout(page)).scale, 1, `${name}: a double tap does not zoom`);
    await page.screenshot(`web-phone-${name}-start.png`);
    assert.deepEqual(page.errors, []);
    await page.page.close();
  }
});

// Every cell that shows something within the window and the terminal's
// place, and one Chinese glyph (two cells) at least `glyph` px wide.
async function readable(page, glyph, what) {
  const box = await page.drawnBox();
  const at = await layout(page);
  const within = (outer) => box.left >= outer.left - 0.5 && box.right <= outer.right + 0.5 && box.top >= outer.top - 0.5 && box.bottom <= outer.bottom + 0.5;
  assert.ok(within({ left: 0, top: 0, right: at.width, bottom: at.height }) && within(box.place), `${what}: every drawn cell shown: ${JSON.stringify(box)}`);
  assert.ok(2 * box.cellWidth >= glyph, `${what}: a Chinese glyph ${(2 * box.cellWidth).toFixed(1)} px wide, at least ${glyph}`);
  assert.deepEqual([at.scale, at.scrolls], [1, false], `${what}: no zoom, no scrolling`);
  return box;
}

test('portrait: the start screen and the help pages readable, glyphs 10 px or more, every drawn cell shown; the game at 12 px', async () => {
  const page = await session.open(withViewport(PORTRAIT));
  for (const [answer, items, what] of [['2', KEY_HELP, 'the key help'], ['3', RULES, 'the rules']]) {
    await page.waitFor(allShown(START_SCREEN), 'the start screen');
    await readable(page, 10, 'the start screen');
    await page.tap(answer);
    await page.tap('Enter');
    await page.waitFor(allShown(items), what);
    await readable(page, 10, what);
    await page.tap('Enter'); // any key goes back to the start screen
  }
  await page.waitFor(allShown(START_SCREEN), 'the start screen');
  await page.tap('1');
  await page.tap('Enter');
  await checkItems(page, gameScreen(), 'the game screen');
  await readable(page, 12, 'the game');
  assert.deepEqual(page.errors, []);
});

test('landscape: the game as large as the height allows', async () => {
  const page = await session.open(withViewport(LANDSCAPE));
  await page.waitFor(allShown(START_SCREEN), 'the start screen');
  await page.tap('1');
  await page.tap('Enter');
  await checkItems(page, gameScreen(), 'the game screen');
  const box = await readable(page, 12, 'the game in landscape');
  // Half a point more (the fitting's step) would not fit the place's height, less its padding.
  const font = await page.page.evaluate(() => window.yunjie.term.options.fontSize);
  const height = box.place.bottom - box.place.top - 16;
  const larger = (30 * box.cellHeight * (font + 0.5)) / font;
  assert.ok(larger > height, `the rows fill the height: 30 rows at ${font + 0.5} px would take ${larger.toFixed(1)} of ${height} px`);
  assert.deepEqual(page.errors, []);
});

const key = (cells) => JSON.stringify([...cells].sort((a, b) => a[0] - b[0] || a[1] - b[1]));

async function waitForPiece(page, expected, rows, what) {
  const wanted = rows.map((down) => key(shifted(expected, down, 0)));
  return wellCells(await page.waitFor((screen) => wanted.includes(key(wellCells(screen))), what));
}

test('a game by taps in portrait: moves, a turn, a pause, a held move that repeats, ESC and the end', async () => {
  const page = await session.open(withViewport(PORTRAIT));
  await page.waitFor(allShown(START_SCREEN), 'the start screen');
  await page.tap('1');
  await page.tap('Enter');
  await checkItems(page, gameScreen(), 'the game screen after the taps 1 and Enter');
  let piece = wellCells(await page.waitFor((screen) => wellCells(screen).length === 4, 'the first piece'));
  await page.tap('←');
  piece = await waitForPiece(page, shifted(piece, 0, -2), [0, 1], 'the piece one cell left');
  await page.tap('旋转');
  const turned = await page.waitFor((screen) => {
    const cells = wellCells(screen);
    return cells.length === 4 && (new Set(piece.map(([row]) => row)).size === 2 && new Set(piece.map(([, col]) => col)).size === 2
      ? true // a square turns into itself
      : ![0, 1].some((down) => key(shifted(piece, down, 0)) === key(cells)));
  }, 'the piece turned');
  piece = wellCells(turned);
  await page.tap('暂停');
  await sleep(700);
  piece = wellCells(await page.screen());
  await sleep(1500);
  assert.equal(key(wellCells(await page.screen())), key(piece), 'a paused piece does not fall');
  await page.tap('→');
  piece = await waitForPiece(page, shifted(piece, 0, 2), [0, 1], 'the piece one cell right after the pause');
  // Held for 700 ms, ↓ sends one key and then repeats: more rows than one
  // press and the fall meanwhile would give.
  const top = Math.min(...piece.map(([row]) => row));
  await page.hold('↓', 700);
  const held = wellCells(await page.screen());
  assert.ok(held.length === 4 && Math.min(...held.map(([row]) => row)) >= top + 5, `a held ↓ repeats: ${key(piece)} then ${key(held)}`);
  await page.screenshot('web-phone-portrait-game.png');
  await page.tap('ESC');
  await page.tap('ESC'); // the second tap sends it
  await checkItems(page, END_SCREEN, 'the end screen after ESC');
  await page.tap('Enter');
  await page.waitFor((screen) => screen.ended, 'the program ends on a tap');
  assert.deepEqual(page.errors, []);
});

// Every button's place, rounded to a tenth of a pixel.
async function buttonPlaces(page) {
  return page.page.evaluate(() =>
    Object.fromEntries([...document.querySelectorAll('#touch button, #touch input')].map((element) => {
      const { top, left, width, height } = element.getBoundingClientRect();
      return [element.dataset.key || element.type, [top, left, width, height].map((value) => Math.round(value * 10) / 10)];
    })));
}

const MOVES = ['←', '↓', '→', '旋转'];
const BESIDE = 8; // px outside a move button's edge

// Points 8 px outside each edge of a button, at its middle and near its ends.
function pointsBeside([top, left, width, height]) {
  const points = [];
  for (const along of [0.1, 0.5, 0.9]) {
    points.push([left + width * along, top - BESIDE], [left + width * along, top + height + BESIDE]);
    points.push([left - BESIDE, top + height * along], [left + width + BESIDE, top + height * along]);
  }
  return points;
}

const inGame = (screen) => !screen.ended && screen.cols === 60 && shows(screen, 23, 42, '分数:0');

for (const [name, viewport] of [['portrait', PORTRAIT], ['landscape', LANDSCAPE]]) {
  test(`${name}: the buttons stay put when a game starts; a tap beside a move never ends or restarts the game`, async () => {
    const page = await session.open(withViewport(viewport));
    await page.waitFor(allShown(START_SCREEN), 'the start screen');
    const atStart = await buttonPlaces(page);
    assert.ok(Object.values(atStart).every(([, , width, height]) => width >= 44 && height >= 44), `buttons of 44 px or more: ${JSON.stringify(atStart)}`);
    await page.tap('1');
    await page.tap('Enter');
    await checkItems(page, gameScreen(), 'the game screen');
    assert.deepEqual(await buttonPlaces(page), atStart, 'every button where it was at the start screen');
    const places = await buttonPlaces(page);
    for (const move of MOVES) {
      for (const [x, y] of pointsBeside(places[move])) {
        if (x < 0 || y < 0 || x >= viewport.width || y >= viewport.height) continue;
        await page.page.touchscreen.tap(x, y);
        await page.tap('→'); // a deliberate tap after the stray one
        await sleep(30);
        assert.ok(inGame(await page.screen()), `a tap at (${x}, ${y}), ${BESIDE} px beside ${move}: the game goes on`);
      }
    }
    // A stray tap on R itself starts nothing; the second in a row goes back to the start.
    await page.tap('R');
    await sleep(300);
    assert.ok(inGame(await page.screen()), 'one tap on R: the game goes on');
    await page.tap('R');
    await page.waitFor(allShown(START_SCREEN), 'the start screen after R tapped twice');
    assert.deepEqual(await buttonPlaces(page), atStart, 'every button where it was, back at the start screen');
    assert.deepEqual(page.errors, []);
    await page.page.close();
  });
}

test('a record in landscape: a held ↓ presses the game to the top, the name goes in by the text field', async () => {
  const page = await session.open(withViewport(LANDSCAPE));
  await page.waitFor(allShown(START_SCREEN), 'the start screen');
  await storeFile(page, SCORE_FILE, MINUS_ONE); // a best score of -1, beaten by any game
  await page.reload();
  await page.waitFor(allShown(START_SCREEN), 'the start screen after the reload');
  await page.tap('1');
  await page.tap('Enter');
  await checkItems(page, gameScreen({ best: -1 }), 'the game screen');
  const [row, col, , text] = NEW_RECORD(0);
  const deadline = Date.now() + 120000;
  while (!shows(await page.screen(), row, col, text)) {
    assert.ok(Date.now() < deadline, 'the game reaches the top');
    await page.hold('↓', 1500);
  }
  await checkItems(page, [NEW_RECORD(0), NAME_PROMPT], 'the new record and the name prompt');
  // The phone's input method types into the field; 确定 sends it as a line.
  const field = await page.page.$('#touch input');
  const box = await field.boundingBox();
  await page.page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  assert.equal(await page.page.evaluate(() => document.activeElement.tagName), 'INPUT', 'a tap on the field focuses it');
  await page.commitComposition('李四');
  await page.screenshot('web-phone-landscape-name.png');
  const submit = await (await page.page.$('#touch button[type=submit]')).boundingBox();
  await page.page.touchscreen.tap(submit.x + submit.width / 2, submit.y + submit.height / 2);
  await page.waitForText(11, 28, '李四', 'the name echoed after the prompt');
  // As after a typed line, its end is also the first answer: a wrong one.
  await checkItems(page, [FACES, GAME_OVER, QUESTION, WRONG_ANSWER], 'the game-over screen asking again');
  await waitForStored(page, NAME_FILE, nameFile([0xc0, 0xee, 0xcb, 0xc4]), 'the name file holds 李四 in GBK');
  assert.equal(await page.page.evaluate(() => document.querySelector('#touch input').value), '', 'the field is emptied');
  await page.tap('n');
  await page.tap('Enter');
  await checkItems(page, [PRESS_TO_LEAVE], 'the answer n');
  await page.tap('Enter');
  await page.waitFor((screen) => screen.ended, 'the program ends on a tap');
  assert.deepEqual(page.errors, []);
});

test('without touch there are no buttons', async () => {
  const page = await session.open();
  await page.waitFor(allShown(START_SCREEN), 'the start screen');
  assert.equal(await page.page.$('#touch'), null);
  assert.deepEqual(page.errors, []);
});
