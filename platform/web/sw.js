// The site's service worker: keeps every file of this version of the site
// for use offline after the first visit, and serves them from there. A new
// version put on the server has another list below (its files' digest),
// so the browser installs it beside the old one at its next visit; it
// takes over at once and the next opening of the page is the new version.
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'kvarlet-' + VERSION;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE)
    // Past the browser's HTTP cache: its copy may be the old version's.
    .then(function (cache) { return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: 'reload' }); })); })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys()
    .then(function (keys) {
      return Promise.all(keys.filter(function (k) { return k.startsWith('kvarlet-') && k !== CACHE; })
        .map(function (k) { return caches.delete(k); }));
    })
    .then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    // The page under any name the server gives it ("./", "index.html",
    // with or without a query).
    const wanted = request.mode === 'navigate' ? 'index.html' : request;
    return cache.match(wanted, { ignoreSearch: true }).then(function (hit) { return hit || fetch(request); });
  }));
});
