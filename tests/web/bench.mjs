// The page's benchmark (not a test): time from navigation to the game's first frame, frame rate
// and the automatic render scale at a phone's size in both orientations on SwiftShader and on
// llvmpipe, the site's compressed transfer size and the memory the page holds.
//
//   node tests/web/bench.mjs [SITE]      (after cmake --build --preset web)
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";
import { launch, PHONE_PORTRAIT, PHONE_LANDSCAPE } from "./browser.mjs";
import { startServer } from "../../web/serve.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const site = process.argv[2] || path.join(here, "..", "..", "build", "web", "site");
const seconds = Number(process.env.BENCH_SECONDS || 20);

let total = 0;
for (const f of ["index.html", "gunsight.js", "gunsight.wasm", "gunsight.data"]) {
  const raw = fs.readFileSync(path.join(site, f));
  const gz = zlib.gzipSync(raw, { level: 9 }).length;
  total += gz;
  console.log(`transfer ${f}: ${(raw.length / 1e6).toFixed(2)} MB, gzip ${(gz / 1e6).toFixed(2)} MB`);
}
console.log(`transfer total gzip: ${(total / 1e6).toFixed(2)} MB`);

const server = await startServer({ root: site });
const base = `http://127.0.0.1:${server.address().port}/`;
for (const gl of ["swiftshader", "llvmpipe"]) {
  const browser = await launch({ gl });
  for (const [name, viewport] of [["390x844 DPR 3", PHONE_PORTRAIT], ["844x390 DPR 3", PHONE_LANDSCAPE]]) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.emulate({ viewport, userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) Mobile" });
    // The moment the first scene's frame is reported, on the page's own clock (0: navigation).
    await page.evaluateOnNewDocument(() => {
      const log = console.log.bind(console);
      console.log = (text, ...rest) => {
        if (window.__firstFrameMs === undefined && String(text).includes('"ev":"scene"'))
          window.__firstFrameMs = performance.now();
        log(text, ...rest);
      };
    });
    const lines = [];
    page.on("console", (m) => lines.push(m.text()));
    await page.goto(base + `?trace=-&stats&autopilot&seconds=${seconds}`, { waitUntil: "load" });
    const start = Date.now();
    while (!lines.some((l) => l.startsWith("render scale")) && Date.now() - start < (seconds + 60) * 1000)
      await new Promise((r) => setTimeout(r, 250));
    const first = await page.evaluate(() => window.__firstFrameMs);
    const metrics = await page.metrics();
    const heap = await page.evaluate(() => (typeof HEAP8 !== "undefined" ? HEAP8.length :
      (Module.HEAP8 ? Module.HEAP8.length : 0)));
    const stats = lines.filter((l) => /^(frames|render scale|CPU frame)/.test(l));
    console.log(`${gl} ${name}: first frame ${first?.toFixed(0)} ms after navigation; ${stats.join("; ")}; ` +
      `wasm memory ${(heap / 1e6).toFixed(1)} MB, JS heap ${(metrics.JSHeapUsedSize / 1e6).toFixed(1)} MB`);
    await context.close();
  }
  await browser.close();
}
server.close();
