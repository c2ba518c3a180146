// The player page played by touch and keyboard in real time in headless
// Chromium, over a reload: the engine's own message box shows over the canvas
// and is answered from the keyboard; the settings screen's volumes and the save
// file the game writes are found again after the page is reloaded (IndexedDB).
//   1. 读取进度 (load) with no save yet: the box "还没有存档。" covers the title;
//      Return closes it and the title is back.
//   2. 设置 (settings): a tap on "music up" changes the volumes shown.
//   3. 开始游戏 (new game): Return keeps the proposed name, taps go through the
//      story to the choice, whose tap writes the save file.
//   4. Reload. 设置 shows the changed volumes; 读取进度 finds the save (no box).
// Usage: node tests/web/play.mjs [WEB_BUILD]
import fs from 'node:fs';
import path from 'node:path';
import { canvasHash, checks, openPlayer, sleep } from './page_driver.mjs';

const build = path.resolve(process.argv[2] || 'build-web');
const check = checks('web page play test');

let page;
try {
  page = await openPlayer(build);
  const { call, evaluate, waitFor, pointOf } = page;
  const tap = async (x, y) => {
    const p = await pointOf(x, y);
    await call('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ ...p, id: 1 }] });
    await sleep(60);
    await call('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await sleep(200);
  };
  const hover = async (x, y) => {
    await call('Input.dispatchMouseEvent', { type: 'mouseMoved', ...(await pointOf(x, y)), button: 'none' });
    await sleep(200);
  };
  const key = async (code, keyName, vk) => {
    for (const type of ['rawKeyDown', 'keyUp'])
      await call('Input.dispatchKeyEvent', { type, code, key: keyName, windowsVirtualKeyCode: vk });
    await sleep(200);
  };
  // VOMARIN_PAGE_SHOTS=DIR: the page as each picture was taken, for a look.
  const shots = process.env.VOMARIN_PAGE_SHOTS;
  let shotCount = 0;
  const picture = async () => {
    if (shots) {
      const { data } = await call('Page.captureScreenshot', { format: 'png' });
      fs.writeFileSync(path.join(shots, `${String(++shotCount).padStart(2, '0')}.png`), Buffer.from(data, 'base64'));
    }
    return evaluate(canvasHash);
  };
  const opened = async (what) => {
    const ok = check(`${what}: the demo shows its first picture`,
                     await waitFor('globalThis.vomarinPage && globalThis.vomarinPage.frames > 0', 60),
                     'not within 60 s');
    await sleep(3000);  // the title screen settles
    return ok;
  };
  await call('Page.navigate', { url: page.url + '?game=demo/' });
  if (await opened('first visit')) {
    // 1. The box over the title (after the click's sound), answered with Return.
    await hover(320, 292);
    const titleHover = await picture();
    await tap(320, 292);
    await sleep(3000);
    const boxShown = `!document.getElementById('box').hidden`;
    const withBox = await picture();
    check('the box shows over the title', await evaluate(boxShown));
    check('the picture under the box is the game\'s', withBox.startsWith('640x480:'), withBox);
    await sleep(500);
    check('the box stays until it is answered', await evaluate(boxShown));
    await key('Enter', 'Enter', 13);
    await sleep(1500);
    check('Return closes the box and the title is back',
          !(await evaluate(boxShown)) && (await picture()) === titleHover);

    // 2. Settings: music up.
    await tap(320, 342);
    await sleep(3000);
    await hover(240, 202);
    const before = await picture();
    await tap(240, 202);
    await sleep(3000);
    const changed = await picture();
    check('a tap on "music up" changes the settings screen', changed !== before);
    await tap(240, 338);  // back to the title
    await sleep(3000);

    // 3. A new game to the choice, which writes the save.
    await tap(320, 242);
    await sleep(3000);
    await key('Enter', 'Enter', 13);  // keep the proposed name
    for (let i = 0; i < 4; ++i) {
      await sleep(2500);
      await tap(320, 300);
    }
    await sleep(1500);
    const story = await picture();
    await tap(120, 398);  // 去街上看灯
    await sleep(2000);
    check('a tap on the choice goes on with the story', (await picture()) !== story);
    await sleep(1500);  // written through to IndexedDB within a second

    // 4. The reload.
    await call('Page.reload', {});
    if (await opened('after the reload')) {
      check('the save file is back in the page\'s files',
            await evaluate(`(() => { try { return engine.FS.stat(vomarinPage.gameDir + '/save1.dat').size === 64; }
                               catch (e) { return false; } })()`));
      await tap(320, 342);
      await sleep(3000);
      await hover(240, 202);
      check('the settings screen shows the volumes of the last visit', (await picture()) === changed);
      await tap(240, 338);
      await sleep(3000);
      await tap(320, 292);  // load
      await sleep(3000);
      const loaded = await picture();
      check('the game finds its save (no box, the story goes on)',
            !(await evaluate(`!document.getElementById('box').hidden`)) && loaded !== titleHover, loaded);
    }
  }
  check('the page raised no error', page.errors.length === 0, page.errors.join('; '));
  await call('Browser.close').catch(() => {});
} catch (e) {
  check('the play test ran', false, e.stack || e.message);
} finally {
  if (page) await page.close();
}
process.exitCode = check.report() ? 0 : 1;
