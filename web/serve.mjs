// Serves the built site (build/web/site) on 127.0.0.1 for `scripts/play --web` and the browser
// tests: the right type for each file, gzip where the browser takes it (as any static host
// does), and no caching, so a rebuilt game is what the next load gets.
//
//   node web/serve.mjs [--port N] [--root DIR]   prints "serving http://127.0.0.1:N/"
import http from "node:http";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".json": "application/json",
  ".webmanifest": "application/manifest+json", ".png": "image/png", ".css": "text/css",
};

// `fault` (tests) may answer a request in its place: "missing" gives 404, "broken" garbage.
export function startServer({ root, port = 0, host = "127.0.0.1", fault } = {}) {
  const base = path.resolve(root);
  const zipped = new Map();
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://localhost");
    let rel = decodeURIComponent(url.pathname);
    if (rel.endsWith("/")) rel += "index.html";
    const file = path.resolve(base, "." + rel);
    const faulty = fault ? fault(rel) : null;
    if (faulty === "broken") {
      res.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream" });
      res.end(Buffer.from("this is not what the page asked for\n".repeat(64)));
      return;
    }
    if (faulty === "missing" || (file !== base && !file.startsWith(base + path.sep)) || !fs.existsSync(file) ||
        !fs.statSync(file).isFile()) {
      res.writeHead(404, { "Content-Type": "text/plain" });
      res.end("not found\n");
      return;
    }
    const headers = {
      "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
      "Cache-Control": "no-cache",
      "X-Content-Type-Options": "nosniff",
    };
    let body = fs.readFileSync(file);
    if (/\bgzip\b/.test(req.headers["accept-encoding"] || "")) {
      const stat = fs.statSync(file);
      const key = file + ":" + stat.mtimeMs + ":" + stat.size;
      if (!zipped.has(key)) zipped.set(key, zlib.gzipSync(body, { level: 9 }));
      body = zipped.get(key);
      headers["Content-Encoding"] = "gzip";
    }
    headers["Content-Length"] = body.length;
    res.writeHead(200, headers);
    res.end(req.method === "HEAD" ? undefined : body);
  });
  return new Promise((resolve) => {
    server.listen(port, host, () => resolve(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const argv = process.argv.slice(2);
  const opt = (name, fallback) => {
    const i = argv.indexOf(name);
    return i >= 0 && i + 1 < argv.length ? argv[i + 1] : fallback;
  };
  const here = path.dirname(fileURLToPath(import.meta.url));
  const root = opt("--root", path.join(here, "..", "build", "web", "site"));
  const server = await startServer({ root, port: Number(opt("--port", "8028")) });
  console.log(`serving http://127.0.0.1:${server.address().port}/ from ${root}`);
}
