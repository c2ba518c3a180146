// One page of the runner's loopback server in headless Chromium until it posts
// /done: the browser and the server are stopped when it has, when it fails,
// or when the run is interrupted. Resolves with the posted JSON.
import { Cdp } from './cdp.mjs';
import { launchChromium, openPage } from './chromium.mjs';
import { readBody, startServer } from './server.mjs';

// routes: the server's routes besides /page/ and POST /done; page: the path
// below /page/ to open. VOMARIN_WEB_TIMEOUT (seconds, default 900) bounds it.
export async function runPage({ pageDir, routes, page }) {
  let finish;
  const done = new Promise((resolve) => { finish = resolve; });
  const server = await startServer({
    pageDir,
    routes: {
      ...routes,
      'POST /done': async (req, res) => {
        const body = JSON.parse((await readBody(req)).toString('utf8'));
        res.writeHead(204).end();
        finish(body);
      },
    },
  });
  let browser, cdp;
  const cleanup = async () => {
    if (cdp) cdp.close();
    if (browser) await browser.stop().catch(() => {});
    browser = null;
    server.close();
  };
  const onSignal = (code) => () => cleanup().then(() => process.exit(code));
  const onInt = onSignal(130), onTerm = onSignal(143);
  process.on('SIGINT', onInt);
  process.on('SIGTERM', onTerm);
  try {
    browser = await launchChromium();
    cdp = await Cdp.connect(browser.wsUrl);
    const failed = new Promise((_, reject) => {
      cdp.on('Runtime.exceptionThrown', (p) =>
        reject(new Error(`the page failed: ${p.exceptionDetails?.exception?.description || p.exceptionDetails?.text}`)));
      cdp.on('Inspector.targetCrashed', () => reject(new Error('the page crashed')));
      cdp.on('closed', () => reject(new Error('Chromium closed its DevTools connection')));
    });
    const seconds = Number(process.env.VOMARIN_WEB_TIMEOUT || 900);
    const timeout = new Promise((_, reject) =>
      setTimeout(() => reject(new Error(`the run took more than ${seconds} s`)), seconds * 1000).unref());
    const { sessionId } = await openPage(cdp, null);
    await cdp.call('Inspector.enable', {}, sessionId).catch(() => {});
    await cdp.call('Page.navigate', { url: `http://127.0.0.1:${server.address().port}/page/${page}` }, sessionId);
    const result = await Promise.race([done, failed, timeout]);
    await cdp.call('Browser.close').catch(() => {});
    return result;
  } finally {
    await cleanup();
    process.off('SIGINT', onInt);
    process.off('SIGTERM', onTerm);
  }
}
