// One benchmark program (page/bench/bench_NAME.js, the same source as the
// native build/bench/bench_NAME) for the runner (build-web/bench-web): the
// font catalog's faces go into the page's file system at their own paths, the
// program runs with the run's arguments (Google Benchmark's options), and its
// standard output, standard error and exit code go back.
'use strict';

(async () => {
  const post = (url, body) =>
    fetch(url, { method: 'POST', body, headers: { 'Content-Type': 'application/json' } });
  try {
    const job = await (await fetch('/job')).json();
    const files = await Promise.all(job.files.map(async (p) => {
      const r = await fetch('/file?path=' + encodeURIComponent(p));
      if (!r.ok) throw new Error(`cannot read ${p}: ${r.status}`);
      return [p, new Uint8Array(await r.arrayBuffer())];
    }));
    await new Promise((resolve, reject) => {
      const s = document.createElement('script');
      s.src = `bench/${job.program}.js`;
      s.onload = resolve;
      s.onerror = () => reject(new Error(`no ${job.program} in this build`));
      document.head.appendChild(s);
    });
    const stdout = [], stderr = [];
    const Module = await createBench({
      noInitialRun: true,
      thisProgram: job.program,
      preRun: [(M) => {
        M.FS.init(() => null, (c) => { if (c !== null) stdout.push(c); },
                  (c) => { if (c !== null) stderr.push(c); });
        for (const [p, bytes] of files) {
          M.FS.mkdirTree(p.slice(0, p.lastIndexOf('/')));
          M.FS.writeFile(p, bytes);
        }
      }],
    });
    const code = Module.callMain(job.args);
    const text = (bytes) => new TextDecoder().decode(Uint8Array.from(bytes));
    await post('/done', JSON.stringify({ code, stdout: text(stdout), stderr: text(stderr) }));
  } catch (e) {
    await post('/done', JSON.stringify({ error: String(e && e.stack || e) }));
  }
})();
