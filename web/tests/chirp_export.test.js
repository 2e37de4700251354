// A real CHIRP export on the page: the rows opened keep their Locations as
// knob positions, a TSQL-R row offers the page's own reading, a paste names
// what it leaves out, and a name a spreadsheet would run is saved as text.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launch, openPage, pick } from "./harness.js";

let dir, chrome, page;
before(async () => {
  dir = mkdtempSync(join(tmpdir(), "syntorx-export-"));
  chrome = await launch();
  ({ page } = await openPage(chrome.browser));
});
after(async () => {
  if (chrome) await chrome.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

const state = () => page.evaluate(() => window.syntorx.state());
const messages = async () => (await page.$$eval("#messages p", (ps) => ps.map((p) => p.textContent))).join("\n");
const header = "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,TStep,Skip,Comment";
async function openText(name, text) {
  writeFileSync(join(dir, name), text);
  await page.evaluate(() => { window.confirm = () => true; document.querySelector("#messages").textContent = ""; });
  await pick(page, "#open", join(dir, name));
  await page.waitForFunction(() => /\S/.test(document.querySelector("#messages").textContent), { timeout: 30000 });
}
async function paste(text) {
  await page.evaluate((text) => {
    const dt = new DataTransfer();
    dt.setData("text/plain", text);
    document.activeElement.dispatchEvent(new ClipboardEvent("paste", { clipboardData: dt, bubbles: true, cancelable: true }));
  }, text);
}
async function savedCsv() {
  await page.select("#saveformat", "csv");
  await page.evaluate(() => { window.syntorx.lastSave = null; });
  await page.click("#save");
  await page.waitForFunction(() => window.syntorx.lastSave, { timeout: 30000 });
  return page.evaluate(() => new TextDecoder().decode(window.syntorx.lastSave.bytes));
}

test("a CHIRP export's rows keep their Locations; TSQL-R offers the page's reading, no command-line option", async () => {
  await openText("club.csv", [header,
    "1,CALL,146.520000,,0.000000,,88.5,88.5,023,NN,FM,5.00,,",
    "2,RPT,146.940000,-,0.600000,Tone,100.0,88.5,023,NN,FM,5.00,,",
    "3,REV,147.000000,+,0.600000,TSQL-R,88.5,123.0,023,NN,FM,5.00,,",
    "5,WX,146.430000,,0.000000,DTCS,88.5,88.5,023,NN,FM,5.00,,",
    "6,LAST,146.460000,,0.000000,,88.5,88.5,023,NN,FM,5.00,,", ""].join("\r\n"));
  let s = await state();
  assert.deepEqual(s.rows.slice(0, 6).map((r) => r.name || "-"), ["CALL", "RPT", "-", "-", "-", "LAST"], "Location 6 is mode 6");
  const said = await messages();
  assert.match(said, /row 4 \(Location 3, REV\) left out: Tone TSQL-R is reverse tone squelch.*"Read TSQL-R as a receive tone" reads them so/);
  assert.match(said, /row 5 \(Location 5, WX\) left out: tone mode DTCS/);
  assert.doesNotMatch(said, /--/);
  await page.click("#tsqlr");
  await page.waitForFunction(() => window.syntorx.state().rows[2].name === "REV", { timeout: 30000 });
  s = await state();
  assert.deepEqual([s.rows[2].rx, s.rows[2].tx, s.rows[2].rxTone, s.rows[2].txTone], ["147.0000", "147.6000", "123.0 (3Z)", "Disabled"]);
  assert.match(await messages(), /row 4: TSQL-R read as a receive tone alone/);
  assert.equal(await page.$("#tsqlr"), null, "the choice is made");
});

test("with more than 32 rows, TSQL-R read as a receive tone can be chosen and opens so", async () => {
  const rows = Array.from({ length: 40 }, (_, i) => i === 3 ?
    "3,REV,147.000000,+,0.600000,TSQL-R,88.5,123.0,023,NN,FM,5.00,," :
    `${i},N${i},${(146 + 0.015 * i).toFixed(6)},,0.000000,,88.5,88.5,023,NN,FM,5.00,,`);
  await openText("big.csv", [header, ...rows, ""].join("\r\n"));
  assert.equal(await page.$eval("#choose", (e) => e.hidden), false);
  assert.equal(await page.$eval('#chooserows input[data-row="5"]', (c) => c.disabled), true);
  await page.click("#tsqlr");
  await page.waitForFunction(() => !document.querySelector('#chooserows input[data-row="5"]').disabled, { timeout: 30000 });
  assert.equal(await page.$eval('#chooserows input[data-row="5"]', (c) => c.checked), true, "among the first 32 by Location");
  await page.click("#chooseopen");
  await page.waitForFunction(() => window.syntorx.state().name === "big.csv", { timeout: 30000 });
  const r = (await state()).rows[3];
  assert.deepEqual([r.name, r.rxTone, r.txTone], ["REV", "123.0 (3Z)", "Disabled"]);
});

test("a paste of CHIRP's rows without a header names what it leaves out and pastes the rest", async () => {
  await page.evaluate(() => { window.confirm = () => true; });
  await page.click("#new");
  await page.click('#grid [data-r="2"][data-c="0"]');
  await paste([
    "7,KEEP,147.330000,+,0.600000,Tone,100.0,88.5,023,NN,023,Tone->Tone,FM,5.00,,5.0W,club,,,,",
    "8,DCS,146.520000,,0.000000,DTCS,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,5.0W,,,,,",
    "9,NEXT,147.390000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,5.0W,,,,,", ""].join("\r\n"));
  const s = await state();
  assert.deepEqual([s.rows[2].name, s.rows[2].tx, s.rows[3].name], ["KEEP", "147.9300", "NEXT"]);
  const said = await messages();
  assert.match(said, /2 rows pasted from mode 3 on\./);
  assert.match(said, /row 2 not pasted: tone mode DTCS cannot be encoded/);
  assert.match(said, /the Power column is not read/);
});

test("a name or comment a spreadsheet would run is saved as text, Duplex as CHIRP writes it", async () => {
  await openText("f.csv", [header, "1,=1+1,146.940000,-,0.600000,,88.5,88.5,023,NN,FM,5.00,,-5 dB", ""].join("\r\n"));
  assert.equal((await state()).rows[0].name, "=1+1");
  const line = (await savedCsv()).split("\r\n")[1];
  assert.match(line, /^1,'=1\+1,146\.940000,-,0\.600000,/);
  assert.match(line, /,'-5 dB tot=/);
});
