// The record files as the browser keeps them: emscripten's IDBFS, one
// database named after the mounted directory, one entry per file.

import assert from 'node:assert/strict';
import { sleep } from './harness.mjs';

export const SCORE_FILE = '/records/云阶叠星谣记录.txt';
export const NAME_FILE = '/records/云阶叠星谣记录名字.txt';
export const MINUS_ONE = [0xff, 0xff, 0xff, 0xff];

// A name file's bytes: the name in GBK and zero bytes to 50.
export const nameFile = (gbk) => [...gbk, ...new Array(50 - gbk.length).fill(0)];

export async function storedFile(page, path) {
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

export async function storeFile(page, path, bytes) {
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

export async function waitForStored(page, path, bytes, what) {
  const deadline = Date.now() + 10000;
  let stored;
  while (Date.now() < deadline) {
    stored = await storedFile(page, path);
    if (JSON.stringify(stored) === JSON.stringify(bytes)) return;
    await sleep(50);
  }
  assert.deepEqual(stored, bytes, what);
}
