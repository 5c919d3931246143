// The page's service worker (the build writes it as sw.js, with the page's
// files and a version named after their contents). It keeps this build's
// files in a cache of its own, so the page loads and plays without the
// network, and deletes the caches of older builds. While the network answers,
// the page comes from it, so a new build is played on the first visit after
// it is served; the cache is only the fallback.
'use strict';
const CacheName = 'ferrow-{{{ VERSION }}}';
const PageFiles = /* {{{ FILES }}} */ [];

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(CacheName)
      // no-cache: the browser checks each file with the server (mostly an
      // answer that it has not changed), so the cache holds this build's.
      .then((cache) => cache.addAll(PageFiles.map((file) => new Request(file, { cache: 'no-cache' }))))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(
          names.filter((name) => name.startsWith('ferrow-') && name !== CacheName).map((name) => caches.delete(name)),
        ),
      )
      .then(() => self.clients.claim()),
  );
});

// The page itself (with or without ?replay=...) and its files; anything else
// (a run to watch from elsewhere, say) goes its own way.
const scope = new URL(self.registration.scope);
const kept = new Set(PageFiles.map((file) => new URL(file, scope).pathname));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== scope.origin || !kept.has(url.pathname)) return;
  event.respondWith(
    fetch(request)
      .then((response) => (response.ok ? response : fromCache(request, response)))
      .catch((error) => fromCache(request, null, error)),
  );
});

function fromCache(request, answer, error) {
  return caches
    .open(CacheName)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((cached) => {
      if (cached) return cached;
      if (answer) return answer;
      throw error;
    });
}
