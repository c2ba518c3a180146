// A game kept in the browser's storage while it plays: its files put in its
// identity's folder of the engine's IndexedDB file system (with its folders,
// empty ones too), what it writes carried to IndexedDB, and every failure of
// opening or keeping it told on the page in plain words (what failed, why,
// what to do). A notice over the picture tells what the player should know
// while the game plays (files left out, storage full).
'use strict';

globalThis.vomarinKeep = (() => {
  const { GameFailure } = globalThis.vomarinGames;
  const library = globalThis.vomarinLibrary;
  const $ = (id) => document.getElementById(id);

  let noticeTimer = 0;
  // A sentence over the game's picture, for a while.
  function notice(text, seconds = 15) {
    const n = $('notice');
    if (!n) return;
    n.textContent = text;
    n.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { n.hidden = true; }, seconds * 1000);
  }

  // A failure on the page's menu: what failed and why, then what to do.
  function failed(e) {
    const text = e instanceof GameFailure ? `${e.what}: ${e.why}.\n${e.todo}.` : String(e && e.message || e);
    $('status').textContent = text;
    console.warn(text);
  }

  const quotaWords = (e) => e && (e.name === 'QuotaExceededError' || /quota/i.test(String(e.message || e)));
  const fullStorage = () => new GameFailure('The game could not be kept in this browser',
    'the browser\'s storage for this page is full',
    'Delete games you no longer play from the list on the page\'s menu, or give this site more storage ' +
    'in the browser\'s settings. Until then the game plays from memory and cannot keep what it saves');

  // Emscripten's IndexedDB file system never answers a sync that IndexedDB
  // aborts (a full storage aborts the write when it commits), and the
  // engine's fsync waits for that answer: the game would freeze at its first
  // save. Before it is mounted, its sync is made to answer the abort with
  // the error, so fsync fails as on a full disk and the game says so.
  function answerAborts(engine) {
    const IDBFS = engine.IDBFS || engine.FS.filesystems.IDBFS;
    if (!IDBFS || IDBFS.vomarinAnswersAborts) return;
    const sync = IDBFS.syncfs;
    IDBFS.syncfs = (mount, populate, callback) => {
      const db = IDBFS.dbs && IDBFS.dbs[mount.mountpoint];
      let answered = false;
      const answer = (err) => {
        if (answered) return;
        answered = true;
        if (db) db.removeEventListener('abort', aborted);
        callback(err);
      };
      const aborted = (e) => answer(e.target && e.target.error || new DOMException('aborted', 'AbortError'));
      if (db) db.addEventListener('abort', aborted);
      sync.call(IDBFS, mount, populate, answer);
    };
    IDBFS.vomarinAnswersAborts = true;
  }

  // Carries the engine's file system to IndexedDB, one write at a time (a
  // write asked for meanwhile follows it); tells the first failure over the
  // picture.
  function write(engine) {
    const state = engine.vomarinKeeping || (engine.vomarinKeeping = { busy: null, again: null, told: false });
    if (state.busy) {
      if (!state.again) state.again = state.busy.then(() => { state.again = null; return write(engine); });
      return state.again;
    }
    state.busy = new Promise((resolve) => {
      engine.FS.syncfs(false, (err) => {
        state.busy = null;
        if (err && !state.told) {
          state.told = true;
          console.warn(`the game's files could not be written to IndexedDB: ${err && err.name || ''} ${err && err.message || err}`);
          const f = quotaWords(err) ? fullStorage()
            : new GameFailure('What the game saves could not be kept in this browser',
                `its storage refused the write (${err && err.name || err})`,
                'Reload the page; if it happens again, the browser\'s storage for this site may be damaged');
          notice(`${f.what}: ${f.why}. ${f.todo}.`, 30);
          engine.vomarinStorageFailure = f;
        }
        resolve(err || null);
      });
    });
    return state.busy;
  }

  const isDir = (FS, p) => {
    try {
      return FS.isDir(FS.stat(p).mode);
    } catch (e) {
      return false;
    }
  };

  // Puts `game` ({files, folders, warnings} just read, or {resume: id} for a
  // game kept before) in its folder; returns { id, dir }.
  async function keep(engine, game) {
    const FS = engine.FS;
    const moved = library.moveOldFolders(engine);
    for (const m of moved) {
      console.log(`the game kept as ${m.from} is now kept as ${m.to}` +
                  (m.left.length ? ` (left where they were, as ${m.to} has other files of those names: ${m.left.join(', ')})` : ''));
    }
    let id;
    if (game.resume) {
      id = (moved.find((m) => m.from === game.resume) || { to: game.resume }).to;
      const dir = `${library.root}/${id}`;
      if (!isDir(FS, dir) || !FS.readdir(dir).some((n) => /\.ini$/i.test(n))) {
        throw new GameFailure(`The game ${id} could not be opened`, 'this browser no longer keeps its files',
          'Open it again: play the demo, pick or drop its folder, or open its address');
      }
    } else {
      const ini = game.files.find(([n]) => /^[^/]+\.ini$/i.test(n))[0];
      id = library.identityOf(engine, game.files);
      // A script archive the engine cannot read: the game says so when it
      // starts, and its files take a folder no readable game can have.
      if (!id) id = `${ini.replace(/\.ini$/i, '').replace(/^\.\.?$/, '_')}-unread`;
      const dir = `${library.root}/${id}`;
      // The game's own files; what the game wrote (saves) stays as it was.
      for (const f of game.folders) FS.mkdirTree(`${dir}/${f}`);
      for (const [name, bytes] of game.files) {
        const p = `${dir}/${name}`;
        FS.mkdirTree(p.slice(0, p.lastIndexOf('/')));
        FS.writeFile(p, bytes);
      }
    }
    globalThis.vomarinPage.gameId = id;
    // A write that fails says so itself; the files left out are told with it.
    const err = await write(engine);
    if (game.warnings && game.warnings.length) {
      const f = err && engine.vomarinStorageFailure;
      notice([f ? `${f.what}: ${f.why}. ${f.todo}.` : '', ...game.warnings].join(' ').trim(), f ? 30 : 20);
    }
    return { id, dir: `${library.root}/${id}` };
  }

  return { answerAborts, keep, write, failed, notice };
})();
