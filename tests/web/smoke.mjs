// The player page in real time in headless Chromium: it opens the demo, the
// title screen shows on the canvas, a click on the title's first choice
// changes the picture, and the page raised no error.
// Usage: node tests/web/smoke.mjs [WEB_BUILD] [SCREENSHOT.png]
import fs from 'node:fs';
import path from 'node:path';
import { spawn } from 'node:child_process';

const build = path.resolve(process.argv[2] || 'build-web');
const shotFile = process.argv[3];
const { Cdp } = await import(path.join(build, 'runner', 'cdp.mjs'));
const { launchChromium, openPage } = await import(path.join(build, 'runner', 'chromium.mjs'));

let passed = 0, failed = 0;
const check = (what, ok, detail = '') => {
  if (ok) ++passed;
  else {
    ++failed;
    console.log(`FAILED: ${what}${detail ? ': ' + detail : ''}`);
  }
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The page's own server, on a port it picks.
const server = spawn(process.execPath, [path.join(build, 'runner', 'serve.mjs'), '--port', '0'],
                     { stdio: ['ignore', 'pipe', 'inherit'] });
const url = await new Promise((resolve, reject) => {
  let out = '';
  server.stdout.on('data', (d) => {
    out += d;
    const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(out);
    if (m) resolve(m[0]);
  });
  server.once('exit', () => reject(new Error('the page server ended')));
});

let browser, cdp;
try {
  browser = await launchChromium({ width: 800, height: 600 });
  cdp = await Cdp.connect(browser.wsUrl);
  const errors = [];
  cdp.on('Runtime.exceptionThrown', (p) => errors.push(p.exceptionDetails?.exception?.description || p.exceptionDetails?.text));
  const { sessionId } = await openPage(cdp, null);
  const evaluate = async (expression) =>
    (await cdp.call('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true }, sessionId)).result.value;
  await cdp.call('Page.navigate', { url: url + '?game=demo/' }, sessionId);
  // The canvas shows pictures once the demo runs.
  const waitFor = async (what, expression, seconds) => {
    const end = Date.now() + seconds * 1000;
    while (Date.now() < end) {
      if (await evaluate(expression).catch(() => false)) return true;
      await sleep(200);
    }
    check(what, false, `not within ${seconds} s`);
    return false;
  };
  const canvasHash = `(() => { const c = document.getElementById('screen');
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let h = 2166136261; for (let i = 0; i < d.length; i += 7) h = Math.imul(h ^ d[i], 16777619) >>> 0;
      return c.width + 'x' + c.height + ':' + h; })()`;
  if (await waitFor('the demo shows its first picture', 'globalThis.vomarinPage.frames > 0', 60)) {
    await sleep(4000);  // the title screen settles
    const title = await evaluate(canvasHash);
    check('the canvas has the game\'s size', title.startsWith('640x480:'), title);
    await sleep(1000);
    check('an idle title screen keeps its picture', (await evaluate(canvasHash)) === title);
    const box = await evaluate(`(() => { const r = document.getElementById('screen').getBoundingClientRect();
        return [r.left, r.top, r.width / 640]; })()`);
    const at = (x, y) => ({ x: box[0] + x * box[2], y: box[1] + y * box[2] });
    // The wheel turned up opens the backlog over the title; Esc closes it and
    // the title's picture is back as it was.
    await cdp.call('Input.dispatchMouseEvent', { type: 'mouseWheel', ...at(320, 100), deltaX: 0, deltaY: -120 }, sessionId);
    await sleep(1000);
    const backlog = await evaluate(canvasHash);
    check('the wheel opens the backlog over the picture', backlog !== title, backlog);
    for (const type of ['keyDown', 'keyUp'])
      await cdp.call('Input.dispatchKeyEvent', { type, key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27 }, sessionId);
    await sleep(1000);
    check('Esc closes the backlog and the title is as it was', (await evaluate(canvasHash)) === title);
    // A click on the title's first choice (as the playthroughs click it).
    for (const [type, p] of [['mouseMoved', at(320, 240)], ['mouseMoved', at(320, 242)],
                             ['mousePressed', at(320, 242)], ['mouseReleased', at(320, 242)]]) {
      await cdp.call('Input.dispatchMouseEvent', { type, ...p, button: type === 'mouseMoved' ? 'none' : 'left', clickCount: 1 }, sessionId);
      await sleep(150);
    }
    await sleep(3000);
    const after = await evaluate(canvasHash);
    check('a click on the title changes the picture', after !== title, after);
    if (shotFile) {
      const { data } = await cdp.call('Page.captureScreenshot', { format: 'png' }, sessionId);
      fs.writeFileSync(shotFile, Buffer.from(data, 'base64'));
    }
  }
  check('the page raised no error', errors.length === 0, errors.join('; '));
  await cdp.call('Browser.close').catch(() => {});
} catch (e) {
  check('the smoke test ran', false, e.message);
} finally {
  if (cdp) cdp.close();
  if (browser) await browser.stop().catch(() => {});
  server.kill();
}
console.log(`web page smoke test: ${passed} passed, ${failed} failed`);
process.exitCode = failed ? 1 : 0;
