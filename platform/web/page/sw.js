// The player page's service worker: every file of the page (the engine, the
// faces, the demo) is kept in the browser's cache the first time it comes, so
// a second visit and a reload without a network cost nothing. The build puts
// a hash of the page's files in kVersion: a new build installs a new worker,
// which drops the cache of the old one. Only this origin's GETs are kept.
const kVersion = 'unbuilt';
const kCache = `vomarin-${kVersion}`;
const kCore = ['./', 'games.js', 'library.js', 'keep.js', 'player.js', 'progress.js', 'scaling.js', 'reader.js',
               'boxes.js', 'sizes.json', 'player-engine.js', 'player-engine.wasm', 'tables/fonts.json', 'icon.svg',
               'manifest.webmanifest'];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(kCache).then((c) => c.addAll(kCore)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('vomarin-') && k !== kCache)
      .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

async function answer(request) {
  const cache = await caches.open(kCache);
  // The page itself, whatever its query (?game=...).
  const hit = await cache.match(request, { ignoreSearch: request.mode === 'navigate' });
  if (hit) return hit;
  const response = await fetch(request);
  if (response.ok && response.type === 'basic') cache.put(request, response.clone());
  return response;
}

self.addEventListener('fetch', (e) => {
  const url = new URL(e.request.url);
  if (e.request.method !== 'GET' || url.origin !== self.location.origin) return;
  e.respondWith(answer(e.request));
});

// The page names what it fetched before this worker took it over.
self.addEventListener('message', (e) => {
  const urls = (e.data && e.data.keep) || [];
  e.waitUntil(caches.open(kCache).then((cache) => Promise.all(urls.map(async (u) => {
    if (new URL(u).origin !== self.location.origin || (await cache.match(u))) return;
    await cache.add(u).catch(() => {});
  }))));
});
