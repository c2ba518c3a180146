// What the page tests share: the player page served by its own server
// (runner/serve.mjs) and opened in headless Chromium over DevTools, with
// helpers to read the page, wait for it, and count checks.
import path from 'node:path';
import { spawn } from 'node:child_process';

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Checks counted and reported as "NAME: N passed, M failed".
export function checks(name) {
  let passed = 0, failed = 0;
  const check = (what, ok, detail = '') => {
    if (ok) ++passed;
    else {
      ++failed;
      console.log(`FAILED: ${what}${detail ? ': ' + detail : ''}`);
    }
    return ok;
  };
  check.report = () => {
    console.log(`${name}: ${passed} passed, ${failed} failed`);
    return failed === 0;
  };
  return check;
}

// The canvas's size and a hash of its pixels, as "WxH:HASH".
export const canvasHash = `(() => { const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let h = 2166136261; for (let i = 0; i < d.length; i += 7) h = Math.imul(h ^ d[i], 16777619) >>> 0;
    return c.width + 'x' + c.height + ':' + h; })()`;

// Serves the page of the web build `build` and opens a tab of a fresh headless
// Chromium on it; close() stops both. With `served`, the address of a page a
// test serves itself, no server is started.
export async function openPlayer(build, { width = 800, height = 600, served = null } = {}) {
  const { Cdp } = await import(path.join(build, 'runner', 'cdp.mjs'));
  const { launchChromium, openPage } = await import(path.join(build, 'runner', 'chromium.mjs'));
  const server = served ? null : spawn(process.execPath, [path.join(build, 'runner', 'serve.mjs'), '--port', '0'],
                                       { stdio: ['ignore', 'pipe', 'inherit'] });
  let browser, cdp;
  const close = async () => {
    if (cdp) cdp.close();
    if (browser) await browser.stop().catch(() => {});
    if (server) server.kill();
  };
  try {
    const url = served || await new Promise((resolve, reject) => {
      let out = '';
      server.stdout.on('data', (d) => {
        out += d;
        const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(out);
        if (m) resolve(m[0]);
      });
      server.once('exit', () => reject(new Error('the page server ended')));
    });
    browser = await launchChromium({ width, height });
    cdp = await Cdp.connect(browser.wsUrl);
    const errors = [];
    cdp.on('Runtime.exceptionThrown', (p) =>
      errors.push(p.exceptionDetails?.exception?.description || p.exceptionDetails?.text));
    const { sessionId } = await openPage(cdp, null);
    const call = (method, params = {}) => cdp.call(method, params, sessionId);
    const evaluate = async (expression) =>
      (await call('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true })).result.value;
    // True once `expression` is, within `seconds`.
    const waitFor = async (expression, seconds) => {
      const end = Date.now() + seconds * 1000;
      while (Date.now() < end) {
        if (await evaluate(expression).catch(() => false)) return true;
        await sleep(200);
      }
      return false;
    };
    // The page's point of game picture point (x, y) of a 640-wide picture.
    const pointOf = async (x, y) => {
      const [left, top, scale] = await evaluate(`(() => { const c = document.getElementById('screen');
          const r = c.getBoundingClientRect(); return [r.left, r.top, r.width / c.width]; })()`);
      return { x: left + x * scale, y: top + y * scale };
    };
    return { url, cdp, sessionId, call, evaluate, waitFor, pointOf, errors, close };
  } catch (e) {
    await close();
    throw e;
  }
}
