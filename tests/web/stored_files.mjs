// The record files in the browser's storage as emscripten's IDBFS keeps them:
// one database named after the mounted directory, one entry per file.

// The bytes stored as the file at `path`, or null.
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

// Stores `bytes` as the file at `path`, for the program to load at its next start.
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
