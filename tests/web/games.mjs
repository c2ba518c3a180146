// The player page's games in headless Chromium: games as folders, kept under
// their identity, listed in the page's library, and every failure said in
// plain words. The fixtures are small games made with the native sciasm and
// sciarc, served beside the page (and from a second origin):
//   1. A game that saves into its empty save/ folder, opened by the manifest
//      `sciarc manifest` writes: save/Slot1.dat is written, kept under the
//      game's identity (.ini name and FNV-1a of the archive's entry 0,
//      computed here from the assembled script), and found after a reload.
//   2. The same with the folder picked (a File System Access folder holding
//      an empty save/).
//   3. The data the page kept under the .ini's name alone moves to the
//      identity of the game it belongs to (this game, or another one whose
//      .ini has the same name), nothing lost.
//   4. The library after a reload: the game's row with its size, "Continue"
//      resumes it with one click; Delete asks first, and Cancel keeps it.
//   5. A manifest's missing optional file warns and the game plays; a table
//      of failures (a cross-origin ?game=, a 404, no .ini, an archive the
//      server lacks, a manifest that is not JSON, a full storage), each told
//      on the page as what failed, why and what to do.
// Usage: node tests/web/games.mjs [WEB_BUILD] [NATIVE_BUILD]
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { checks, openPlayer, sleep } from './page_driver.mjs';

const build = path.resolve(process.argv[2] || 'build-web');
const native = path.resolve(process.argv[3] || 'build');
const check = checks('web page games test');
const { fileBelow, sendFile } = await import(path.join(build, 'runner', 'server.mjs'));
const shots = process.env.VOMARIN_SHOTS_DIR || '';

// ---- the fixtures ---------------------------------------------------------
const fixtures = fs.mkdtempSync(path.join(os.tmpdir(), 'vomarin-web-games-'));
const saveScript = (value) => `
        CreateWorkBlock 1, 8
        WriteBlockDword 1, 0, ${value}
        WriteBlockFile 1, g0, "save\\\\Slot1.dat"
        ShowValueBox "saved", g0
        EndAllTasks
`;
// A game folder: game.ini naming an unpacked scripts.arc of one script, an
// empty save/ folder, and its manifest; returns entry 0's bytes.
function makeGame(name, value) {
  const dir = path.join(fixtures, name);
  fs.mkdirSync(path.join(dir, 'save'), { recursive: true });
  fs.writeFileSync(path.join(dir, 'script0.asm'), saveScript(value));
  execFileSync(path.join(native, 'sciasm'), ['--codepage', '936', path.join(dir, 'script0.asm'), '-o',
                                              path.join(dir, 'script0.bin')]);
  execFileSync(path.join(native, 'sciarc'), ['create', path.join(dir, 'scripts.arc'), path.join(dir, 'script0.bin')]);
  const entry0 = fs.readFileSync(path.join(dir, 'script0.bin'));
  fs.rmSync(path.join(dir, 'script0.asm'));
  fs.rmSync(path.join(dir, 'script0.bin'));
  fs.writeFileSync(path.join(dir, 'game.ini'), 'scripts.arc\r\n');
  execFileSync(path.join(native, 'sciarc'), ['manifest', dir]);
  return entry0;
}
// The identity, as the desktop names the game's data folder: the .ini's base
// name, '-', FNV-1a 64 of entry 0 folded to 32 bits, in hex.
function identity(base, entry0) {
  let h = 0xcbf29ce484222325n;
  for (const b of entry0) h = ((h ^ BigInt(b)) * 0x100000001b3n) & 0xffffffffffffffffn;
  return `${base}-${((h >> 32n) ^ (h & 0xffffffffn)).toString(16).padStart(8, '0')}`;
}
const idA = identity('game', makeGame('savegame', 4321));
const idB = identity('game', makeGame('othergame', 1111));
// A manifest that lists a file the server does not have, beside the game's own.
fs.cpSync(path.join(fixtures, 'savegame'), path.join(fixtures, 'optional'), { recursive: true });
fs.writeFileSync(path.join(fixtures, 'optional', 'manifest.json'), JSON.stringify({
  files: ['game.ini', 'music/track02.ogg', 'scripts.arc'], folders: ['save'] }));
