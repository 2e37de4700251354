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
  // The Locations stay the knob positions: modes 2-4 stay unused.
  assert.equal(s.modes, 8);
  assert.deepEqual(s.rows.slice(0, 5).map((r) => r.name || (r.blank ? "-" : "?")), ["N0", "-", "-", "-", "N4"]);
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

test("rows move, insert, delete and fill down; the mode numbers stay, the rows move past them", async () => {
  await openText("four.csv", chirpExport(4));
  const names = async () => (await state()).rows.slice(0, 5).map((r) => `${r.n}:${r.name || "-"}`);
  assert.deepEqual(await names(), ["1:N0", "2:N1", "3:N2", "4:N3", "5:-"]);
  const col = (h) => page.evaluate((h) => [...document.querySelectorAll("#grid thead th[data-c]")].find((t) => t.textContent === h).dataset.c, h);
  const click = async (row, h) => page.click(`#grid [data-r="${row}"][data-c="${await col(h)}"]`);
  await click(1, "Mode");
  await page.keyboard.down("Shift"); await page.keyboard.press("ArrowDown"); await page.keyboard.up("Shift");
  await page.keyboard.down("Alt"); await page.keyboard.press("ArrowUp"); await page.keyboard.up("Alt");
  assert.deepEqual(await names(), ["1:N1", "2:N2", "3:N0", "4:N3", "5:-"]);
  assert.equal(await page.$eval("#grid tbody tr:nth-child(1) th", (t) => t.textContent), "1");
  await page.click("#rowinsert");
  assert.deepEqual(await names(), ["1:-", "2:N1", "3:N2", "4:N0", "5:N3"]);
  await page.keyboard.down("Control"); await page.keyboard.press("Delete"); await page.keyboard.up("Control");
  assert.deepEqual(await names(), ["1:N1", "2:N2", "3:N0", "4:N3", "5:-"]);
  // Fill down: RX of mode 1 into modes 2-3, one undo for all of it.
  await click(0, "RX MHz");
  await page.keyboard.down("Shift"); await page.keyboard.press("ArrowDown"); await page.keyboard.press("ArrowDown"); await page.keyboard.up("Shift");
  await page.keyboard.down("Control"); await page.keyboard.press("d"); await page.keyboard.up("Control");
  assert.deepEqual((await state()).rows.slice(0, 4).map((r) => r.rx), ["146.0150", "146.0150", "146.0150", "146.0450"]);
  await page.keyboard.down("Control"); await page.keyboard.press("z"); await page.keyboard.up("Control");
  assert.deepEqual((await state()).rows.slice(0, 4).map((r) => r.rx), ["146.0150", "146.0300", "146.0000", "146.0450"]);
});

test("CHIRP's columns: Name and Comment kept into CSV, Duplex and Offset beside TX; 14 columns paste without a header", async () => {
  await openText("rpt.csv", [header, "1,RPT,146.940000,-,0.600000,,88.5,88.5,023,NN,FM,5.00,,club", ""].join("\r\n"));
  const heads = await page.$$eval("#grid thead tr:first-child th", (t) => t.map((h) => h.textContent));
  assert.deepEqual(heads.slice(0, 6), ["Mode", "Name", "RX MHz", "TX MHz", "Duplex", "Offset"]);
  assert.equal(heads[heads.length - 1], "Comment");
  const r0 = (await state()).rows[0];
  assert.deepEqual([r0.name, r0.duplex, r0.offset, r0.comment], ["RPT", "-", "0.600000", "club"]);
  // A name typed in a raw plug: kept for CSV, said not to go into the module.
  await page.evaluate(() => { window.confirm = () => true; });
  await page.click("#new");
  await page.click("#chirpcols");
  const c = await page.evaluate(() => [...document.querySelectorAll("#grid thead th[data-c]")].find((t) => t.textContent === "Name").dataset.c);
  await page.click(`#grid [data-r="0"][data-c="${c}"]`);
  await page.keyboard.type("HOME");
  await page.keyboard.press("Enter");
  await page.select("#saveformat", "raw");
  assert.equal(await page.$eval("#notstored", (e) => e.textContent), "Name and Comment: not stored in the module");
  await page.select("#saveformat", "csv");
  await page.evaluate(() => { window.syntorx.lastSave = null; });
  await page.click("#save");
  await page.waitForFunction(() => window.syntorx.lastSave);
  const csv = await page.evaluate(() => new TextDecoder().decode(window.syntorx.lastSave.bytes));
  assert.match(csv.split("\r\n")[1], /^1,HOME,144\.000000,/);
  // CHIRP's usual 14 columns pasted without their header.
  await page.click(`#grid [data-r="3"][data-c="0"]`);
  await page.evaluate(() => {
    const dt = new DataTransfer();
    dt.setData("text/plain", "7,PASTED,147.330000,+,0.600000,Tone,100.0,88.5,023,NN,FM,5.00,,\r\n");
    document.activeElement.dispatchEvent(new ClipboardEvent("paste", { clipboardData: dt, bubbles: true, cancelable: true }));
  });
  const r3 = (await state()).rows[3];
  assert.deepEqual([r3.name, r3.rx, r3.tx], ["PASTED", "147.3300", "147.9300"]);
});

