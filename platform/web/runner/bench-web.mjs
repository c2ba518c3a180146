#!/usr/bin/env node
// build-web/bench-web NAME [Google Benchmark's options]
//
// Runs the benchmark program bench/bench_NAME.cpp, compiled to WebAssembly, on
// the benchmark page (page/bench.html) in headless Chromium, and prints what
// the native build/bench/bench_NAME prints with the same options (the console
// table, or --benchmark_format=json); its exit code is the program's. The
// faces of the font catalog are put into the page at their own paths, as the
// text benchmarks open them. Exit code 3: the browser could not run it.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { runPage } from './page_run.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const pageDir = path.resolve(here, '..', 'page');

function fail(message) {
  process.stderr.write(`bench-web: ${message}\n`);
  process.exit(3);
}

function fontFiles() {
  const catalog = path.join(pageDir, 'tables', 'fonts.catalog');
  const files = new Set();
  if (fs.existsSync(catalog))
    for (const line of fs.readFileSync(catalog, 'utf8').split('\n')) {
      const f = line.split('\t');
      if (f[0] === 'font' && fs.statSync(f[1], { throwIfNoEntry: false })?.isFile()) files.add(f[1]);
    }
  return [...files];
}

async function main() {
  const [name, ...args] = process.argv.slice(2);
  const benches = fs.existsSync(path.join(pageDir, 'bench'))
    ? fs.readdirSync(path.join(pageDir, 'bench')).filter((f) => f.endsWith('.wasm')).map((f) => f.slice(6, -5))
    : [];
  if (!name || name.startsWith('-')) {
    process.stderr.write('usage: bench-web NAME [benchmark options]; NAME is one of: ' +
                         `${benches.join(' ') || '(none built: run scripts/build-web.sh)'}\n`);
    process.exit(2);
  }
  const short = name.replace(/^bench_/, '');
  if (!benches.includes(short)) fail(`no benchmark ${short} in ${pageDir}/bench (built: ${benches.join(' ')})`);
  const job = { program: `bench_${short}`, args, files: fontFiles() };
  const allowed = new Set(job.files);
  let result;
  try {
    result = await runPage({
      pageDir, page: 'bench.html',
      routes: {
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
      },
    });
  } catch (e) {
    fail(e.message);
  }
  if (result.error) fail(`the benchmark failed in the page: ${result.error}`);
  process.stdout.write(result.stdout);
  process.stderr.write(result.stderr);
  process.exitCode = result.code;
}

main().catch((e) => fail(e.stack || String(e)));
