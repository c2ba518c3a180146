// The player page in real time in headless Chromium: it opens the demo, the
// title screen shows on the canvas, the wheel opens the backlog and Esc closes
// it, a gamepad's Start opens it and B closes it, its d-pad and left stick move
// the pointer between the title's buttons, a click on the title's first choice changes the picture, and
// the page raised no error.
// Usage: node tests/web/smoke.mjs [WEB_BUILD] [SCREENSHOT.png]
import fs from 'node:fs';
import path from 'node:path';
import { canvasHash, checks, openPlayer, sleep } from './page_driver.mjs';

const build = path.resolve(process.argv[2] || 'build-web');
const shotFile = process.argv[3];
const check = checks('web page smoke test');

let page;
try {
  page = await openPlayer(build);
  const { call, evaluate, waitFor, pointOf } = page;
  await call('Page.navigate', { url: page.url + '?game=demo/' });
  // The canvas shows pictures once the demo runs.
  if (check('the demo shows its first picture', await waitFor('globalThis.vomarinPage.frames > 0', 60),
            'not within 60 s')) {
    await sleep(4000);  // the title screen settles
    const title = await evaluate(canvasHash);
    check('the canvas has the game\'s size', title.startsWith('640x480:'), title);
    await sleep(1000);
    check('an idle title screen keeps its picture', (await evaluate(canvasHash)) === title);
    // The wheel turned up opens the backlog over the title; Esc closes it and
    // the title's picture is back as it was.
    await call('Input.dispatchMouseEvent', { type: 'mouseWheel', ...(await pointOf(320, 100)), deltaX: 0, deltaY: -120 });
    await sleep(1000);
    const backlog = await evaluate(canvasHash);
    check('the wheel opens the backlog over the picture', backlog !== title, backlog);
    for (const type of ['keyDown', 'keyUp'])
      await call('Input.dispatchKeyEvent', { type, key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27 });
    await sleep(1000);
    check('Esc closes the backlog and the title is as it was', (await evaluate(canvasHash)) === title);
    // A gamepad of the standard mapping, as the Gamepad API lists it.
    await evaluate(`(() => {
        globalThis.testPad = { connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
                               buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
        Object.defineProperty(navigator, 'getGamepads', { value: () => [globalThis.testPad], configurable: true });
        window.dispatchEvent(new Event('gamepadconnected'));
      })()`);
    const press = async (index) => {
      await evaluate(`globalThis.testPad.buttons[${index}].pressed = true`);
      await sleep(300);
      await evaluate(`globalThis.testPad.buttons[${index}].pressed = false`);
      await sleep(1000);
    };
    await press(9);  // Start
    check('the gamepad\'s Start opens the backlog', (await evaluate(canvasHash)) === backlog);
    await press(1);  // B
    check('the gamepad\'s B closes the backlog', (await evaluate(canvasHash)) === title);
    await press(13);  // d-pad down
    const pointed = await evaluate(canvasHash);
    check('the gamepad\'s d-pad moves the pointer to a title button', pointed !== title, pointed);
    await evaluate('globalThis.testPad.axes[1] = 0.9');  // the left stick down
    await sleep(300);
    await evaluate('globalThis.testPad.axes[1] = 0.1');
    await sleep(1000);
    const next = await evaluate(canvasHash);
    check('the left stick moves it on to the next button', next !== pointed && next !== title, next);
    // A click on the title's first choice (as the playthroughs click it).
    for (const [type, y] of [['mouseMoved', 240], ['mouseMoved', 242], ['mousePressed', 242], ['mouseReleased', 242]]) {
      await call('Input.dispatchMouseEvent', { type, ...(await pointOf(320, y)),
                                               button: type === 'mouseMoved' ? 'none' : 'left', clickCount: 1 });
      await sleep(150);
    }
    await sleep(3000);
    const after = await evaluate(canvasHash);
    check('a click on the title changes the picture', after !== title, after);
    if (shotFile) {
      const { data } = await call('Page.captureScreenshot', { format: 'png' });
      fs.writeFileSync(shotFile, Buffer.from(data, 'base64'));
    }
  }
  check('the page raised no error', page.errors.length === 0, page.errors.join('; '));
  await page.call('Browser.close').catch(() => {});
} catch (e) {
  check('the smoke test ran', false, e.message);
} finally {
  if (page) await page.close();
}
process.exitCode = check.report() ? 0 : 1;
