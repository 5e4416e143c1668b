// The web page's figures in headless chromium on localhost, beside a reference
// measured in the same run: xterm.js alone (reference.html), set up as the
// game's page sets it up, with no program; it echoes typed keys as cat would,
// and for the falling figure writes what the game's page wrote to its
// terminal while its piece fell, on the same schedule: the page's own work
// (the program, its waits, the fitting, the screen reader's text) is what
// the two differ by. The falling figure is measured beside the reference
// twice: with xterm.js's own blinking caret in its hidden input field, and
// with the page's still one, the page's scripts (and its few elements around
// the terminal) then being all they differ by.
//
//   node bench/web/web_bench.mjs        (after tools/web-check.sh or tools/web-page.sh
//                                        and npm ci in tests/web)
//
// Both are served by the page's own server (tools/serve.mjs), which sends the
// files' brotli or gzip twins. Bytes: what the server wrote to a fresh
// browser's connections (headers included) until the start screen shows and
// the service worker has kept every file. Page load: from the start of
// navigation to the first frame that shows the whole start screen (its last
// item, the menu prompt, drawn with the rest in one write), the median of
// LOADS fresh browsers; the second load, a reload from the service worker
// (the reference: from the browser's cache), the median of LOADS reloads.
// CPU: the renderer processes' CPU time over a window, as a share of one core
// (each thread's, from the kernel's scheduler, where it tells it).
// Key to screen: from the key's keydown event (a tap's pointerdown, on a
// phone-sized page with touch) to the first frame that shows a change.

import { copyFileSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { PAGE_DIR, launchBrowser, sleep, startServer } from '../../tests/web/harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const CPU_WINDOW_MS = Number(process.env.CPU_WINDOW_MS || 10000);
const SETTLE_MS = 2000; // a page's start (compiling, collecting) is over before a CPU window
const KEY_PRESSES = 30;
const LOADS = Number(process.env.LOADS || 5); // loads timed, of each kind: the median goes in the table
const ROUNDS = Number(process.env.ROUNDS || 3); // windows of a falling piece, of each page

// Records, in the page, every frame the terminal draws with the text it then
// shows, every keydown, and every write to the terminal with its time.
function instrument() {
  window.__bench = { frames: [], keys: [], writes: [], startScreenAt: null };
  let value;
  Object.defineProperty(window, 'yunjie', {
    configurable: true,
    get: () => value,
    set: (yunjie) => {
      value = yunjie;
      const { term } = yunjie;
      const write = term.write.bind(term);
      term.write = (data, callback) => {
        window.__bench.writes.push([performance.now(), data]);
        return write(data, callback);
      };
      term.onRender(() => {
        const buffer = term.buffer.active;
        let text = '';
        for (let row = 0; row < term.rows; ++row) text += buffer.getLine(buffer.viewportY + row).translateToString(true) + '\n';
        const now = performance.now();
        window.__bench.frames.push([now, text]);
        if (window.__bench.startScreenAt === null && text.includes('请选择[1] [2] [3] [4]')) window.__bench.startScreenAt = now;
      });
    },
  });
  addEventListener('keydown', () => window.__bench.keys.push(performance.now()), true);
  addEventListener('pointerdown', () => window.__bench.keys.push(performance.now()), true);
}

async function openPage(browser, url, viewport = { width: 1280, height: 800 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(instrument);
  await page.goto(url);
  await waitForStartScreen(page);
  return page;
}

async function waitForStartScreen(page) {
  await page.waitForFunction(() => window.__bench && window.__bench.startScreenAt !== null, { timeout: 20000 });
  return page.evaluate(() => window.__bench.startScreenAt);
}

async function rendererProcesses(browser) {
  const cdp = await browser.target().createCDPSession();
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  await cdp.detach();
  return processInfo.filter((process) => process.type === 'renderer');
}

// Each thread's CPU time so far in seconds, by process and thread id, from
// the kernel's scheduler in nanoseconds (Linux). Chromium's own figure
// (SystemInfo's cpuTime) counts in the kernel's 10 ms ticks, each process
// cut down to a whole tick when read: in a 10 s window of four renderer
// processes at 1.5 % that is up to a quarter of the figure.
function threadCpuSeconds(processes) {
  const times = new Map();
  for (const { id } of processes) {
    let threads = [];
    try {
      threads = readdirSync(`/proc/${id}/task`);
    } catch {
      continue; // the process has gone
    }
    for (const thread of threads) {
      try {
        times.set(`${id}/${thread}`, Number(readFileSync(`/proc/${id}/task/${thread}/schedstat`, 'utf8').split(' ')[0]) / 1e9);
      } catch {
        // the thread has ended
      }
    }
  }
  return times;
}

// The renderer's share of one core over the window, in per cent: the
// threads' CPU time where the kernel tells it, each thread from its start
// in the window or before it (a thread that ends within the window loses
// what it ran there); else Chromium's own figure.
async function cpuShare(browser) {
  const processes = await rendererProcesses(browser);
  const precise = existsSync(`/proc/${processes[0].id}/task`);
  const before = precise ? threadCpuSeconds(processes) : null;
  const beforeTotal = processes.reduce((sum, process) => sum + process.cpuTime, 0);
  const start = Date.now();
  await sleep(CPU_WINDOW_MS);
  const seconds = (Date.now() - start) / 1000;
  let used;
  if (precise) {
    used = 0;
    for (const [thread, time] of threadCpuSeconds(processes)) used += time - (before.get(thread) ?? 0);
  } else {
    used = (await rendererProcesses(browser)).reduce((sum, process) => sum + process.cpuTime, 0) - beforeTotal;
  }
  return (used / seconds) * 100;
}

// Key to screen for each press (of a key, or a tap on a touch button): the
// first frame after the keydown or pointerdown whose text differs from what
// was shown before it.
async function keyLatencies(page, presses) {
  for (const press of presses) {
    await press();
    await sleep(120 + Math.random() * 60);
  }
  await sleep(300);
  const { frames, keys: downs } = await page.evaluate(() => window.__bench);
  return downs.slice(-presses.length).map((down) => {
    const before = frames.filter(([time]) => time <= down).pop();
    const change = frames.find(([time, text]) => time > down && (!before || text !== before[1]));
    return change ? change[0] - down : NaN;
  });
}

const keyPresses = (page, keys) => keys.map((key) => () => page.keyboard.press(key));

async function tapPresses(page, labels) {
  const places = {};
  for (const label of new Set(labels)) {
    const box = await (await page.$(`#touch button[data-key="${label}"]`)).boundingBox();
    places[label] = [box.x + box.width / 2, box.y + box.height / 2];
  }
  return labels.map((label) => () => page.touchscreen.tap(...places[label]));
}

// Intervals between frames that changed the well while nothing was pressed.
async function fallIntervals(page, since) {
  const frames = await page.evaluate((since) => window.__bench.frames.filter(([time]) => time >= since), since);
  const changes = [];
  for (let i = 1; i < frames.length; ++i) if (frames[i][1] !== frames[i - 1][1]) changes.push(frames[i][0]);
  return changes.slice(1).map((time, i) => time - changes[i]);
}

const median = (values) => {
  const sorted = values.filter((value) => !Number.isNaN(value)).sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : NaN;
};
const worst = (values) => Math.max(...values.filter((value) => !Number.isNaN(value)));

// Waits until the service worker controls the page and has kept every file.
async function waitForWorker(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 20000 });
}

const alternate = (count, a, b) => Array.from({ length: count }, (_, i) => (i % 2 ? b : a));

// First loads, each in a fresh browser: the figures of the first; the page
// load, the median of all.
async function firstLoads(server, url) {
  const loads = [];
  let bytes = null;
  for (let i = 0; i < LOADS; ++i) {
    const browser = await launchBrowser();
    try {
      const before = server.bytesSent();
      const page = await openPage(browser, url);
      loads.push(await page.evaluate(() => window.__bench.startScreenAt));
      if (url === server.url) await waitForWorker(page);
      if (bytes === null) bytes = server.bytesSent() - before;
    } finally {
      await browser.close();
    }
  }
  return { load: median(loads), bytes };
}

