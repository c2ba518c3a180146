// The player page as the web's conventions want it, in headless Chromium on
// the demo: no request fails (a favicon, the web app manifest and its icons
// are there), the manifest names PNG icons that load, the tab takes the game's
// title, the full-screen button has a name and the canvas a label, and the
// feature check finds what the engine needs in this browser.
// Usage: node tests/web/conventions.mjs [WEB_BUILD]
import path from 'node:path';
import { checks, sleep } from './page_driver.mjs';
import { runPageTest } from './page_run.mjs';

const build = path.resolve(process.argv[2] || 'build-web');
const check = checks('web page conventions test');

await runPageTest(build, check, async (page) => {
  const { cdp, call, evaluate, waitFor } = page;
  const failed = [];
  cdp.on('Network.responseReceived', (p) => {
    if (p.response.status >= 400) failed.push(`${p.response.status} ${p.response.url}`);
  });
  await call('Network.enable');
  await call('Page.navigate', { url: page.url + '?game=demo/' });
  if (check('the demo shows its first picture',
            await waitFor('globalThis.vomarinPage && globalThis.vomarinPage.frames > 0', 60))) {
    await sleep(1500);
    const title = await evaluate('document.title');
    check('the tab shows the game\'s title', title !== '' && title !== 'Vomarin', title);
    check('the feature check finds WebAssembly SIMD and IndexedDB',
          (await evaluate('missingFeature()')) === null);
    const manifest = await evaluate(`(async () => {
      const link = document.querySelector('link[rel=manifest]');
      const m = await (await fetch(link.href)).json();
      const icons = [];
      for (const icon of m.icons || []) {
        const r = await fetch(new URL(icon.src, link.href));
        icons.push([icon.sizes, icon.type, r.ok, r.headers.get('content-type')]);
      }
      return { name: m.name, start: m.start_url, display: m.display, icons };
    })()`);
    check('the web app manifest names the app and how it opens',
          manifest.name && manifest.start && manifest.display === 'standalone', JSON.stringify(manifest));
    for (const size of ['192x192', '512x512'])
      check(`the manifest's ${size} PNG icon loads`,
            manifest.icons.some(([s, t, ok, ct]) => s === size && t === 'image/png' && ok && ct === 'image/png'),
            JSON.stringify(manifest.icons));
    check('the favicon loads', await evaluate(`fetch(document.querySelector('link[rel=icon]').href)
      .then((r) => r.ok && r.headers.get('content-type') === 'image/svg+xml')`));
    check('the full-screen button has a name and takes the keyboard', await evaluate(`(() => {
      const b = document.getElementById('fullscreen');
      return !!b && b.getAttribute('aria-label') === 'Full screen' && b.tabIndex >= 0; })()`));
    check('the canvas has a label', !!(await evaluate(
      `document.getElementById('screen').getAttribute('aria-label')`)));
  }
  check('no request failed', failed.length === 0, failed.join(', '));
});
