// Debian's Chromium, headless, on a fresh profile, its DevTools on a loopback
// port that it picks itself; stopped (and its profile removed) by stop().
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

export function chromiumPath() {
  for (const p of [process.env.VOMARIN_CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser'])
    if (p && fs.existsSync(p)) return p;
  return null;
}

export async function launchChromium({ width = 800, height = 600, extraFlags = [] } = {}) {
  const exe = chromiumPath();
  if (!exe) throw new Error('Chromium is not installed (Debian package chromium; scripts/build-web.sh installs it)');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vomarin-web-chromium-'));
  const flags = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-default-apps', '--disable-extensions', '--mute-audio',
    '--autoplay-policy=no-user-gesture-required',
    `--user-data-dir=${profile}`, '--remote-debugging-address=127.0.0.1', '--remote-debugging-port=0',
    `--window-size=${width},${height}`, ...extraFlags,
  ];
  // Chromium's sandbox refuses to start as root; as anyone else it stays on.
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  flags.push('about:blank');
  const child = spawn(exe, flags, { stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  child.stderr.on('data', (d) => { log = (log + d.toString()).slice(-8000); });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  // Asks it to end, waits (at most 5 s) until it has, then removes the profile.
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      child.kill('SIGTERM');
      const late = setTimeout(() => child.kill('SIGKILL'), 3000);
      let wait;
      await Promise.race([exited, new Promise((r) => { wait = setTimeout(r, 5000); })]);
      clearTimeout(wait);  // a pending timer would keep the runner alive for its 5 s
      clearTimeout(late);
    }
    // Its helper processes may still be writing there a moment after it ended.
    for (let attempt = 0; ; ++attempt) {
      try {
        fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
        break;
      } catch (e) {
        if (attempt >= 10) break;  // a profile left in the temporary folder harms nothing
        await new Promise((r) => setTimeout(r, 200));
      }
    }
  };
  // The port is written to the profile once DevTools listens.
  const portFile = path.join(profile, 'DevToolsActivePort');
  const deadline = Date.now() + 30000;
  for (;;) {
    if (child.exitCode !== null) {
      await stop();
      throw new Error(`Chromium ended at start:\n${log}`);
    }
    if (fs.existsSync(portFile)) {
      const [port, wsPath] = fs.readFileSync(portFile, 'utf8').split('\n');
      if (port && wsPath) return { child, stop, wsUrl: `ws://127.0.0.1:${port}${wsPath}`, log: () => log };
    }
    if (Date.now() > deadline) {
      await stop();
      throw new Error(`Chromium did not open DevTools within 30 s:\n${log}`);
    }
    await new Promise((r) => setTimeout(r, 50));
  }
}

// A page of the browser, attached over one session.
export async function openPage(cdp, url) {
  const { targetId } = await cdp.call('Target.createTarget', { url: 'about:blank' });
  const { sessionId } = await cdp.call('Target.attachToTarget', { targetId, flatten: true });
  await cdp.call('Runtime.enable', {}, sessionId);
  await cdp.call('Page.enable', {}, sessionId);
  if (url) await cdp.call('Page.navigate', { url }, sessionId);
  return { targetId, sessionId };
}
