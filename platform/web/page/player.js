// The player page: opens a game (the demo beside the page by its manifest, a
// URL's manifest with ?game=URL, or a folder the player picks or drops), keeps
// it and its saves and settings in IndexedDB, and runs the engine (player.js's
// engine, player.wasm) on the page's canvas, input and Web Audio.
'use strict';

const $ = (id) => document.getElementById(id);
const status = (text) => { $('status').textContent = text; };

// The window-message keys of the page's keys (Win32 virtual-key codes).
const VK = {
  Backspace: 8, Tab: 9, Enter: 13, ShiftLeft: 16, ShiftRight: 16, ControlLeft: 17, ControlRight: 17,
  AltLeft: 18, AltRight: 18, Pause: 19, Escape: 27, Space: 32, PageUp: 33, PageDown: 34, End: 35,
  Home: 36, ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, Insert: 45, Delete: 46,
  F1: 112, F2: 113, F3: 114, F4: 115, F5: 116, F6: 117, F7: 118, F8: 119, F9: 120, F10: 121,
  F11: 122, F12: 123,
  // The punctuation keys of a US keyboard (VK_OEM_*); the character typed goes along.
  Semicolon: 0xBA, Equal: 0xBB, Comma: 0xBC, Minus: 0xBD, Period: 0xBE, Slash: 0xBF,
  Backquote: 0xC0, BracketLeft: 0xDB, Backslash: 0xDC, BracketRight: 0xDD, Quote: 0xDE,
  NumpadMultiply: 0x6A, NumpadAdd: 0x6B, NumpadSubtract: 0x6D, NumpadDecimal: 0x6E, NumpadDivide: 0x6F,
};
// The browser's own keys are left to it: reload (F5, Ctrl+R), full screen
// (F11), its tools (F12), the address bar (Ctrl+L), and Tab, which moves
// between the page's controls.
function browserKey(e) {
  if (e.code === 'F5' || e.code === 'F11' || e.code === 'F12' || e.code === 'Tab') return true;
  return (e.ctrlKey || e.metaKey) && (e.code === 'KeyR' || e.code === 'KeyL');
}
function vkOf(e) {
  if (VK[e.code] !== undefined) return VK[e.code];
  let m = /^Key([A-Z])$/.exec(e.code);
  if (m) return m[1].charCodeAt(0);
  m = /^Digit([0-9])$/.exec(e.code);
  if (m) return m[1].charCodeAt(0);
  m = /^Numpad([0-9])$/.exec(e.code);
  if (m) return 0x60 + Number(m[1]);
  return 0;
}

// Sound: the engine's mixed samples, played back to back from the first click on.
const audio = {
  ctx: null, at: 0,
  start() {
    if (this.ctx) return;
    const C = window.AudioContext || window.webkitAudioContext;
    if (!C) return;
    // The engine mixes well ahead (web_backend.cpp), so the larger buffers of
    // 'playback' cost no gaps and wake the audio thread less often.
    this.ctx = new C({ sampleRate: 44100, latencyHint: 'playback' });
    this.at = this.ctx.currentTime + 0.05;
  },
  play(samples) {
    if (!this.ctx || this.ctx.state !== 'running') return;
    const n = samples.length / 2;
    if (n === 0) return;
    const buf = this.ctx.createBuffer(2, n, 44100);
    const l = buf.getChannelData(0), r = buf.getChannelData(1);
    for (let i = 0; i < n; ++i) {
      l[i] = samples[2 * i] / 32768;
      r[i] = samples[2 * i + 1] / 32768;
    }
    const src = this.ctx.createBufferSource();
    src.buffer = buf;
    src.connect(this.ctx.destination);
    const now = this.ctx.currentTime;
    if (this.at < now || this.at > now + 0.5) this.at = now + 0.05;
    src.start(this.at);
    this.at += n / 44100;
  },
};

