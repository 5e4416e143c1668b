// The web page's figures in headless chromium on localhost, beside a reference
// measured in the same run: xterm.js alone (reference.html), set up as the
// game's page sets it up, with no program; it echoes typed keys as cat would,
// and for the falling figure moves a block twice a second.
//
//   node bench/web/web_bench.mjs        (after tools/web-check.sh or tools/web-page.sh
//                                        and npm ci in tests/web)
//
// Page load: from the start of navigation to the first frame that shows the
// whole start screen (its last item, the menu prompt, drawn with the rest in
// one write). Bytes: every file the page fetched, gzipped (level 9). CPU: the
// renderer processes' CPU time over a window, as a share of one core. Key to
// screen: from the key's keydown event to the first frame that shows a change.

import { copyFileSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { PAGE_DIR, launchBrowser, sleep, startServer } from '../../tests/web/harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const CPU_WINDOW_MS = Number(process.env.CPU_WINDOW_MS || 10000);
const SETTLE_MS = 2000; // a page's start (compiling, collecting) is over before a CPU window
const KEY_PRESSES = 30;

// Records, in the page, every frame the terminal draws with the text it then
// shows, and every keydown.
function instrument() {
  window.__bench = { frames: [], keys: [], startScreenAt: null };
  let value;
  Object.defineProperty(window, 'yunjie', {
    configurable: true,
    get: () => value,
    set: (yunjie) => {
      value = yunjie;
      const { term } = yunjie;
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
}

async function openPage(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  const fetched = [];
  page.on('response', (response) => fetched.push(new URL(response.url()).pathname));
  await page.evaluateOnNewDocument(instrument);
  await page.goto(url);
  await page.waitForFunction(() => window.__bench.startScreenAt !== null, { timeout: 20000 });
  return { page, fetched };
}

function gzippedBytes(dir, fetched) {
  let total = 0;
  for (const file of new Set(fetched)) {
    const name = file === '/' ? 'index.html' : file.slice(1);
    total += gzipSync(readFileSync(path.join(dir, decodeURIComponent(name))), { level: 9 }).length;
  }
  return total;
}

async function rendererCpuSeconds(browser) {
  const cdp = await browser.target().createCDPSession();
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  await cdp.detach();
  return processInfo.filter((process) => process.type === 'renderer').reduce((sum, process) => sum + process.cpuTime, 0);
}

// The renderer's share of one core over the window, in per cent.
async function cpuShare(browser) {
  const before = await rendererCpuSeconds(browser);
  const start = Date.now();
  await sleep(CPU_WINDOW_MS);
  const after = await rendererCpuSeconds(browser);
  return ((after - before) / ((Date.now() - start) / 1000)) * 100;
}

// Key to screen for each key press: the first frame after the keydown whose
// text differs from what was shown before the key.
async function keyLatencies(page, keys) {
  for (const key of keys) {
    await page.keyboard.press(key);
    await sleep(120 + Math.random() * 60);
  }
  await sleep(300);
  const { frames, keys: downs } = await page.evaluate(() => window.__bench);
  return downs.slice(-keys.length).map((down) => {
    const before = frames.filter(([time]) => time <= down).pop();
    const change = frames.find(([time, text]) => time > down && (!before || text !== before[1]));
    return change ? change[0] - down : NaN;
  });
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

async function measureGame(url) {
  const browser = await launchBrowser();
  try {
    const { page, fetched } = await openPage(browser, url);
    const load = await page.evaluate(() => window.__bench.startScreenAt);
    await sleep(SETTLE_MS);
    const menuCpu = await cpuShare(browser);
    await page.keyboard.type('1');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.yunjie.term.cols === 60);
    await sleep(SETTLE_MS);
    const since = await page.evaluate(() => performance.now());
    const fallingCpu = await cpuShare(browser);
    const falls = await fallIntervals(page, since);
    const keys = await keyLatencies(page, Array.from({ length: KEY_PRESSES }, (_, i) => (i % 2 ? 'ArrowRight' : 'ArrowLeft')));
    return { load, bytes: gzippedBytes(PAGE_DIR, fetched), menuCpu, fallingCpu, falls, keys };
  } finally {
    await browser.close();
  }
}

async function measureReference(url, dir) {
  const browser = await launchBrowser();
  try {
    const { page, fetched } = await openPage(browser, url + 'reference.html');
    const load = await page.evaluate(() => window.__bench.startScreenAt);
    await sleep(SETTLE_MS);
    const idleCpu = await cpuShare(browser);
    const keys = await keyLatencies(page, Array.from({ length: KEY_PRESSES }, () => 'a'));
    await page.goto(url + 'reference.html?falling');
    await sleep(SETTLE_MS);
    const fallingCpu = await cpuShare(browser);
    return { load, bytes: gzippedBytes(dir, fetched), idleCpu, fallingCpu, keys };
  } finally {
    await browser.close();
  }
}

const referenceDir = mkdtempSync(path.join(os.tmpdir(), 'yunjie-web-reference-'));
for (const file of ['xterm.mjs', 'xterm.css']) copyFileSync(path.join(PAGE_DIR, file), path.join(referenceDir, file));
copyFileSync(path.join(here, 'reference.html'), path.join(referenceDir, 'reference.html'));
const gameServer = await startServer(PAGE_DIR);
const referenceServer = await startServer(referenceDir);
try {
  const game = await measureGame(gameServer.url);
  const reference = await measureReference(referenceServer.url, referenceDir);
  const row = (figure, ours, theirs, unit, digits, limit) => {
    const ratio = theirs ? (ours / theirs).toFixed(2) : '-';
    const shown = (value) => (value === null ? '-' : value.toFixed(digits) + unit);
    console.log([figure.padEnd(38), shown(ours).padStart(11), shown(theirs).padStart(11), ratio.padStart(6), limit].join(' | '));
  };
  console.log([
    'figure'.padEnd(38), 'game page'.padStart(11), 'xterm alone'.padStart(11), 'ratio'.padStart(6), 'must reach'].join(' | '));
  row('page load to the whole start screen', game.load, reference.load, ' ms', 0, 'at most 300 ms');
  row('everything fetched, gzipped', game.bytes / 1024, reference.bytes / 1024, ' KB', 1, 'at most 250 KB');
  row('renderer CPU, a piece falling untouched', game.fallingCpu, reference.fallingCpu, ' %', 2, 'at most 2 % of a core');
  row('renderer CPU, waiting at the menu', game.menuCpu, reference.idleCpu, ' %', 2, 'no more than xterm alone');
  row('key to screen, median', median(game.keys), median(reference.keys), ' ms', 1, 'at most 20 ms');
  row('key to screen, worst of ' + KEY_PRESSES, worst(game.keys), worst(reference.keys), ' ms', 1, '');
  row('fall interval untouched, median', median(game.falls), null, ' ms', 0, '500 ms');
} finally {
  await gameServer.stop();
  await referenceServer.stop();
  rmSync(referenceDir, { recursive: true, force: true });
}
