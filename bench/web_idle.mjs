// The player page's idle cost in real time: the demo at its title screen in
// headless Chromium, the CPU time of Chromium's processes over a span (from
// /proc, the scheduler's own count) as a percentage of one core, and the page's
// own main-thread task time (DevTools Performance.getMetrics).
// Usage: node bench/web_idle.mjs [WEB_BUILD] [SECONDS] [--sound]
//   --sound starts the page's Web Audio first, as the player's first click does.
import fs from 'node:fs';
import path from 'node:path';
import { spawn } from 'node:child_process';

const positional = process.argv.slice(2).filter((a) => !a.startsWith('--'));
const sound = process.argv.includes('--sound');
const build = path.resolve(positional[0] || 'build-web');
const seconds = Number(positional[1] || 15);
const { Cdp } = await import(path.join(build, 'runner', 'cdp.mjs'));
const { launchChromium, openPage } = await import(path.join(build, 'runner', 'chromium.mjs'));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Chromium's processes: the browser and everything below it, by kind.
function processesBelow(root) {
  const parent = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      parent.set(Number(d), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {}
  }
  const all = [root];
  for (let i = 0; i < all.length; ++i)
    for (const [pid, ppid] of parent) if (ppid === all[i]) all.push(pid);
  return all.map((pid) => {
    let kind = 'browser';
    try {
      const m = /--type=([a-z-]+)/.exec(fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8'));
      if (m) kind = m[1];
    } catch {}
    return { pid, kind };
  });
}
// Nanoseconds on a CPU of all threads of a process.
function cpuNs(pid) {
  let ns = 0;
  try {
    for (const t of fs.readdirSync(`/proc/${pid}/task`))
      ns += Number(fs.readFileSync(`/proc/${pid}/task/${t}/schedstat`, 'utf8').split(' ')[0]);
  } catch {}
  return ns;
}

const server = spawn(process.execPath, [path.join(build, 'runner', 'serve.mjs'), '--port', '0'],
                     { stdio: ['ignore', 'pipe', 'inherit'] });
const url = await new Promise((resolve, reject) => {
  let out = '';
  server.stdout.on('data', (d) => {
    out += d;
    const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(out);
    if (m) resolve(m[0]);
  });
  server.once('exit', () => reject(new Error('the page server ended')));
});
let browser, cdp, code = 1;
try {
  browser = await launchChromium({ width: 800, height: 600 });
  cdp = await Cdp.connect(browser.wsUrl);
  const { sessionId } = await openPage(cdp, null);
  const evaluate = async (expression) =>
    (await cdp.call('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true }, sessionId)).result.value;
  await cdp.call('Performance.enable', { timeDomain: 'threadTicks' }, sessionId);
  await cdp.call('Page.navigate', { url: url + '?game=demo/' }, sessionId);
  const end = Date.now() + 60000;
  while (!(await evaluate('globalThis.vomarinPage && globalThis.vomarinPage.frames > 0').catch(() => false))) {
    if (Date.now() > end) throw new Error('the demo showed no picture within 60 s');
    await sleep(200);
  }
  if (sound) await evaluate('audio.start(), audio.ctx && audio.ctx.resume(), true');
  await sleep(4000);  // past the title's own fade-in
  const metrics = async () => Object.fromEntries(
    (await cdp.call('Performance.getMetrics', {}, sessionId)).metrics.map((m) => [m.name, m.value]));
  const procs = processesBelow(browser.child.pid);
  const before = procs.map((p) => cpuNs(p.pid));
  const m0 = await metrics();
  const frames0 = await evaluate('globalThis.vomarinPage.frames');
  const t0 = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const wall = Number(process.hrtime.bigint() - t0);
  const after = procs.map((p) => cpuNs(p.pid));
  const m1 = await metrics();
  const frames = (await evaluate('globalThis.vomarinPage.frames')) - frames0;
  const byKind = new Map();
  procs.forEach((p, i) => byKind.set(p.kind, (byKind.get(p.kind) || 0) + after[i] - before[i]));
  const pct = (ns) => (100 * ns / wall).toFixed(2);
  const total = [...byKind.values()].reduce((a, b) => a + b, 0);
  console.log(`web idle (demo title${sound ? ', sound on' : ''}): Chromium ${pct(total)} % of one core over ${seconds} s ` +
              `(renderer ${pct(byKind.get('renderer') || 0)} %), the page's tasks ` +
              `${(100 * (m1.TaskDuration - m0.TaskDuration) / (wall / 1e9)).toFixed(2)} %, ${frames} pictures shown`);
  for (const [kind, ns] of byKind) console.log(`  ${kind.padEnd(16)} ${pct(ns)} %`);
  code = 0;
  await cdp.call('Browser.close').catch(() => {});
} catch (e) {
  console.error(`web idle: ${e.message}`);
} finally {
  if (cdp) cdp.close();
  if (browser) await browser.stop().catch(() => {});
  server.kill();
}
process.exitCode = code;
