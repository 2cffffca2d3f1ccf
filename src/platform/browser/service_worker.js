// The service worker that keeps the game's files for offline play. The build
// writes it as convoy-sw.js, with the files' version (a hash of their
// contents) and their list in place of the two names below.
//
// A new build served is a new worker (its version differs): it fetches the
// new files into a cache of its own, takes over at once and drops the older
// caches, so the next load plays the new version, online or not. Meanwhile
// every request for one of the game's files is answered from the cache.
"use strict";

const VERSION = CONVOY_VERSION;
const FILES = CONVOY_FILES;
const CACHE = "convoy-" + VERSION;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: "no-cache" }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith("convoy-") && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  // The page's address may carry settings (convoy.html?ad-setting=...).
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(request)));
});