// Failures.
fs.mkdirSync(path.join(fixtures, 'noini'));
fs.copyFileSync(path.join(fixtures, 'savegame', 'scripts.arc'), path.join(fixtures, 'noini', 'scripts.arc'));
fs.writeFileSync(path.join(fixtures, 'noini', 'manifest.json'), '{"files": ["scripts.arc"]}');
fs.mkdirSync(path.join(fixtures, 'noarchive'));
fs.writeFileSync(path.join(fixtures, 'noarchive', 'game.ini'), 'Scripts.ARC\r\n');
fs.writeFileSync(path.join(fixtures, 'noarchive', 'manifest.json'), '{"files": ["game.ini", "scripts.arc"]}');
fs.mkdirSync(path.join(fixtures, 'badjson'));
fs.writeFileSync(path.join(fixtures, 'badjson', 'manifest.json'), '{"files": ["game.ini",');

const manifestA = JSON.parse(fs.readFileSync(path.join(fixtures, 'savegame', 'manifest.json'), 'utf8'));
check('sciarc manifest lists the empty save/ folder',
      JSON.stringify(manifestA.folders) === '["save"]', JSON.stringify(manifestA));

// ---- the servers ----------------------------------------------------------
const pageDir = path.join(build, 'page');
const listen = (handler) => new Promise((resolve) => {
  const s = http.createServer(handler);
  s.listen(0, '127.0.0.1', () => resolve(s));
});
// The page, and the fixtures below /fixtures/.
const server = await listen((req, res) => {
  const url = new URL(req.url, 'http://localhost');
  if (url.pathname.startsWith('/fixtures/')) {
    const file = fileBelow(fixtures, url.pathname.slice('/fixtures'.length));
    return file ? sendFile(res, file, req) : res.writeHead(403).end();
  }
  const file = url.pathname === '/' ? path.join(pageDir, 'index.html') : fileBelow(pageDir, url.pathname);
  return file ? sendFile(res, file, req) : res.writeHead(403).end();
});
// Another origin (another port), which sends no CORS header.
const other = await listen((req, res) => {
  const file = fileBelow(fixtures, new URL(req.url, 'http://localhost').pathname);
  return file ? sendFile(res, file, req) : res.writeHead(403).end();
});
const base = `http://127.0.0.1:${server.address().port}/`;
const otherBase = `http://127.0.0.1:${other.address().port}/`;

