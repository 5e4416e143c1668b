// Keeps every file of the page, so that once loaded the page starts and plays
// without the server. The build writes the version (made from the files'
// contents) and the list of files in: a new build is a new worker, which
// fetches the new files into a cache of its own and drops the old ones.

const VERSION = '@YUNJIE_PAGE_VERSION@';
const CACHE = 'yunjie-' + VERSION;
const FILES = [
@YUNJIE_PAGE_FILES@
];

self.addEventListener('install', (event) => {
  // Checked with the server, so that a new version's files are new; a file
  // the page has just loaded comes from the browser's HTTP cache.
  const requests = FILES.map((name) => new Request(name, { cache: 'no-cache' }));
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) => cache.addAll(requests))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((name) => name.startsWith('yunjie-') && name !== CACHE).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
});

// The kept file when there is one; anything else from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches
      .open(CACHE)
      .then((cache) => cache.match(request, { ignoreSearch: true, ignoreVary: true }))
      .then((kept) => kept || fetch(request)),
  );
});
