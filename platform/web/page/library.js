// The games kept in the browser: each in /persist/games/<identity>/ of the
// engine's IndexedDB file system (the engine's IdentifyGame: the .ini's base
// name and a hash of the script archive's entry 0, so two games whose .ini
// files share a name never share their saves), shown on the page's menu with
// its title and size, a button to play it and one to delete it, and the last
// game played offered first after a reload. The titles and the last game are
// the page's own notes (localStorage); the files and their sizes are read
// from the storage itself.
'use strict';

globalThis.vomarinLibrary = (() => {
  const kRoot = '/persist/games';
  const kNotes = 'vomarin-library';
  // Emscripten's IndexedDB file system: a database named after the mount
  // point, one record a path ({ timestamp, mode, contents }).
  const kDb = '/persist', kStore = 'FILE_DATA';

  const notes = () => {
    try {
      const n = JSON.parse(localStorage.getItem(kNotes) || '{}');
      return { games: n.games || {}, last: n.last || null };
    } catch (e) {
      return { games: {}, last: null };
    }
  };
  const keep = (n) => {
    try {
      localStorage.setItem(kNotes, JSON.stringify(n));
    } catch (e) {
      console.warn(`the library's notes could not be kept: ${e}`);
    }
  };
  function notePlayed(id) {
    const n = notes();
    n.games[id] = { ...(n.games[id] || {}), played: Date.now() };
    n.last = id;
    keep(n);
  }
  function noteTitle(id, title) {
    const n = notes();
    if (!title || (n.games[id] && n.games[id].title === title)) return;
    n.games[id] = { ...(n.games[id] || {}), title };
    keep(n);
  }

  // The storage's database, or null when the page never kept a game.
  async function openDb() {
    if (indexedDB.databases && !(await indexedDB.databases()).some((d) => d.name === kDb)) return null;
    const db = await new Promise((resolve, reject) => {
      const req = indexedDB.open(kDb);
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => reject(req.error);
    });
    if (!db.objectStoreNames.contains(kStore)) {
      db.close();
      return null;
    }
    return db;
  }
  const range = (id) => IDBKeyRange.bound(`${kRoot}/${id}/`, `${kRoot}/${id}/\uffff`);

  // Every game kept: [{ id, title, bytes, files, played, playable }], the
  // last played first.
  async function list() {
    const db = await openDb();
    if (!db) return [];
    const games = new Map();
    await new Promise((resolve, reject) => {
      const tx = db.transaction([kStore], 'readonly');
      const req = tx.objectStore(kStore).openCursor(IDBKeyRange.bound(`${kRoot}/`, `${kRoot}/\uffff`));
      req.onsuccess = () => {
        const c = req.result;
        if (!c) return;
        const rest = String(c.primaryKey).slice(kRoot.length + 1);
        const id = rest.split('/')[0];
        if (!games.has(id)) games.set(id, { id, bytes: 0, files: 0, playable: false });
        const g = games.get(id);
        const contents = c.value && c.value.contents;
        if (contents && contents.length !== undefined) {
          g.bytes += contents.length;
          ++g.files;
          if (/^[^/]+\/[^/]+\.ini$/i.test(rest)) g.playable = true;
        }
        c.continue();
      };
      tx.oncomplete = () => resolve();
      tx.onerror = () => reject(tx.error);
    });
    db.close();
    const n = notes();
    return [...games.values()].map((g) => ({ ...g, title: (n.games[g.id] && n.games[g.id].title) || g.id,
                                              played: (n.games[g.id] && n.games[g.id].played) || 0 }))
      .sort((a, b) => b.played - a.played || a.id.localeCompare(b.id));
  }

  // Deletes a game and everything it wrote (its saves) from the storage.
  async function remove(id) {
    const db = await openDb();
    if (db) {
      await new Promise((resolve, reject) => {
        const tx = db.transaction([kStore], 'readwrite');
        tx.objectStore(kStore).delete(range(id));
        tx.objectStore(kStore).delete(`${kRoot}/${id}`);
        tx.oncomplete = () => resolve();
        tx.onerror = () => reject(tx.error);
        tx.onabort = () => reject(tx.error);
      });
      db.close();
    }
    const n = notes();
    delete n.games[id];
    if (n.last === id) n.last = null;
    keep(n);
  }

  // In the engine's file system, once it is mounted: the identity of the game
  // in `dir` ("" when it has none), from the engine itself.
  const identify = (engine, dir) => engine.ccall('vomarin_web_game_id', 'string', ['string'], [dir]);
  const isDir = (FS, p) => {
    try {
      return FS.isDir(FS.stat(p).mode);
    } catch (e) {
      return false;
    }
  };
  const sameBytes = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

  // Moves `from` into `to`: what `to` lacks is moved; a file both hold is
  // dropped from `from` only when its bytes are the same, so nothing is lost.
  // Returns the paths left in `from`.
  function moveInto(FS, from, to) {
    if (!isDir(FS, to)) {
      FS.rename(from, to);
      return [];
    }
    const left = [];
    for (const name of FS.readdir(from)) {
      if (name === '.' || name === '..') continue;
      const a = `${from}/${name}`, b = `${to}/${name}`;
      if (isDir(FS, a)) {
        if (moveInto(FS, a, b).length) left.push(a);
        else FS.rmdir(a);
      } else {
        let there = null;
        try {
          there = FS.readFile(b);
        } catch (e) {}
        if (there === null) FS.rename(a, b);
        else if (sameBytes(there, FS.readFile(a))) FS.unlink(a);
        else left.push(a);
      }
    }
    if (!left.length) FS.rmdir(from);
    return left;
  }

  // The games the page kept under their .ini's name alone (before it keyed
  // them by identity) move to their identity's folder, saves and all; a file
  // that would replace a different one stays where it was.
  function moveOldFolders(engine) {
    const FS = engine.FS;
    if (!isDir(FS, kRoot)) return [];
    const moved = [];
    for (const name of FS.readdir(kRoot)) {
      if (name === '.' || name === '..' || !isDir(FS, `${kRoot}/${name}`)) continue;
      const id = identify(engine, `${kRoot}/${name}`);
      if (!id || id === name) continue;
      const left = moveInto(FS, `${kRoot}/${name}`, `${kRoot}/${id}`);
      moved.push({ from: name, to: id, left });
      const n = notes();
      if (n.games[name]) {
        n.games[id] = { ...n.games[name], ...(n.games[id] || {}) };
        if (!left.length) delete n.games[name];
        if (n.last === name) n.last = id;
        keep(n);
      }
    }
    return moved;
  }

  // The identity of a game about to be kept: its .ini and the archive the
  // .ini's first line names, written to a scratch folder outside the storage
  // for the engine to read.
  function identityOf(engine, files) {
    const FS = engine.FS;
    const { firstLine, gameName } = globalThis.vomarinGames;
    const ini = files.find(([n]) => /^[^/]+\.ini$/i.test(n));
    if (!ini) return '';
    const archive = gameName(firstLine(ini[1]));
    const scratch = '/scratch-identity';
    const written = [];
    try {
      for (const [name, bytes] of files) {
        if (name !== ini[0] && gameName(name) !== archive) continue;
        const p = `${scratch}/${name}`;
        FS.mkdirTree(p.slice(0, p.lastIndexOf('/')));
        FS.writeFile(p, bytes);
        written.push(p);
      }
      return identify(engine, scratch);
    } finally {
      for (const p of written) FS.unlink(p);
    }
  }

  const size = (bytes) => (bytes >= 1e9 ? `${(bytes / 1e9).toFixed(1)} GB` : bytes >= 1e6 ? `${(bytes / 1e6).toFixed(1)} MB`
    : `${Math.max(1, Math.round(bytes / 1e3))} kB`);

  // The list on the menu: a row a game, and the last one played offered
  // first. `play(id)` opens a kept game.
  async function render(container, resume, play) {
    let games = [];
    try {
      games = await list();
    } catch (e) {
      console.warn(`the games kept in the browser could not be read: ${e}`);
    }
    const last = notes().last;
    const lastGame = games.find((g) => g.id === last && g.playable);
    resume.hidden = !lastGame;
    if (lastGame) {
      resume.textContent = `Continue ${lastGame.title}`;
      resume.onclick = () => play(lastGame.id);
    }
    container.replaceChildren();
    container.hidden = games.length === 0;
    if (!games.length) return;
    const heading = document.createElement('h2');
    heading.textContent = 'Games kept in this browser';
    const rows = document.createElement('ul');
    for (const g of games) {
      const row = document.createElement('li');
      row.dataset.game = g.id;
      const name = document.createElement('span');
      name.className = 'title';
      name.textContent = g.title;
      const info = document.createElement('span');
      info.className = 'size';
      info.textContent = size(g.bytes);
      const playButton = document.createElement('button');
      playButton.type = 'button';
      playButton.className = 'play';
      playButton.textContent = 'Play';
      playButton.setAttribute('aria-label', `Play ${g.title}`);
      playButton.disabled = !g.playable;
      playButton.onclick = () => play(g.id);
      const del = document.createElement('button');
      del.type = 'button';
      del.className = 'delete';
      del.textContent = 'Delete';
      del.setAttribute('aria-label', `Delete ${g.title}`);
      del.onclick = async () => {
        if (!confirm(`Delete ${g.title} (${size(g.bytes)}) from this browser, with its saves? This cannot be undone.`)) return;
        try {
          await remove(g.id);
        } catch (e) {
          alert(`${g.title} could not be deleted: ${e && e.message || e}. Reload the page and try again.`);
        }
        await render(container, resume, play);
      };
      row.append(name, info, playButton, del);
      rows.append(row);
    }
    container.append(heading, rows);
  }

  return { list, remove, render, notePlayed, noteTitle, moveOldFolders, identityOf, root: kRoot };
})();
