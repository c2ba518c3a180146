// The runner's HTTP server on a loopback port: the page's own files, and the
// run's files by their absolute path (only those the run named), plus any
// routes a caller adds.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.json': 'application/json', '.css': 'text/css', '.png': 'image/png',
};

export function contentType(file) {
  return TYPES[path.extname(file).toLowerCase()] || 'application/octet-stream';
}

// A file below `root` named by a URL path, or null when the name leaves it.
export function fileBelow(root, urlPath) {
  let rel;
  try {
    rel = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  const full = path.resolve(root, '.' + path.posix.normalize('/' + rel));
  if (full !== root && !full.startsWith(root + path.sep)) return null;
  return full;
}

export function sendFile(res, file) {
  fs.stat(file, (err, st) => {
    if (err || !st.isFile()) {
      res.writeHead(404).end('not found');
      return;
    }
    res.writeHead(200, { 'Content-Type': contentType(file), 'Content-Length': st.size,
                         'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(res);
  });
}

export function readBody(req, limit = 1 << 30) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (c) => {
      size += c.length;
      if (size > limit) {
        reject(new Error('request too large'));
        req.destroy();
      } else chunks.push(c);
    });
    req.on('end', () => resolve(Buffer.concat(chunks)));
    req.on('error', reject);
  });
}

// routes: { 'GET /job': (req, res, url) => ... }; static files under /page/ from pageDir.
export function startServer({ pageDir, routes = {}, host = '127.0.0.1', port = 0 }) {
  const root = path.resolve(pageDir);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    const route = routes[`${req.method} ${url.pathname}`];
    if (route) {
      Promise.resolve(route(req, res, url)).catch((e) => {
        if (!res.headersSent) res.writeHead(500);
        res.end(String(e && e.message || e));
      });
      return;
    }
    if (req.method === 'GET' && url.pathname.startsWith('/page/')) {
      const file = fileBelow(root, url.pathname.slice('/page'.length));
      if (!file) {
        res.writeHead(403).end('forbidden');
        return;
      }
      sendFile(res, file);
      return;
    }
    res.writeHead(404).end('not found');
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}
