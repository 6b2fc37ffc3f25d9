// Keeps the page's files, so that after one visit the page loads and plays
// with the server gone or the network off. The build fills in the files and a
// version that changes with any of them: a new build is a new worker, which
// fetches the new files, and the old ones are dropped once it takes over.
//
// A visit sees the build the server has now: each visit first asks the
// server which build it has (past every cache, for a moment at most). The
// same build's visit is served from the kept files, and puts back any that
// are missing; another build's visit is the server's alone, while the
// browser installs that build's worker for the visits after it. Without an
// answer (offline, the server gone) the kept files serve.
const VERSION = '@VERSION@';
const FILES = @FILES@;
const PREFIX = 'spindles ' + self.registration.scope + ' ';
const CACHE = PREFIX + VERSION;
// How long a visit waits for the server to say which build it has.
const SERVED_BUILD_WAIT_MS = 2000;
// How long an answer holds for the files a visit fetches after its page.
const SERVED_BUILD_HOLDS_MS = 10000;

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

// The version of the worker the server has now, or null without an answer
// in time.
function askServedBuild() {
  const answer = fetch('service_worker.js', { cache: 'no-store' })
    .then(function (response) { return response.ok ? response.text() : null; })
    .then(function (text) {
      const found = text && /^const VERSION = '(\w+)';$/m.exec(text);
      return found ? found[1] : null;
    })
    .catch(function () { return null; });
  const late = new Promise(function (resolve) {
    setTimeout(function () { resolve(null); }, SERVED_BUILD_WAIT_MS);
  });
  return Promise.race([answer, late]);
}

let servedBuild = null;
let servedBuildAt = -Infinity;

// Asked again at each visit's page; its other files go by the same answer.
function buildServed(visit) {
  if (visit || !servedBuild || Date.now() - servedBuildAt > SERVED_BUILD_HOLDS_MS) {
    servedBuild = askServedBuild();
    servedBuildAt = Date.now();
  }
  return servedBuild;
}

// Puts back what is missing from the kept files, from the server, which has
// this very build.
function repair() {
  return caches.open(CACHE).then(function (cache) {
    return Promise.all(FILES.map(function (file) {
      return cache.match(file, { ignoreSearch: true }).then(function (kept) {
        return kept || cache.add(new Request(file, { cache: 'reload' })).catch(function () {});
      });
    }));
  });
}

function kept(request) {
  return caches.open(CACHE).then(function (cache) {
    return cache.match(request, { ignoreSearch: true });
  });
}

self.addEventListener('fetch', function (event) {
  const request = event.request;
  if (request.method !== 'GET') return;
  const visit = request.mode === 'navigate';
  const build = buildServed(visit);
  event.respondWith(build.then(function (served) {
    if (served !== null && served !== VERSION) {
      // Past the browser's own cache, which may hold an older file.
      const fresh = new Request(request.url, { cache: 'no-cache', credentials: 'same-origin' });
      return fetch(fresh).catch(function () {
        return kept(request).then(function (file) { return file || Response.error(); });
      });
    }
    return kept(request).then(function (file) { return file || fetch(request); });
  }));
  if (visit) {
    event.waitUntil(build.then(function (served) {
      return served === VERSION ? repair() : null;
    }));
  }
});
