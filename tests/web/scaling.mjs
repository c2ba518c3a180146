// The page's scale modes and filter, as the desktop's (fit, integer, stretch;
// nearest, smooth), on the demo's 640x480 picture in windows of several sizes
// and pixel densities: where the picture lands in the screen's own pixels,
// how it is filtered (a whole multiple always crisp), the choice kept in the
// browser over a reload, and the game's settings panel (Alt+O) changing it at
// once.
// Usage: node tests/web/scaling.mjs [WEB_BUILD] [SHOTS_DIR]
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { checks, sleep } from './page_driver.mjs';
import { runPageTest } from './page_run.mjs';

const build = path.resolve(process.argv[2] || 'build-web');
const shots = process.argv[3] || process.env.VOMARIN_ACCESS_SHOTS || '';
const check = checks('web page scaling test');
// The settings panel's row of the scale mode, from the panel's own list of rows.
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const panel = fs.readFileSync(path.join(root, 'app', 'player', 'settings_panel.cpp'), 'utf8');
const rows = (/constexpr std::array kSettings = \{([^}]*)\}/.exec(panel) || ['', ''])[1]
  .split(',').map((r) => r.trim()).filter(Boolean);
const scaleRow = rows.indexOf('Setting::ScaleMode');

// window (CSS pixels), density, mode, filter: the picture's size in the
// screen's pixels and its rendering.
const cases = [
  [1280, 681, 1, 'fit', 'nearest', '908x681', 'pixelated'],
  [1280, 681, 1, 'integer', 'nearest', '640x480', 'pixelated'],
  [1280, 681, 1, 'stretch', 'nearest', '1280x681', 'pixelated'],
  [1920, 1080, 1, 'fit', 'smooth', '1440x1080', 'auto'],           // 2.25 times: smoothed
  [1920, 1080, 1, 'integer', 'smooth', '1280x960', 'pixelated'],   // twice: crisp all the same
  [1920, 1080, 1, 'fit', 'nearest', '1440x1080', 'pixelated'],
  [800, 600, 1.25, 'fit', 'nearest', '1000x750', 'pixelated'],
  [800, 600, 1.25, 'integer', 'nearest', '640x480', 'pixelated'],  // once in the screen's pixels
  [2560, 1440, 2, 'integer', 'smooth', '3840x2880', 'pixelated'],  // six times
  [1000, 500, 1, 'integer', 'nearest', '640x480', 'pixelated'],
  [600, 400, 1, 'integer', 'nearest', '533x400', 'pixelated'],     // not even once: fit
  [600, 400, 1, 'fit', 'smooth', '533x400', 'auto'],
];

await runPageTest(build, check, async (page) => {
  const { call, evaluate, waitFor } = page;
  const shot = async (name) => {
    if (!shots) return;
    const { data } = await call('Page.captureScreenshot', { format: 'png' });
    fs.writeFileSync(path.join(shots, `webaccess-${name}.png`), Buffer.from(data, 'base64'));
  };
  const key = async (code, keyName, vk, alt = false) => {
    if (alt) await call('Input.dispatchKeyEvent', { type: 'rawKeyDown', code: 'AltLeft', key: 'Alt', windowsVirtualKeyCode: 18, modifiers: 1 });
    for (const type of ['rawKeyDown', 'keyUp'])
      await call('Input.dispatchKeyEvent', { type, code, key: keyName, windowsVirtualKeyCode: vk, modifiers: alt ? 1 : 0 });
    if (alt) await call('Input.dispatchKeyEvent', { type: 'keyUp', code: 'AltLeft', key: 'Alt', windowsVirtualKeyCode: 18 });
    await sleep(300);
  };
  // The canvas's box in the screen's pixels, and its rendering.
  const placed = () => evaluate(`(() => { const c = document.getElementById('screen');
      const r = c.getBoundingClientRect(), d = devicePixelRatio;
      return [Math.round(r.width * d) + 'x' + Math.round(r.height * d), getComputedStyle(c).imageRendering]; })()`);
  // A menu choice as the player makes it: the select's value, then its change.
  const choose = (id, value) => evaluate(`(() => { const s = document.getElementById('${id}');
      s.value = '${value}'; s.dispatchEvent(new Event('change')); return true; })()`);
  await call('Page.navigate', { url: page.url + '?game=demo/' });
  if (check('the demo shows its first picture', await waitFor('globalThis.vomarinPage && vomarinPage.frames > 0', 60))) {
    await sleep(1500);
    for (const [w, h, density, mode, filter, size, rendering] of cases) {
      await call('Emulation.setDeviceMetricsOverride', { width: w, height: h, deviceScaleFactor: density, mobile: false });
      await evaluate(`vomarinScaling.set('${mode}', '${filter}'); true`);
      await sleep(200);
      const [gotSize, gotRendering] = await placed();
      check(`${mode} ${filter} in ${w}x${h} at ${density}: ${size} ${rendering}`,
            gotSize === size && gotRendering === rendering, `${gotSize} ${gotRendering}`);
    }
    await call('Emulation.setDeviceMetricsOverride', { width: 1280, height: 681, deviceScaleFactor: 1, mobile: false });
    // The game's settings panel: Down to the scale mode's row, Right steps it on.
    check('the settings panel has a scale mode row', scaleRow > 0, rows.join(' '));
    await evaluate(`vomarinScaling.set('fit', 'nearest'); true`);
    await sleep(200);
    await key('KeyO', 'o', 79, true);
    await sleep(500);
    for (let i = 0; i < scaleRow; ++i) await key('ArrowDown', 'ArrowDown', 40);
    await key('ArrowRight', 'ArrowRight', 39);
    await sleep(300);
    const [panelSize] = await placed();
    check('the settings panel\'s scale mode places the picture at once (fit to integer)', panelSize === '640x480', panelSize);
    check('and the page keeps it', (await evaluate(`localStorage.getItem('vomarin.scale-mode')`)) === 'integer');
    await shot('settings-panel-integer');
    await key('Escape', 'Escape', 27);
  }
  // The menu's choice, kept over a reload, and the game starts with it.
  await call('Page.navigate', { url: page.url });
  await waitFor(`document.readyState === 'complete'`, 20);
  await choose('scale-mode', 'stretch');
  await choose('filter', 'smooth');
  await call('Page.reload', {});
  await waitFor(`document.readyState === 'complete'`, 20);
  check('the menu shows the kept scale mode', (await evaluate(`document.getElementById('scale-mode').value`)) === 'stretch');
  check('the menu shows the kept filter', (await evaluate(`document.getElementById('filter').value`)) === 'smooth');
  await call('Page.navigate', { url: page.url + '?game=demo/' });
  if (await waitFor('globalThis.vomarinPage && vomarinPage.frames > 0', 60)) {
    await sleep(1000);
    const [size, rendering] = await placed();
    check('the game opens with the kept choice', size === '1280x681' && rendering === 'auto', `${size} ${rendering}`);
    await shot('stretch-smooth');
    // The engine was told: its panel steps on from stretch (back to fit).
    await key('KeyO', 'o', 79, true);
    await sleep(500);
    for (let i = 0; i < scaleRow; ++i) await key('ArrowDown', 'ArrowDown', 40);
    await key('ArrowLeft', 'ArrowLeft', 37);
    await sleep(300);
    const [back] = await placed();
    check('the engine started from the kept scale mode (Left on stretch: integer)', back === '640x480', back);
  }
});