// What the engine calls (web_page.cpp).
const canvas = $('screen');
const ctx2d = canvas.getContext('2d');
let image = null;
// The player's scale mode and filter (scaling.js).
function fit() { vomarinScaling.place(canvas); }
window.addEventListener('resize', fit);
globalThis.vomarinPage = {
  frames: 0,
  show(rgb, w, h) {
    if (canvas.width !== w || canvas.height !== h || !image) {
      canvas.width = w;
      canvas.height = h;
      image = ctx2d.createImageData(w, h);
      fit();
    }
    const d = image.data;
    for (let i = 0, j = 0; i < w * h * 3; i += 3, j += 4) {
      d[j] = rgb[i];
      d[j + 1] = rgb[i + 1];
      d[j + 2] = rgb[i + 2];
      d[j + 3] = 255;
    }
    ctx2d.putImageData(image, 0, 0);
    ++this.frames;
  },
  title(text) {
    document.title = text;
    canvas.setAttribute('aria-label', `${text}: the game's picture`);
    if (this.gameId) library.noteTitle(this.gameId, text);
  },
  play(samples) { audio.play(samples); },
};

// The page's input as the engine's, in client coordinates of the game's picture.
let engine = null;
function clientPoint(e) {
  const r = canvas.getBoundingClientRect();
  return [Math.floor((e.clientX - r.left) * canvas.width / r.width),
          Math.floor((e.clientY - r.top) * canvas.height / r.height)];
}
canvas.addEventListener('pointermove', (e) => {
  if (!engine) return;
  const [x, y] = clientPoint(e);
  engine._vomarin_web_move(x, y);
});
canvas.addEventListener('pointerdown', (e) => {
  audio.start();
  if (audio.ctx && audio.ctx.state === 'suspended') audio.ctx.resume();
  if (!engine) return;
  e.preventDefault();
  canvas.focus();
  const [x, y] = clientPoint(e);
  engine._vomarin_web_move(x, y);
  engine._vomarin_web_button(e.button === 2 ? 1 : 0);
});
canvas.addEventListener('contextmenu', (e) => e.preventDefault());
window.addEventListener('keydown', (e) => {
  if (!engine || e.isComposing || document.activeElement === $('ime') || browserKey(e)) return;
  const vk = vkOf(e);
  if (!vk) {
    // A character of another layout's key: typed as text.
    if (e.key.length === 1 && !e.ctrlKey && !e.altKey && !e.metaKey) {
      e.preventDefault();
      engine.ccall('vomarin_web_text', null, ['string'], [e.key]);
    }
    return;
  }
  e.preventDefault();
  // Held Ctrl is fast-forward; Alt with a key is one of the engine's own keys.
  if (vk === 17) {
    if (!e.repeat) engine._vomarin_web_ctrl(1);
  } else if (e.altKey && vk !== 18) {
    if (!e.repeat) engine._vomarin_web_alt_key(vk);
  } else {
    // With the character the key typed (Shift, the layout): "L", ";".
    const ch = e.key.length === 1 && !e.ctrlKey && !e.metaKey ? e.key.charCodeAt(0) : 0;
    engine._vomarin_web_key_char(vk, ch >= 0x20 && ch < 0x7f ? ch : 0);
  }
});
window.addEventListener('keyup', (e) => {
  if (engine && vkOf(e) === 17) engine._vomarin_web_ctrl(0);
});
// Keys held when the page loses the keyboard are released elsewhere.
window.addEventListener('blur', () => { if (engine) engine._vomarin_web_ctrl(0); });
canvas.addEventListener('wheel', (e) => {
  if (!engine) return;
  e.preventDefault();
  if (e.deltaY !== 0) engine._vomarin_web_wheel(e.deltaY < 0 ? 1 : -1);
}, { passive: false });
// Committed text of the composition (IME, phone keyboards) goes to the input box.
const ime = $('ime');
ime.addEventListener('compositionend', (e) => {
  if (engine && e.data) engine.ccall('vomarin_web_text', null, ['string'], [e.data]);
  ime.value = '';
});
ime.addEventListener('input', (e) => {
  if (!engine || e.isComposing) return;
  if (e.inputType === 'insertText' && e.data) engine.ccall('vomarin_web_text', null, ['string'], [e.data]);
  ime.value = '';
});
ime.addEventListener('keydown', (e) => {
  if (!engine || e.isComposing) return;
  const vk = vkOf(e);
  if (vk === 8 || vk === 13 || vk === 27 || (vk >= 33 && vk <= 46)) {
    e.preventDefault();
    engine._vomarin_web_key(vk);
  }
});
// A double tap opens a phone's keyboard (the composition field takes the
// keys); a mouse's double-click is the game's and leaves the keyboard where it is.
let lastPointer = 'mouse';
canvas.addEventListener('pointerdown', (e) => { lastPointer = e.pointerType; }, true);
canvas.addEventListener('dblclick', () => { if (lastPointer !== 'mouse') ime.focus(); });

