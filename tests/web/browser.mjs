// Starting Debian's chromium for the browser tests and the page benchmark, with a phone's
// screen and touch when asked.
import puppeteer from "puppeteer-core";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

export const PHONE_PORTRAIT = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
export const PHONE_LANDSCAPE = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };

export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error("no chromium on PATH (scripts/deps --web installs Debian's), or set CHROMIUM");
}

// gl: "swiftshader" (ANGLE's CPU renderer) or "llvmpipe" (Mesa's, through ANGLE on EGL).
export async function launch({ gl = "swiftshader" } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "gunsight-chromium-"));
  const args = [
    "--headless=new", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--disable-default-apps",
    "--autoplay-policy=no-user-gesture-required", "--ignore-gpu-blocklist",
    "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
    `--user-data-dir=${profile}`,
  ];
  if (gl === "llvmpipe") args.push("--use-gl=angle", "--use-angle=gl-egl");
  else args.push("--use-angle=swiftshader", "--enable-unsafe-swiftshader");
  // Chromium's sandbox cannot start as root; a user's run keeps it.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args,
                                           defaultViewport: null, protocolTimeout: 120000 });
  const close = browser.close.bind(browser);
  browser.close = async () => { await close(); fs.rmSync(profile, { recursive: true, force: true }); };
  return browser;
}
