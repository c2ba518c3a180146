#!/usr/bin/env node
// build-web/vomarin-web [the options of vomarin --headless] GAME
//
// Runs the WebAssembly build in headless Chromium with the given arguments and
// gives what `vomarin --headless` gives: the same standard output and error,
// the same files written (event log, screenshots, audio capture, settings,
// saves) and the same exit code. Every file and folder the arguments name is
// put into the page's file system at its own path; the folders are watched and
// what the engine writes there is written back here (atomically), so paths
// work exactly as for the native program. Chromium and the loopback server are
// stopped when the run ends or fails. Exit code 3: the browser could not run it.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { runPage } from './page_run.mjs';
import { readBody } from './server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const pageDir = path.resolve(here, '..', 'page');
// The program is the runner where it was started (build-web/vomarin-web, or a
// copy of it beside a game), so the engine finds what it finds beside itself
// as build/vomarin does: the game when none is given, fonts/face_substitutes.txt.
const kProgram = process.env.VOMARIN_WEB_SELF && path.isAbsolute(process.env.VOMARIN_WEB_SELF)
  ? process.env.VOMARIN_WEB_SELF
  : path.resolve(here, '..', 'vomarin-web');
delete process.env.VOMARIN_WEB_SELF;  // the runner's, not the engine's
const kMirrorLimit = 1 << 30;  // bytes put into the page at most

function fail(message) {
  process.stderr.write(`vomarin-web: ${message}\n`);
  process.exit(3);
}

function statOf(p) {
  try {
    return fs.statSync(p);
  } catch {
    return null;
  }
}

function lstatOf(p) {
  try {
    return fs.lstatSync(p);
  } catch {
    return null;
  }
}

// The files under a folder, every folder below it (an empty one too: a game's
// empty save/ is where it saves) and its FIFOs (never opened here: only made
// again in the page). A symbolic link goes into `links` as a link (the
// engine's folder rules look at where it leads), and the file it leads to goes
// in as well, at its own path; a linked folder is not followed (inside the
// watched folders it is there anyway, and the engine refuses one outside).
// The owners of what goes into the page, where they are not the user's own: the
// engine trusts a player folder or a link only when it is its user's. The
// page's user is 0, so the runner's user and 0 change places; every other
// owner is itself.
const owners = new Map();
function noteOwner(p, st) {
  const map = (id, own) => (id === own ? 0 : id === 0 ? own : id);
  const uid = map(st.uid, process.geteuid()), gid = map(st.gid, process.getegid());
  if (uid !== 0 || gid !== 0) owners.set(p, [uid, gid]);
}

function filesUnder(dir, out, links, folders, fifos, depth = 0) {
  if (depth > 32) return;
  let entries;
  try {
    entries = fs.readdirSync(dir);
  } catch {
    return;
  }
  for (const name of entries) {
    const p = path.join(dir, name);
    const lst = lstatOf(p);
    if (!lst) continue;
    noteOwner(p, lst);
    if (lst.isSymbolicLink()) {
      links.set(p, fs.readlinkSync(p));
      let target;
      try {
        target = fs.realpathSync(p);
      } catch {
        continue;  // a dangling link stays one
      }
      if (statOf(target)?.isFile()) out.add(target);
    } else if (lst.isDirectory()) {
      folders.add(p);
      filesUnder(p, out, links, folders, fifos, depth + 1);
    } else if (lst.isFile()) out.add(p);
    else if (lst.isFIFO()) fifos.set(p, lst.mode & 0o7777);
  }
}

