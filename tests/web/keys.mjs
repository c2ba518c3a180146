// The player page's keyboard in headless Chromium, on the demo: Shift and the
// punctuation keys reach the engine with the character they type ("L" for
// Shift+L, ";"), the browser's own keys (F5, F11, F12, Ctrl+R, Ctrl+L, Tab)
// are left to the browser, a double-click keeps the keyboard on the game, and
// the game's own quit goes back to the page's menu with a sentence.
// What the engine makes of a key and its character is the unit tests' part
// (scripted_input_test.cpp).
// Usage: node tests/web/keys.mjs [WEB_BUILD]
import path from 'node:path';
import { checks, sleep } from './page_driver.mjs';
import { runPageTest } from './page_run.mjs';

const build = path.resolve(process.argv[2] || 'build-web');
const check = checks('web page keys test');

await runPageTest(build, check, async (page) => {
  const { call, evaluate, waitFor, pointOf } = page;
  await call('Page.navigate', { url: page.url + '?game=demo/' });
  if (check('the demo shows its first picture',
            await waitFor('globalThis.vomarinPage && globalThis.vomarinPage.frames > 0', 60))) {
    await sleep(1000);
    // What the page hands the engine, key by key.
    // (The module puts its own function in place at the first call: the
    // wrapper stays in front of whichever it is.)
    await evaluate(`globalThis.keyLog = [];
      let real = engine._vomarin_web_key_char;
      Object.defineProperty(engine, '_vomarin_web_key_char', {
        get: () => (vk, ch) => { keyLog.push([vk, ch]); real(vk, ch); },
        set: (f) => { real = f; } }); true`);
    const kShift = 8;
    const keys = [
      // code, key, virtual key, modifiers, what the engine gets: [vk, character]
      ['KeyL', 'L', 76, kShift, [76, 0x4c]],
      ['KeyL', 'l', 76, 0, [76, 0x6c]],
      ['Semicolon', ';', 186, 0, [186, 0x3b]],
      ['Semicolon', ':', 186, kShift, [186, 0x3a]],
      ['Digit1', '!', 49, kShift, [49, 0x21]],
      ['Slash', '?', 191, kShift, [191, 0x3f]],
    ];
    for (const [code, key, vk, modifiers, want] of keys) {
      await evaluate('keyLog.length = 0');
      if (modifiers & kShift)
        await call('Input.dispatchKeyEvent', { type: 'rawKeyDown', code: 'ShiftLeft', key: 'Shift',
                                               windowsVirtualKeyCode: 16, modifiers });
      await call('Input.dispatchKeyEvent', { type: 'rawKeyDown', code, key, windowsVirtualKeyCode: vk, modifiers });
      await call('Input.dispatchKeyEvent', { type: 'keyUp', code, key, windowsVirtualKeyCode: vk, modifiers });
      if (modifiers & kShift)
        await call('Input.dispatchKeyEvent', { type: 'keyUp', code: 'ShiftLeft', key: 'Shift',
                                               windowsVirtualKeyCode: 16 });
      await sleep(50);
      const got = await evaluate('JSON.stringify(keyLog.filter(([k]) => k !== 16))');
      check(`${modifiers & kShift ? 'Shift+' : ''}${code} reaches the engine as ${JSON.stringify(want)}`,
            got === JSON.stringify([want]), got);
    }
    // The browser's keys: the page does not take them (no preventDefault).
    for (const [code, key, ctrlKey] of [['F5', 'F5', false], ['F11', 'F11', false], ['F12', 'F12', false],
                                        ['KeyR', 'r', true], ['KeyL', 'l', true], ['Tab', 'Tab', false]]) {
      const taken = await evaluate(`(() => { keyLog.length = 0;
        const e = new KeyboardEvent('keydown', { code: '${code}', key: '${key}', ctrlKey: ${ctrlKey},
                                                 bubbles: true, cancelable: true });
        document.getElementById('screen').dispatchEvent(e);
        return e.defaultPrevented || keyLog.length > 0; })()`);
      check(`${ctrlKey ? 'Ctrl+' : ''}${code} is left to the browser`, taken === false);
    }
    // A double-click on the game keeps the keyboard on its canvas.
    const p = await pointOf(60, 60);  // off the title's buttons
    for (const clickCount of [1, 2]) {
      await call('Input.dispatchMouseEvent', { type: 'mousePressed', ...p, button: 'left', clickCount });
      await call('Input.dispatchMouseEvent', { type: 'mouseReleased', ...p, button: 'left', clickCount });
    }
    await sleep(300);
    check('a double-click keeps the keyboard on the game',
          (await evaluate('document.activeElement && document.activeElement.id')) === 'screen');
    // The game's own quit (退出, then Return on its box's 是) goes back to the
    // page's menu with a sentence, not a frozen picture.
    const q = await pointOf(320, 392);
    await call('Input.dispatchMouseEvent', { type: 'mouseMoved', ...q, button: 'none' });
    await call('Input.dispatchMouseEvent', { type: 'mousePressed', ...q, button: 'left', clickCount: 1 });
    await call('Input.dispatchMouseEvent', { type: 'mouseReleased', ...q, button: 'left', clickCount: 1 });
    await sleep(1500);
    for (const type of ['rawKeyDown', 'keyUp'])
      await call('Input.dispatchKeyEvent', { type, code: 'Enter', key: 'Enter', windowsVirtualKeyCode: 13 });
    check('the game\'s quit goes back to the page\'s menu',
          await waitFor(`!document.getElementById('menu').classList.contains('hidden')`, 15));
    const said = await evaluate(`document.getElementById('status').textContent`);
    check('the menu says the game has ended', /has ended/.test(said), said);
    check('the tab\'s title is the page\'s again', (await evaluate('document.title')) === 'Vomarin');
  }
});
