// A game's files as the page receives them: from a served folder's manifest
// (?game=URL, the demo), a folder the player picks or drops. Each way gives
// { files: [[path, bytes]], folders: [path], warnings: [sentence] }, paths
// relative to the game folder with '/', folders listed even when empty (a game
// may save into its empty save/ folder). Every failure is a GameFailure that
// says what failed, why, and what to do.
'use strict';

globalThis.vomarinGames = (() => {
  class GameFailure extends Error {
    constructor(what, why, todo) {
      super(`${what}: ${why}. ${todo}`);
      this.what = what;
      this.why = why;
      this.todo = todo;
    }
  }

  // A name the page may make below the game folder: no empty, "." or ".."
  // parts, no absolute path, no control characters.
  const safePath = (name) => typeof name === 'string' && name !== '' && !name.startsWith('/') &&
    !/[\u0000-\u001f]/.test(name) && name.split('/').every((p) => p !== '' && p !== '.' && p !== '..');

  const topIni = (files) => files.map(([n]) => n).filter((n) => /^[^/]+\.ini$/i.test(n));
  // The .ini's first line (the script archive's name), as the engine reads it.
  const firstLine = (bytes) => {
    let end = 0;
    while (end < bytes.length && bytes[end] !== 13 && bytes[end] !== 10) ++end;
    return String.fromCharCode(...bytes.subarray(0, Math.min(end, 1024)));
  };
  // The name the engine resolves the .ini's first line to, compared without case.
  const gameName = (name) => name.replace(/\\/g, '/').replace(/^(\.\/)+/, '').toLowerCase();

  // The folders every file's path goes through, with those listed.
  function withParents(files, folders) {
    const all = new Set(folders);
    for (const [name] of files) {
      const parts = name.split('/');
      for (let i = 1; i < parts.length; ++i) all.add(parts.slice(0, i).join('/'));
    }
    return [...all].sort();
  }

  // Refuses what is not a game folder: the engine needs exactly one .ini at
  // its top. A served game's .ini must also name a script archive among its
  // files (the server was asked for every file); a folder of the player's own
  // is left to the engine, whose start-up box says what it lacks.
  function checkGame(game, where, todoMissing, archiveNeeded = false) {
    const inis = topIni(game.files);
    if (inis.length === 0) {
      throw new GameFailure(`${where} cannot be played`,
        'it holds no .ini file at its top, so it is not a game folder', todoMissing);
    }
    if (inis.length > 1) {
      throw new GameFailure(`${where} cannot be played`,
        `it holds several .ini files (${inis.join(', ')}), and a game folder holds one`,
        'Keep the one of the game to play, or make a folder for each game');
    }
    if (!archiveNeeded) return game;
    const ini = game.files.find(([n]) => n === inis[0]);
    const archive = firstLine(ini[1]);
    if (archive === '' || !game.files.some(([n]) => gameName(n) === gameName(archive))) {
      throw new GameFailure(`${where} cannot be played`,
        archive === '' ? `the first line of ${inis[0]} names no script archive`
          : `${inis[0]} names the script archive ${archive}, which is not among its files`,
        'Copy the whole game folder, with its archives, and open it again');
    }
    return game;
  }

  // Why fetching `url` threw (a TypeError: no answer), in words.
  function unreachable(url, what) {
    const u = new URL(url);
    if (u.origin !== location.origin) {
      return new GameFailure(what,
        `it is on another site (${u.origin}), which does not let this page read its files ` +
        '(the browser\'s cross-origin rule, CORS)',
        `Put the game folder beside this page and open it with ?game=FOLDER/, or have ${u.origin} ` +
        `send the header "Access-Control-Allow-Origin: ${location.origin}"`);
    }
    return new GameFailure(what, `the server at ${u.origin} did not answer (the network is down, or the server stopped)`,
      'Check the connection and reload the page');
  }
  const httpWhy = (r) => (r.status === 404 ? 'the server has no such file (HTTP 404)'
    : `the server answered HTTP ${r.status}${r.statusText ? ' ' + r.statusText : ''}`);

  // The game of a served folder: `base` holds manifest.json ({"files": [...],
  // "folders": [...]}, as `sciarc manifest GAME` writes it). The .ini and the
  // archive its first line names are required; any other file the server does
  // not have is left out, with a warning.
  async function fetchManifest(base) {
    const manifestUrl = new URL('manifest.json', base).href;
    const what = `The game at ${base} could not be opened`;
    let r;
    try {
      r = await fetch(manifestUrl);
    } catch (e) {
      throw unreachable(manifestUrl, what);
    }
    if (!r.ok) {
      throw new GameFailure(what, `its manifest ${manifestUrl} is not there: ${httpWhy(r)}`,
        'Check the address: ?game= names the folder that holds the manifest.json which ' +
        '"sciarc manifest GAME" writes');
    }
    let manifest;
    try {
      manifest = JSON.parse(await r.text());
    } catch (e) {
      throw new GameFailure(what, `its manifest ${manifestUrl} is not valid JSON (${e.message})`,
        'Write it again with "sciarc manifest GAME"');
    }
    const listed = manifest && Array.isArray(manifest.files) ? manifest.files : null;
    const folders = manifest && manifest.folders !== undefined ? manifest.folders : [];
    if (!listed || !Array.isArray(folders)) {
      throw new GameFailure(what, `its manifest ${manifestUrl} holds no "files" list of names`,
        'Write it again with "sciarc manifest GAME"');
    }
    const names = listed.map((f) => (typeof f === 'string' ? f : f && (f.name || f.path)));
    const bad = [...names, ...folders].find((n) => !safePath(n));
    if (bad !== undefined) {
      throw new GameFailure(what, `its manifest lists ${JSON.stringify(bad)}, which is no name below the game folder`,
        'Write it again with "sciarc manifest GAME"');
    }
    const inis = names.filter((n) => /^[^/]+\.ini$/i.test(n));
    if (inis.length === 0) {
      throw new GameFailure(what, 'its manifest lists no .ini file at the top of the game folder',
        'Write the manifest in the game folder that holds the .ini, with "sciarc manifest GAME"');
    }
    const files = [];
    const missing = [];
    const get = async (name) => {
      const url = new URL(name.split('/').map(encodeURIComponent).join('/'), base).href;
      let fr;
      try {
        fr = await fetch(url);
      } catch (e) {
        return { failure: unreachable(url, what) };
      }
      if (!fr.ok) return { why: httpWhy(fr) };
      return { bytes: new Uint8Array(await fr.arrayBuffer()) };
    };
    const required = (name, why) => new GameFailure(`The game at ${base} cannot be played`,
      `the server does not give ${name}, which the game needs: ${why}`,
      'Copy the whole game folder to the server again, or write its manifest again with "sciarc manifest GAME"');
    // The .ini first: its first line names the archive the game cannot start without.
    let archive = null;
    for (const name of inis) {
      const got = await get(name);
      if (got.failure) throw got.failure;
      if (!got.bytes) throw required(name, got.why);
      files.push([name, got.bytes]);
      if (archive === null) archive = gameName(firstLine(got.bytes));
    }
    for (const name of names) {
      if (inis.includes(name)) continue;
      const got = await get(name);
      if (got.bytes) files.push([name, got.bytes]);
      else if (gameName(name) === archive) throw got.failure || required(name, got.why);
      else missing.push(name);
    }
    const warnings = [];
    if (missing.length) {
      const shown = missing.slice(0, 5).join(', ') + (missing.length > 5 ? `, and ${missing.length - 5} more` : '');
      warnings.push(`${missing.length === 1 ? 'One file' : `${missing.length} files`} of the game's manifest ` +
        `could not be fetched and ${missing.length === 1 ? 'is' : 'are'} left out (${shown}): ` +
        `the game plays without ${missing.length === 1 ? 'it' : 'them'}, and may stop where it needs ${missing.length === 1 ? 'it' : 'one'}.`);
    }
    return checkGame({ files, folders: withParents(files, folders), warnings, missing },
                     `The game at ${base}`, 'Write the manifest in the game folder, with "sciarc manifest GAME"', true);
  }

  const kPickTodo = 'Pick (or drop) the folder that holds the game\'s .ini file';

  // The files of an <input webkitdirectory> (which lists no empty folders).
  async function readFileList(fileList) {
    const files = [];
    for (const f of fileList) {
      const rel = (f.webkitRelativePath || f.name).split('/');
      if (rel.length > 1) rel.shift();  // the picked folder's own name
      files.push([rel.join('/'), new Uint8Array(await f.arrayBuffer())]);
    }
    return checkGame({ files, folders: withParents(files, []), warnings: [] }, 'The picked folder', kPickTodo);
  }

  // A folder of the File System Access API (the folder picker, a drop, the
  // origin's private files), walked whole: its empty folders too.
  async function readHandle(top) {
    const files = [], folders = [];
    const walk = async (dir, prefix) => {
      for await (const [name, h] of dir.entries()) {
        if (h.kind === 'directory') {
          folders.push(prefix + name);
          await walk(h, `${prefix}${name}/`);
        } else {
          files.push([prefix + name, new Uint8Array(await (await h.getFile()).arrayBuffer())]);
        }
      }
    };
    await walk(top, '');
    return checkGame({ files, folders: withParents(files, folders), warnings: [] },
                     `The folder ${top.name || ''}`.trimEnd(), kPickTodo);
  }

  // What was dropped on the page (entries of the drag's items), walked whole.
  async function readDropped(items) {
    const files = [], folders = [];
    const walk = (entry, prefix) => new Promise((resolve) => {
      if (entry.isFile) {
        entry.file(async (f) => { files.push([prefix + entry.name, new Uint8Array(await f.arrayBuffer())]); resolve(); },
                   () => resolve());
      } else if (entry.isDirectory) {
        folders.push(prefix + entry.name);
        const reader = entry.createReader();
        const all = [];
        const more = () => reader.readEntries(async (batch) => {
          if (batch.length === 0) {
            for (const e of all) await walk(e, prefix + entry.name + '/');
            resolve();
          } else {
            all.push(...batch);
            more();
          }
        }, () => resolve());
        more();
      } else resolve();
    });
    const entries = [...items].map((i) => i.webkitGetAsEntry && i.webkitGetAsEntry()).filter(Boolean);
    for (const e of entries) await walk(e, '');
    let game = { files, folders, warnings: [] };
    // A single dropped folder: its contents are the game.
    if (entries.length === 1 && entries[0].isDirectory) {
      const p = entries[0].name + '/';
      const inside = (n) => (n.startsWith(p) ? n.slice(p.length) : n);
      game = { files: files.map(([n, b]) => [inside(n), b]),
               folders: folders.filter((f) => f.startsWith(p)).map(inside), warnings: [] };
    }
    game.folders = withParents(game.files, game.folders);
    return checkGame(game, 'The dropped folder', kPickTodo);
  }

  return { GameFailure, fetchManifest, readFileList, readHandle, readDropped, checkGame, firstLine, gameName };
})();