// What the run needs in the page, from the arguments alone: every argument
// (or the FILE of MS:FILE) that names an existing file or folder is copied in;
// a folder, and the folder of a .ini, is watched with all below it; the folder
// of a name that does not exist yet (an output) is made, empty, and watched.
function planJob(args) {
  const cwd = process.cwd();
  const trees = new Set(), outDirs = new Set(), files = new Set(), dirs = new Set();
  const consider = (value) => {
    if (!value || value.includes('\n')) return;
    const p = path.resolve(cwd, value);
    const st = statOf(p);
    if (st && st.isDirectory()) {
      trees.add(p);
    } else if (st && st.isFile()) {
      files.add(p);
      if (p.toLowerCase().endsWith('.ini')) trees.add(path.dirname(p));
    } else if (!st) {
      // An output (only a name that does not exist yet: a device such as
      // /dev/full is no folder to watch, and nothing is ever written there).
      // The root is never one: the page cannot make its folders again, and a
      // name there that does not exist is a missing input as often as an output.
      const parent = path.dirname(p);
      const ps = statOf(parent);
      if (ps && ps.isDirectory() && parent !== path.parse(parent).root) outDirs.add(parent);
    }
  };
  for (const a of args) {
    consider(a);
    const m = /^\d+:(.+)$/.exec(a);
    if (m) consider(m[1]);
  }
  // What the engine reads beside the program: the face substitution tables,
  // and the game when no argument names one (no .ini, no folder holding one).
  const programDir = path.dirname(kProgram);
  for (const f of [path.join(programDir, 'fonts', 'face_substitutes.txt'),
                   path.join(programDir, '..', 'share', 'vomarin', 'face_substitutes.txt')])
    if (statOf(f)?.isFile()) files.add(path.resolve(f));
  const holdsIni = (d) => {
    try {
      return fs.readdirSync(d).some((n) => n.toLowerCase().endsWith('.ini'));
    } catch {
      return false;
    }
  };
  const namesGame = args.some((a) => {
    const st = statOf(path.resolve(cwd, a));
    return st && (st.isDirectory() ? holdsIni(path.resolve(cwd, a)) : a.toLowerCase().endsWith('.ini'));
  });
  // A program named `game` reads `game.ini` beside itself.
  const besideIni = path.join(programDir, path.parse(kProgram).name + '.ini');
  if (!namesGame && statOf(besideIni)?.isFile()) trees.add(programDir);
  // The default settings and data folders, as the engine finds them without options.
  const env = {};
  for (const [k, v] of Object.entries(process.env))
    if (/^(HOME|LANG|LC_[A-Z]+|TZ|XDG_[A-Z_]+|VOMARIN_[A-Z0-9_]+)$/.test(k)) env[k] = v;
  const home = process.env.HOME || os.homedir();
  const configHome = process.env.XDG_CONFIG_HOME || path.join(home, '.config');
  const dataHome = process.env.XDG_DATA_HOME || path.join(home, '.local', 'share');
  // One that does not exist yet is made by the engine itself (0700, as natively).
  for (const d of [path.join(configHome, 'vomarin'), path.join(dataHome, 'vomarin')]) {
    if (!statOf(d)?.isDirectory()) continue;
    trees.add(d);
    dirs.add(d);
  }
  const links = new Map(), fifos = new Map();
  for (const t of trees) filesUnder(t, files, links, dirs, fifos);
  for (const d of outDirs) dirs.add(d);
  for (const t of trees) dirs.add(t);
  // The faces the font catalog names, where the engine will open them.
  const catalog = path.join(pageDir, 'tables', 'fonts.catalog');
  if (fs.existsSync(catalog))
    for (const line of fs.readFileSync(catalog, 'utf8').split('\n')) {
      const f = line.split('\t');
      if (f[0] === 'font' && statOf(f[1])?.isFile()) files.add(f[1]);
    }
  // The permission bits of every folder the page makes, as the host has them:
  // the engine uses its config and data folders only when nobody else may
  // write to them, and the page's file system would make every folder 0777.
  const modes = new Map();
  const noteFolders = (p) => {
    for (let d = p; !modes.has(d); d = path.dirname(d)) {
      const st = statOf(d);
      if (st && st.isDirectory()) {
        modes.set(d, st.mode & 0o7777);
        noteOwner(d, st);
      }
      if (d === path.dirname(d)) break;
    }
  };
  for (const f of files) {
    noteFolders(path.dirname(f));
    const st = lstatOf(f);
    if (st) noteOwner(f, st);
  }
  for (const d of dirs) noteFolders(d);
  for (const l of links.keys()) noteFolders(path.dirname(l));
  for (const f of fifos.keys()) noteFolders(path.dirname(f));
  noteFolders(cwd);
  let total = 0;
  for (const f of files) total += statOf(f)?.size || 0;
  if (total > kMirrorLimit)
    fail(`the files the arguments name come to ${total} bytes, more than a page holds`);
  // The writers of the engine's temporaries among them that still run here
  // (the engine leaves theirs alone, as the native engine does).
  const livePids = [];
  for (const f of files) {
    const m = /^\.vomarin-(\d+)-\d+\.tmp$/.exec(path.basename(f));
    if (!m || livePids.includes(Number(m[1]))) continue;
    try {
      process.kill(Number(m[1]), 0);
      livePids.push(Number(m[1]));
    } catch (e) {
      if (e.code === 'EPERM') livePids.push(Number(m[1]));
    }
  }
  const unsetEnv = ['USER', 'LOGNAME', 'PATH', 'PWD', 'LANG', '_'].filter((k) => !(k in env));
  return {
    program: kProgram, cwd, args, env, unsetEnv, livePids,
    files: [...files], links: [...links], dirs: [...dirs], fifos: [...fifos],
    modes: [...modes], owners: [...owners].map(([p, [uid, gid]]) => [p, uid, gid]), trees: [...trees], outDirs: [...outDirs],
  };
}