// Gamepads of the Gamepad API's standard mapping, polled every animation
// frame from the first pad the browser announces until none is listed (an
// idle page without one keeps sleeping): every pad listed is merged into one,
// whose buttons go to the engine as they change (a pad pulled out lets go of
// what it held). The pairs are the standard button's index and the engine's
// PadButton (platform/gamepad.h).
// The left stick is the d-pad too, as on the desktop (StickAxis): a direction
// goes down past half the stick's travel and comes up below a quarter.
const kPadButtons = [[0, 0], [1, 1], [9, 2], [5, 3], [12, 4], [13, 5], [14, 6], [15, 7], [8, 8]];
const kStickDirections = [[0, -1, 6], [0, 1, 7], [1, -1, 4], [1, 1, 5]];  // axis, sign, PadButton
const padHeld = kPadButtons.map(() => false);
let sticks = new Map();  // pad index: the directions its stick holds
let polling = false;
function pollPads() {
  const stillListed = new Map();
  if (engine) {
    const held = kPadButtons.map(() => false);
    for (const pad of navigator.getGamepads()) {
      if (!pad || !pad.connected || pad.mapping !== 'standard') continue;
      for (const [index, button] of kPadButtons) if (pad.buttons[index]?.pressed) held[button] = true;
      const stick = sticks.get(pad.index) || kStickDirections.map(() => false);
      kStickDirections.forEach(([axis, sign, button], i) => {
        stick[i] = sign * (pad.axes[axis] || 0) > (stick[i] ? 0.25 : 0.5);
        if (stick[i]) held[button] = true;
      });
      stillListed.set(pad.index, stick);
    }
    sticks = stillListed;
    held.forEach((down, button) => {
      if (down === padHeld[button]) return;
      padHeld[button] = down;
      engine._vomarin_web_pad(button, down ? 1 : 0);
    });
  }
  polling = !engine || stillListed.size > 0;
  if (polling) requestAnimationFrame(pollPads);
}
window.addEventListener('gamepadconnected', () => {
  if (polling || !navigator.getGamepads) return;
  polling = true;
  requestAnimationFrame(pollPads);
});

// Games: read by games.js, kept by library.js in /persist/games/<identity>/.
const { GameFailure } = globalThis.vomarinGames;
const library = globalThis.vomarinLibrary;
const showLibrary = () => library.render($('library'), $('resume'), (id) => open(() => ({ resume: id })));

// Back to the page's menu when the game has ended, saying so in a sentence:
// the engine's last words on stderr say why when it stopped on a failure.
let lastError = '';
let running = false;
function endGame(code) {
  if (!running) return;
  running = false;
  globalThis.vomarinProgress.end();
  // The library is shown once the last writes are in the storage.
  Promise.resolve(gameSave && gameSave()).then(showLibrary);
  gameSave = null;
  engine = null;
  document.title = 'Vomarin';
  canvas.setAttribute('aria-label', 'The game\'s picture');
  vomarinBoxes.hide();
  $('menu').classList.remove('hidden');
  $('stage').classList.add('hidden');
  status(code === 0 ? 'The game has ended. Play it again, or open another game.'
    : `The game stopped${lastError ? `: ${lastError.replace(/^vomarin: /, '')}` : ` (exit code ${code})`}.`);
  $('play-demo').focus();  // the keyboard goes on from the menu
}
globalThis.vomarinPage.ended = endGame;
let gameSave = null;

