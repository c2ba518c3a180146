// The player page by keyboard alone and through Chromium's accessibility tree,
// on the demo:
//   - every control of the page's menu is named and reached by Tab with a
//     visible focus, the folder picker too (its button opens the file
//     chooser); the composition field is named and out of the Tab order;
//   - a keyboard-only play: Tab and Return on "Play the demo" (during play Tab
//     reaches the full-screen button and Shift+Tab comes back), the title's
//     items by the arrow keys, the name typed with Shift and punctuation, the
//     story by Return, a choice by the arrow keys, the backlog (Alt+B) and back
//     (Esc), the title's quit, whose box is answered by Tab and Return, and the
//     page's menu again with the keyboard on it;
//   - the live region (a log) holds the demo's messages as they are revealed,
//     its choice and the typed name, read from the demo's own script
//     (demo/main.asm) with the name put in;
//   - the engine's box is drawn at its own size over the picture (which stays
//     the game's), named as a dialog, and answered by keys and by a click on
//     its button (a click elsewhere on it answers nothing); a start-up box
//     too, answered by a tap.
// Usage: node tests/web/access.mjs [WEB_BUILD] [SHOTS_DIR]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { canvasHash, checks, sleep } from './page_driver.mjs';
import { runPageTest } from './page_run.mjs';

const build = path.resolve(process.argv[2] || 'build-web');
const shots = process.argv[3] || process.env.VOMARIN_ACCESS_SHOTS || '';
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const check = checks('web page accessibility test');

// The demo's texts in its script: "…" strings, the \x escapes (Shift-JIS
// names) left out.
const script = fs.readFileSync(path.join(root, 'demo', 'main.asm'), 'utf8');
const texts = [...script.matchAll(/AssignText s[1-3], "([^"\\]+)"/g)].map((m) => m[1]);
const choices = [...script.matchAll(/AssignText s4, "([^"\\]+)"/g)].map((m) => m[1]);

