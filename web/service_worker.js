// Keeps the page's files, so that after one visit the page loads and plays
// with the server gone or the network off. The build fills in the files and a
// version that changes with any of them: a new build is a new worker, which
// fetches the new files, and the old ones are dropped once it takes over.
const VERSION = '@VERSION@';
const FILES = @FILES@;
const PREFIX = 'spindles ' + self.registration.scope + ' ';
const CACHE = PREFIX + VERSION;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE)
    .then(function (cache) {
      // Past the browser's own cache, which may hold an older file.
      return cache.addAll(FILES.map(function (file) {
        return new Request(file, { cache: 'reload' });
      }));
    })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys()
    .then(function (names) {
      return Promise.all(names.filter(function (name) {
        return name.startsWith(PREFIX) && name !== CACHE;
      }).map(function (name) { return caches.delete(name); }));
    })
    .then(function () { return self.clients.claim(); }));
});

// The kept file when there is one, else the network's.
self.addEventListener('fetch', function (event) {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(CACHE)
    .then(function (cache) { return cache.match(event.request, { ignoreSearch: true }); })
    .then(function (kept) { return kept || fetch(event.request); }));
});
