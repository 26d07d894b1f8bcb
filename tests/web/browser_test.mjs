// The browser build played in headless Chromium (Debian's, found on PATH) with touch emulation: the
// page loads, the splash screen and the menu show, the sound switch and the back key work, a hidden
// page is the game's background, a level unlocked by its video stays unlocked after a reload (and
// after a second tab of the game, opened before the unlock, writes its settings back), and
// level 1 is played with touches to the eating table, where a bite changes the picture. The page
// installs as an app: Chromium reads its manifest without errors and finds it installable, its service
// worker keeps every file of the site, and offline a reload still reaches the menu and plays level 1
// through frying; a new build's worker replaces the old cache. The page asks for nothing but the
// site's own files.
//
// Touches are real browser input (Chrome DevTools touch events on the canvas). The test's own taps
// aim at controls the page reports (pp_probe); for the stations, the game's autoplay bot chooses
// the touches and the page hands them over instead of delivering them (?bot=1), so they go through
// the browser like a finger's. Every wait is for a state of the game, with a limit that fails.
//
// Run: bash tools/web.sh --test (or PP_WEB_SITE=<site folder> node tests/web/browser_test.mjs).
import { test } from "node:test";
import assert from "node:assert/strict";
import crypto from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";

import { findOnPath } from "./page_support.mjs";

const site = process.env.PP_WEB_SITE || path.resolve("build/web/site");
const shots = process.env.PP_WEB_SHOTS || path.join(site, "..", "shots");
const viewport = { width: 390, height: 650 };  // a phone in portrait, 3:5


// A static server for the site folder on 127.0.0.1, as an ordinary one answers: each file with its
// ETag, kept by the browser but revalidated ("no-cache"), 304 for a copy that is still current. It
// counts the bytes of the bodies it sends. `overrides` maps an address path to the body served
// instead of the file (a new build's service worker). With `bytesPerSecond` every body shares one
// link of that speed, sent in small slices.
function serve(folder, { bytesPerSecond = 0 } = {}) {
  const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                  ".data": "application/octet-stream", ".png": "image/png",
                  ".webmanifest": "application/manifest+json" };
  const served = { bytes: 0, overrides: {}, paths: [], notModified: 0 };
  let linkFreeAt = 0;  // when the throttled link has sent what it was given
  const send = (res, body) => {
    if (!bytesPerSecond) return res.end(body);
    const slice = 4096;
    const next = (offset) => {
      if (offset >= body.length) return res.end();
      const part = body.subarray(offset, offset + slice);
      const now = Date.now();
      linkFreeAt = Math.max(linkFreeAt, now) + (part.length * 1000) / bytesPerSecond;
      res.write(part);
      setTimeout(() => next(offset + slice), Math.max(0, linkFreeAt - now));
    };
    next(0);
  };
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = path.join(folder, name === "/" ? "index.html" : name);
    if (!file.startsWith(folder) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    const body = served.overrides[name] || fs.readFileSync(file);
    const etag = `"${crypto.createHash("sha256").update(body).digest("hex").slice(0, 20)}"`;
    served.paths.push(name);
    const headers = { "Content-Type": types[path.extname(file)] || "application/octet-stream",
                      "Cache-Control": "no-cache", ETag: etag };
    if (req.headers["if-none-match"] === etag) {
      served.notModified++;
      res.writeHead(304, headers).end();
      return;
    }
    served.bytes += body.length;
    res.writeHead(200, { ...headers, "Content-Length": body.length });
    send(res, body);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve({ server, served })));
}

// A list of the site's worker, less the site's root address: FILES, what it keeps from its
// install on, or ON_DEMAND, what it keeps once a page has fetched it (the double set).
function workerList(folder, name = "FILES") {
  const sw = fs.readFileSync(path.join(folder, "sw.js"), "utf8");
  const m = new RegExp(`const ${name} = (\\[[^\\]]*\\]);`).exec(sw);
  assert.ok(m, `sw.js has no list ${name}`);
  return JSON.parse(m[1]).filter((f) => f !== "./");
}
const doubleSet = ["pan-and-plate-2x.data", "pan-and-plate-2x.js"];

// Debian's Chromium, headless, in a new empty profile; the sandbox is kept unless we run as root.
async function launch(options) {
  const executablePath = findOnPath(["chromium", "chromium-browser"]);
  assert.ok(executablePath, "no chromium on PATH (apt-get install chromium)");
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "pan-and-plate-chromium-"));
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath, headless: true, hasTouch: true, isMobile: true, chromiumSandbox: process.getuid?.() !== 0,
    args: ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync",
           // WebGL on the CPU: headless machines have no GPU.
           "--use-angle=swiftshader", "--enable-unsafe-swiftshader"],
    ...options,
  });
  // The pixels of a picture as the page decodes it (an ImageData), for the tests' own looks.
  await context.addInitScript(() => {
    window.testPixels = async (src) => {
      const img = new Image();
      img.src = src;
      await img.decode();
      const c = document.createElement("canvas");
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext("2d");
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, c.width, c.height);
    };
  });
  const close = async () => {
    await context.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  };
  return { context, close };
}

