// The page's service worker: on its first load it keeps every file of the page and the
// vocabulary in a cache named for this version of the page, so that a reload without the
// network starts the program; a new version fills a cache of its own and drops the old ones.
"use strict";

// Both set when the page is built: a digest of the page's files, and the list of them.
const VERSION = "@VM_PAGE_VERSION@";
const CACHE = "versimacchinatore-" + VERSION;
const FILES = ["./", @VM_PAGE_FILES@];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name !== CACHE).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The network first, so that a file changed on the host is seen at once; the kept copy when
// the network fails. Only the page's own files are answered.
self.addEventListener("fetch", (event) => {
  const { request } = event;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).catch(async () => {
    const kept = await caches.match(request, { cacheName: CACHE, ignoreSearch: true });
    if (kept) return kept;
    throw new TypeError("no network and no copy of " + request.url);
  }));
});
