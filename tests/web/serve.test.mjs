// The page's static server (tools/serve.mjs): a file's brotli or gzip twin
// only to a client that accepts it, the right types, nothing outside its
// folder.

import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { brotliCompressSync, brotliDecompressSync, gunzipSync, gzipSync } from 'node:zlib';
import { accepts, serve } from '../../tools/serve.mjs';

const SCRIPT = 'export const x = 1;\n'.repeat(50);
let dir;
let server;
before(async () => {
  dir = mkdtempSync(path.join(os.tmpdir(), 'yunjie-serve-'));
  mkdirSync(path.join(dir, 'page'));
  writeFileSync(path.join(dir, 'page', 'index.html'), '<!doctype html>');
  writeFileSync(path.join(dir, 'page', 'a.mjs'), SCRIPT);
  writeFileSync(path.join(dir, 'page', 'a.mjs.gz'), gzipSync(SCRIPT));
  writeFileSync(path.join(dir, 'page', 'a.mjs.br'), brotliCompressSync(SCRIPT));
  writeFileSync(path.join(dir, 'page', 'c.css'), 'body {}');
  writeFileSync(path.join(dir, 'page', 'c.css.gz'), gzipSync('body {}'));
  writeFileSync(path.join(dir, 'page', 'b.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d]));
  // A twin older than its file is out of date: the file goes as it is.
  writeFileSync(path.join(dir, 'page', 'stale.css'), 'new');
  writeFileSync(path.join(dir, 'page', 'stale.css.gz'), gzipSync('old'));
  utimesSync(path.join(dir, 'page', 'stale.css.gz'), new Date(2000, 0, 1), new Date(2000, 0, 1));
  writeFileSync(path.join(dir, 'secret.txt'), 'outside');
  server = await serve(path.join(dir, 'page'));
});
after(async () => {
  await server.stop();
  rmSync(dir, { recursive: true, force: true });
});

// A raw request: the path goes as written, not normalised as URL objects would.
function get(requestPath, headers = {}, method = 'GET') {
  return new Promise((resolve, reject) => {
    const request = http.request({ host: '127.0.0.1', port: server.port, path: requestPath, method, headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    });
    request.on('error', reject);
    request.end();
  });
}

test('files go as their brotli or gzip twin only where the client accepts it, with their types', async () => {
  const cases = [
    // path, Accept-Encoding, status, Content-Encoding, Content-Type, body after decoding
    ['/a.mjs', 'gzip, deflate, br, zstd', 200, 'br', 'text/javascript; charset=utf-8', SCRIPT],
    ['/a.mjs', 'gzip, deflate', 200, 'gzip', 'text/javascript; charset=utf-8', SCRIPT],
    ['/a.mjs', 'br;q=0, gzip', 200, 'gzip', 'text/javascript; charset=utf-8', SCRIPT],
    ['/a.mjs', 'deflate', 200, undefined, 'text/javascript; charset=utf-8', SCRIPT],
    ['/c.css', 'gzip, br', 200, 'gzip', 'text/css; charset=utf-8', 'body {}'],
    ['/a.mjs', undefined, 200, undefined, 'text/javascript; charset=utf-8', SCRIPT],
    ['/a.mjs?v=2', 'gzip', 200, 'gzip', 'text/javascript; charset=utf-8', SCRIPT],
    ['/', 'gzip', 200, undefined, 'text/html; charset=utf-8', '<!doctype html>'],
    ['/b.wasm', 'gzip', 200, undefined, 'application/wasm', '\0asm'],
    ['/stale.css', 'gzip', 200, undefined, 'text/css; charset=utf-8', 'new'],
    ['/missing.js', 'gzip', 404, undefined, 'text/plain; charset=utf-8', 'not found\n'],
    ['/../secret.txt', undefined, 404, undefined, 'text/plain; charset=utf-8', 'not found\n'],
    ['/%2e%2e/secret.txt', undefined, 404, undefined, 'text/plain; charset=utf-8', 'not found\n'],
    ['/..%2fsecret.txt', undefined, 404, undefined, 'text/plain; charset=utf-8', 'not found\n'],
    ['/%E0%A4%A', undefined, 404, undefined, 'text/plain; charset=utf-8', 'not found\n'],
  ];
  for (const [requestPath, accept, status, encoding, type, body] of cases) {
    const response = await get(requestPath, accept ? { 'Accept-Encoding': accept } : {});
    const what = `${requestPath} with Accept-Encoding ${accept}`;
    assert.deepEqual([response.status, response.headers['content-encoding'], response.headers['content-type']], [status, encoding, type], what);
    const decode = { gzip: gunzipSync, br: brotliDecompressSync }[encoding] || ((body) => body);
    const decoded = decode(response.body);
    assert.equal(decoded.toString('latin1'), body, what);
    if (status === 200) assert.equal(Number(response.headers['content-length']), response.body.length, `${what}: its length`);
  }
});

test('HEAD sends no body; an unchanged file is not sent again, a changed one is; other methods are refused', async () => {
  const head = await get('/a.mjs', { 'Accept-Encoding': 'gzip' }, 'HEAD');
  assert.deepEqual([head.status, head.body.length, head.headers['content-encoding']], [200, 0, 'gzip']); // asked for gzip only
  const first = await get('/a.mjs');
  const again = await get('/a.mjs', { 'If-None-Match': first.headers.etag });
  assert.deepEqual([again.status, again.body.length], [304, 0]);
  const zipped = await get('/a.mjs', { 'Accept-Encoding': 'br' });
  assert.notEqual(zipped.headers.etag, first.headers.etag, 'the twin is another version of the bytes');
  // A file changed within the same second is a new version.
  writeFileSync(path.join(dir, 'page', 'a.mjs'), SCRIPT + '// changed\n');
  const changed = await get('/a.mjs', { 'If-None-Match': first.headers.etag });
  assert.deepEqual([changed.status, changed.body.toString().endsWith('// changed\n')], [200, true], 'a changed file goes again');
  assert.equal((await get('/a.mjs', {}, 'POST')).status, 405);
});

test('Accept-Encoding read as its items and their weights', () => {
  for (const [header, coding, accepted] of [
    [undefined, 'gzip', false],
    ['', 'gzip', false],
    ['gzip', 'gzip', true],
    ['deflate, GZIP', 'gzip', true],
    ['gzip;q=0', 'gzip', false],
    ['gzip; q=0.5', 'gzip', true],
    ['*', 'br', true],
    ['br, zstd', 'gzip', false],
    ['br, zstd', 'br', true],
    ['x-gzip-not', 'gzip', false],
  ])
    assert.equal(accepts(header, coding), accepted, `${coding} in ${header}`);
});