// What the tests do with a running game: read it (pp_probe), wait for its states, tap its controls
// and play the bot's touches (?bot=1) through the browser.
function driver(page, cdp, botLines) {
  const probe = async () => JSON.parse(await page.evaluate(() => (window.Module && Module.ppProbe ? Module.ppProbe() : "{}")));
  // Waits until `cond(probe)` holds; fails naming `what` after `limitMs`.
  const until = async (what, cond, limitMs = 30_000) => {
    const end = Date.now() + limitMs;
    let p = {};
    while (Date.now() < end) {
      p = await probe();
      if (p.running && (await cond(p))) return p;
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
    }
    assert.fail(`waited ${limitMs / 1000} s for ${what}; the game showed ${JSON.stringify(p).slice(0, 400)}`);
  };
  const afterFrames = async (n) => {
    const f0 = (await probe()).frames;
    return until(`${n} frames`, (p) => p.frames >= f0 + n);
  };
  const canvasBox = async () => page.locator("#canvas").boundingBox();
  const tap = async (target) => {
    assert.ok(target && target.shown, `nothing to tap: ${JSON.stringify(target)}`);
    const box = await canvasBox();
    await page.touchscreen.tap(box.x + target.x, box.y + target.y);
  };
  // Plays the bot's touches and back keys (?bot=1) through the browser until `cond` holds; `seen`
  // collects the screens passed. Fingers stay down from one call to the next (cleared on a reload).
  const active = new Map();  // relayed finger id -> point
  const relayUntil = async (what, cond, limitMs, seen = []) => {
    const box = await canvasBox();
    const end = Date.now() + limitMs;
    while (Date.now() < end) {
      const events = await page.evaluate(() => Module.ppRelayed());
      for (const e of events) {
        if (e.kind === "back") {
          await page.keyboard.press("Escape");
          continue;
        }
        const point = { x: box.x + e.x, y: box.y + e.y, id: e.id };
        const type = { down: "touchStart", move: "touchMove", up: "touchEnd", cancel: "touchCancel" }[e.kind];
        if (e.kind === "down" || e.kind === "move") active.set(e.id, point);
        else active.delete(e.id);
        // Ends carry no points; a finger lifted while others stay is a move of those that stay.
        const rest = [...active.values()];
        if (type === "touchEnd" || type === "touchCancel")
          await cdp.send("Input.dispatchTouchEvent", rest.length ? { type: "touchMove", touchPoints: rest } : { type, touchPoints: [] });
        else await cdp.send("Input.dispatchTouchEvent", { type, touchPoints: rest });
      }
      const p = await probe();
      if (p.screen && seen[seen.length - 1] !== p.screen) seen.push(p.screen);
      assert.ok(p.bot !== "over" || p.botStatus === 0, `the bot gave up on ${p.screen}: ${botLines.join(" / ")}`);
      if (await cond(p)) return p;
      if (!events.length) await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
    }
    assert.fail(`touches did not get to ${what} within ${limitMs / 1000} s; screens: ${seen.join(" > ")}`);
  };
  // Hides the page or shows it again, as switching tabs or apps does.
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
  return { probe, until, afterFrames, canvasBox, tap, relayUntil, active, setHidden };
}

