// The player page's download budget, measured in headless Chromium through the
// DevTools network events of the page and of its service worker (the bytes on
// the wire: the encoded lengths of the responses that came from the server,
// not from the worker's cache): the demo's first picture (its bytes said),
// a second visit to it after at most 200 kB, and a reload with the network
// cut that still plays (from the service worker).
// Usage: node tests/web/budget.mjs [WEB_BUILD]
import fs from 'node:fs';
import path from 'node:path';
import { checks, sleep } from './page_driver.mjs';
import { runPageTest } from './page_run.mjs';

const build = path.resolve(process.argv[2] || 'build-web');
const check = checks('web page download budget');
const kSecondVisit = 200 << 10;
const kFirstVisit = 8000000;
const kSettle = 5000;
// A text of the progress bar that counts some bytes.
const hasBytes = (t) => /^Loading: /.test(t) && !/^Loading: 0\.0\b/.test(t);

await runPageTest(build, check, async (page) => {
  const { cdp, call, evaluate, waitFor } = page;
  // Every session's responses: those from the server count.
  const fromServer = new Map();
  const urls = new Map();
  const verbose = !!process.env.VOMARIN_BUDGET_VERBOSE;
  let bytes = 0, responses = 0;
  // The bytes by kind, said with each measure: faces, the engine (its
  // program and module), the game's files, and the page's other files.
  let kinds = {};
  const kindOf = (url) => {
    const p = new URL(url).pathname;
    if (p.includes('/fonts/')) return 'fonts';
    if (/\/player-engine\.(js|wasm)$/.test(p)) return 'engine';
    if (p.includes('/demo/')) return 'game';
    return 'other';
  };
  const listen = async (sessionId) => {
    await cdp.call('Network.enable', {}, sessionId);
  };
  cdp.on('Network.responseReceived', (p, s) => {
    const r = p.response;
    urls.set(`${s}/${p.requestId}`, r.url);
    fromServer.set(`${s}/${p.requestId}`, !r.fromServiceWorker && !r.fromDiskCache &&
                                         !r.fromPrefetchCache && r.status !== 0);
  });
  cdp.on('Network.loadingFinished', (p, s) => {
    if (!fromServer.get(`${s}/${p.requestId}`)) return;
    bytes += p.encodedDataLength;
    const kind = kindOf(urls.get(`${s}/${p.requestId}`));
    kinds[kind] = (kinds[kind] || 0) + p.encodedDataLength;
    if (verbose) console.log(`  ${p.encodedDataLength} ${urls.get(`${s}/${p.requestId}`)}${s === page.sessionId ? '' : ' (worker)'}`);
    ++responses;
  });
  // The service worker's own fetches (its install, what it keeps).
  const workers = [];
  cdp.on('Target.attachedToTarget', (p) => {
    if (p.targetInfo.type !== 'service_worker') return;
    workers.push(p.sessionId);
    listen(p.sessionId).catch(() => {});
    cdp.call('Runtime.runIfWaitingForDebugger', {}, p.sessionId).catch(() => {});
  });
  await cdp.call('Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: true, flatten: true });
  await listen(page.sessionId);
  const measure = async (what, go, limit) => {
    bytes = 0;
    responses = 0;
    kinds = {};
    // The progress bar's texts while the game comes (and, with
    // VOMARIN_PAGE_SHOTS=DIR, the page as it first showed bytes).
    const texts = [];
    let sampling = true;
    const sampler = (async () => {
      while (sampling) {
        const t = await evaluate(`(() => { const b = document.getElementById('progress');
            return b && !b.hidden ? document.getElementById('progress-text').textContent : null; })()`)
          .catch(() => null);
        if (t) {
          if (process.env.VOMARIN_PAGE_SHOTS && hasBytes(t) && !texts.some(hasBytes)) {
            const { data } = await call('Page.captureScreenshot', { format: 'png' });
            fs.writeFileSync(path.join(process.env.VOMARIN_PAGE_SHOTS, `budget-${what.replace(/ /g, '-')}.png`),
                             Buffer.from(data, 'base64'));
          }
          texts.push(t);
        }
        await sleep(20);
      }
    })();
    await go();
    const shown = await waitFor('globalThis.vomarinPage && globalThis.vomarinPage.frames > 0', 60);
    sampling = false;
    await sampler;
    check(`${what}: the demo shows its first picture`, shown, 'not within 60 s');
    const at = bytes;
    const byKind = (k) => ['fonts', 'engine', 'game', 'other'].map((n) => `${n} ${k[n] || 0}`).join(', ');
    console.log(`${what}: ${at} bytes in ${responses} responses from the server to the first picture ` +
                `(${byKind(kinds)})`);
    if (limit !== null) check(`${what}: at most ${limit} bytes`, at <= limit, `${at} bytes`);
    // What the next seconds of the title bring (the faces its first texts
    // are drawn with), said, not checked.
    const before = { ...kinds };
    await sleep(kSettle);
    const later = {};
    for (const [k, v] of Object.entries(kinds)) if (v !== before[k]) later[k] = v - (before[k] || 0);
    console.log(`${what}: then ${bytes - at} bytes in the next ${kSettle / 1000} s (${byKind(later)})`);
    // The bar said the bytes in megabytes while they came, never more than
    // came from the server, and left with the first picture.
    const last = texts.filter(hasBytes).pop();
    console.log(`${what}: the progress bar said ${texts.length ? `"${texts[0]}" ... "${texts[texts.length - 1]}"` : 'nothing'}`);
    check(`${what}: the progress bar said bytes`, texts.every((t) =>
      /^Loading: \d+\.\d( of \d+\.\d)? MB$/.test(t)), texts.join(' | '));
    const counted = await evaluate('globalThis.vomarinProgress.state.largestShown');
    check(`${what}: the progress bar counted no more than came`, counted <= at, `${counted} of ${at}`);
    if (at > 1000000)
      check(`${what}: the progress bar was shown and counted bytes`, last !== undefined && counted > 0,
            `${counted}: ${texts.join(' | ')}`);
    check(`${what}: the progress bar left with the first picture`,
          await evaluate(`document.getElementById('progress').hidden`));
    return shown;
  };
  const url = page.url + '?game=demo/';
  // The font catalog lists the faces without their files: only the faces
  // the game draws with come, each when first drawn.
  await measure('first visit', () => call('Page.navigate', { url }), kFirstVisit);
  // The worker has taken the page over and kept what came.
  check('the service worker controls the page',
        await waitFor('navigator.serviceWorker.controller !== null', 30));
  await sleep(3000);
  await measure('second visit', () => call('Page.navigate', { url }), kSecondVisit);
  await sleep(1000);
  for (const s of [page.sessionId, ...workers])
    await cdp.call('Network.emulateNetworkConditions',
                   { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 }, s)
      .catch(() => {});
  await measure('offline reload', () => call('Page.reload', {}), null);
  const title = await evaluate('document.body.innerText');
  check('offline reload: no error on the page', !/error|failed/i.test(title), title);
});
