// The web build in a real browser: Debian's chromium under a phone's screen (390x844 at device
// pixel ratio 3, touch) on SwiftShader, the page served from 127.0.0.1 by the test itself.
// What the game does is read from its trace on the console (?trace=-), not from pixels.
//
//   node --test tests/web/        (after cmake --build --preset web)
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launch, PHONE_PORTRAIT } from "./browser.mjs";
import { startServer } from "../../web/serve.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const site = process.env.GUNSIGHT_WEB_SITE || path.join(here, "..", "..", "build", "web", "site");
// Generous: SwiftShader on a loaded two-core machine draws a phone's screen slowly, and the
// game's clock is the real one in the page.
const WAIT_MS = 90000;

let browser, server, faults = new Map();
let base;

before(async () => {
  server = await startServer({ root: site, fault: (rel) => faults.get(rel) || null });
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await launch({ gl: "swiftshader" });
});

after(async () => {
  await browser?.close();
  await new Promise((resolve) => server ? server.close(resolve) : resolve());
});

// A page in a browser context of its own (its own IndexedDB), its console kept line by line.
async function openPage(context, query = "", viewport = PHONE_PORTRAIT) {
  const page = await context.newPage();
  await page.emulate({ viewport, userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) Mobile" });
  const game = { page, lines: [], errors: [] };
  page.on("console", (m) => game.lines.push(m.text()));
  page.on("pageerror", (e) => game.errors.push(e.message));
  await page.goto(base + "?trace=-" + query, { waitUntil: "load" });
  return game;
}

// The trace's lines from `from` on, as objects.
function events(game, from = 0) {
  const out = [];
  for (const line of game.lines.slice(from)) {
    if (!line.startsWith("{")) continue;
    try { out.push(JSON.parse(line)); } catch { /* a log line that only looks like JSON */ }
  }
  return out;
}

async function waitFor(game, what, predicate, from = 0, ms = WAIT_MS) {
  const start = Date.now();
  for (;;) {
    const hit = events(game, from).find(predicate);
    if (hit) return hit;
    if (Date.now() - start > ms) {
      const tail = game.lines.slice(-15).join("\n");
      assert.fail(`${what}: not seen in ${ms / 1000} s; the page's last lines:\n${tail}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

const scene = (name) => (e) => e.ev === "scene" && e.name === name;

async function pose(game, objectPath) {
  const from = game.lines.length;
  await game.page.evaluate((p) => Module.ccall("gunsight_pose", null, ["string"], [p]), objectPath);
  return waitFor(game, `pose of ${objectPath}`, (e) => e.pose === objectPath, from, 10000);
}

async function prefs(game) {
  const from = game.lines.length;
  await game.page.evaluate(() => Module.ccall("gunsight_prefs", null, [], []));
  return (await waitFor(game, "stored settings", (e) => e.prefs !== undefined, from, 10000)).prefs;
}

async function click(game, objectPath) {
  await game.page.evaluate((p) => Module.ccall("gunsight_click", null, ["string"], [p]), objectPath);
}

// Raw touch events through the DevTools protocol, as a finger gives them.
async function finger(page) {
  const cdp = await page.createCDPSession();
  const send = (type, x, y) => cdp.send("Input.dispatchTouchEvent",
    { type, touchPoints: type === "touchEnd" ? [] : [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }] });
  return {
    down: (x, y) => send("touchStart", x, y),
    move: (x, y) => send("touchMove", x, y),
    up: () => send("touchEnd"),
  };
}

// Heading in degrees, -180 to 180.
const heading = (p) => ((p.euler[1] + 540) % 360) - 180;

test("the page reaches the first level, a tap opens its gate and a drag turns the aircraft", async () => {
  const context = await browser.createBrowserContext();
  try {
    const game = await openPage(context);
    await waitFor(game, "splash", scene("Splash"));
    await waitFor(game, "loading screen", scene("Loading"));
    const level = await waitFor(game, "first level", scene("GameAir"));
    const seen = game.lines.length;

    // The gate covers the screen; the tap reloads the level with the gate open.
    await game.page.touchscreen.tap(195, 422);
    await waitFor(game, "the level started by the tap", (e) => scene("GameAir")(e) && e.f > level.f, 0);
    await waitFor(game, "the first enemy", (e) => e.ev === "spawn" && /^EnemyPlane\//.test(e.template), seen);

    const start = await pose(game, "PlayerPlane");
    assert.ok(start.pos, "the aircraft is in the scene");
    const touch = await finger(game.page);
    await touch.down(195, 600);
    for (let i = 1; i <= 25; ++i) {
      await touch.move(195 + i * 6, 600);
      await new Promise((resolve) => setTimeout(resolve, 40));
    }
    await new Promise((resolve) => setTimeout(resolve, 800));
    const turned = await pose(game, "PlayerPlane");
    await touch.up();
    const turn = heading(turned) - heading(start);
    assert.ok(turn > 5, `a drag to the right turns the aircraft to the right (heading ${heading(start).toFixed(1)}° to ${heading(turned).toFixed(1)}°)`);
    assert.deepEqual(game.errors, []);
  } finally {
    await context.close();
  }
});

test("a won level's next button loads the next level, and a reload keeps the level and the language", async () => {
  const context = await browser.createBrowserContext();
  try {
    // The autopilot plays and presses the end dialog's buttons through the same touches a
    // player gives; a small screen keeps SwiftShader quick.
    const small = { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
    const game = await openPage(context, "&autopilot", small);
    await waitFor(game, "first level", scene("GameAir"));
    await waitFor(game, "the level started", (e) => e.ev === "spawn" && /^EnemyPlane\//.test(e.template));
    // The browser's back gesture opens the pause panel, whose language button switches to
    // Chinese; Resume plays on.
    let from = game.lines.length;
    await game.page.evaluate(() => history.back());
    await waitFor(game, "the pause panel", (e) => e.ev === "timescale" && e.value === 0, from);
    await click(game, "DialogPause/Panel/Settings/Language");
    await waitFor(game, "the language stored", (e) => e.ev === "pref" && e.key === "Localization_lan", from);
    await click(game, "DialogPause/Panel/Resume");
    await waitFor(game, "the level resumed", (e) => e.ev === "timescale" && e.value === 1, from);

    await waitFor(game, "the level won", (e) => e.ev === "analytics" && e.kind === "progression" &&
      e.status === "Complete", 0, 240000);
    await waitFor(game, "the next level after the win dialog", scene("GameLand"), 0, 60000);
    const stored = await prefs(game);
    assert.ok(stored.current_level >= 1, `the won level is stored: ${JSON.stringify(stored)}`);

    // Back from the start: the store comes out of IndexedDB.
    await game.page.close();
    const reloaded = await openPage(context, "", small);
    await waitFor(reloaded, "the stored level after a reload", scene("GameLand"));
    assert.equal(events(reloaded).some(scene("GameAir")), false, "the first level is not played again");
    const again = await prefs(reloaded);
    assert.equal(again.current_level, stored.current_level);
    assert.equal(again.Localization_lan, stored.Localization_lan);
    assert.notEqual(again.Localization_lan, undefined);
  } finally {
    await context.close();
  }
});

test("hiding the page pauses the level and showing it resumes", async () => {
  const context = await browser.createBrowserContext();
  try {
    const game = await openPage(context, "&scene=GameAir");
    await waitFor(game, "the level", scene("GameAir"));
    await game.page.touchscreen.tap(195, 422);
    await waitFor(game, "the level started", (e) => e.ev === "spawn", 0);
    const setHidden = (hidden) => game.page.evaluate((h) => {
      Object.defineProperty(document, "hidden", { value: h, configurable: true });
      Object.defineProperty(document, "visibilityState", { value: h ? "hidden" : "visible", configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
    const beforeHide = game.lines.length;
    await setHidden(true);
    const paused = await waitFor(game, "the game paused", (e) => e.ev === "timescale" && e.value === 0, beforeHide);
    await new Promise((resolve) => setTimeout(resolve, 1500));
    // No game time passes while hidden.
    const hiddenFrames = events(game, beforeHide).filter((e) => e.t > paused.t + 1e-6);
    assert.deepEqual(hiddenFrames, [], "nothing happens in the game while the page is hidden");
    const beforeShow = game.lines.length;
    await setHidden(false);
    // The frames run again, on a real clock that counted the absence (the ad policy's check
    // for a long absence is the first thing the game logs on its return).
    const back = await waitFor(game, "the return to the page", (e) => e.rt !== undefined, beforeShow);
    assert.ok(back.rt - paused.rt >= 1.4, `the real clock counted the absence (${(back.rt - paused.rt).toFixed(2)} s)`);
    await click(game, "DialogPause/Panel/Resume");
    await waitFor(game, "the level resumed", (e) => e.ev === "timescale" && e.value === 1, beforeShow);
  } finally {
    await context.close();
  }
});

test("a missing or broken file gives a clear message, not a blank page", async () => {
  for (const [file, fault] of [["/gunsight.data", "missing"], ["/gunsight.wasm", "broken"], ["/gunsight.js", "missing"]]) {
    faults = new Map([[file, fault]]);
    const context = await browser.createBrowserContext();
    try {
      const game = await openPage(context);
      await game.page.waitForSelector("#message.shown", { timeout: 30000 });
      const text = await game.page.$eval("#message-text", (e) => e.textContent);
      assert.match(text, /could not (load|start)/, `${file} ${fault}: ${text}`);
    } finally {
      await context.close();
      faults = new Map();
    }
  }
});
