#!/usr/bin/env node
// Serves the player page (build-web/page: the page, the engine, the demo) on a
// loopback port for a browser on this machine. Usage: serve.mjs [--port N]
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { fileBelow, sendFile, startServer } from './server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const pageDir = path.resolve(here, '..', 'page');
const args = process.argv.slice(2);
let port = 8580;
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--port' && /^\d+$/.test(args[i + 1] || '')) port = Number(args[++i]);
  else {
    process.stderr.write(`serve: unknown argument ${args[i]} (usage: serve.mjs [--port N])\n`);
    process.exit(1);
  }
}
const root = path.resolve(pageDir);
const routes = {
  'GET /': (req, res) => sendFile(res, path.join(root, 'index.html'), req),
};
const server = await startServer({ pageDir, routes, port }).catch((e) => {
  process.stderr.write(`serve: cannot listen on 127.0.0.1:${port}: ${e.message}\n`);
  process.exit(1);
});
// Everything below the page folder is served from the top as well.
server.removeAllListeners('request');
server.on('request', (req, res) => {
  const url = new URL(req.url, 'http://localhost');
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.writeHead(405).end();
    return;
  }
  const file = url.pathname === '/' ? path.join(root, 'index.html') : fileBelow(root, url.pathname);
  if (!file) {
    res.writeHead(403).end('forbidden');
    return;
  }
  sendFile(res, file, req);
});
console.log(`Vomarin's web player: open http://127.0.0.1:${server.address().port}/ in a browser on this machine (Ctrl+C stops it).`);