async function secondLoads(page) {
  const loads = [];
  for (let i = 0; i < LOADS; ++i) {
    await page.reload();
    loads.push(await waitForStartScreen(page));
  }
  return median(loads);
}

async function measureGame(server) {
  const { load, bytes } = await firstLoads(server, server.url);
  const browser = await launchBrowser();
  try {
    const page = await openPage(browser, server.url);
    await waitForWorker(page);
    const secondLoad = await secondLoads(page);
    await sleep(SETTLE_MS);
    const menuCpu = await cpuShare(browser);
    await page.keyboard.type('1');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.yunjie.term.cols === 60);
    await sleep(SETTLE_MS);
    const since = await page.evaluate(() => performance.now());
    await sleep(CPU_WINDOW_MS);
    const falls = await fallIntervals(page, since);
    const keys = await keyLatencies(page, keyPresses(page, alternate(KEY_PRESSES, 'ArrowLeft', 'ArrowRight')));
    await page.close();
    // A phone: the game started and played by taps.
    const phone = await openPage(browser, server.url, { width: 390, height: 844, isMobile: true, hasTouch: true });
    for (const tap of await tapPresses(phone, ['1', 'Enter'])) await tap();
    await phone.waitForFunction(() => window.yunjie.term.cols === 60);
    await sleep(SETTLE_MS);
    const taps = await keyLatencies(phone, await tapPresses(phone, alternate(KEY_PRESSES, '←', '→')));
    return { load, secondLoad, bytes, menuCpu, falls, keys, taps };
  } finally {
    await browser.close();
  }
}

// What the game's page wrote to its terminal: everything before `since` as
// one text, then each write of the CPU window at its time after `since`; and
// the terminal's size and font then.
async function recordedWrites(page, since) {
  return page.evaluate((since) => {
    const { writes } = window.__bench;
    const { term } = window.yunjie;
    return {
      size: { cols: term.cols, rows: term.rows, fontSize: term.options.fontSize },
      before: writes.filter(([time]) => time < since).map(([, text]) => text).join(''),
      schedule: writes.filter(([time]) => time >= since).map(([time, text]) => [time - since, text]),
    };
  }, since);
}

async function measureReference(server) {
  const { load, bytes } = await firstLoads(server, server.url + 'reference.html');
  const browser = await launchBrowser();
  try {
    const page = await openPage(browser, server.url + 'reference.html');
    const secondLoad = await secondLoads(page);
    await sleep(SETTLE_MS);
    const idleCpu = await cpuShare(browser);
    const keys = await keyLatencies(page, keyPresses(page, Array.from({ length: KEY_PRESSES }, () => 'a')));
    return { load, secondLoad, bytes, idleCpu, keys };
  } finally {
    await browser.close();
  }
}

// One window of a piece falling untouched in a fresh game, in a browser of
// its own: the renderer's CPU, and what the page wrote meanwhile.
async function fallingGame(server) {
  const browser = await launchBrowser();
  try {
    const page = await openPage(browser, server.url);
    await waitForWorker(page);
    await sleep(SETTLE_MS);
    await page.keyboard.type('1');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.yunjie.term.cols === 60);
    await sleep(SETTLE_MS);
    const since = await page.evaluate(() => performance.now());
    const cpu = await cpuShare(browser);
    return { cpu, replay: await recordedWrites(page, since) };
  } finally {
    await browser.close();
  }
}

// The same window in the reference, in a browser of its own (a second
// replay in the same tab cost a third more, in raster work): the game's own
// writes on their schedule. `query`: 'replay', or 'replay&still-caret'.
async function fallingReference(server, replay, query) {
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    await page.evaluateOnNewDocument(instrument); // as the game's page has it
    await page.goto(server.url + 'reference.html?' + query);
    await page.waitForFunction(() => 'replay' in window);
    await page.evaluate((size, before) => window.replay(size, before), replay.size, replay.before);
    await sleep(SETTLE_MS);
    await page.evaluate((schedule) => window.play(schedule), replay.schedule);
    return await cpuShare(browser);
  } finally {
    await browser.close();
  }
}

