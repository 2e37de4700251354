// CHIRP's files as CHIRP users have them: exports with rows the radio
// cannot hold, more than 32 rows, pasted rows of CHIRP's 14 columns.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launch, openPage, pick } from "./harness.js";

let dir, chrome, page;
before(async () => {
  dir = mkdtempSync(join(tmpdir(), "syntorx-chirp-"));
  chrome = await launch();
  ({ page } = await openPage(chrome.browser));
});
after(async () => {
  if (chrome) await chrome.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

const state = () => page.evaluate(() => window.syntorx.state());
const messages = () => page.$$eval("#messages p", (ps) => ps.map((p) => p.textContent));
const header = "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,TStep,Skip,Comment";
// n rows from 146.000 MHz up in 15 kHz steps, some replaced by `odd`.
function chirpExport(n, odd = {}) {
  const rows = Array.from({ length: n }, (_, i) => odd[i] ? `${i},${odd[i]}` :
    `${i},N${i},${(146 + 0.015 * i).toFixed(6)},,0.000000,,88.5,88.5,023,NN,FM,5.00,,`);
  return [header, ...rows, ""].join("\r\n");
}
async function openText(name, text) {
  writeFileSync(join(dir, name), text);
  await page.evaluate(() => { window.confirm = () => true; document.querySelector("#messages").textContent = ""; });
  await pick(page, "#open", join(dir, name));
  await page.waitForFunction(() => /\S/.test(document.querySelector("#messages").textContent), { timeout: 30000 });
}
async function saveAs(format) {
  await page.select("#saveformat", format);
  await page.evaluate(() => { window.syntorx.lastSave = null; });
  await page.click("#save");
  await page.waitForFunction(() => window.syntorx.lastSave, { timeout: 30000 });
  return page.evaluate(() => window.syntorx.lastSave.ok);
}

test("a CHIRP export with a DCS row, a UHF row and a receive-only row opens with the rest, each left out named", async () => {
  await openText("export.csv", chirpExport(8, {
    1: "DCS,146.520000,,0.000000,DTCS,88.5,88.5,023,NN,FM,5.00,,",
    2: "UHF,446.000000,,0.000000,,88.5,88.5,023,NN,FM,5.00,,",
    3: "RXO,146.600000,off,0.000000,,88.5,88.5,023,NN,FM,5.00,," }));
  const s = await state();
  assert.equal(s.name, "export.csv");
  assert.equal(s.modes, 5);
  assert.ok(s.rows.every((r) => !r.why), "every row opened is editable");
  const said = (await messages()).join("\n");
  for (const row of ["row 3 (Location 1, DCS) left out", "row 4 (Location 2, UHF) left out", "row 5 (Location 3, RXO) left out"])
    assert.ok(said.includes(row), `${row} in ${said}`);
  assert.doesNotMatch(said, /--skip-bad/);
  for (const f of ["raw", "hex", "image", "image-hex", "2bi", "csv"]) assert.equal(await saveAs(f), true, f);
});

test("a CHIRP export of more than 32 rows asks which 32 to open", async () => {
  await openText("big.csv", chirpExport(40, { 5: "DCS,146.520000,,0.000000,DTCS,88.5,88.5,023,NN,FM,5.00,," }));
  assert.equal(await page.$eval("#choose", (e) => e.hidden), false);
  assert.equal(await page.$eval("#choosecount", (e) => e.textContent), "32 of 32 modes chosen");
  // The DCS row cannot be ticked; untick the first row, tick the last.
  assert.equal(await page.$eval('#chooserows input[data-row="7"]', (c) => c.disabled), true);
  await page.click('#chooserows input[data-row="2"]');
  await page.click('#chooserows input[data-row="41"]');
  assert.equal(await page.$eval("#choosecount", (e) => e.textContent), "32 of 32 modes chosen");
  await page.click("#chooseopen");
  await page.waitForFunction(() => window.syntorx.state().name === "big.csv");
  const s = await state();
  assert.equal(s.modes, 32);
  assert.equal(s.rows[0].name, "N1");
  assert.equal(s.rows[31].name, "N39");
  assert.match((await messages()).join("\n"), /row 2 \(Location 0, N0\) left out: not chosen/);
});