async function start(game) {
  $('menu').classList.add('hidden');
  $('stage').classList.remove('hidden');
  lastError = '';
  running = true;
  vomarinReader.clear();
  const Module = await createVomarinPlayer({
    noInitialRun: true,
    thisProgram: '/vomarin-web/vomarin',
    print: (t) => console.log(t),
    printErr: (t) => { console.warn(t); lastError = t; },
    // A game that ends before its first frame (it could not start) ends here;
    // one that ended later tells the page through vomarinPage.ended.
    onExit: (code) => endGame(code),
  });
  const FS = Module.FS;
  FS.mkdirTree('/persist');
  globalThis.vomarinKeep.answerAborts(Module);
  FS.mount(Module.IDBFS || FS.filesystems.IDBFS, {}, '/persist');
  await new Promise((resolve) => FS.syncfs(true, () => resolve()));
  const { id, dir } = await globalThis.vomarinKeep.keep(Module, game);
  globalThis.vomarinPage.gameDir = dir;
  // The engine uses its config and data folders (here the game's folder) only
  // when nobody else may write to them. The page's storage is the browser
  // origin's own, so these are the user's folders; the page's file system
  // makes every folder 0777 (and IndexedDB gives back what it stored), so
  // they are made 0700 here, as the engine makes its own natively.
  for (const d of [dir, '/persist/config']) {
    FS.mkdirTree(d);
    FS.chmod(d, 0o700);
  }
  FS.mkdirTree('/proc/self');
  try { FS.symlink('/vomarin-web/vomarin', '/proc/self/exe'); } catch (e) {}
  // The faces of the font catalog, each fetched when the engine first opens
  // it (platform/shared/fonts_freetype.cpp asks) and put where the engine
  // opens it, the answer saying where: the face's glyphs of the slot's code
  // page at "FILE#INDEX@CODEPAGE" (2), a face of a collection alone at
  // "FILE#INDEX" (1), any other at its own path (0). A visit downloads only
  // the faces its game uses. The request is synchronous, as the engine goes
  // on with the face at once.
  const faces = new Map(await (await fetch('tables/fonts.json')).json());
  const fetched = new Set();
  Module.vomarinFetchFace = (file, index, codepage) => {
    const copies = [[`${file}#${index}@${codepage}`, 2], [`${file}#${index}`, 1], [file, 0]];
    for (const [key, where] of copies) {
      if (fetched.has(key)) return where;
      const url = faces.get(key);
      if (!url) continue;
      const r = new XMLHttpRequest();
      r.open('GET', url, false);
      r.overrideMimeType('text/plain; charset=x-user-defined');
      try {
        r.send();
      } catch (e) {
        console.warn(`the face ${url} could not be fetched: ${e}`);
      }
      if (r.status !== 200) continue;
      const text = r.responseText;
      const bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 0xff;
      FS.mkdirTree(file.slice(0, file.lastIndexOf('/')));
      FS.writeFile(key, bytes);
      fetched.add(key);
      keepFetched();
      return where;
    }
    return 0;
  };
  if (FS.trackingDelegate) {
    const written = (path) => { if (String(path).startsWith(dir + '/')) askToPersist(); };
    FS.trackingDelegate.onWriteToFile = written;
    FS.trackingDelegate.onMovePath = (from, to) => written(to);
  }
  // Written through: what the engine wrote reaches IndexedDB within a second,
  // and at once when the page is hidden or closed; the writes stop when the
  // game has ended (the library may then delete it).
  const save = () => globalThis.vomarinKeep.write(Module);
  const timer = setInterval(save, 1000);
  document.addEventListener('visibilitychange', save);
  window.addEventListener('pagehide', save);
  gameSave = () => {
    clearInterval(timer);
    document.removeEventListener('visibilitychange', save);
    window.removeEventListener('pagehide', save);
    return save();
  };
  await save();
  library.notePlayed(id);
  engine = Module;
  keepFetched();
  canvas.focus();
  status('');
  Module.callMain(['--config-dir', '/persist/config', ...vomarinScaling.args(), dir]);
}