// The falling figure, ROUNDS times in turn, so that the machine's load
// changes alike for all three: the game, then the reference replaying that
// game's writes with xterm.js's own blinking caret and with the game's still
// one. Each as the median of the rounds, and each round's figures.
async function falling(gameServer, referenceServer) {
  const rounds = [];
  for (let round = 0; round < ROUNDS; ++round) {
    const game = await fallingGame(gameServer);
    rounds.push({
      game: game.cpu,
      blinking: await fallingReference(referenceServer, game.replay, 'replay'),
      still: await fallingReference(referenceServer, game.replay, 'replay&still-caret'),
    });
  }
  const of = (kind) => median(rounds.map((round) => round[kind]));
  return { game: of('game'), blinking: of('blinking'), still: of('still'), rounds };
}

// The reference's files with their gzip twins, as the page's are built.
const referenceDir = mkdtempSync(path.join(os.tmpdir(), 'yunjie-web-reference-'));
for (const file of ['xterm.mjs', 'xterm.mjs.gz', 'xterm.css', 'xterm.css.gz', 'yunjie-mono.woff2']) copyFileSync(path.join(PAGE_DIR, file), path.join(referenceDir, file));
copyFileSync(path.join(here, 'reference.html'), path.join(referenceDir, 'reference.html'));
writeFileSync(path.join(referenceDir, 'reference.html.gz'), gzipSync(readFileSync(path.join(here, 'reference.html')), { level: 9 }));
const gameServer = await startServer(PAGE_DIR);
const referenceServer = await startServer(referenceDir);
try {
  const game = await measureGame(gameServer);
  const reference = await measureReference(referenceServer);
  const fall = await falling(gameServer, referenceServer);
  const row = (figure, ours, theirs, unit, digits, limit) => {
    const ratio = theirs ? (ours / theirs).toFixed(2) : '-';
    const shown = (value) => (value === null ? '-' : value.toFixed(digits) + unit);
    console.log([figure.padEnd(42), shown(ours).padStart(11), shown(theirs).padStart(11), ratio.padStart(6), limit].join(' | '));
  };
  console.log([
    'figure'.padEnd(42), 'game page'.padStart(11), 'xterm alone'.padStart(11), 'ratio'.padStart(6), 'must reach'].join(' | '));
  row('bytes on the wire, first load', game.bytes / 1024, reference.bytes / 1024, ' KB', 1, 'at most 230 KB');
  row('page load to the whole start screen', game.load, reference.load, ' ms', 0, 'at most 300 ms');
  row('second load, from the service worker', game.secondLoad, reference.secondLoad, ' ms', 0, 'at most 150 ms');
  row(`renderer CPU, a piece falling (median of ${ROUNDS})`, fall.game, fall.blinking, ' %', 2, 'at most 1.1 x xterm alone');
  row('the same, xterm alone with a still caret', fall.game, fall.still, ' %', 2, 'at most 1.1 x xterm alone');
  row('renderer CPU, waiting at the menu', game.menuCpu, reference.idleCpu, ' %', 2, 'no more than xterm alone');
  row('key to screen, median', median(game.keys), median(reference.keys), ' ms', 1, 'at most 20 ms');
  row('key to screen, worst of ' + KEY_PRESSES, worst(game.keys), worst(reference.keys), ' ms', 1, '');
  row('tap to screen (phone), median', median(game.taps), median(reference.keys), ' ms', 1, 'at most 20 ms');
  row('tap to screen (phone), worst of ' + KEY_PRESSES, worst(game.taps), worst(reference.keys), ' ms', 1, '');
  row('fall interval untouched, median', median(game.falls), null, ' ms', 0, '500 ms');
  const each = (kind) => fall.rounds.map((round) => round[kind].toFixed(2)).join(' ');
  console.log(`falling, each round (%): game ${each('game')}; xterm alone ${each('blinking')}; with a still caret ${each('still')}`);
} finally {
  await gameServer.stop();
  await referenceServer.stop();
  rmSync(referenceDir, { recursive: true, force: true });
}
