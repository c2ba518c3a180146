// The player page's download budget, measured in headless Chromium through the
// DevTools network events of the page and of its service worker (the bytes on
// the wire: the encoded lengths of the responses that came from the server,
// not from the worker's cache): the demo's first picture (its bytes said),
// a second visit to it after at most 200 kB, and a reload with the network
// cut that still plays (from the service worker).
// Usage: node tests/web/budget.mjs [WEB_BUILD]
import path from 'node:path';
import { checks, openPlayer, sleep } from './page_driver.mjs';

const build = path.resolve(process.argv[2] || 'build-web');
const check = checks('web page download budget');
const kSecondVisit = 200 << 10;

let page;
try {
  page = await openPlayer(build);
  const { cdp, call, evaluate, waitFor } = page;
  // Every session's responses: those from the server count.
  const fromServer = new Map();
  const urls = new Map();
  const verbose = !!process.env.VOMARIN_BUDGET_VERBOSE;
  let bytes = 0, responses = 0;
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
    await go();
    const shown = await waitFor('globalThis.vomarinPage && globalThis.vomarinPage.frames > 0', 60);
    check(`${what}: the demo shows its first picture`, shown, 'not within 60 s');
    const at = bytes;
    console.log(`${what}: ${at} bytes in ${responses} responses from the server to the first picture`);
    if (limit !== null) check(`${what}: at most ${limit} bytes`, at <= limit, `${at} bytes`);
    return shown;
  };
  const url = page.url + '?game=demo/';
  // The first visit's goal of 8 MB is not reached yet: the demo's
  // font list opens every Japanese face for its metrics (about 27 MB of
  // faces). Its bytes are said; the check comes with the faces' subsets.
  await measure('first visit', () => call('Page.navigate', { url }), null);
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
  check('no exception in the page', page.errors.length === 0, page.errors.join('; '));
} catch (e) {
  check('the test ran', false, String(e && e.stack || e));
} finally {
  if (page) await page.close();
}
process.exit(check.report() ? 0 : 1);