// What the engine needs of the browser, checked before anything is
// downloaded: WebAssembly with its 128-bit vectors (the engine's kernels),
// IndexedDB (the saves). Null when all is there, else the sentence to show.
function missingFeature() {
  if (typeof WebAssembly !== 'object') return 'This browser cannot run WebAssembly, which the player needs.';
  // The smallest module with a vector instruction: (func (result v128) v128.const 0).
  const simd = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 22, 1,
                               20, 0, 253, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11]);
  if (!WebAssembly.validate(simd))
    return 'This browser lacks WebAssembly SIMD, which the player needs: update it, or try another browser.';
  if (!('indexedDB' in window)) return 'This browser keeps no IndexedDB storage here (a private window?), where the player keeps games and saves.';
  return null;
}

// The browser is asked to keep the page's storage (the saves) when the game
// first writes a file of its own.
let persistAsked = false;
function askToPersist() {
  if (persistAsked || !navigator.storage || !navigator.storage.persist) return;
  persistAsked = true;
  navigator.storage.persist().catch(() => {});
}

async function open(how) {
  const missing = missingFeature();
  if (missing) {
    status(missing);
    return;
  }
  try {
    status('Loading...');
    globalThis.vomarinProgress.begin();
    await start(await how());
  } catch (e) {
    running = false;
    globalThis.vomarinProgress.end();
    $('menu').classList.remove('hidden');
    $('stage').classList.add('hidden');
    globalThis.vomarinKeep.failed(e);
    showLibrary();
  }
}

// A second visit, and a reload without a network, come from the page's
// service worker (sw.js); what came before it took the page over it is told
// to keep as well.
function keepFetched() {
  const worker = navigator.serviceWorker && navigator.serviceWorker.controller;
  if (!worker) return;
  const urls = performance.getEntriesByType('resource').map((r) => r.name)
    .filter((u) => new URL(u).origin === location.origin);
  worker.postMessage({ keep: [new URL('./', location.href).href, ...urls] });
}
if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
  navigator.serviceWorker.register('sw.js').catch((e) => console.warn(`no service worker: ${e}`));
  navigator.serviceWorker.addEventListener('controllerchange', keepFetched);
}

$('fullscreen').addEventListener('click', () => {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else document.documentElement.requestFullscreen().catch(() => {});
  canvas.focus();
});

// ?game=URL opens that game at once.
const wanted = new URLSearchParams(location.search).get('game');
const games = globalThis.vomarinGames;
$('play-demo').addEventListener('click', () => { audio.start(); open(() => games.fetchManifest(new URL('demo/', location.href).href)); });
$('pick-folder').addEventListener('click', () => $('pick').click());
$('pick').addEventListener('change', (e) => { audio.start(); open(() => games.readFileList(e.target.files)); });
// The folder picker of the File System Access API lists empty folders too
// (the input's folder list leaves them out): used where the browser has it.
$('pick').addEventListener('click', (e) => {
  if (!window.showDirectoryPicker) return;
  e.preventDefault();
  audio.start();
  window.showDirectoryPicker().then((handle) => open(() => games.readHandle(handle)),
                                    (err) => { if (err.name !== 'AbortError') status(String(err.message || err)); });
});
const drop = $('drop');
drop.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('over'); });
drop.addEventListener('dragleave', () => drop.classList.remove('over'));
drop.addEventListener('drop', (e) => {
  e.preventDefault();
  drop.classList.remove('over');
  audio.start();
  open(() => games.readDropped(e.dataTransfer.items));
});
if (wanted) open(() => games.fetchManifest(new URL(wanted.endsWith('/') ? wanted : wanted + '/', location.href).href));
else showLibrary();
