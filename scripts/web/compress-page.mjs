#!/usr/bin/env node
// Writes FILE.br and FILE.gz beside every file of the page worth compressing
// (scripts/build-web.sh runs it): ./run-web.sh's server sends one of them with
// its Content-Encoding when the browser takes it, and a static host may do the
// same, or serve the plain files, which stay as they were. A copy is kept only
// when it is smaller; one newer than its file is left alone (a rebuild only
// compresses what changed). Usage: compress-page.mjs PAGE_DIR
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const kSmallest = 1024;  // smaller files gain less than the header costs
const page = path.resolve(process.argv[2] || 'build-web/page');

function writeAtomic(file, bytes) {
  const tmp = `${file}.${process.pid}.tmp`;
  fs.writeFileSync(tmp, bytes);
  fs.renameSync(tmp, file);
}

function filesBelow(dir, out = []) {
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) filesBelow(p, out);
    else if (e.isFile() && !/\.(br|gz|tmp)$/.test(e.name)) out.push(p);
  }
  return out;
}

let plain = 0, sent = 0;
for (const file of filesBelow(page)) {
  const st = fs.statSync(file);
  plain += st.size;
  if (st.size < kSmallest) {
    sent += st.size;
    continue;
  }
  let best = st.size;
  let bytes = null;
  for (const [ext, compress] of [
    ['.br', (b) => zlib.brotliCompressSync(b, { params: {
      // The page and the engine, which every visit fetches, at the best level;
      // the rest (faces, fetched one by one when used) at a much quicker one.
      [zlib.constants.BROTLI_PARAM_QUALITY]: /\.(html|js|wasm|json)$/.test(file) ? 11 : 5,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: b.length } })],
    ['.gz', (b) => zlib.gzipSync(b, { level: 6 })]]) {
    const out = file + ext;
    const old = fs.statSync(out, { throwIfNoEntry: false });
    if (old && old.mtimeMs >= st.mtimeMs) {
      if (ext === '.br') best = Math.min(best, old.size);
      continue;
    }
    bytes ??= fs.readFileSync(file);
    const packed = compress(bytes);
    if (packed.length < st.size) {
      writeAtomic(out, packed);
      if (ext === '.br') best = Math.min(best, packed.length);
    } else if (old) fs.rmSync(out);
  }
  sent += best;
}
console.log(`compress-page: ${plain} bytes in ${page}, ${sent} with brotli`);
