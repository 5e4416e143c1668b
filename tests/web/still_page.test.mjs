// A page that waits draws nothing: at the menu, with the terminal's hidden
// input field focused, the renderer makes no frame until a key comes. The
// field's caret, which nobody sees, would blink every 500 ms, each blink a
// frame of its own (while a piece falls too, apart from the program's
// writes). Counted as the frames in a trace of the browser, never as CPU time.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openSession, sleep } from './harness.mjs';
import { START_SCREEN, allShown } from './screens.mjs';

const WATCHED_MS = 2500; // five blinks' time

let session;
before(async () => {
  session = await openSession();
});
after(async () => {
  await session.close();
});

// The frames the page's renderer made (its main frames: style, layout and
// paint, then the commit to the compositor) while `watched` ran.
async function mainFrames(page, watched) {
  await page.tracing.start({ categories: ['cc'] });
  await watched();
  const trace = JSON.parse(new TextDecoder().decode(await page.tracing.stop()));
  const events = trace.traceEvents ?? trace;
  return events.filter((event) => event.name === 'ProxyMain::BeginMainFrame' && (event.ph === 'X' || event.ph === 'B')).length;
}

test('waiting at the menu, with the terminal focused, the page makes no frame until a key comes', async () => {
  const page = await session.open();
  await page.waitFor(allShown(START_SCREEN), 'the start screen');
  assert.ok(await page.page.evaluate(() => document.activeElement === window.yunjie.term.textarea), 'the terminal has the focus');
  await sleep(1000); // the start's own frames are over
  assert.equal(await mainFrames(page.page, () => sleep(WATCHED_MS)), 0, `frames made in ${WATCHED_MS} ms of waiting`);
  // The count sees frames: a key drawn makes one.
  const waiting = (await page.screen()).lines.join('\n');
  const typed = await mainFrames(page.page, async () => {
    await page.type('2');
    await page.waitFor((screen) => screen.lines.join('\n') !== waiting, 'the typed 2');
    await sleep(100);
  });
  assert.ok(typed >= 1, `a typed key makes a frame (${typed})`);
  assert.deepEqual(page.errors, []);
});
