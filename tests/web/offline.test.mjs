// The page installed and offline: the manifest makes it installable, the
// service worker keeps every file of the page, and with the server stopped a
// reload starts the page and a game plays.

import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { PAGE_DIR, openSession } from './harness.mjs';
import { START_SCREEN, allShown, checkItems, gameScreen, wellCells } from './screens.mjs';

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
    .filter((name) => !name.endsWith('.gz') && name !== 'service_worker.js')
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