// ---- the page -------------------------------------------------------------
// The game has shown something: a picture on the canvas, or its box over it.
const shown = `(vomarinPage.frames > 0 || !document.getElementById('box').hidden)`;
let page;
try {
  page = await openPlayer(build, { served: base });
  const { cdp, sessionId, call, evaluate, waitFor } = page;
  // The page's console, shown when a check fails.
  const consoleLines = [];
  cdp.on('Runtime.consoleAPICalled', (p) => consoleLines.push(p.args.map((a) => a.value ?? a.description).join(' ')));
  const key = async (code, keyName, vk) => {
    for (const type of ['rawKeyDown', 'keyUp'])
      await call('Input.dispatchKeyEvent', { type, code, key: keyName, windowsVirtualKeyCode: vk });
    await sleep(200);
  };
  const shot = async (name) => {
    if (!shots) return;
    const { data } = await call('Page.captureScreenshot', { format: 'png' });
    fs.writeFileSync(path.join(shots, `webgames-${name}.png`), Buffer.from(data, 'base64'));
  };
  const go = async (query) => {
    await call('Page.navigate', { url: base + query });
    await waitFor('document.readyState === "complete" && typeof open === "function"', 20);
  };
  // What IndexedDB keeps at `key`: the file's bytes, 'folder', or null.
  const stored = (key) => evaluate(`(async () => {
    const db = await new Promise((res, rej) => { const r = indexedDB.open('/persist'); r.onsuccess = () => res(r.result); r.onerror = () => rej(r.error); });
    if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); return null; }
    const v = await new Promise((res) => { const r = db.transaction(['FILE_DATA']).objectStore('FILE_DATA').get(${JSON.stringify(key)});
                                          r.onsuccess = () => res(r.result); r.onerror = () => res(null); });
    db.close();
    return v ? (v.contents ? Array.from(new Uint8Array(v.contents.buffer, v.contents.byteOffset, v.contents.length)) : 'folder') : null; })()`);
  const fileThere = (p) => `(() => { try { return engine && engine.FS.stat(${p}).size > 0; } catch (e) { return false; } })()`;
  const dword = (bytes) => (Array.isArray(bytes) && bytes.length === 8 ? bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (bytes[3] << 24) : null);
  const menuSays = (text) => `!document.getElementById('menu').classList.contains('hidden') &&
    document.getElementById('status').textContent.includes(${JSON.stringify(text)})`;
  const wipe = () => evaluate(`(async () => { localStorage.clear();
    await new Promise((res) => { const r = indexedDB.deleteDatabase('/persist'); r.onsuccess = r.onerror = r.onblocked = () => res(); }); })()`);

  // 1. The manifest's game saves into its empty save/ folder.
  await go('');
  await wipe();
  await go(`?game=fixtures/savegame/`);
  const saved = await waitFor(fileThere(`vomarinPage.gameDir + '/save/Slot1.dat'`), 60);
  check('a game opened by its manifest writes save/Slot1.dat into its empty save/ folder', saved);
  check('the game is kept under its identity', (await evaluate('vomarinPage.gameDir')) === `/persist/games/${idA}`,
        `${await evaluate('vomarinPage.gameDir')} (expected /persist/games/${idA})`);
  await sleep(500);
  await key('Enter', 'Enter', 13);  // the value box; the game then ends
  check('the game ends back on the menu', await waitFor(menuSays('The game has ended'), 20));
  check('the library lists the game after it ended',
        await waitFor(`!!document.querySelector('#library li[data-game="${idA}"]')`, 10));
  await go('');
  const kept = await stored(`/persist/games/${idA}/save/Slot1.dat`);
  check('after a reload the save is in the page\'s storage', dword(kept) === 4321, JSON.stringify(kept));

  // 2. A picked folder (the folder picker's handle) keeps its empty save/.
  await wipe();
  await go('');
  await evaluate(`(async () => {
    const top = await navigator.storage.getDirectory();
    await top.removeEntry('picked', { recursive: true }).catch(() => {});
    const dir = await top.getDirectoryHandle('picked', { create: true });
    for (const name of ['game.ini', 'scripts.arc']) {
      const w = await (await dir.getFileHandle(name, { create: true })).createWritable();
      await w.write(await (await fetch('fixtures/savegame/' + name)).arrayBuffer());
      await w.close();
    }
    await dir.getDirectoryHandle('save', { create: true });
    open(() => vomarinGames.readHandle(dir));
  })()`);
  check('a picked folder\'s game writes save/Slot1.dat into its empty save/ folder',
        await waitFor(fileThere(`vomarinPage.gameDir + '/save/Slot1.dat'`), 60));
  await sleep(500);
  await key('Enter', 'Enter', 13);
  await waitFor(menuSays('The game has ended'), 20);
  const picked = await stored(`/persist/games/${idA}/save/Slot1.dat`);
  check('the picked game is kept under its identity too', dword(picked) === 4321, JSON.stringify(picked));

  // 3. The page's old storage, keyed by the .ini's name: the engine itself
  // leaves a game's files and an old save there, as the last page did.
  const moves = [
    { what: 'this game', game: 'savegame', id: idA },
    { what: 'another game whose .ini has the same name', game: 'othergame', id: idB },
  ];
  for (const m of moves) {
    await wipe();
    await go('');
    await evaluate(`(async () => {
      const M = await createVomarinPlayer({ noInitialRun: true, print: () => {}, printErr: () => {} });
      const FS = M.FS;
      FS.mkdirTree('/persist');
      FS.mount(FS.filesystems.IDBFS, {}, '/persist');
      await new Promise((res) => FS.syncfs(true, res));
      FS.mkdirTree('/persist/games/game/save');
      for (const name of ['game.ini', 'scripts.arc'])
        FS.writeFile('/persist/games/game/' + name, new Uint8Array(await (await fetch('fixtures/${m.game}/' + name)).arrayBuffer()));
      FS.writeFile('/persist/games/game/save/Slot2.dat', 'OLDSAVE!');
      await new Promise((res) => FS.syncfs(false, res));
    })()`);
    await go('?game=fixtures/savegame/');
    await waitFor(fileThere(`vomarinPage.gameDir + '/save/Slot1.dat'`), 60);
    await sleep(500);
    await key('Enter', 'Enter', 13);
    await waitFor(menuSays('The game has ended'), 20);
    const old = await stored(`/persist/games/${m.id}/save/Slot2.dat`);
    check(`old data of ${m.what} moves to its identity's folder`,
          Array.isArray(old) && String.fromCharCode(...old) === 'OLDSAVE!', JSON.stringify(old));
    check(`old data of ${m.what} leaves the old folder`, (await stored('/persist/games/game')) === null);
    if (m.id !== idA) {
      check('another game\'s old save does not reach this game',
            (await stored(`/persist/games/${idA}/save/Slot2.dat`)) === null);
    }
  }

  // 4. The library after a reload: resume with one click, delete after asking.
  await go('');
  const resume = await evaluate(`(() => { const b = document.getElementById('resume'); return b.hidden ? null : b.textContent; })()`);
  check('the last game is offered after a reload', resume !== null && resume.startsWith('Continue'), resume);
  const rows = await evaluate(`[...document.querySelectorAll('#library li')].map((li) =>
    [li.dataset.game, li.querySelector('.size').textContent, li.querySelector('.delete').getAttribute('aria-label')])`);
  check('the library lists both games with a size and a named delete button',
        rows.length === 2 && rows.every(([id, size, del]) => (id === idA || id === idB) && /\d (kB|MB)$/.test(size) && del.startsWith('Delete')),
        JSON.stringify(rows));
  await evaluate(`document.getElementById('resume').click()`);
  check('Continue resumes the last game without picking it again',
        await waitFor(`vomarinPage.gameDir === '/persist/games/${idA}' && engine !== null && ${shown}`, 60));
  await sleep(500);
  await key('Enter', 'Enter', 13);
  await waitFor(menuSays('The game has ended'), 20);
  await waitFor(`!!document.querySelector('#library li[data-game="${idB}"]')`, 10);
  const answers = [];
  let answer = false;
  cdp.on('Page.javascriptDialogOpening', (p, s) => {
    answers.push(p.message);
    cdp.call('Page.handleJavaScriptDialog', { accept: answer }, sessionId).catch(() => {});
  });
  await evaluate(`document.querySelector('#library li[data-game="${idB}"] .delete').click(), 0`);
  await sleep(1000);
  check('Delete asks first', answers.length === 1 && answers[0].includes('with its saves'), answers.join(' | '));
  check('a declined delete keeps the game', Array.isArray(await stored(`/persist/games/${idB}/game.ini`)));
  answer = true;
  await evaluate(`document.querySelector('#library li[data-game="${idB}"] .delete').click(), 0`);
  check('an accepted delete removes the game from the list',
        await waitFor(`!document.querySelector('#library li[data-game="${idB}"]')`, 10));
  check('an accepted delete removes its files and saves',
        (await stored(`/persist/games/${idB}/game.ini`)) === null &&
        (await stored(`/persist/games/${idB}/save/Slot2.dat`)) === null &&
        (await stored(`/persist/games/${idB}`)) === null);
  check('the other game stays', Array.isArray(await stored(`/persist/games/${idA}/game.ini`)));
  // A game that names its window: the library and "Continue" take its title.
  await go('?game=demo/');
  await waitFor(`vomarinPage.frames > 0 && document.title !== 'Vomarin'`, 60);
  const title = await evaluate('document.title');
  const demoId = await evaluate('vomarinPage.gameId');
  await go('');
  const demoRow = await evaluate(`(() => { const li = document.querySelector('#library li[data-game="${demoId}"]');
    return li ? li.querySelector('.title').textContent + ' / ' + li.querySelector('.size').textContent : null; })()`);
  check('the library shows a game by the title it gave its window, with its size',
        /^demo-[0-9a-f]{8}$/.test(demoId) && demoRow !== null && demoRow.startsWith(title + ' / ') && / MB$/.test(demoRow),
        `${demoId}: ${demoRow} (title ${title})`);
  check('Continue names the last game by its title',
        (await evaluate(`document.getElementById('resume').textContent`)) === `Continue ${title}`);
  await shot('library');

  // 5. A missing optional file: a warning, and the game plays.
  await go('?game=fixtures/optional/');
  check('a manifest\'s missing optional file does not refuse the game',
        await waitFor(fileThere(`vomarinPage.gameDir + '/save/Slot1.dat'`), 60));
  const warning = await evaluate(`(() => { const n = document.getElementById('notice'); return n.hidden ? '' : n.textContent; })()`);
  check('the page warns which file was left out', warning.includes('music/track02.ogg') && warning.includes('left out'), warning);
  await shot('missing-file-warning');
  await key('Enter', 'Enter', 13);
  await waitFor(menuSays('The game has ended'), 20);

  // Failures, each in words: [case, ?game=, what the menu says (what, why, what to do)].
  const failures = [
    ['a cross-origin game', `${otherBase}savegame/`,
      ['could not be opened', 'on another site', 'CORS', 'Access-Control-Allow-Origin']],
    ['a 404', 'fixtures/nowhere/', ['could not be opened', 'HTTP 404', 'Check the address']],
    ['no .ini', 'fixtures/noini/', ['could not be opened', 'no .ini', 'sciarc manifest']],
    ['an archive the server lacks', 'fixtures/noarchive/', ['cannot be played', 'scripts.arc', 'needs', 'HTTP 404', 'Copy the whole game folder']],
    ['a manifest that is not JSON', 'fixtures/badjson/', ['could not be opened', 'not valid JSON', 'Write it again']],
  ];
  for (const [what, game, words] of failures) {
    await go(`?game=${encodeURIComponent(game)}`);
    const said = await waitFor(menuSays(words[0]), 20);
    const text = await evaluate(`document.getElementById('status').textContent`);
    check(`${what} is told in words`, said && words.every((w) => text.includes(w)), text);
    if (what === 'a cross-origin game') await shot('cors-failure');
  }

  check('the page raised no error', page.errors.length === 0, page.errors.join('; '));
  await call('Browser.close').catch(() => {});
} catch (e) {
  check('the games test ran', false, e.stack || e.message);
} finally {
  if (page) await page.close();
}

