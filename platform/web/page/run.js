// One run of the engine for the runner (build-web/vomarin-web): the files the
// run names go into the page's file system at their own paths, the engine runs
// with the run's arguments, and every file it wrote or removed in the folders
// the runner watches goes back, with standard output, standard error and the
// exit code.
'use strict';

(async () => {
  const post = (url, body, type) =>
    fetch(url, { method: 'POST', body, headers: { 'Content-Type': type } }).then((r) => {
      if (!r.ok) throw new Error(`${url}: ${r.status}`);
    });
  const base64 = (bytes) => {
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  };
  try {
    const job = await (await fetch('/job')).json();
    const initial = new Map();
    // The files, a few at a time.
    let next = 0;
    const fetchOne = async () => {
      while (next < job.files.length) {
        const p = job.files[next++];
        const r = await fetch('/file?path=' + encodeURIComponent(p));
        if (r.status === 404) continue;  // gone since the run was planned (another program's temporary)
        if (!r.ok) throw new Error(`cannot read ${p}: ${r.status}`);
        initial.set(p, new Uint8Array(await r.arrayBuffer()));
      }
    };
    await Promise.all(Array.from({ length: 8 }, fetchOne));

    globalThis.vomarinProcessAlive = (pid) => job.livePids.includes(pid);
    const stdout = [], stderr = [];
    const dirname = (p) => p.slice(0, p.lastIndexOf('/')) || '/';
    const Module = await createVomarin({
      noInitialRun: true,
      thisProgram: job.program,
      preRun: [(M) => {
        const FS = M.FS;
        FS.init(() => null, (c) => { if (c !== null) stdout.push(c); },
                (c) => { if (c !== null) stderr.push(c); });
        for (const [k, v] of Object.entries(job.env)) M.ENV[k] = v;
        for (const k of job.unsetEnv) M.ENV[k] = undefined;
        for (const d of job.dirs) FS.mkdirTree(d);
        for (const [p, bytes] of initial) {
          FS.mkdirTree(dirname(p));
          FS.writeFile(p, bytes);
        }
        for (const [p, target] of job.links) {
          FS.mkdirTree(dirname(p));
          try { FS.symlink(target, p); } catch (e) {}
        }
        // FIFOs, as the host has them (posix_fs.js makes them possible here).
        for (const [p, mode] of job.fifos || []) {
          FS.mkdirTree(dirname(p));
          try { FS.mkfifo(p, mode); } catch (e) {}
        }
        // Names longer than the host's 255 bytes are refused as the host
        // refuses them (ENAMETOOLONG, WASI's 37), where the page's file system
        // would take any length.
        const tooLong = (p) => new TextEncoder().encode(String(p).split('/').pop()).length > 255;
        for (const op of ['mknod', 'rename', 'symlink']) {
          const original = FS[op];
          FS[op] = function (...a) {
            if (tooLong(a[op === 'mknod' ? 0 : 1])) throw new FS.ErrnoError(37);
            return original.apply(this, a);
          };
        }
        // The host's /dev/zero and /dev/full, where the page has none: both
        // read zeros; writes go nowhere, or fail with ENOSPC (WASI's 51).
        for (const [name, minor, write] of [
          ['zero', 5, (stream, buffer, offset, length) => length],
          ['full', 7, () => { throw new FS.ErrnoError(51); }]]) {
          try {
            const dev = FS.makedev(1, minor);
            FS.registerDevice(dev, {
              read: (stream, buffer, offset, length) => { buffer.fill(0, offset, offset + length); return length; },
              write,
            });
            FS.mkdev('/dev/' + name, dev);
          } catch (e) {}
        }
        // The program's path, as the engine reads it on Linux.
        FS.mkdirTree('/proc/self');
        FS.symlink(job.program, '/proc/self/exe');
        FS.mkdirTree(job.cwd);
        FS.chdir(job.cwd);
        // The folders' permission bits as on the host (the page makes them 0777).
        for (const [p, mode] of job.modes || []) {
          try { FS.chmod(p, mode); } catch (e) {}
        }
        // And their owners, where they are not the run's user (posix_fs.js keeps them).
        for (const [p, uid, gid] of job.owners || []) {
          try { FS.lchown(p, uid, gid); } catch (e) {}
        }
      }],
    });
    const started = performance.now();
    let code = Module.callMain(job.args);
    const engineMs = performance.now() - started;
    const FS = Module.FS;

    // What changed in the watched folders.
    const seen = new Set();
    const changed = [];
    // Folders the run made, with their permission bits (the host makes them too).
    const hadDirs = new Set(job.dirs);
    const madeDirs = [];
    const walk = (dir, deep) => {
      let names;
      try {
        names = FS.readdir(dir);
      } catch (e) {
        return;
      }
      for (const name of names) {
        if (name === '.' || name === '..') continue;
        const p = dir === '/' ? '/' + name : dir + '/' + name;
        let st;
        try {
          st = FS.lstat(p);
        } catch (e) {
          continue;
        }
        if (FS.isDir(st.mode)) {
          if (!hadDirs.has(p) && !seen.has(p)) madeDirs.push([p, st.mode & 0o7777]);
          seen.add(p);
          if (deep) walk(p, true);
        } else if (FS.isFile(st.mode)) {
          if (seen.has(p)) continue;
          seen.add(p);
          const bytes = FS.readFile(p);
          const before = initial.get(p);
          let same = before && before.length === bytes.length;
          for (let i = 0; same && i < bytes.length; ++i) same = before[i] === bytes[i];
          if (!same) changed.push([p, bytes]);
        }
      }
    };
    for (const d of job.trees) walk(d, true);
    // An output folder starts empty here: everything below it is the run's.
    for (const d of job.outDirs) walk(d, true);
    const inWatched = (p) => job.trees.some((d) => p.startsWith(d + '/')) ||
                             job.outDirs.some((d) => p.startsWith(d + '/'));
    const deleted = [...initial.keys()].filter((p) => inWatched(p) && !seen.has(p));
    for (const [p, bytes] of changed)
      await post('/out?path=' + encodeURIComponent(p), bytes, 'application/octet-stream');
    await post('/done', JSON.stringify({
      code, deleted, madeDirs, engineMs, stdout: base64(Uint8Array.from(stdout)), stderr: base64(Uint8Array.from(stderr)),
    }), 'application/json');
  } catch (e) {
    await post('/done', JSON.stringify({ error: String(e && e.stack || e) }), 'application/json');
  }
})();
