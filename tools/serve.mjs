// A static file server for the built web page: each file as it is, or its
// precompressed twin built beside it (name.br, else name.gz) with its
// Content-Encoding when the client accepts that coding. Nothing is compressed
// per request.
//
//   node tools/serve.mjs DIR [PORT]     (PORT 0 or none: a port the system picks)
//
// Also imported by the web tests, which start one on port 0 each.

import { createReadStream, promises as fs } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.woff2': 'font/woff2',
  '.txt': 'text/plain; charset=utf-8',
};

// The twins by the coding they hold, the smaller first.
const TWINS = [
  ['br', '.br'],
  ['gzip', '.gz'],
];

// Whether an Accept-Encoding header allows `wanted` (a q of 0 refuses it).
export function accepts(header, wanted) {
  if (!header) return false;
  return header.split(',').some((item) => {
    const [coding, ...params] = item.trim().toLowerCase().split(';');
    if (coding.trim() !== wanted && coding.trim() !== '*') return false;
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    return !q || Number(q.slice(2)) > 0;
  });
}

// The file under `root` that a request path names, or null when it names
// none (outside the folder, a folder without index.html, not decodable).
async function fileFor(root, urlPath) {
  let relative;
  try {
    relative = decodeURIComponent(urlPath.split('?')[0]);
  } catch {
    return null;
  }
  if (relative.includes('\0')) return null;
  let file = path.resolve(root, '.' + path.posix.normalize('/' + relative));
  if (file !== root && !file.startsWith(root + path.sep)) return null;
  try {
    if ((await fs.stat(file)).isDirectory()) file = path.join(file, 'index.html');
    const stat = await fs.stat(file, { bigint: true });
    return stat.isFile() ? { file, stat } : null;
  } catch {
    return null;
  }
}

async function answer(root, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, { Allow: 'GET, HEAD' }).end();
    return;
  }
  const found = await fileFor(root, request.url);
  if (!found) {
    response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('not found\n');
    return;
  }
  let { file, stat } = found;
  const headers = {
    'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
    // Always asked again, so that a new build is seen at once; the page's
    // service worker keeps the files for use without the server.
    'Cache-Control': 'no-cache',
    Vary: 'Accept-Encoding',
  };
  for (const [coding, suffix] of TWINS) {
    if (!accepts(request.headers['accept-encoding'], coding)) continue;
    const twin = await fs.stat(file + suffix, { bigint: true }).catch(() => null);
    if (twin && twin.isFile() && twin.mtimeNs >= stat.mtimeNs) {
      file += suffix;
      stat = twin;
      headers['Content-Encoding'] = coding;
      break;
    }
  }
  // The tag tells the file's versions apart to the nanosecond of their change,
  // where Last-Modified would to the second only.
  headers.ETag = `"${stat.size.toString(36)}-${stat.mtimeNs.toString(36)}"`;
  if (request.headers['if-none-match'] === headers.ETag) {
    response.writeHead(304, headers).end();
    return;
  }
  headers['Content-Length'] = Number(stat.size);
  response.writeHead(200, headers);
  if (request.method === 'HEAD') response.end();
  else createReadStream(file).pipe(response);
}

// Serves `dir` on 127.0.0.1:`port`; resolves once listening, to the address,
// the bytes sent so far and a stop() that closes every connection.
export function serve(dir, port = 0, host = '127.0.0.1') {
  const root = path.resolve(dir);
  const server = http.createServer((request, response) => {
    answer(root, request, response).catch(() => {
      if (!response.headersSent) response.writeHead(500);
      response.end();
    });
  });
  // Bytes written to every connection, headers included: what went on the wire.
  let closedBytes = 0;
  const sockets = new Set();
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => {
      closedBytes += socket.bytesWritten;
      sockets.delete(socket);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      const { port: chosen } = server.address();
      resolve({
        port: chosen,
        url: `http://${host}:${chosen}/`,
        bytesSent: () => [...sockets].reduce((sum, socket) => sum + socket.bytesWritten, closedBytes),
        stop() {
          return new Promise((done) => {
            server.close(() => done());
            server.closeAllConnections();
          });
        },
      });
    });
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [dir, port = '0'] = process.argv.slice(2);
  if (!dir) {
    console.error('usage: node tools/serve.mjs DIR [PORT]');
    process.exit(2);
  }
  const { url } = await serve(dir, Number(port), process.env.HOST || '127.0.0.1');
  console.log(`open ${url} (Ctrl-C stops the server)`);
}