await runPageTest(build, check, async (page) => {
  const { call, evaluate, waitFor, cdp, sessionId } = page;
  const shot = async (name) => {
    if (!shots) return;
    const { data } = await call('Page.captureScreenshot', { format: 'png' });
    fs.writeFileSync(path.join(shots, `webaccess-${name}.png`), Buffer.from(data, 'base64'));
  };
  const key = async (code, keyName, vk, { shift = false, alt = false, text } = {}) => {
    const modifiers = (alt ? 1 : 0) | (shift ? 8 : 0);
    if (shift)
      await call('Input.dispatchKeyEvent', { type: 'rawKeyDown', code: 'ShiftLeft', key: 'Shift',
                                             windowsVirtualKeyCode: 16, modifiers });
    if (alt)
      await call('Input.dispatchKeyEvent', { type: 'rawKeyDown', code: 'AltLeft', key: 'Alt',
                                             windowsVirtualKeyCode: 18, modifiers });
    await call('Input.dispatchKeyEvent', { type: 'rawKeyDown', code, key: keyName, windowsVirtualKeyCode: vk, modifiers });
    if (text) await call('Input.dispatchKeyEvent', { type: 'char', code, key: keyName, text, modifiers });
    await call('Input.dispatchKeyEvent', { type: 'keyUp', code, key: keyName, windowsVirtualKeyCode: vk, modifiers });
    if (alt) await call('Input.dispatchKeyEvent', { type: 'keyUp', code: 'AltLeft', key: 'Alt', windowsVirtualKeyCode: 18 });
    if (shift) await call('Input.dispatchKeyEvent', { type: 'keyUp', code: 'ShiftLeft', key: 'Shift', windowsVirtualKeyCode: 16 });
    await sleep(150);
  };
  // With its character, as a real Return: a button's activation comes with it.
  const enter = () => key('Enter', 'Enter', 13, { text: '\r' });
  const focused = () => evaluate('document.activeElement && document.activeElement.id');
  // Tabs until the element `id` has the focus (at most `most`): the number of Tabs, or -1.
  const tabTo = async (id, most = 12) => {
    for (let i = 1; i <= most; ++i) {
      await key('Tab', 'Tab', 9);
      if ((await focused()) === id) return i;
    }
    return -1;
  };
  const outlined = () => evaluate(`(() => { const s = getComputedStyle(document.activeElement);
      return s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) > 0; })()`);
  const tree = async () => (await call('Accessibility.getFullAXTree', {})).nodes;
  const name = (n) => (n.name && n.name.value) || '';
  // The live region's lines, as the accessibility tree has them.
  const liveLines = async () => evaluate(`[...document.getElementById('reader').children].map((p) => p.textContent)`);
  const liveTreeText = async () => {
    const nodes = await tree();
    const byId = new Map(nodes.map((n) => [n.nodeId, n]));
    const log = nodes.find((n) => n.role && n.role.value === 'log');
    if (!log) return null;
    const out = [];
    const walk = (n) => {
      if (n.role && n.role.value === 'StaticText') out.push(name(n));
      for (const c of n.childIds || []) if (byId.has(c)) walk(byId.get(c));
    };
    walk(log);
    return { name: name(log), live: (log.properties || []).find((p) => p.name === 'live')?.value?.value, text: out.join('\n') };
  };

  await call('Accessibility.enable', {});
  await call('Page.navigate', { url: page.url });
  await waitFor(`document.readyState === 'complete'`, 20);

  // The menu: named controls, reached by Tab, each with a visible focus.
  const nodes = await tree();
  const controls = nodes.filter((n) => !n.ignored && ['button', 'combobox', 'textbox', 'canvas', 'image']
    .includes(n.role && n.role.value) && n.backendDOMNodeId);
  const unnamed = controls.filter((n) => name(n) === '').map((n) => n.role.value);
  check('every control in the menu\'s accessibility tree is named', unnamed.length === 0, unnamed.join(', '));
  for (const [role, label] of [['button', 'Play the demo'], ['button', 'pick one'], ['combobox', 'Scale'],
                               ['combobox', 'Filter']])
    check(`the tree has the ${role} "${label}"`, controls.some((n) => n.role.value === role && name(n) === label));
  const ime = nodes.find((n) => n.role && n.role.value === 'textbox');
  check('the composition field is named', ime && name(ime) !== '', ime && name(ime));
  // The first control in the tree's own order (depth first, as a reader walks it).
  const inOrder = [];
  {
    const byId = new Map(nodes.map((n) => [n.nodeId, n]));
    const walk = (n) => {
      if (controls.includes(n)) inOrder.push(n);
      for (const c of n.childIds || []) if (byId.has(c)) walk(byId.get(c));
    };
    walk(nodes[0]);
  }
  const firstControl = inOrder[0];
  check('the first control in the tree is "Play the demo"', firstControl && name(firstControl) === 'Play the demo',
        firstControl && `${firstControl.role.value} "${name(firstControl)}"`);
  for (const id of ['pick-folder', 'scale-mode', 'filter', 'play-demo']) {
    check(`Tab reaches #${id}`, (await tabTo(id)) > 0);
    check(`#${id} shows its focus`, await outlined());
  }
  await shot('menu-focus');
  check('Tab never lands on the composition field', (await tabTo('ime', 6)) < 0);
  // The folder picker's button opens the file chooser from the keyboard.
  await call('Page.setInterceptFileChooserDialog', { enabled: true });
  let chooser = false;
  cdp.on('Page.fileChooserOpened', (p, s) => { if (!s || s === sessionId) chooser = true; });
  check('Tab reaches the folder picker again', (await tabTo('pick-folder')) > 0);
  await enter();
  await sleep(500);
  check('Return on "pick one" opens the file chooser', chooser);
  await call('Page.setInterceptFileChooserDialog', { enabled: false });

  // Play by keyboard alone.
  check('Tab goes back to "Play the demo"', (await tabTo('play-demo')) > 0);
  await enter();
  if (check('Return on "Play the demo" starts the demo',
            await waitFor('globalThis.vomarinPage && vomarinPage.frames > 0', 60))) {
    await sleep(3000);  // the title settles
    check('the game\'s picture has the keyboard', (await focused()) === 'screen');
    await shot('title');
    // Tab leaves the game for the page's full-screen button, Shift+Tab comes back.
    await key('Tab', 'Tab', 9);
    check('Tab reaches the full-screen button during play', (await focused()) === 'fullscreen');
    check('the full-screen button shows its focus', await outlined());
    await shot('fullscreen-focus');
    await key('Tab', 'Tab', 9, { shift: true });
    check('Shift+Tab goes back to the game', (await focused()) === 'screen');
    // The title's items by the arrow keys: Down from outside every item is the
    // first, 开始游戏.
    await key('ArrowDown', 'ArrowDown', 40);
    await enter();
    await sleep(2500);
    // The name: the proposed one emptied (Esc), then Shift and punctuation.
    await key('Escape', 'Escape', 27);
    const typed = [['KeyL', 'L', 76, true], ['KeyI', 'i', 73, false], ['Semicolon', ';', 186, false],
                   ['Digit1', '!', 49, true]];
    for (const [code, k, vk, shift] of typed) await key(code, k, vk, { shift, text: k });
    const playerName = typed.map(([, k]) => k).join('');
    await sleep(300);
    await shot('name');
    await enter();
    // The story to the choice, by Return.
    for (let i = 0; i < 4; ++i) {
      await sleep(2500);
      await enter();
    }
    await sleep(2500);
    const lines = await liveLines();
    check('the live region has the typed name', lines.includes(`Typed: ${playerName}`), JSON.stringify(lines));
    const revealed = texts.slice(0, 7).map((t) => t.replace('#S00', playerName));
    for (const t of revealed.filter((t) => !/^#S00$|^旁白$|^小雪$/.test(t)))
      check(`the live region has the demo's message "${t}"`, lines.some((l) => l.includes(t)), JSON.stringify(lines));
    const tree1 = await liveTreeText();
    check('the accessibility tree has the live region, a named polite log',
          tree1 && tree1.name === 'The story' && tree1.live === 'polite', JSON.stringify(tree1 && { ...tree1, text: undefined }));
    check('the tree\'s live region reads the messages', tree1 && revealed.slice(1, 3).every((t) => tree1.text.includes(t)),
          tree1 && tree1.text);
    const choiceLine = lines.find((l) => l.startsWith('Choices: '));
    check('the live region has the choice with its items',
          choiceLine === `Choices: ${choices.slice(-2).join(' / ')}`, choiceLine);
    await shot('choice');
    // The backlog over the choice, and back.
    const atChoice = await evaluate(canvasHash);
    await key('KeyB', 'b', 66, { alt: true });
    await sleep(800);
    const backlog = await evaluate(canvasHash);
    check('Alt+B opens the backlog', backlog !== atChoice);
    await shot('backlog');
    await key('Escape', 'Escape', 27);
    await sleep(800);
    check('Esc closes the backlog', (await evaluate(canvasHash)) === atChoice);
    // The choice by the arrow keys: Down from outside is the first, 去街上看灯.
    await key('ArrowDown', 'ArrowDown', 40);
    await enter();
    await sleep(2500);
    check('the choice goes on with the story', (await evaluate(canvasHash)) !== atChoice);
    // The street to the ending and back to the title.
    for (let i = 0; i < 4; ++i) {
      await enter();
      await sleep(2500);
    }
    const after = await liveLines();
    check('the live region goes on after the choice', after.length > lines.length, JSON.stringify(after.slice(lines.length)));
    // The title's quit: Up from outside is the last, 退出; its box comes.
    await key('ArrowUp', 'ArrowUp', 38);
    await enter();
    if (check('the quit box opens', await waitFor(`!document.getElementById('box').hidden`, 10))) {
      await sleep(300);
      await shot('quit-box');
      const box = await evaluate(`(() => { const c = document.getElementById('box-picture');
          const r = c.getBoundingClientRect(); return { w: c.width, h: c.height, cw: r.width, ch: r.height,
          focus: c.dataset.focus, active: document.activeElement.id }; })()`);
      check('the box is drawn at its own size', box.w > 100 && box.w < 400 && box.cw === box.w && box.ch === box.h,
            JSON.stringify(box));
      check('the box has the keyboard', box.active === 'box-picture', box.active);
      const dialog = (await tree()).find((n) => n.role && n.role.value === 'alertdialog');
      check('the box is an alert dialog named by its caption', dialog && name(dialog) === '星夜小径', dialog && name(dialog));
      check('the dialog is described by its text', dialog && dialog.description && dialog.description.value === '要退出游戏吗？',
            dialog && JSON.stringify(dialog.description));
      const firstFocus = box.focus;
      await key('Tab', 'Tab', 9);
      const moved = await evaluate(`document.getElementById('box-picture').dataset.focus`);
      check('Tab moves the box\'s focus to its other button', moved && moved !== firstFocus, `${firstFocus} -> ${moved}`);
      await key('Tab', 'Tab', 9, { shift: true });
      check('Shift+Tab moves it back',
            (await evaluate(`document.getElementById('box-picture').dataset.focus`)) === firstFocus);
      check('the box\'s Tab stays on the box', (await focused()) === 'box-picture');
      // In the tree: a toolbar of the box's named buttons, whose active
      // descendant is the engine's focused one.
      const boxTree = await tree();
      const buttons = boxTree.filter((n) => n.role && n.role.value === 'button' && ['是', '否'].includes(name(n)));
      check('the dialog has the box\'s buttons by name', buttons.length === 2, buttons.map(name).join(', '));
      const toolbar = boxTree.find((n) => n.role && n.role.value === 'toolbar');
      const active = toolbar && (toolbar.properties || []).find((p) => p.name === 'activedescendant');
      const activeNode = active && boxTree.find((n) => n.backendDOMNodeId === active.value.relatedNodes[0].backendDOMNodeId);
      check('the focused button is the toolbar\'s active descendant', activeNode && name(activeNode) === firstFocus,
            activeNode && name(activeNode));
      await key('Tab', 'Tab', 9);
      await enter();  // 否: the game goes on
      check('Return on 否 closes the box', await waitFor(`document.getElementById('box').hidden`, 5));
      await sleep(500);
      check('and the game goes on', await evaluate(`document.getElementById('menu').classList.contains('hidden')`));
      check('the keyboard is back on the game', (await focused()) === 'screen');
      await enter();  // the pointer is still over 退出
      check('Return on 退出 opens the box again', await waitFor(`!document.getElementById('box').hidden`, 10));
      await sleep(300);
      // 是 pressed by its name, as assistive technology does: the tree's button.
      const yes = (await tree()).find((n) => n.role && n.role.value === 'button' && name(n) === '是');
      if (check('the tree has the button 是', !!yes)) {
        const { object } = await call('DOM.resolveNode', { backendNodeId: yes.backendDOMNodeId });
        await call('Runtime.callFunctionOn', { objectId: object.objectId, functionDeclaration: 'function () { this.click(); }' });
      }
      check('pressing 是 by its name goes back to the page\'s menu',
            await waitFor(`!document.getElementById('menu').classList.contains('hidden')`, 15));
      check('the keyboard is on the menu again', (await focused()) === 'play-demo');
      const said = await evaluate(`document.getElementById('status').textContent`);
      check('the menu says the game has ended', /has ended/.test(said), said);
      await shot('ended');
    }
  }

  // A box answered by a click: the quit box again, 否 (the right one of its
  // two buttons, each 75 pixels wide with 8 between them, in the middle of
  // its bottom row).
  const framesBefore = await evaluate('vomarinPage.frames');
  await enter();
  if (check('Return on "Play the demo" starts it again',
            await waitFor(`vomarinPage.frames > ${framesBefore}`, 60))) {
    await sleep(3000);
    await key('ArrowUp', 'ArrowUp', 38);
    await sleep(500);
    const title = await evaluate(canvasHash);  // with 退出 under the pointer
    await enter();
    if (check('the quit box opens by the keyboard again', await waitFor(`!document.getElementById('box').hidden`, 10))) {
      await sleep(300);
      check('the picture under the box stays the game\'s', (await evaluate(canvasHash)) === title);
      await shot('box');
      const r = await evaluate(`(() => { const c = document.getElementById('box-picture');
          const r = c.getBoundingClientRect(); return { x: r.left, y: r.top, w: r.width, h: r.height }; })()`);
      const click = async (x, y) => {
        for (const type of ['mousePressed', 'mouseReleased'])
          await call('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
        await sleep(500);
      };
      await click(r.x + r.w / 2, r.y + 8);  // the title bar
      check('a click off its buttons leaves the box open', await evaluate(`!document.getElementById('box').hidden`));
      await click(r.x + r.w / 2 + 42, r.y + r.h - 24);
      check('a click on 否 answers it', await waitFor(`document.getElementById('box').hidden`, 5));
      await sleep(500);
      check('and the game goes on', await evaluate(`document.getElementById('menu').classList.contains('hidden')`));
    }
  }
  // A start-up box: a picked game whose .ini names a script archive it lacks.
  // It shows at its own size over the empty picture (not stretched over the
  // page) and a tap on its button answers it; the page's menu says why.
  await call('Page.navigate', { url: page.url });
  await waitFor(`document.readyState === 'complete'`, 20);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vomarin-access-'));
  try {
    fs.writeFileSync(path.join(folder, 'broken.ini'), 'missing.arc\r\n');
    const { root: doc } = await call('DOM.getDocument', {});
    const { nodeId } = await call('DOM.querySelector', { nodeId: doc.nodeId, selector: '#pick' });
    // A folder input takes the folder.
    await call('DOM.setFileInputFiles', { nodeId, files: [folder] });
    if (check('the start-up box opens', await waitFor(`!document.getElementById('box').hidden`, 60))) {
      await sleep(300);
      await shot('startup-box');
      const b = await evaluate(`(() => { const c = document.getElementById('box-picture');
          const r = c.getBoundingClientRect(); return { w: c.width, h: c.height, x: r.left, y: r.top,
          cw: r.width, ch: r.height, vw: innerWidth }; })()`);
      check('the start-up box is drawn at its own size', b.cw === b.w && b.ch === b.h && b.cw < b.vw / 2,
            JSON.stringify(b));
      const dialog = (await tree()).find((n) => n.role && n.role.value === 'alertdialog');
      check('the start-up box is a named dialog', dialog && name(dialog) !== '', dialog && name(dialog));
      const p = { x: b.x + b.w / 2, y: b.y + b.h - 24, id: 1 };
      await call('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [p] });
      await sleep(60);
      await call('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      check('a tap on its button answers it', await waitFor(`document.getElementById('box').hidden`, 5));
      check('the page\'s menu comes back', await waitFor(`!document.getElementById('menu').classList.contains('hidden')`, 15));
      const said = await evaluate(`document.getElementById('status').textContent`);
      check('the menu says why', /missing\.arc/.test(said), said);
    }
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
