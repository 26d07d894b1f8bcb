// An unlock in the browser survives a reload made right after it: the page reloads in the same
// task that unlocked level 3 (0 ms after), ten times over, and the level is open after every
// reload. The file's copy reaches IndexedDB only some milliseconds later; what keeps the unlock is
// the store's quick journal in localStorage. The page also asks once for persistent storage.
//   PP_WEB_SITE=build/web/site node tests/web/unlock_reload_test.mjs   (bash tools/web.sh builds it)
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import test from "node:test";

import { chromium } from "playwright-core";

import { findOnPath } from "./page_support.mjs";

const site = path.resolve(process.env.PP_WEB_SITE || "build/web/site");
const kRounds = 10;


function serve(folder) {
  const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                  ".data": "application/octet-stream", ".png": "image/png",
                  ".webmanifest": "application/manifest+json" };
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = path.join(folder, name === "/" ? "index.html" : name);
    if (!file.startsWith(folder) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream",
                         "Cache-Control": "no-store" });
    res.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

test("an unlock survives a reload right after it", { timeout: 600_000 }, async () => {
  assert.ok(fs.existsSync(path.join(site, "index.html")), `no built site in ${site} (bash tools/web.sh)`);
  const executablePath = findOnPath(["chromium", "chromium-browser"]);
  assert.ok(executablePath, "no chromium on PATH (apt-get install chromium)");
  const server = await serve(site);
  const base = `http://127.0.0.1:${server.address().port}/index.html?seed=3`;
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "pan-and-plate-reload-"));
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath, headless: true, viewport: { width: 390, height: 650 }, hasTouch: true, isMobile: true,
    args: ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update",
           "--disable-sync", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"],
  });
  // Counts the page's requests for persistent storage, at every load.
  await context.addInitScript(() => {
    window.ppPersistAsks = 0;
    if (navigator.storage && navigator.storage.persist) {
      const ask = navigator.storage.persist.bind(navigator.storage);
      navigator.storage.persist = () => {
        window.ppPersistAsks++;
        return ask();
      };
    }
  });
  try {
    const page = context.pages()[0] || (await context.newPage());
    const problems = [];
    page.on("pageerror", (e) => problems.push(e.message));
    const probe = async () => {
      try {
        return JSON.parse(await page.evaluate(() => (window.Module && Module.ppProbe ? Module.ppProbe() : "{}")));
      } catch {
        return {};  // the page is between two documents
      }
    };
    const until = async (what, cond, limitMs = 60_000) => {
      const end = Date.now() + limitMs;
      let p = {};
      while (Date.now() < end) {
        p = await probe();
        if (p.running && p.frames > 0 && (await cond(p))) return p;
        await new Promise((r) => setTimeout(r, 50));
      }
      assert.fail(`waited ${limitMs / 1000} s for ${what}; the game showed ${JSON.stringify(p).slice(0, 300)}`);
    };
    const setLevel3 = (open) =>
      page.evaluate((v) => Module.ccall("pp_store_set_bool", null, ["string", "number"], ["isLevel3_Open", v]),
                    open ? 1 : 0);
    const syncs = () => page.evaluate(() => Module.ppSyncs);

    await page.goto(base);
    await until("the first frame", () => true);
    let kept = 0;
    for (let round = 1; round <= kRounds; round++) {
      // Locked again, and the browser has kept that, before the next unlock.
      const before = await syncs();
      await setLevel3(false);
      await until("level 3 locked and kept", async (p) => !p.level3Open && (await syncs()) > before, 10_000);
      // The unlock and the reload in one task: nothing of the page runs between them. The old
      // document is marked, so that only the reloaded one is read.
      const loaded = page.waitForEvent("load");
      await page.evaluate(() => {
        window.ppBeforeReload = true;
        Module.ccall("pp_store_set_bool", null, ["string", "number"], ["isLevel3_Open", 1]);
        location.reload();
      }).catch(() => {});
      await loaded;
      const p = await until("the game after the reload", async () => {
        try {
          return await page.evaluate(() => !window.ppBeforeReload);
        } catch {
          return false;
        }
      });
      kept += p.level3Open ? 1 : 0;
      console.log(`round ${round}: level 3 ${p.level3Open ? "kept" : "LOST"} after a reload 0 ms after the unlock`);
    }
    console.log(`unlock kept in ${kept} of ${kRounds} reloads made 0 ms after it`);
    assert.equal(kept, kRounds);
    assert.ok((await page.evaluate(() => window.ppPersistAsks)) >= 1, "persistent storage was never asked for");
    assert.equal(await page.evaluate(() => Module.ppPersistAsked === true), true);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
    server.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  }
});
