// The page downloads only the picture set its canvas needs: a phone of 390 x 844 at device pixel
// ratio 3 (the 3:5 picture shown 1.5 times its size) takes the double set, pan-and-plate-2x.data,
// besides the single one; a 360 x 640 one at ratio 1 only pan-and-plate.data. Either way the game
// starts and draws.
//
// Run: PP_WEB_SITE=<site folder> node tests/web/density_test.mjs (bash tools/web.sh --test runs it).
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";

import { findOnPath } from "./page_support.mjs";

const site = path.resolve(process.env.PP_WEB_SITE || "build/web/site");


// The site's files on 127.0.0.1, recording every path asked for.
function serve(folder) {
  const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };
  const paths = [];
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = path.join(folder, name === "/" ? "index.html" : name);
    paths.push(name);
    if (!file.startsWith(folder) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream",
                         "Cache-Control": "no-store" });
    res.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve({ server, paths })));
}

const cases = [
  { name: "390 x 844 at ratio 3", viewport: { width: 390, height: 844 }, ratio: 3, double: true },
  { name: "360 x 640 at ratio 1", viewport: { width: 360, height: 640 }, ratio: 1, double: false },
];

test("the page downloads the picture set its canvas needs", { timeout: 300_000 }, async (t) => {
  assert.ok(fs.existsSync(path.join(site, "index.html")), `no built site in ${site} (bash tools/web.sh)`);
  assert.ok(fs.existsSync(path.join(site, "pan-and-plate-2x.data")), "the site has no double set");
  const executablePath = findOnPath(["chromium", "chromium-browser"]);
  assert.ok(executablePath, "no chromium on PATH (apt-get install chromium)");
  const browser = await chromium.launch({
    executablePath, headless: true,
    args: ["--disable-gpu", "--no-first-run", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"],
  });
  try {
    for (const c of cases) {
      await t.test(c.name, async () => {
        const { server, paths } = await serve(site);
        // A fresh context each time: no service worker or cache carries one case's files to the next.
        const context = await browser.newContext({ viewport: c.viewport, deviceScaleFactor: c.ratio,
                                                   hasTouch: true, isMobile: true, serviceWorkers: "block" });
        const page = await context.newPage();
        await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
        await page.waitForFunction(
          () => window.Module && Module.ppProbe && JSON.parse(Module.ppProbe()).frames > 10, null,
          { timeout: 120_000 });
        assert.equal(await page.evaluate(() => window.ppPictureSet), c.double ? 2 : 1);
        assert.ok(paths.includes("/pan-and-plate.data"), `the single set: ${paths.join(" ")}`);
        assert.equal(paths.includes("/pan-and-plate-2x.data"), c.double, `asked for: ${paths.join(" ")}`);
        await context.close();
        server.close();
      });
    }
  } finally {
    await browser.close();
  }
});
