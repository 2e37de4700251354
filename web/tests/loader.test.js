// The page unpacks its own WebAssembly (DecompressionStream): where that
// cannot be done, the page says so on the page instead of staying blank.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { launch, networkRequests, pagePath } from "./harness.js";

let chrome, dir;
before(async () => { dir = mkdtempSync(join(tmpdir(), "syntorx-loader-")); chrome = await launch(); });
after(async () => { if (chrome) await chrome.close(); if (dir) rmSync(dir, { recursive: true, force: true }); });

// The same page with one character of its packed program changed.
function damagedPage() {
  const html = readFileSync(pagePath, "latin1");
  const at = html.indexOf('id="modulecode">') + 40000;
  const path = join(dir, "damaged.html");
  writeFileSync(path, html.slice(0, at) + (html[at] === "A" ? "B" : "A") + html.slice(at + 1), "latin1");
  return path;
}

const cases = [
  { what: "a browser without DecompressionStream", page: () => pagePath,
    setup: () => { delete window.DecompressionStream; },
    says: /^This browser cannot start the page: it has no DecompressionStream, .* Open the page in a current Chromium, Firefox or Safari\.$/ },
  { what: "a damaged page", page: damagedPage, setup: () => {},
    says: /^The page could not start: its program does not unpack \(the file is damaged or incomplete\)\.$/ },
];

for (const c of cases) {
  test(`${c.what}: the page says it cannot start`, async () => {
    const page = await chrome.browser.newPage();
    const requests = [], errors = [];
    page.on("request", (r) => requests.push(r.url()));
    page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
    await page.evaluateOnNewDocument(c.setup);
    const url = pathToFileURL(c.page()).href;
    await page.goto(url, { waitUntil: "load" });
    await page.waitForFunction(() => document.querySelector("#messages [role=alert]"), { timeout: 60000 });
    assert.match(await page.$eval("#messages [role=alert]", (p) => p.textContent), c.says);
    assert.equal(await page.evaluate(() => window.syntorx.ready), false);
    assert.equal(errors.length, 1, errors.join("\n"));
    assert.deepEqual(networkRequests({ requests, self: url }), []);
    await page.close();
  });
}