test("text pasted into a Latin-1 file stays Latin-1, never a mix with UTF-8", async () => {
  const latin1 = Buffer.from([header, "1,Caf\u00e9,146.520000,,0.000000,,88.5,88.5,023,NN,FM,5.00,,", ""].join("\r\n"), "latin1");
  writeFileSync(join(dir, "latin1.csv"), latin1);
  await page.evaluate(() => { window.confirm = () => true; document.querySelector("#messages").textContent = ""; });
  await pick(page, "#open", join(dir, "latin1.csv"));
  await page.waitForFunction(() => window.syntorx.state().name === "latin1.csv");
  assert.equal((await state()).rows[0].name, "Caf\u00e9");
  await page.click('#grid [data-r="1"][data-c="0"]');
  await page.evaluate(() => {
    const dt = new DataTransfer();
    dt.setData("text/plain", "2,Zo\u00eb,146.550000,,0.000000,,88.5,88.5,023,NN,FM,5.00,,\r\n");
    document.activeElement.dispatchEvent(new ClipboardEvent("paste", { clipboardData: dt, bubbles: true, cancelable: true }));
  });
  assert.equal((await state()).rows[1].name, "Zo\u00eb");
  assert.equal(await saveAs("csv"), true);
  const saved = Buffer.from(await page.evaluate(() => Array.from(window.syntorx.lastSave.bytes)));
  assert.ok(saved.includes(Buffer.from("Caf\u00e9", "latin1")) && saved.includes(Buffer.from("Zo\u00eb", "latin1")), saved.toString("latin1"));
  assert.ok(!saved.includes(Buffer.from([0xc3])), "no UTF-8 in a Latin-1 file");
});

test("the print view lists a plugedit file as plugedit prints its channel table", async () => {
  const { spawnSync } = await import("node:child_process");
  const { codeplugBin } = await import("./harness.js");
  const conv = spawnSync(codeplugBin, ["convert", "-", "-", "--from", "csv", "--to", "2bi"], { input: chirpExport(3) });
  assert.equal(conv.status, 0, conv.stderr.toString());
  writeFileSync(join(dir, "three.2bi"), conv.stdout);
  await page.evaluate(() => { window.confirm = () => true; });
  await pick(page, "#open", join(dir, "three.2bi"));
  await page.waitForFunction(() => window.syntorx.state().name === "three.2bi");
  await page.click("#printview");
  const lines = (await page.$eval("#listing", (l) => l.innerText)).split("\n");
  const at = lines.indexOf("    Chnl RcvFreq XmtFreq    RcvPL       XmtPL      TOT     Scan  P1   P2   Ref Sqch Tback");
  assert.ok(at >= 0, lines.slice(0, 3).join("\n"));
  const channels = lines.slice(at + 1).filter((l) => /^ {4}[ \d]{2}\d /.test(l));
  assert.equal(channels.length, 32);
  assert.match(channels[0], /^ {6}1  146\.0/);
  assert.equal(channels[0].length, 86);
  assert.equal(channels[31], "     32    0.      0.   ".padEnd(90));
  await page.click("#closeprint");
});

test("keys on screen, empty rows at 4.5:1, row numbers as row headers, a phone's toolbar in two rows", async () => {
  await page.evaluate(() => { window.confirm = () => true; });
  await page.click("#new");
  assert.match(await page.$eval("#gridhelp", (p) => p.innerText), /Alt\+O/);
  assert.ok(await page.$eval("#gridhelp", (p) => p.getBoundingClientRect().height > 0));
  // A blank record's text against its background (WCAG's relative luminance).
  await page.click('#grid [data-r="2"][data-c="0"]');
  await page.keyboard.press("Delete");
  const ratio = await page.evaluate(() => {
    const td = document.querySelector("#grid td.empty");
    const rgb = (c) => c.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number);
    const lum = (c) => { const [r, g, b] = rgb(c).map((v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; }); return 0.2126 * r + 0.7152 * g + 0.0722 * b; };
    let bg = getComputedStyle(td).backgroundColor;
    for (let el = td; /rgba\(0, 0, 0, 0\)|transparent/.test(bg) && el; el = el.parentElement) bg = getComputedStyle(el).backgroundColor;
    if (/rgba\(0, 0, 0, 0\)/.test(bg)) bg = "rgb(255, 255, 255)";
    const [a, b] = [lum(getComputedStyle(td).color), lum(bg)].sort((x, y) => y - x);
    return (a + 0.05) / (b + 0.05);
  });
  assert.ok(ratio >= 4.5, `empty-row text at ${ratio.toFixed(2)}:1`);
  assert.equal(await page.$eval("#grid tbody tr th", (t) => t.getAttribute("role")), "rowheader");
  const phone = await openPage(chrome.browser, { width: 390, height: 844 });
  // Rows of controls: their vertical middles, one row where they lie within 10 px.
  const rows = await phone.page.evaluate(() => [...document.querySelectorAll("header > :not(h1)")]
    .map((e) => e.getBoundingClientRect()).filter((r) => r.width > 2).map((r) => (r.top + r.bottom) / 2)
    .sort((a, b) => a - b).filter((m, i, all) => i === 0 || m - all[i - 1] > 10).length);
  assert.ok(rows <= 2, `the toolbar in ${rows} rows`);
  await phone.page.close();
});