// A file written as the engine writes: a temporary beside it (a short name, so
// the longest names still have room), flushed, renamed over.
let temporaries = 0;
function writeAtomic(file, bytes) {
  // A folder the engine made in the page it made 0700.
  fs.mkdirSync(path.dirname(file), { recursive: true, mode: 0o700 });
  const tmp = path.join(path.dirname(file), `.vomarin-web-${process.pid}-${temporaries++}.tmp`);
  const fd = fs.openSync(tmp, 'w', 0o644);
  try {
    fs.writeSync(fd, bytes);
    fs.fsyncSync(fd);
  } finally {
    fs.closeSync(fd);
  }
  fs.renameSync(tmp, file);
}

async function main() {
  const args = process.argv.slice(2);
  if (!fs.existsSync(path.join(pageDir, 'engine.wasm')))
    fail(`no web build in ${pageDir} (run scripts/build-web.sh)`);
  const job = planJob(args);
  const allowed = new Set(job.files);
  // A path the page may write or make: below a watched folder, and plain.
  const watched = (p) => typeof p == 'string' && path.isAbsolute(p) && path.resolve(p) === p &&
    [...job.trees, ...job.outDirs].some((d) => p.startsWith(d + '/'));
  const outputs = new Map();
  const routes = {
    'GET /job': (req, res) => {
      res.writeHead(200, { 'Content-Type': 'application/json' }).end(JSON.stringify(job));
    },
    'GET /file': (req, res, url) => {
      const p = url.searchParams.get('path');
      if (!allowed.has(p)) {
        res.writeHead(403).end('not a file of this run');
        return;
      }
      fs.readFile(p, (err, data) => {
        if (err) res.writeHead(404).end(String(err.message));
        else res.writeHead(200, { 'Content-Type': 'application/octet-stream' }).end(data);
      });
    },
    'POST /out': async (req, res, url) => {
      const p = url.searchParams.get('path');
      if (!watched(p)) {
        res.writeHead(403).end('not in a watched folder');
        return;
      }
      outputs.set(p, await readBody(req));
      res.writeHead(204).end();
    },
  };
  let result;
  try {
    result = await runPage({ pageDir, routes, page: 'run.html' });
  } catch (e) {
    fail(e.message);
  }
  if (result.error) fail(`the run failed in the page: ${result.error}`);
  // The folders the engine made, outermost first, with the bits it gave them.
  const made = (result.madeDirs || []).filter(([p]) => watched(p));
  made.sort((a, b) => a[0].length - b[0].length);
  for (const [p, mode] of made) {
    if (lstatOf(p)) continue;
    try {
      fs.mkdirSync(p, { mode });
      fs.chmodSync(p, mode);
    } catch (e) {
      fail(`cannot make the folder ${p}: ${e.message}`);
    }
  }
  for (const [p, bytes] of outputs) writeAtomic(p, bytes);
  for (const p of result.deleted || []) fs.rmSync(p, { force: true });
  process.stdout.write(Buffer.from(result.stdout, 'base64'));
  process.stderr.write(Buffer.from(result.stderr, 'base64'));
  // VOMARIN_WEB_TIMING=1: how long the engine itself ran in the page (for
  // comparisons with the native engine; off by default, as stderr is the engine's).
  if (process.env.VOMARIN_WEB_TIMING === '1')
    process.stderr.write(`vomarin-web: the engine ran ${Math.round(result.engineMs)} ms in the page\n`);
  process.exitCode = result.code;
}

main().catch((e) => fail(e.stack || String(e)));