test("the game in a phone's browser", { timeout: 600_000 }, async (t) => {
  assert.ok(fs.existsSync(path.join(site, "index.html")), `no built site in ${site} (bash tools/web.sh)`);
  fs.mkdirSync(shots, { recursive: true });
  const { server, served } = await serve(path.resolve(site));
  const base = `http://127.0.0.1:${server.address().port}/index.html`;
  const { context, close } = await launch({ viewport, deviceScaleFactor: 2 });
  const page = context.pages()[0] || (await context.newPage());
  const problems = [];
  page.on("pageerror", (e) => problems.push(e.message));
  const botLines = [];
  page.on("console", (m) => {
    if (m.type() === "error") problems.push(m.text());
    if (/^(autoplay|web):/.test(m.text())) botLines.push(m.text());
  });
  const cdp = await context.newCDPSession(page);
  // Every address the page and its worker ask for; only the site's own may appear.
  const requested = new Set();
  context.on("request", (r) => requested.add(r.url()));
  const siteFiles = fs.readdirSync(site).filter((f) => fs.statSync(path.join(site, f)).isFile()).sort();

  const workerFiles = workerList(site);
  const { probe, until, afterFrames, canvasBox, tap, relayUntil, active, setHidden } = driver(page, cdp, botLines);
  const shot = async (name, clip) => page.screenshot({ path: path.join(shots, `${name}.png`), clip });
  const gain = () => page.evaluate(() => Module.ppAudio && Module.ppAudio.musicGain.gain.value);
  const stored = () => page.evaluate(() => Module.ppSyncs);
  const audioState = () => page.evaluate(() => Module.ppAudio.ctx.state);

  try {
    await t.test("the page loads and draws its first frame", async () => {
      const started = Date.now();
      await page.goto(base);
      await until("the first frame", (p) => p.frames > 0, 60_000);
      const firstFrame = await page.evaluate(() => window.ppFirstFrame);
      const sizes = siteFiles.map((f) => [f, fs.statSync(path.join(site, f)).size]);
      const total = sizes.reduce((s, [, n]) => s + n, 0);
      // What a first visit downloads: the page's files and the worker that keeps them (the icons
      // only an installing launcher asks for stay on the server, and this window, shown at about
      // its pictures' size, takes no double set).
      assert.equal(await page.evaluate(() => window.ppPictureSet), 1);
      assert.deepEqual(served.paths.filter((f) => doubleSet.includes(f.slice(1))), [], "a single-set window fetched the double set");
      const visit = sizes.filter(([f]) => f === "sw.js" || workerFiles.includes(f)).reduce((s, [, n]) => s + n, 0);
      t.diagnostic(`site ${(total / 1e6).toFixed(2)} MB, ${(visit / 1e6).toFixed(2)} MB of it for a visit ` +
                   `(${sizes.map(([f, n]) => `${f} ${(n / 1e3).toFixed(0)} kB`).join(", ")})`);
      t.diagnostic(`served ${(served.bytes / 1e6).toFixed(2)} MB; first frame ${firstFrame.toFixed(0)} ms after navigation ` +
                   `(${Date.now() - started} ms wall)`);
      // Every first visit downloads all of it. The budget was 70 % of the 5,256,323 bytes the site
      // once weighed (3,679,426); since then every visit also takes the bands' painted strips (540 kB:
      // almost every phone and tablet shows a band) and the parental gate's ten languages (259 kB),
      // so it is that figure and those two, and not a byte more.
      assert.ok(visit <= 4_480_000, `a visit downloads ${visit} bytes, over its budget of 4,480,000`);
      const p = await probe();
      assert.equal(p.audio, "webaudio");
      // Filling the phone's screen, with the page itself neither scrolling nor zooming.
      const box = await canvasBox();
      assert.deepEqual([Math.round(box.width), Math.round(box.height)], [viewport.width, viewport.height]);
      const css = await page.evaluate(() => [getComputedStyle(document.body).touchAction,
                                             getComputedStyle(document.getElementById("canvas")).touchAction,
                                             document.querySelector("meta[name=viewport]").content]);
      assert.equal(css[0], "none");
      assert.equal(css[1], "none");
      assert.match(css[2], /user-scalable=no/);
    });

    await t.test("the page installs as an app: its manifest read without errors, every file kept by its worker", async () => {
      // The worker takes the page over once it has kept the whole site.
      await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller, null,
                                 { timeout: 60_000 });
      const kept = await page.evaluate(async () => {
        const keys = await caches.keys();
        const cache = await caches.open(keys[0]);
        return { keys, paths: (await cache.keys()).map((r) => new URL(r.url).pathname) };
      });
      assert.equal(kept.keys.length, 1, `caches: ${kept.keys}`);
      assert.match(kept.keys[0], /^pan-and-plate-[0-9a-f]{16}$/);
      assert.deepEqual(kept.paths.sort(), ["/", ...workerFiles.map((f) => `/${f}`)].sort());
      // Whatever the page asked for is kept for offline; what is not kept is only for installing.
      const asked = [...new Set(served.paths)].filter((f) => f !== "/sw.js" && f !== "/");
      assert.deepEqual(asked.filter((f) => !kept.paths.includes(f)), [], "files the page asks for are not kept");
      for (const f of siteFiles.filter((f) => f !== "sw.js" && !workerFiles.includes(f) && !doubleSet.includes(f)))
        assert.match(f, /^(icon-.*|apple-touch-icon)\.png$/, `the worker does not keep ${f}`);
      // The double set is kept only where a page fetched it, never taken on install; the picture
      // set's chooser is a file of the page like any other.
      assert.deepEqual(workerList(site, "ON_DEMAND").sort(), doubleSet);
      assert.ok(workerFiles.includes("density.js"), `the worker's files: ${workerFiles.join(" ")}`);
      // What DevTools' application panel shows: the manifest as Chromium parsed it, and what keeps
      // the page from being installed (nothing).
      const manifest = await cdp.send("Page.getAppManifest");
      assert.deepEqual(manifest.errors, [], `manifest errors: ${JSON.stringify(manifest.errors)}`);
      assert.match(manifest.url, /\/manifest\.webmanifest$/);
      const data = JSON.parse(manifest.data);
      assert.equal(data.name, "Pan & Plate");
      assert.equal(data.display, "standalone");
      assert.equal(data.orientation, "portrait");
      assert.match(data.theme_color, /^#[0-9a-f]{6}$/i);
      assert.deepEqual(data.icons.map((i) => `${i.sizes} ${i.purpose}`), ["192x192 any", "512x512 any", "512x512 maskable"]);
      for (const icon of data.icons) assert.ok(siteFiles.includes(icon.src), `no icon file ${icon.src}`);
      const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
      assert.deepEqual(installabilityErrors, [], `not installable: ${JSON.stringify(installabilityErrors)}`);
    });

    await t.test("the splash screen, then the menu", async () => {
      await until("the splash screen", (p) => p.screen === "SplashScreen", 10_000);
      await afterFrames(30);
      await shot("splash");
      await until("the menu, ready", (p) => p.screen === "MainScreen" && !p.busy && p.targets.play?.shown, 30_000);
      await afterFrames(150);  // the title's flourish
      await shot("menu");
    });

    await t.test("the sound switch silences the browser's audio and brings it back", async () => {
      const before = await probe();
      assert.equal(before.music, 1);
      const icon = { x: (await canvasBox()).x + before.targets.sound.x - 40, y: before.targets.sound.y - 40, width: 80, height: 80 };
      const on = await page.screenshot({ clip: icon });
      await tap(before.targets.sound);
      await until("the sound to be off", (p) => p.music === 0 && p.effects === 0, 5_000);
      assert.equal(await gain(), 0);
      await afterFrames(40);
      assert.notDeepEqual(await page.screenshot({ clip: icon }), on, "the switch looks the same");
      // The touch was the gesture the browser waits for before it plays sound.
      await until("the browser's audio to start", async () => (await audioState()) === "running", 5_000);
      await tap((await probe()).targets.sound);
      await until("the sound to be on", (p) => p.music === 1 && p.effects === 1, 5_000);
      assert.equal(await gain(), 1);
    });

    await t.test("the back key: an advertisement request, then the exit popup, then back to the menu", async () => {
      await until("the back key guard to be free", (p) => !p.guard, 5_000);
      await page.keyboard.press("Escape");  // the first asks for an advertisement (none shows in video mode)
      await until("the back key guard", (p) => p.guard, 5_000);
      await until("the back key guard to be free", (p) => !p.guard && !p.ad, 10_000);
      assert.equal((await probe()).popup, false);
      await page.keyboard.press("Backspace");
      await until("the exit popup", (p) => p.popup, 5_000);
      await shot("exit-popup");
      await until("the back key guard to be free", (p) => !p.guard, 5_000);
      await page.keyboard.press("Escape");
      await until("the popup to close", (p) => !p.popup, 5_000);
      assert.equal((await probe()).screen, "MainScreen");
    });

    await t.test("a hidden page is the game's background, visible again its foreground", async () => {
      await setHidden(true);
      try {
        const p = await probe();
        assert.equal(p.background, true);  // at once: a hidden page gets no frames to deliver it in
        assert.equal(p.music, 0);          // the game quiets itself in the background
        assert.equal(await gain(), 0);
      } finally {
        await setHidden(false);
      }
      const p = await until("the foreground", (q) => !q.background, 5_000);
      assert.equal(p.screen, "MainScreen");
      assert.equal(p.music, 1);
      assert.equal(await gain(), 1);
    });

    await t.test("a level unlocked by its video stays unlocked after a reload", async () => {
      // A second tab of the game on the same stored data, opened before the unlock: its own write
      // of the settings afterwards must keep the level open.
      const other = await context.newPage();
      const otherProbe = async () =>
        JSON.parse(await other.evaluate(() => (window.Module && Module.ppProbe ? Module.ppProbe() : "{}")));
      const otherUntil = async (what, cond, limitMs) => {
        const end = Date.now() + limitMs;
        while (Date.now() < end) {
          if (await cond()) return;
          await other.waitForTimeout(100);
        }
        assert.fail(`waited ${limitMs / 1000} s for the other tab's ${what}`);
      };
      await other.goto(`${base}?seed=7`);
      await otherUntil("first frame", async () => (await otherProbe()).frames > 0, 60_000);
      await otherUntil("launch's write-back", () => other.evaluate(() => Module.ppSyncs > 0), 10_000);
      assert.equal((await otherProbe()).level3Open, false);
      await page.bringToFront();

      const start = await probe();
      assert.equal(start.level3Open, false);
      await tap(start.targets.play);
      let p = await until("level selection, ready", (q) => q.screen === "LevelScreen" && !q.busy, 30_000);
      await afterFrames(60);
      const view = await canvasBox();
      const inView = (target) => target.shown && target.x > 0 && target.x < view.width;
      for (let turns = 0; turns < 4 && !inView((await probe()).targets.level3); turns++) {
        await tap((await probe()).targets.next);
        await afterFrames(90);
        await until("level selection, ready", (q) => !q.busy, 10_000);
      }
      p = await probe();
      assert.ok(inView(p.targets.level3), "level 3 is not on show");
      assert.equal(p.targets.badge3.shown, true, "level 3 shows no video badge");
      const syncs = await stored();
      await tap(p.targets.level3);
      await until("the rewarded video", (q) => q.video, 10_000);
      await shot("rewarded-video");
      await until("the video to end and level 3 to open", (q) => !q.video && q.level3Open, 20_000);
      await until("the browser to keep the settings", async () => (await stored()) > syncs, 10_000);
      assert.ok((await stored()) > syncs);

      // The other tab writes its settings back (as after any write of its own): the unlock stays,
      // and that tab now sees it too.
      const otherSyncs = await other.evaluate(() => Module.ppSyncs);
      await other.evaluate(() => Module.ppSyncData());
      await otherUntil("write-back", () => other.evaluate((n) => Module.ppSyncs > n, otherSyncs), 10_000);
      assert.equal((await otherProbe()).level3Open, true, "the other tab's write-back locked level 3 again");
      await other.close();
      await page.bringToFront();

      await page.goto(`${base}?bot=1&seed=5`);
      p = await until("the game after the reload", (q) => q.frames > 0, 60_000);
      assert.equal(p.level3Open, true, "level 3 is locked again after the reload");
    });

    await t.test("touches play level 1 to the eating table, where a bite changes the canvas", async () => {
      const box = await canvasBox();
      const seen = [];
      await relayUntil("the meal served at the eating table", (p) => p.screen === "EatingView" && p.eating, 400_000, seen);
      const stations = seen.filter((s) => s.endsWith("View"));
      assert.deepEqual(stations, ["FryRecipeView", "TosterView", "ColdDrinkView", "EatingView"]);
      await until("the meal to settle", (p) => p.eating, 5_000);
      const plate = (await probe()).targets.plate;
      const clip = { x: box.x + plate.x - 120, y: box.y + plate.y - 90, width: 240, height: 180 };
      const whole = await page.evaluate(() => Module._pp_probe_meal());
      assert.ok(whole > 0, "the meal has no pixels");
      const before = await page.screenshot({ path: path.join(shots, "table-before-bite.png"), clip });
      await shot("table");
      await relayUntil("a bite", async () => (await page.evaluate(() => Module._pp_probe_meal())) < whole, 30_000, seen);
      await afterFrames(20);
      const after = await page.screenshot({ path: path.join(shots, "table-after-bite.png"), clip });
      assert.notDeepEqual(after, before, "the plate looks the same after a bite");
      await shot("table-bitten");
      t.diagnostic(`meal pixels ${whole} -> ${await page.evaluate(() => Module._pp_probe_meal())}; screens: ${seen.join(" > ")}`);
    });

    await t.test("offline, a reload reaches the menu and plays level 1 through frying", async () => {
      const asked = served.paths.length;
      await context.setOffline(true);
      try {
        active.clear();
        await page.goto(`${base}?bot=1&seed=7`);
        await until("the game offline", (q) => q.frames > 0, 60_000);
        const seen = [];
        await relayUntil("the main menu", (q) => q.screen === "MainScreen", 60_000, seen);
        await shot("offline-menu");
        await relayUntil("the toaster, after frying", (q) => q.screen === "TosterView", 300_000, seen);
        assert.ok(seen.includes("FryRecipeView"), `screens: ${seen.join(" > ")}`);
        await shot("offline-toaster");
        t.diagnostic(`offline screens: ${seen.join(" > ")}`);
      } finally {
        await context.setOffline(false);
      }
      // Only the browser's own check for a newer worker, which goes out on every navigation and which
      // the page's offline mode does not cover, may have reached the server.
      const offlineAsks = served.paths.slice(asked).filter((f) => f !== "/sw.js");
      assert.deepEqual(offlineAsks, [], "the page fetched files from the server while offline");
    });

    await t.test("a new build's worker replaces the cache cleanly", async () => {
      const old = (await page.evaluate(() => caches.keys()))[0];
      const sw = fs.readFileSync(path.join(site, "sw.js"), "utf8");
      const next = sw.replace(/const VERSION = "[0-9a-f]+";/, 'const VERSION = "0123456789abcdef";');
      assert.notEqual(next, sw, "sw.js carries no version");
      served.overrides["/sw.js"] = Buffer.from(next);
      await page.goto(base);
      await until("the game", (q) => q.frames > 0, 60_000);
      // The browser looks for a new worker on navigation; it installs, takes over and drops the old cache.
      const end = Date.now() + 60_000;
      let keys = [];
      while (Date.now() < end) {
        keys = await page.evaluate(() => caches.keys());
        if (keys.length === 1 && keys[0] === "pan-and-plate-0123456789abcdef") break;
        await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
      }
      assert.deepEqual(keys, ["pan-and-plate-0123456789abcdef"], `the old cache ${old} was not replaced`);
      const files = await page.evaluate(async () => (await (await caches.open((await caches.keys())[0])).keys()).length);
      assert.equal(files, workerFiles.length + 1, "the new cache does not hold every file");
    });

    const foreign = [...requested].filter((u) => !u.startsWith(new URL(base).origin + "/") && !/^(data|blob):/.test(u));
    assert.deepEqual(foreign, [], "the page asked for addresses outside the site");
    const unknown = [...requested].map((u) => new URL(u)).filter((u) => u.protocol.startsWith("http"))
      .map((u) => u.pathname.slice(1)).filter((f) => f !== "" && !siteFiles.includes(f));
    assert.deepEqual([...new Set(unknown)], [], "the page asked for files the site does not have");

    await t.test("a tall phone and a landscape window: the page filled, the picture whole, the play control live", async () => {
      for (const shape of [{ width: 360, height: 780 }, { width: 800, height: 450 }]) {
        await page.setViewportSize(shape);
        await page.goto(base);
        const p = await until(`the menu at ${shape.width}x${shape.height}`,
                              (q) => q.screen === "MainScreen" && !q.busy && q.targets.play?.shown, 60_000);
        const box = await canvasBox();
        assert.deepEqual([Math.round(box.width), Math.round(box.height)], [shape.width, shape.height]);
        await afterFrames(150);  // the menu takes touches 2 s after it shows
        const picture = await page.screenshot({ path: path.join(shots, `menu-${shape.width}x${shape.height}.png`) });
        // The 3:5 picture, as large as fits and centred; outside it the background goes on: no black.
        const scale = Math.min(shape.width / 600, shape.height / 1000);
        const area = { w: 600 * scale, h: 1000 * scale };
        area.x = (shape.width - area.w) / 2;
        area.y = (shape.height - area.h) / 2;
        const counts = await page.evaluate(async ({ png, area, shape }) => {
          const c = await window.testPixels("data:image/png;base64," + png);
          const k = c.width / shape.width;  // device pixels per CSS pixel
          const px = c.data;
          let band = 0, black = 0;
          for (let y = 0; y < c.height; y++) {
            for (let x = 0; x < c.width; x++) {
              const cx = x / k, cy = y / k;
              if (cx >= area.x - 2 && cx < area.x + area.w + 2 && cy >= area.y - 2 && cy < area.y + area.h + 2) continue;
              band++;
              const i = (y * c.width + x) * 4;
              if (px[i] < 8 && px[i + 1] < 8 && px[i + 2] < 8) black++;
            }
          }
          return { band, black };
        }, { png: picture.toString("base64"), area, shape });
        assert.ok(counts.band > 1000, `no band at ${shape.width}x${shape.height}`);
        assert.equal(counts.black, 0, `black pixels in the bands at ${shape.width}x${shape.height}`);
        await tap(p.targets.play);
        await until(`level selection at ${shape.width}x${shape.height}`, (q) => q.screen === "LevelScreen", 30_000);
        await shot(`levels-${shape.width}x${shape.height}`);
      }
      await page.setViewportSize(viewport);
    });

    assert.deepEqual(problems, [], "the page reported errors");
  } finally {
    await close();
    server.close();
  }
});