// A full storage, in a browser of its own (an origin that kept data before
// does not take Chromium's quota override): the game plays from memory, and
// the page says why its saves will not be kept.
page = null;
try {
  page = await openPlayer(build, { served: base });
  const { cdp, call, evaluate, waitFor } = page;
  const consoleLines = [];
  cdp.on('Runtime.consoleAPICalled', (p) => consoleLines.push(p.args.map((a) => a.value ?? a.description).join(' ')));
  const shot2 = async (name) => {
    if (!shots) return;
    const { data } = await call('Page.captureScreenshot', { format: 'png' });
    fs.writeFileSync(path.join(shots, `webgames-${name}.png`), Buffer.from(data, 'base64'));
  };
  await call('Page.navigate', { url: base });
  await waitFor('document.readyState === "complete" && typeof open === "function"', 20);
  await call('Storage.overrideQuotaForOrigin', { origin: base.replace(/\/$/, ''), quotaSize: 1 });
  await evaluate(`open(() => vomarinGames.fetchManifest(new URL('fixtures/othergame/', location.href).href)), 0`);
  const full = await waitFor(`(() => { const n = document.getElementById('notice');
    return !n.hidden && n.textContent.includes('storage for this page is full'); })()`, 60);
  check('a full storage is told over the game', full,
        await evaluate(`document.getElementById('notice').textContent + ' / ' + document.getElementById('status').textContent`));
  await shot2('storage-full');
  // Its first save does not freeze it (the engine's fsync waits for the
  // storage's answer): the save is made in memory and the game goes on.
  check('the game still plays from memory: its save is made and it goes on to its box',
        await waitFor(`(() => { try { return engine.FS.stat(vomarinPage.gameDir + '/save/Slot1.dat').size === 8 &&
                                     ${shown}; } catch (e) { return false; } })()`, 30),
        consoleLines.slice(-4).join(' | '));
  check('the page raised no error with a full storage', page.errors.length === 0, page.errors.join('; '));
  await call('Browser.close').catch(() => {});
} catch (e) {
  check('the full-storage test ran', false, e.stack || e.message);
} finally {
  if (page) await page.close();
  server.close();
  other.close();
  fs.rmSync(fixtures, { recursive: true, force: true });
}
process.exitCode = check.report() ? 0 : 1;
