// A small static server for the built page: node web/serve.mjs FOLDER [HOST] [PORT].
// Prints the addresses to open; on 0.0.0.0 those of this machine on the local network. Files go out
// gzip-compressed to a browser that takes it, as static hosts send them, so a phone on the local
// network downloads what it would from a host (and the page's own download figure is the real one).
import { createServer } from 'node:http';
import { readFileSync, statSync } from 'node:fs';
import { networkInterfaces } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png',
};

// The file a request names, or null when it is outside the folder or missing.
export function fileFor(folder, url) {
  let path;
  try {
    path = decodeURIComponent(new URL(url, 'http://x').pathname);
  } catch {
    return null;
  }
  if (path.endsWith('/')) path += 'index.html';
  const file = normalize(join(folder, path));
  if (file !== folder && !file.startsWith(folder + sep)) return null;
  try {
    return statSync(file).isFile() ? file : null;
  } catch {
    return null;
  }
}

// A file's bytes as sent, compressed or not; each compressed once while the file stays the same.
const compressed = new Map();
function body(file, gzip) {
  const stat = statSync(file);
  if (!gzip) return readFileSync(file);
  const key = `${file}:${stat.size}:${stat.mtimeMs}`;
  if (!compressed.has(key)) compressed.set(key, gzipSync(readFileSync(file)));
  return compressed.get(key);
}

// Serves `folder`; resolves with the server once it listens (port 0 picks a free one).
export function serve(folder, host = '127.0.0.1', port = 8080) {
  const root = resolve(folder);
  const server = createServer((req, res) => {
    const file = fileFor(root, req.url);
    if (!file) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('not found\n');
      return;
    }
    const gzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '');
    const bytes = body(file, gzip);
    res.writeHead(200, {
      'Content-Type': types[extname(file)] || 'application/octet-stream',
      'Content-Length': bytes.length,
      'Cache-Control': 'no-cache',
      Vary: 'Accept-Encoding',
      ...(gzip ? { 'Content-Encoding': 'gzip' } : {}),
    });
    res.end(req.method === 'HEAD' ? undefined : bytes);
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, host, () => done(server));
  });
}

if (process.argv[1] && import.meta.url === pathToFileURL(resolve(process.argv[1])).href) {
  const [folder = '.', host = '127.0.0.1', port = '8080'] = process.argv.slice(2);
  const server = await serve(folder, host, Number(port));
  const at = server.address().port;
  console.log(`web: serving ${resolve(folder)}`);
  console.log(`web: open http://${host === '0.0.0.0' ? '127.0.0.1' : host}:${at}/ on this machine`);
  if (host === '0.0.0.0') {
    for (const list of Object.values(networkInterfaces()))
      for (const a of list || [])
        if (a.family === 'IPv4' && !a.internal) console.log(`web: on a phone on the same network open http://${a.address}:${at}/`);
  }
  console.log('web: Ctrl+C stops');
}