// A phone's first visit from an empty profile over a slow link (250 kB/s): the loading view from the
// first paint with its bar moving, never ahead of the bytes, the files its screen needs, the double
// set with them, downloaded once (the worker revalidates what the page fetched), the icons an
// installed app shows, the first tap asking for the whole screen, the audio asleep while hidden,
// the console at each line's level; then level 1's first station played with a resting palm, and
// offline the game drawing again with the double set.
test("a phone's first visit over a slow link", { timeout: 600_000 }, async (t) => {
  assert.ok(fs.existsSync(path.join(site, "index.html")), `no built site in ${site} (bash tools/web.sh)`);
  fs.mkdirSync(shots, { recursive: true });
  const { server, served } = await serve(path.resolve(site), { bytesPerSecond: 250_000 });
  const origin = `http://127.0.0.1:${server.address().port}`;
  const phone = { width: 390, height: 844 };
  const { context, close } = await launch({ viewport: phone, deviceScaleFactor: 3 });
  const page = context.pages()[0] || (await context.newPage());
  const problems = [];
  page.on("pageerror", (e) => problems.push(e.message));
  const consoleLines = [];
  const botLines = [];
  page.on("console", (m) => {
    consoleLines.push({ type: m.type(), text: m.text() });
    // (The palm's cancelled touches included: the runner turns down every touch event but a
    // cancel, which none can turn down and Chromium notes an attempt at as an error.)
    if (m.type() === "error") problems.push(m.text());
    if (/^(autoplay|web):/.test(m.text())) botLines.push(m.text());
  });
  const cdp = await context.newCDPSession(page);
  const { probe, until, canvasBox, relayUntil, setHidden } = driver(page, cdp, botLines);
  const siteFiles = fs.readdirSync(site).filter((f) => fs.statSync(path.join(site, f)).isFile()).sort();
  // The bytes of what this phone's visit needs: the worker, the files it keeps from its install on
  // and the double set (the 3:5 picture shown at 1.5 times its pictures' size).
  const workerFiles = workerList(site);
  const visitFiles = ["sw.js", ...workerFiles, ...doubleSet];
  const bytesOf = (files) => files.reduce((sum, f) => sum + fs.statSync(path.join(site, f)).size, 0);
  const siteBytes = bytesOf(visitFiles);
  const dataBytes = bytesOf(["pan-and-plate.data", "pan-and-plate-2x.data"]);
  // Each step of the loading bar, with the data bytes the page had then.
  await context.addInitScript(() => {
    window.testBar = [];
    new MutationObserver(() => {
      const fill = document.querySelector("#loading .fill");
      const downloads = (window.Module && Module.dataFileDownloads) || {};
      window.testBar.push({ shown: parseFloat(fill.style.width) / 100,
                            loaded: Object.values(downloads).reduce((sum, d) => sum + d.loaded, 0) });
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ["aria-valuenow"] });
  });

  try {
    await t.test("the loading view from the first paint, its bar moving, gone at the first frame", async () => {
      await page.goto(`${origin}/index.html`, { waitUntil: "commit" });
      const paint = await page.waitForFunction(() => {
        const p = performance.getEntriesByName("first-contentful-paint")[0];
        const view = document.getElementById("loading");
        return p && view && { at: p.startTime, shown: getComputedStyle(view).display !== "none" && view.getBoundingClientRect().height > 0 };
      }, null, { timeout: 10_000, polling: 10 }).then((h) => h.jsonValue());
      t.diagnostic(`first paint, the loading view, ${paint.at.toFixed(0)} ms after navigation`);
      assert.ok(paint.shown, "the loading view is not on show at the first paint");
      assert.ok(paint.at <= 300, `the first paint came ${paint.at.toFixed(0)} ms after navigation`);
      await page.screenshot({ path: path.join(shots, "phone-loading.png") });
      // The bar: its share, as the page shows it, rising through values between empty and full.
      const share = () => page.evaluate(() => +document.getElementById("loading").getAttribute("aria-valuenow"));
      const shares = [];
      while (shares.length < 3) {
        const last = shares.length ? shares[shares.length - 1] : 0;
        await page.waitForFunction((n) => +document.getElementById("loading").getAttribute("aria-valuenow") > n,
                                   last, { timeout: 30_000, polling: 50 });
        const now = await share();
        if (now >= 100) break;
        shares.push(now);
      }
      t.diagnostic(`the bar at ${shares.join(" %, ")} % on the way`);
      assert.ok(shares.length >= 2, `the bar did not move on the way: ${shares.join(", ")}`);
      await page.screenshot({ path: path.join(shots, "phone-loading-bar.png") });
      await until("the first frame", (p) => p.frames > 0, 120_000);
      t.diagnostic(`the first frame ${((await page.evaluate(() => window.ppFirstFrame)) / 1000).toFixed(1)} s after navigation`);
      assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("loading")).display), "none");
      // The bar counts both sets' bytes: at no step ahead of the share of them that had arrived.
      assert.equal(await page.evaluate(() => window.ppPictureSet), 2);
      const bar = await page.evaluate(() => window.testBar);
      const ahead = bar.filter((b) => b.shown > b.loaded / dataBytes + 0.001);
      t.diagnostic(`the bar's ${bar.length} steps for ${dataBytes} data bytes; ahead of them: ` +
                   `${ahead.slice(0, 3).map((b) => `${(b.shown * 100).toFixed(1)} % at ${b.loaded}`).join(", ") || "none"}`);
      assert.deepEqual(ahead, [], "the bar ran ahead of the bytes downloaded");
      assert.ok(bar.some((b) => b.shown < 1 && b.loaded > 0), "the bar showed no share of the downloads");
    });

    await t.test("the first visit downloads the site once: the worker revalidates what the page fetched", async () => {
      await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller, null,
                                 { timeout: 120_000 });
      const kept = await page.evaluate(async () => {
        const cache = await caches.open((await caches.keys())[0]);
        return (await cache.keys()).map((r) => new URL(r.url).pathname);
      });
      // Every file the page asked for, the double set with them, kept for offline.
      assert.deepEqual(kept.sort(), ["/", ...visitFiles.filter((f) => f !== "sw.js").map((f) => `/${f}`)].sort(),
                       "the worker's cache does not hold every file");
      const asked = [...new Set(served.paths)].filter((f) => f !== "/sw.js");
      assert.deepEqual(asked.filter((f) => !kept.includes(f)), [], "files the page asks for are not kept");
      t.diagnostic(`served ${(served.bytes / 1e6).toFixed(2)} MB for a visit of ${(siteBytes / 1e6).toFixed(2)} MB with the double set ` +
                   `(${served.paths.length} requests, ${served.notModified} answered "not modified")`);
      assert.ok(served.bytes <= 1.1 * siteBytes, `served ${served.bytes} bytes for a site of ${siteBytes}`);
    });

    await t.test("the icons: 192 and 512 px, a maskable one inside its safe zone, a favicon, an apple-touch-icon", async () => {
      const manifest = await cdp.send("Page.getAppManifest");
      assert.deepEqual(manifest.errors, []);
      const icons = JSON.parse(manifest.data).icons.map((i) => ({ src: i.src, size: +i.sizes.split("x")[0], purpose: i.purpose }));
      const links = await page.evaluate(() => ["icon", "apple-touch-icon"].map((rel) => document.querySelector(`link[rel=${rel}]`)?.getAttribute("href")));
      // Each picture as the browser decodes it: its size, whether it is opaque, and how much of it
      // differs from its corner's colour outside the middle circle of 80 % (a launcher's mask).
      const look = (src) => page.evaluate(async (src) => {
        const c = await window.testPixels(src);
        const px = c.data;
        let clear = 0, outside = 0;
        const r = 0.4 * c.width, mid = c.width / 2;
        for (let y = 0; y < c.height; y++) {
          for (let x = 0; x < c.width; x++) {
            const i = (y * c.width + x) * 4;
            if (px[i + 3] < 255) clear++;
            if (Math.hypot(x + 0.5 - mid, y + 0.5 - mid) > r &&
                [0, 1, 2, 3].some((k) => Math.abs(px[i + k] - px[k]) > 2)) outside++;
          }
        }
        return { width: c.width, height: c.height, clear, outside };
      }, src);
      const maskable = icons.find((i) => i.purpose === "maskable");
      const cases = [
        ...icons.filter((i) => i.purpose === "any").map((i) => ({ src: i.src, size: i.size })),
        { src: maskable?.src, size: 512, opaque: true, safeZone: true },
        { src: links[0], size: 32 },
        { src: links[1], size: 180, opaque: true },
      ];
      assert.deepEqual(icons.filter((i) => i.purpose === "any").map((i) => i.size), [192, 512]);
      for (const c of cases) {
        assert.ok(c.src && siteFiles.includes(c.src), `no icon file ${c.src}`);
        const seen = await look(c.src);
        assert.deepEqual([seen.width, seen.height], [c.size, c.size], c.src);
        if (c.opaque) assert.equal(seen.clear, 0, `${c.src} has clear pixels`);
        if (c.safeZone) assert.equal(seen.outside, 0, `${c.src} draws outside its safe zone`);
      }
    });

    await t.test("the first tap asks for the whole screen; a hidden page's audio sleeps", async () => {
      assert.equal(await page.evaluate(() => !!document.fullscreenElement), false);
      const box = await canvasBox();
      await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height * 0.9);
      await page.waitForFunction(() => !!window.ppFullscreenAsked, null, { timeout: 5_000 });
      const state = () => page.evaluate(() => Module.ppAudio.ctx.state);
      await page.waitForFunction(() => Module.ppAudio.ctx.state === "running", null, { timeout: 5_000 });
      await setHidden(true);
      try {
        await page.waitForFunction(() => Module.ppAudio.ctx.state === "suspended", null, { timeout: 5_000 });
      } finally {
        await setHidden(false);
      }
      await page.waitForFunction(() => Module.ppAudio.ctx.state === "running", null, { timeout: 5_000 });
      assert.equal(await state(), "running");
    });

    await t.test("level 1's first station played with a resting palm, as the installed app; debug lines at the console's debug level", async () => {
      // As the app installed on the home screen runs: the display mode says standalone.
      await page.addInitScript(() => {
        const real = window.matchMedia.bind(window);
        window.matchMedia = (q) => (/display-mode: *standalone/.test(q) ? { ...real(q), matches: true, media: q } : real(q));
      });
      await page.goto(`${origin}/index.html?bot=1&palm=1&seed=3`);
      await until("the game", (p) => p.frames > 0, 60_000);
      const seen = [];
      await relayUntil("the toaster, after frying", (p) => p.screen === "TosterView", 300_000, seen);
      assert.ok(seen.includes("FryRecipeView"), `screens: ${seen.join(" > ")}`);
      await page.screenshot({ path: path.join(shots, "phone-toaster.png") });
      assert.equal(await page.evaluate(() => window.ppFullscreenAsked), undefined, "the installed app asked for full screen");
      const palm = botLines.filter((l) => /palm/.test(l));
      t.diagnostic(`screens: ${seen.join(" > ")}${palm.length ? `; ${palm.join(" / ")}` : ""}`);
      // The engine's touch lines are debug lines: at console.debug, never as warnings.
      const touches = consoleLines.filter((l) => /^pos\[\d+\]=Vec2\(/.test(l.text));
      assert.ok(touches.length > 0, "no touch line reached the console");
      assert.deepEqual([...new Set(touches.map((l) => l.type))], ["debug"]);
      assert.deepEqual(consoleLines.filter((l) => /^D\/main: /.test(l.text)).map((l) => l.type), ["debug", "debug"]);
    });

    await t.test("offline, the phone starts again with the double set from the worker's cache", async () => {
      const asked = served.paths.length;
      await context.setOffline(true);
      try {
        await page.goto(`${origin}/index.html?seed=4`);
        // The game waits for every data package it was given: drawing means the double set loaded.
        await until("the game offline", (p) => p.frames > 10, 60_000);
        assert.equal(await page.evaluate(() => window.ppPictureSet), 2);
      } finally {
        await context.setOffline(false);
      }
      assert.deepEqual(served.paths.slice(asked).filter((f) => f !== "/sw.js"), [], "the page fetched files while offline");
    });
    assert.deepEqual(problems, [], "the page reported errors");
  } finally {
    await close();
    server.close();
  }
});
