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
  '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json',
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

// Names that never change meaning (a hash of their bytes) are cached for
// good; everything else is asked again each time, and answered "not modified"
// while it has not changed.
const kForever = /\/fonts\/[0-9a-f]{16,}\.[a-z0-9]+$|\.[0-9a-f]{16,}\.[a-z0-9]+$/;

// Sends `file`, or its brotli or gzip copy beside it (FILE.br, FILE.gz, made by
// scripts/web/compress-page.mjs) with its Content-Encoding when the request
// takes it.
export function sendFile(res, file, req = null) {
  fs.stat(file, (err, st) => {
    if (err || !st.isFile()) {
      res.writeHead(404).end('not found');
      return;
    }
    const headers = { 'Content-Type': contentType(file), 'Vary': 'Accept-Encoding',
                      'Cache-Control': kForever.test(file) ? 'public, max-age=31536000, immutable'
                                                           : 'no-cache' };
    const accepted = String(req?.headers['accept-encoding'] || '');
    let sent = file, size = st.size;
    for (const [ext, name] of [['.br', 'br'], ['.gz', 'gzip']]) {
      if (!new RegExp(`\\b${name}\\b`).test(accepted)) continue;
      const packed = fs.statSync(file + ext, { throwIfNoEntry: false });
      if (packed && packed.isFile() && packed.mtimeMs >= st.mtimeMs) {
        sent = file + ext;
        size = packed.size;
        headers['Content-Encoding'] = name;
        break;
      }
    }
    // One tag for each encoding, as each is a different body.
    const etag = `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}` +
                 `${headers['Content-Encoding'] ? '-' + headers['Content-Encoding'] : ''}"`;
    headers.ETag = etag;
    if (req && req.headers['if-none-match'] === etag) {
      delete headers['Content-Encoding'];
      res.writeHead(304, headers).end();
      return;
    }
    headers['Content-Length'] = size;
    res.writeHead(200, headers);
    if (req && req.method === 'HEAD') res.end();
    else fs.createReadStream(sent).pipe(res);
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
      sendFile(res, file, req);
      return;
    }
    res.writeHead(404).end('not found');
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}
