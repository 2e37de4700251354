// What is typed is never lost or changed: the page's entry faults, each as a
// user meets them, in headless chromium on the built page.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launch, openPage, pick, codeplugBin } from "./harness.js";

let dir, chrome, page;

before(async () => {
  dir = mkdtempSync(join(tmpdir(), "syntorx-entry-"));
  chrome = await launch();
  ({ page } = await openPage(chrome.browser));
});
after(async () => {
  if (chrome) await chrome.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

const state = () => page.evaluate(() => window.syntorx.state());
const messages = () => page.$$eval("#messages p", (ps) => ps.map((p) => p.textContent));
const column = (header) => page.evaluate((header) => {
  const th = [...document.querySelectorAll("#grid thead th[data-c]")].find((t) => t.textContent === header);
  if (!th) throw new Error(`no column ${header}`);
  return +th.dataset.c;
}, header);
async function focusCell(row, header) {
  const c = await column(header);
  await page.evaluate((row, c) => document.querySelector(`#grid [data-r="${row}"][data-c="${c}"]`).click(), row, c);
}
async function cell(row, header) {
  const c = await column(header);
  return page.evaluate((row, c) => {
    const td = document.querySelector(`#grid [data-r="${row}"][data-c="${c}"]`);
    return { text: td.firstChild ? td.firstChild.textContent : "", why: td.querySelector(".why")?.textContent || "",
      focused: document.activeElement === td };
  }, row, c);
}
async function newPlug() {
  await page.evaluate(() => { window.confirm = () => true; });
  await page.click("#new");
  await page.waitForFunction(() => window.syntorx.state().name === "PLUG.RAW" && !window.syntorx.isDirty());
}
async function openBytes(name, bytes) {
  writeFileSync(join(dir, name), Buffer.from(bytes));
  await page.evaluate(() => { window.confirm = () => true; document.querySelector("#messages").textContent = ""; });
  await pick(page, "#open", join(dir, name));
  await page.waitForFunction(() => /\S/.test(document.querySelector("#messages").textContent), { timeout: 30000 });
}
const key = (k) => page.keyboard.press(k);

test("frequencies typed down the RX column all land, and no offset is taken by a key meant for the grid", async () => {
  await newPlug();
  const typed = ["146.94", "146.52", "147.00", "146.04", "145.23", "147.12", "146.61", "147.33"];
  await focusCell(0, "RX MHz");
  for (const f of typed) {
    await page.keyboard.type(f);
    await key("Enter");
    await key("ArrowDown");
  }
  const s = await state();
  assert.deepEqual(s.rows.slice(0, 8).map((r) => r.rx), typed.map((f) => Number(f).toFixed(4)));
  assert.deepEqual(s.rows.slice(0, 8).map((r) => r.tx), Array(8).fill("144.0000"), "no offset taken");
  assert.ok((await cell(8, "RX MHz")).focused);
  // Tab reads on along the row the same way.
  await focusCell(9, "RX MHz");
  await page.keyboard.type("146.94");
  await key("Tab");
  await page.keyboard.type("146.34");
  await key("Enter");
  assert.deepEqual([(await state()).rows[9].rx, (await state()).rows[9].tx], ["146.9400", "146.3400"]);
  // The last offer stays a click away (mode 8, 147.33: 147.93).
  await focusCell(7, "RX MHz");
  await page.keyboard.type("147.33");
  await key("Enter");
  await page.click("#offer");
  assert.equal((await state()).rows[7].tx, "147.9300");
  assert.ok((await cell(7, "RX MHz")).focused);
});

test("a cell takes a number whole or refuses it with the right reason, nothing changed", async () => {
  await newPlug();
  const before = (await state()).rows.map((r) => r.bytes);
  for (const [header, typed, reason] of [
    ["RX tone", "D023N", /DCS code/],
    ["RX tone", "023", /DCS code/],
    ["TX tone", "-88.5", /negative/],
    ["RX MHz", "-146", /negative/],
    ["RX MHz", "146.52.1", /not one number/],
    ["RX MHz", "abc", /not a number/],
    ["P1", "5abc", /not one number/],
  ]) {
    await focusCell(1, header);
    await page.keyboard.type(typed);
    await key("Enter");
    const c = await cell(1, header);
    assert.match(c.why, reason, `${header} ${typed}: ${c.why}`);
    assert.doesNotMatch(c.why, /outside 140/, typed);
    await key("Escape");
  }
  assert.deepEqual((await state()).rows.map((r) => r.bytes), before);
  assert.equal(await page.$("#offer"), null);
  for (const typed of ["-3", "5abc"]) {
    await page.evaluate((t) => { const m = document.querySelector("#modes"); m.type = "text"; m.value = t; m.dispatchEvent(new Event("change")); }, typed);
    assert.equal((await state()).modes, 16, typed);
    assert.match((await messages()).join("\n"), /Not taken/, typed);
  }
});

test("a typo in plugedit's Rcv MHz never erases a channel; Delete on its number does, and undoes", async () => {
  const conv = spawnSync(codeplugBin, ["convert", "-", "-", "--from", "csv", "--to", "2bi"], {
    input: "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,TStep,Skip,Comment\r\n" +
      "1,A,146.520000,,0.000000,,88.5,88.5,023,NN,FM,5.00,,\r\n" });
  assert.equal(conv.status, 0, conv.stderr.toString());
  await openBytes("one.2bi", conv.stdout);
  assert.equal((await state()).layout, "plugedit");
  for (const typed of ["abc", "x146.52", " ", "0"]) {
    await focusCell(0, "Rcv MHz");
    await key("Enter");
    await page.keyboard.down("Control"); await key("a"); await page.keyboard.up("Control");
    await key("Backspace");
    if (typed.trim()) await page.keyboard.type(typed);
    await key("Enter");
    assert.equal((await state()).rows[0].empty, false, `'${typed}' erased the channel`);
    assert.match((await cell(0, "Rcv MHz")).why, /\S/, typed);
    await key("Escape");
  }
  assert.equal((await state()).canUndo, false);
  await focusCell(0, "Ch");
  await key("Delete");
  assert.equal((await state()).rows[0].empty, true);
  assert.match((await messages()).join("\n"), /Channel 1 emptied/);
  await page.keyboard.down("Control"); await key("z"); await page.keyboard.up("Control");
  assert.equal((await state()).rows[0].empty, false);
});

test("auto-select is set in its own column, as modgen asks it after a tone", async () => {
  await newPlug();
  const was = (await state()).rows[0].rxAutosel;
  await focusCell(0, "RX auto");
  await key(" ");
  assert.equal((await state()).rows[0].rxAutosel, !was);
  assert.equal((await cell(0, "RX auto")).text, was ? "no" : "yes");
  await focusCell(0, "TX auto");
  await key("Enter");
  assert.notEqual((await state()).rows[0].txAutosel, (await state()).rows[1].txAutosel);
});

test("a value typed and left by a click elsewhere is kept, or its refusal shown", async () => {
  await newPlug();
  // A real click, which takes the focus from the field being typed in.
  const clickCell = async (row, header) => page.click(`#grid [data-r="${row}"][data-c="${await column(header)}"]`);
  await focusCell(2, "RX MHz");
  await page.keyboard.type("147.105");
  await clickCell(5, "P1");
  assert.equal((await state()).rows[2].rx, "147.1050");
  await focusCell(3, "RX MHz");
  await page.keyboard.type("191");
  await clickCell(5, "P1");
  assert.equal((await state()).rows[3].rx, "144.0000");
  assert.match((await messages()).join("\n"), /Not taken: outside 140/);
  assert.match((await cell(3, "RX MHz")).why, /outside 140/);
});

test("undo back to the opened state clears Unsaved changes; Save as starts at the file's format", async () => {
  await newPlug();
  await focusCell(0, "Squelch");
  await key("Enter");
  assert.equal(await page.$eval("#dirty", (e) => e.textContent), "Unsaved changes");
  await page.keyboard.down("Control"); await key("z"); await page.keyboard.up("Control");
  assert.equal(await page.$eval("#dirty", (e) => e.textContent), "");
  assert.equal(await page.evaluate(() => window.syntorx.isDirty()), false);
  assert.equal(await page.$eval("#saveformat", (s) => s.value), "raw");
});

test("two saves within 300 ms are one download and one Saved", async () => {
  await newPlug();
  await page.evaluate(() => {
    window.downloads = 0;
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () { if (this.download) window.downloads++; else click.call(this); };
  });
  await page.evaluate(() => { document.querySelector("#save").click(); document.querySelector("#save").click(); });
  assert.equal(await page.evaluate(() => window.downloads), 1);
  assert.equal((await messages()).filter((m) => /^Saved/.test(m)).length, 1);
});

test("a raw file of 17 bytes holds the 2 modes codeplug show counts", async () => {
  const bytes = new Uint8Array(17).fill(0xff);
  await openBytes("short.raw", bytes);
  const shown = spawnSync(codeplugBin, ["show", join(dir, "short.raw")]).stdout.toString();
  const modes = Number(/(\d+) modes?/.exec(shown)[1]);
  assert.equal(modes, 2);
  assert.equal((await state()).modes, modes);
  assert.equal(await page.$$eval("#grid tbody tr", (r) => r.length), modes);
});

test("an error of two lines is shown on two lines", async () => {
  // Two receive-only rows: modgen's layout cannot hold them, and saving as
  // raw says so for each, then that nothing was written.
  const csv = "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,TStep,Skip,Comment\r\n" +
    "1,A,146.520000,off,0.000000,,88.5,88.5,023,NN,FM,5.00,,\r\n2,B,146.550000,off,0.000000,,88.5,88.5,023,NN,FM,5.00,,\r\n";
  writeFileSync(join(dir, "rxonly.csv"), csv);
  const cli = spawnSync(codeplugBin, ["convert", "rxonly.csv", "rxonly.raw", "--to", "raw"], { cwd: dir });
  assert.equal(cli.status, 1);
  const lines = cli.stderr.toString().split("\n").filter(Boolean).map((l) => l.replace(/^codeplug: /, ""));
  assert.ok(lines.length >= 3, lines.join("\n"));
  await openBytes("rxonly.csv", Buffer.from(csv));
  await page.select("#saveformat", "raw");
  await page.click("#save");
  assert.deepEqual(await messages(), lines);
});
