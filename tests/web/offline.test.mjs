// The page installed and offline: the manifest makes it installable, the
// service worker keeps every file of the page, with the server stopped a
// reload starts the page and a game plays, and a new build's files replace
// the kept ones.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import { PAGE_DIR, openSession } from './harness.mjs';
import { START_SCREEN, allShown, checkItems, gameScreen, wellCells } from './screens.mjs';

const ROOT = path.join(path.dirname(fileURLToPath(import.meta.url)), '../..');

let session;
before(async () => {
  session = await openSession();
});
after(async () => {
  await session.close();
});

// The page's files as the build made them; the compressed twins are the same
// files, and the worker's own script the browser keeps apart.
const pageFiles = () =>
  readdirSync(PAGE_DIR)
    .filter((name) => !/[.](gz|br)$/.test(name) && name !== 'service_worker.js')
    .sort();

test('installable, every file kept, and with the server stopped a reload plays', async () => {
  const page = await session.open();
  await page.waitFor(allShown(START_SCREEN), 'the start screen');
  await page.page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });

  const cdp = await page.page.createCDPSession();
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, [], 'the browser would install the page');
  const { url, errors } = await cdp.send('Page.getAppManifest');
  assert.ok(url.endsWith('/manifest.webmanifest') && errors.length === 0, `the manifest reads: ${JSON.stringify(errors)}`);
  await cdp.detach();

  const kept = await page.page.evaluate(async () => {
    const names = (await caches.keys()).filter((name) => name.startsWith('yunjie-'));
    const cache = await caches.open(names[0]);
    const paths = (await cache.keys()).map((request) => new URL(request.url).pathname.slice(1));
    return { caches: names.length, paths: paths.sort() };
  });
  assert.equal(kept.caches, 1, 'one version of the page is kept');
  assert.deepEqual(kept.paths, ['', ...pageFiles()].sort(), 'the page and every file it has');

  await session.server.stop();
  await page.reload();
  await page.waitFor(allShown(START_SCREEN), 'the start screen without the server');
  await page.type('1');
  await page.press('Enter');
  await checkItems(page, gameScreen(), 'the game screen without the server');
  await page.waitFor((screen) => wellCells(screen).length === 4, 'a piece falling without the server');
  assert.deepEqual(page.errors, []);
});

test('a new build replaces the kept files: its worker keeps the new ones and drops the old', async () => {
  // A copy of the build, changed and given its worker again as the build does.
  const dir = mkdtempSync(path.join(os.tmpdir(), 'yunjie-web-build-'));
  const names = pageFiles();
  for (const name of [...names, 'service_worker.js']) copyFileSync(path.join(PAGE_DIR, name), path.join(dir, name));
  const copy = await openSession(dir);
  try {
    const page = await copy.open();
    await page.waitFor(allShown(START_SCREEN), 'the start screen');
    await page.page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
    const cacheNames = () => page.page.evaluate(() => caches.keys());
    const [before] = await cacheNames();

    const html = readFileSync(path.join(dir, 'index.html'), 'utf8');
    writeFileSync(path.join(dir, 'index.html'), html.replace('<head>', '<head>\n<meta name="build" content="next">'));
    execFileSync('cmake', [`-DPAGE=${dir}`, `-DTEMPLATE=${path.join(ROOT, 'web/service_worker.js')}`,
      `-DFILES=${names.join(',')}`, '-P', path.join(ROOT, 'cmake/web-service-worker.cmake')]);

    // The reload finds the new worker; once it has taken over, the next one shows the new page.
    await page.reload();
    await page.page.waitForFunction(async (before) => {
      const names = await caches.keys();
      return names.length === 1 && names[0] !== before;
    }, { timeout: 10000 }, before);
    await page.reload();
    await page.waitFor(allShown(START_SCREEN), 'the start screen of the new build');
    assert.equal(await page.page.evaluate(() => document.querySelector('meta[name=build]')?.content), 'next', 'the new index.html');
    assert.deepEqual(page.errors, []);
  } finally {
    await copy.close();
    rmSync(dir, { recursive: true, force: true });
  }
});
