// End to end on the built page in headless chromium: files opened through
// the picker, edits through keys, saves compared byte for byte with the
// release build's codeplug, compare and print views.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync, rmSync, existsSync, readdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createServer } from "node:http";
import { launch, openPage, networkRequests, pick, root, codeplugBin, pagePath } from "./harness.js";

const formats = ["raw", "hex", "image", "image-hex", "2bi", "csv"];
const ext = { raw: "raw", hex: "hex", image: "bin", "image-hex": "ihex", "2bi": "2bi", csv: "csv" };
let dir, chrome, page, log;
const pages = [];

function codeplug(...args) {
  const r = spawnSync(codeplugBin, args, { cwd: dir });
  return { status: r.status, stdout: r.stdout.toString(), stderr: r.stderr.toString() };
}
const file = (name) => join(dir, name);
const fixture = (f) => `plug.${ext[f]}`;

before(async () => {
  assert.ok(existsSync(codeplugBin), `${codeplugBin} is missing: run make release`);
  dir = mkdtempSync(join(tmpdir(), "syntorx-web-"));
  // The CSV fixture of the codeplug tests, and the same plug in every format.
  execFileSync("bash", ["-c", `. "${root}/tests/codeplug/fixture.sh" && codeplug_fixture plug.csv`], { cwd: dir });
  for (const f of formats.filter((f) => f !== "csv")) {
    const r = codeplug("convert", "plug.csv", fixture(f), "--to", f);
    assert.equal(r.status, 0, r.stderr);
  }
  chrome = await launch();
  ({ page, log } = await openPage(chrome.browser));
  pages.push(log);
});

after(async () => {
  if (chrome) await chrome.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

const state = () => page.evaluate(() => window.syntorx.state());
const messages = () => page.$$eval("#messages p", (ps) => ps.map((p) => p.textContent).join("\n"));
// Opens a file through the picker; done when the page says how it went.
async function open(name) {
  await page.evaluate(() => { window.confirm = () => true; document.querySelector("#messages").textContent = ""; });
  await pick(page, "#open", file(name));
  await page.waitForFunction(() => /\S/.test(document.querySelector("#messages").textContent), { timeout: 30000 });
}
async function saveAs(format) {
  await page.select("#saveformat", format);
  await page.evaluate(() => { window.syntorx.lastSave = null; });
  await page.click("#save");
  await page.waitForFunction(() => window.syntorx.lastSave, { timeout: 30000 });
  return page.evaluate(() => { const s = window.syntorx.lastSave; return { ...s, bytes: Array.from(s.bytes) }; });
}
async function newPlug() {
  await page.evaluate(() => { window.confirm = () => true; });
  await page.click("#new");
  await page.waitForFunction(() => window.syntorx.state().name === "PLUG.RAW" && !window.syntorx.isDirty());
}
// Focuses a grid cell by its mode row and column header, then types keys.
async function focusCell(row, header) {
  await page.evaluate((row, header) => {
    const th = [...document.querySelectorAll("#grid thead th[data-c]")].find((t) => t.textContent === header);
    if (!th) throw new Error(`no column ${header}`);
    const c = th.dataset.c;
    document.querySelector(`#grid [data-r="${row}"][data-c="${c}"]`).click();
  }, row, header);
}
const cell = (row, header) => page.evaluate((row, header) => {
  const th = [...document.querySelectorAll("#grid thead th[data-c]")].find((t) => t.textContent === header);
  const td = document.querySelector(`#grid [data-r="${row}"][data-c="${th.dataset.c}"]`);
  return { text: td.firstChild ? td.firstChild.textContent : "", why: td.querySelector(".why")?.textContent || "", focused: document.activeElement === td };
}, row, header);
async function typeInto(row, header, text) {
  await focusCell(row, header);
  await page.keyboard.type(text);
  await page.keyboard.press("Enter");
}

test("the page starts as modgen starts: 16 default modes, ready, offline", async () => {
  const s = await state();
  assert.equal(s.layout, "modgen");
  assert.equal(s.modes, 16);
  assert.equal(await page.$$eval("#grid tbody tr", (r) => r.length), 16);
  const r = s.rows[0];
  assert.deepEqual([r.rx, r.tx, r.rxTone, r.txTone, r.totText, r.squelch, r.scanTypeText, r.scanMode, r.step],
    ["144.0000", "144.0000", "Disabled", "Disabled", "5.00 min", "Carrier and RCS", "No Scan", "Fixed", "5.00"]);
  assert.equal(r.bytes, "FFFFFFFFFFFFFFFF5F8060692 20D5D7A".replace(" ", ""));
  // Save is a real download: the file lands in the download folder.
  const downloads = join(dir, "downloads");
  const cdp = await chrome.browser.target().createCDPSession();
  await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  const saved = await saveAs("raw");
  assert.equal(saved.name, "PLUG.raw");
  const landed = join(downloads, saved.name);
  for (let t = Date.now(); !existsSync(landed) && Date.now() - t < 30000;) await new Promise((ok) => setTimeout(ok, 50));
  assert.deepEqual(readFileSync(landed), Buffer.from(saved.bytes));
  assert.equal(saved.bytes.length, 256);
  assert.deepEqual(Buffer.from(saved.bytes), Buffer.concat(Array(16).fill(Buffer.from("FFFFFFFFFFFFFFFF5F806069220D5D7A", "hex"))));
});

test("each format opens with its layout named, and saves byte for byte as codeplug convert", async () => {
  for (const from of formats) {
    await open(fixture(from));
    const s = await state();
    // Each format is told from its contents, a whole image's HEX included.
    assert.equal(s.format, from, fixture(from));
    assert.equal(s.layout, from === "2bi" ? "plugedit" : "modgen");
    assert.match(await messages(), new RegExp(`read as ${s.format}, in ${s.layout}'s layout`));
    for (const to of formats) {
      const saved = await saveAs(to);
      const out = `native-${from}.${ext[to]}`;
      const r = codeplug("convert", fixture(from), out, "--to", to);
      const what = `${from} -> ${to}`;
      if (r.status !== 0) {
        assert.equal(saved.ok, false, what);
        assert.equal(await messages(), r.stderr.trim().replace(/^codeplug: /, "").replace(out, saved.name), what);
        continue;
      }
      assert.equal(saved.ok, true, what);
      assert.deepEqual(Buffer.from(saved.bytes), readFileSync(file(out)), what);
      // The same notes as codeplug's stderr, naming the same file.
      const notes = r.stderr.split("\n").filter(Boolean).map((l) => l.replace(/^codeplug: /, "").replace(out, saved.name));
      const shown = (await messages()).split("\n").slice(1);
      assert.deepEqual(shown, notes, what);
    }
  }
});

test("a file codeplug refuses is refused with its message, the document kept; its notes are shown", async () => {
  const image = readFileSync(file("plug.bin"));
  image[0x300] = 0x12;
  const odd = Buffer.alloc(513, 0x55);
  odd[512] = 1;
  const files = {
    "notes.txt": "hello\n", "empty.bin": "", "one.bin": "x", "odd.2bi": odd, "big.bin": Buffer.alloc(2049),
    "bad.hex": ":0000zz\n", "huge.bin": Buffer.alloc((4 << 20) + 1, 0xFF),
    "head.csv": "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,TStep,Skip,Comment\r\n",
    "tail.bin": image,
  };
  for (const [name, content] of Object.entries(files)) {
    writeFileSync(file(name), content);
    // What codeplug says of the file as it reads it.
    const r = codeplug("show", name);
    const expected = r.stderr.split("\n").filter(Boolean).map((l) => l.replace(/^codeplug: /, ""));
    const before = (await state()).name;
    await open(name);
    const shown = (await messages()).split("\n");
    for (const line of expected) assert.ok(shown.includes(line), `${name}: ${line} in ${shown}`);
    assert.equal((await state()).name, r.status === 0 ? name : before, name);
    if (r.status !== 0) assert.equal(shown[0], expected[0], name);
  }
  assert.equal((await state()).name, "tail.bin");
  // The module is bytes: an edit changes its record only, and what raw
  // cannot hold is refused as codeplug refuses it.
  await typeInto(0, "RX MHz", "147.0");
  const saved = Buffer.from((await saveAs("image")).bytes);
  assert.equal(saved[0x300], 0x12);
  assert.deepEqual(saved.subarray(16), readFileSync(file("tail.bin")).subarray(16));
  assert.notDeepEqual(saved.subarray(0, 16), readFileSync(file("tail.bin")).subarray(0, 16));
  const raw = await saveAs("raw");
  assert.equal(raw.ok, false);
  const r = codeplug("convert", "tail.bin", "x.raw");
  assert.equal(r.status, 1);
  assert.equal(await messages(), r.stderr.trim().replace(/^codeplug: /gm, ""));
});

test("frequency, tone and scan list edited through keys follow modgen's entry rules", async () => {
  await newPlug();
  await typeInto(0, "RX MHz", "146.04");
  assert.equal((await cell(0, "RX MHz")).text, "146.0400");
  // The repeater input offered as modgen asks it, beside the grid, which
  // keeps the focus: Alt+O takes it, Escape drops it.
  assert.match(await page.$eval("#offer", (b) => b.textContent), /146\.6400/);
  assert.ok((await cell(0, "RX MHz")).focused);
  await page.keyboard.press("Escape");
  assert.equal((await cell(0, "TX MHz")).text, "144.0000");
  assert.ok((await cell(0, "RX MHz")).focused);
  assert.equal(await page.$("#offer"), null);
  await page.keyboard.type("146.04");
  await page.keyboard.press("Enter");
  await page.keyboard.down("Alt");
  await page.keyboard.press("o");
  await page.keyboard.up("Alt");
  assert.equal((await cell(0, "TX MHz")).text, "146.6400");
  // Tab keeps a value and moves on to the next cell.
  await focusCell(2, "RX MHz");
  await page.keyboard.type("146.52");
  await page.keyboard.press("Tab");
  assert.equal((await cell(2, "RX MHz")).text, "146.5200");
  assert.ok((await cell(2, "TX MHz")).focused);
  // A 6.25 kHz frequency moves the step; "S" makes the mode simplex.
  await typeInto(1, "RX MHz", "151.8125S");
  assert.deepEqual([(await cell(1, "TX MHz")).text, (await cell(1, "Step kHz")).text], ["151.8125", "6.25"]);
  assert.equal(await page.$("#offer"), null);
  // Enter on the step: the notice, nothing changed.
  await focusCell(1, "Step kHz");
  await page.keyboard.press("Enter");
  assert.match(await messages(), /The synthesizer step is automatically calculated based on the frequency entry\./);
  // Tones by list code, by value, custom.
  await typeInto(0, "TX tone", "XZ");
  await typeInto(0, "RX tone", "100");
  await typeInto(1, "RX tone", "123.45");
  const s = await state();
  assert.deepEqual([s.rows[0].txTone, s.rows[0].rxTone, s.rows[1].rxTone], ["67.0 (XZ)", "100.0 (1Z)", "123.4 (--)"]);
  // The scan list: arrows along the row of toggles, Space switches one.
  await focusCell(0, "Scan list 1");
  await page.keyboard.press(" ");
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("Enter");
  assert.equal((await state()).rows[0].scan.slice(0, 4), "+-+-");
  // What codeplug reads of the saved file is what was typed.
  const saved = await saveAs("raw");
  writeFileSync(file("typed.raw"), Buffer.from(saved.bytes));
  const csv = codeplug("convert", "typed.raw", "typed.csv");
  assert.equal(csv.status, 0, csv.stderr);
  const rows = readFileSync(file("typed.csv"), "utf8").split("\r\n");
  assert.match(rows[1], /^1,.*146\.040000,\+,0\.600000,TSQL|^1,.*146\.040000,\+,0\.600000,Cross/);
  assert.match(rows[2], /^2,.*151\.812500,,0\.000000,/);
  // Escape leaves a cell as it was.
  await focusCell(0, "RX MHz");
  await page.keyboard.type("150");
  await page.keyboard.press("Escape");
  assert.equal((await cell(0, "RX MHz")).text, "146.0400");
  assert.ok((await cell(0, "RX MHz")).focused);
});

test("a list code is its tone, digit first too; Enter on a cell left as it was stores nothing", async () => {
  await newPlug();
  // "1Z" and "4A" are list codes (100.0 and 141.3 Hz), as typed and as the
  // tone list offers them, never a custom 1 or 4 Hz.
  await typeInto(0, "RX tone", "1Z");
  await typeInto(0, "TX tone", "141.3 4A");
  await typeInto(1, "RX tone", "123.45");
  let s = await state();
  assert.deepEqual([s.rows[0].rxTone, s.rows[0].txTone, s.rows[1].rxTone], ["100.0 (1Z)", "141.3 (4A)", "123.4 (--)"]);
  const enterTwice = async (row, header) => {
    const before = (await state()).rows.map((r) => r.bytes);
    await focusCell(row, header);
    await page.keyboard.press("Enter");
    await page.keyboard.press("Enter");
    assert.deepEqual((await state()).rows.map((r) => r.bytes), before, header);
    assert.doesNotMatch(await messages(), /Not taken/, header);
    assert.ok((await cell(row, header)).focused, header);
  };
  await enterTwice(0, "RX tone");
  await enterTwice(0, "TX tone");
  await enterTwice(1, "RX tone");  // shown as 123.4, holds 123.45
  // plugedit shows 146.637 for a 6.25 kHz channel: the field holds 146.6375.
  await open(fixture("2bi"));
  assert.equal((await cell(4, "Rcv MHz")).text.trim(), "146.637");
  await focusCell(4, "Rcv MHz");
  await page.keyboard.press("Enter");
  assert.equal(await page.evaluate(() => document.activeElement.value), "146.6375");
  await page.keyboard.press("Escape");
  await enterTwice(4, "Rcv MHz");
  await enterTwice(4, "Xmt MHz");
});

test("a value the module cannot hold is shown at its cell with the reason and not stored", async () => {
  await newPlug();
  const before = (await saveAs("image")).bytes;
  for (const [header, typed, reason] of [
    ["RX MHz", "191", /outside 140\.0000-190\.0000 MHz/],
    ["TX MHz", "139.9", /outside 140\.0000-190\.0000 MHz/],
    ["RX tone", "280", /receive tone word holds at most 267\.84 Hz/],
    ["P1", "33", /from 1 to 32/],
    // A comma as the decimal sign, never 146 MHz or 88 Hz.
    ["RX MHz", "146,52", /a decimal point, not a comma/],
    ["RX tone", "88,5", /a decimal point, not a comma/],
  ]) {
    await typeInto(2, header, typed);
    const c = await cell(2, header);
    assert.match(c.why, reason, header);
    assert.ok(c.focused, header);
    assert.match(await page.$eval("#messages", (e) => e.innerText), reason);
  }
  assert.deepEqual((await saveAs("image")).bytes, before);
  assert.equal((await state()).canUndo, false);
});

test("undo and redo every change, by Ctrl-Z and Ctrl-Y", async () => {
  await newPlug();
  const start = await state();
  await typeInto(0, "RX MHz", "147.0");
  await page.click("#offer");
  await focusCell(0, "Squelch");
  await page.keyboard.press("Enter");
  await page.evaluate(() => { document.querySelector("#modes").value = "20"; document.querySelector("#modes").dispatchEvent(new Event("change")); });
  assert.equal((await state()).modes, 20);
  const edited = await state();
  await focusCell(0, "Mode");
  for (let i = 0; i < 4; ++i) await page.keyboard.down("Control"), await page.keyboard.press("z"), await page.keyboard.up("Control");
  assert.deepEqual((await state()).rows, start.rows);
  assert.equal((await state()).modes, 16);
  for (let i = 0; i < 4; ++i) await page.keyboard.down("Control"), await page.keyboard.press("y"), await page.keyboard.up("Control");
  const again = await state();
  assert.deepEqual([again.rows, again.modes], [edited.rows, edited.modes]);
  assert.equal(again.rows[0].tx, "147.6000");
  assert.equal(again.rows[0].squelch, "RCS only");
});

test("the compare view highlights the second file's differences by codeplug diff's rules", async () => {
  await open(fixture("raw"));
  const csv = readFileSync(file("plug.csv"), "utf8").split("\r\n");
  csv[3] = csv[3].replace(/^3,R3,146\.100000/, "3,R3,146.115000");
  writeFileSync(file("other.csv"), csv.join("\r\n"));
  assert.equal(codeplug("convert", "other.csv", "other.raw").status, 0);
  const native = codeplug("diff", "plug.raw", "other.raw");
  assert.equal(native.status, 1);
  await pick(page, "#compareopen", file("other.raw"));
  await page.waitForFunction(() => !document.querySelector("#compare").hidden, { timeout: 30000 });
  const diffs = await page.$$eval("#comparegrid td.diff", (t) => t.map((c) => c.getAttribute("aria-label")));
  assert.ok(diffs.length >= 1);
  for (const d of diffs) assert.match(d, /^Mode 3, /);
  assert.ok(diffs.some((d) => /^Mode 3, RX MHz: 146\.1150, differs \(this document: 146\.1000\)/.test(d)), diffs.join("\n"));
  const listed = await page.$$eval("#difflist li", (l) => l.map((x) => x.textContent));
  // codeplug diff's own lines, one for one ("mode 3: receive: 146.1000 | 146.1150").
  assert.deepEqual(listed, native.stdout.split("\n").filter(Boolean));
  // The same file compared with itself: no differences.
  await pick(page, "#compareopen", file("plug.raw"));
  await page.waitForFunction(() => /the same$/.test(document.querySelector("#comparetitle").textContent), { timeout: 30000 });
  assert.equal(await page.$$eval("#comparegrid td.diff", (t) => t.length), 0);
  await page.click("#closecompare");
});

test("the print view shows modgen's listing, the same text as its listing file", async () => {
  writeFileSync(file("listing4.raw"), readFileSync(join(root, "web/tests/fixtures/listing4.raw")));
  await open("listing4.raw");
  const golden = readFileSync(join(root, "tests/golden/modgen/listing4.prn"), "latin1");
  const text = await page.evaluate(() => { window.syntorx.showPrint("Sat Dec 16 10:00:00 1995\n"); return window.syntorx.listingText; });
  assert.equal(text, golden);
  const shown = await page.$$eval("#listing pre", (p) => p.map((x) => x.textContent).join("\f"));
  assert.equal(shown + "\f", golden.replace(/\r/g, ""));
  assert.equal(await page.$eval("#print", (p) => p.hidden), false);
  await page.click("#closeprint");
  assert.equal(await page.$eval("#editor", (p) => p.hidden), false);
});

test("rows copy as CHIRP CSV and paste back, names with them; a plugedit file is edited in plugedit's columns", async () => {
  // A CSV file's names stay with their modes through edits.
  await open(fixture("csv"));
  await typeInto(0, "RX MHz", "146.52");
  const kept = Buffer.from((await saveAs("csv")).bytes).toString().split("\r\n");
  assert.match(kept[1], /^1,R1,146\.520000,/);
  assert.match(kept[2], /^2,R2,146\.070000,/);

  await open(fixture("raw"));
  await focusCell(0, "RX MHz");
  await page.keyboard.down("Shift");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.up("Shift");
  const [copied, table] = await page.evaluate(() => {
    const dt = new DataTransfer();
    document.activeElement.dispatchEvent(new ClipboardEvent("copy", { clipboardData: dt, bubbles: true, cancelable: true }));
    const t = document.createElement("div");
    t.innerHTML = dt.getData("text/html");
    return [dt.getData("text/plain"), [...t.querySelectorAll("tr")].map((r) => [...r.cells].map((c) => c.textContent))];
  });
  assert.match(copied, /^Location,Name,Frequency,Duplex,Offset,Tone/);
  const lines = copied.trim().split("\r\n");
  assert.equal(lines.length, 3);
  // A spreadsheet takes the table as cells, one per CSV field.
  assert.deepEqual(table, lines.map((l) => l.split(",")));
  const paste = (text) => page.evaluate((text) => {
    const dt = new DataTransfer();
    dt.setData("text/plain", text);
    document.activeElement.dispatchEvent(new ClipboardEvent("paste", { clipboardData: dt, bubbles: true, cancelable: true }));
  }, text);
  await focusCell(9, "RX MHz");
  await paste(copied);
  let s = await state();
  assert.deepEqual([s.rows[9].bytes, s.rows[10].bytes], [s.rows[0].bytes, s.rows[1].bytes]);
  // Back from a spreadsheet: its cells as tab-separated lines, with the
  // header row or only the rows.
  const tsv = table.map((r) => r.join("\t"));
  await focusCell(19, "RX MHz");
  await paste(tsv.join("\r\n") + "\r\n");
  assert.match(await messages(), /^2 rows pasted from mode 20 on/);
  await focusCell(24, "RX MHz");
  await paste(tsv.slice(2).join("\n"));
  assert.match(await messages(), /^1 row pasted from mode 25 on/);
  s = await state();
  assert.deepEqual([s.rows[19].bytes, s.rows[20].bytes, s.rows[24].bytes], [s.rows[0].bytes, s.rows[1].bytes, s.rows[1].bytes]);
  // Text that is not CSV is not pasted.
  await page.evaluate(() => {
    const dt = new DataTransfer();
    dt.setData("text/plain", "146.52\t88.5");
    document.activeElement.dispatchEvent(new ClipboardEvent("paste", { clipboardData: dt, bubbles: true, cancelable: true }));
  });
  assert.match(await messages(), /^Not pasted: /);
  // Rows pasted past a lowered number of modes take the places of the
  // records kept beyond it: the others come back where they were.
  await open(fixture("raw"));
  const whole = (await state()).rows.map((r) => r.bytes);
  const modes = (n) => page.evaluate((n) => { const m = document.querySelector("#modes"); m.value = n; m.dispatchEvent(new Event("change")); }, n);
  await modes("16");
  await focusCell(15, "RX MHz");
  await paste(lines.join("\r\n"));
  assert.equal((await state()).modes, 17);
  await modes("32");
  s = await state();
  assert.deepEqual(s.rows.map((r) => r.bytes), [...whole.slice(0, 15), whole[0], whole[1], ...whole.slice(17)]);

  // An image read in plugedit's layout, as --layout plugedit reads it.
  await page.select("#imagelayout", "plugedit");
  await open(fixture("image"));
  assert.equal((await state()).layout, "plugedit");
  for (const to of ["2bi", "image", "csv"]) {
    const saved = await saveAs(to);
    const r = codeplug("convert", fixture("image"), `asplugedit.${ext[to]}`, "--to", to, "--layout", "plugedit");
    assert.equal(r.status, 0, r.stderr);
    assert.deepEqual(Buffer.from(saved.bytes), readFileSync(file(`asplugedit.${ext[to]}`)), to);
    const notes = r.stderr.split("\n").filter(Boolean).map((l) => l.replace(/^codeplug: /, "").replace(`asplugedit.${ext[to]}`, saved.name));
    assert.deepEqual((await messages()).split("\n").slice(1), notes, to);
  }
  await page.select("#imagelayout", "modgen");

  await open(fixture("2bi"));
  const heads = await page.$$eval("#grid thead th", (t) => t.map((x) => x.textContent));
  assert.deepEqual(heads.slice(0, 6), ["Ch", "Rcv MHz", "Xmt MHz", "Rcv PL", "Xmt PL", "TOT"]);
  assert.equal(await page.$$eval("#grid tbody tr", (r) => r.length), 32);
  const before = (await state()).rows.map((r) => r.bytes);
  await typeInto(4, "Rcv MHz", "147.33");
  await focusCell(4, "Rcv PL");
  await page.keyboard.press("Enter");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Enter");
  s = await state();
  assert.deepEqual([s.rows[4].rcv.trim(), s.rows[4].rcvRow, s.rows[4].rcvPL], ["147.33", 2, " 67.0 XZ"]);
  // plugedit's encoder writes the channel edited, no other.
  assert.deepEqual(s.rows.map((r, i) => (i === 4 ? before[i] : r.bytes)), before);
  assert.notEqual(s.rows[4].bytes, before[4]);
  // Priority channels: a number, or "-" for none; other text is refused.
  const before5 = (await state()).rows[4].bytes;
  for (const [typed, p1, why] of [["3", 3, ""], ["abc", 3, "a channel number from 1 to 32, or 0 for none"], ["-", 0, ""]]) {
    await typeInto(4, "P1", typed);
    assert.deepEqual([(await state()).rows[4].p1, (await cell(4, "P1")).why], [p1, why], typed);
  }
  await page.keyboard.down("Control"), await page.keyboard.press("z"), await page.keyboard.press("z"), await page.keyboard.up("Control");
  assert.equal((await state()).rows[4].bytes, before5);
  const saved = await saveAs("2bi");
  writeFileSync(file("edited.2bi"), Buffer.from(saved.bytes));
  assert.equal(codeplug("convert", "edited.2bi", "edited.csv").status, 0);
  assert.match(readFileSync(file("edited.csv"), "utf8").split("\r\n")[5], /^5,.*147\.330000,.*67\.0/);
});

test("leaving with unsaved changes warns; every control is labelled; readable at a phone's width", async () => {
  await newPlug();
  const warns = () => page.evaluate(() => { const e = new Event("beforeunload", { cancelable: true }); window.dispatchEvent(e); return e.defaultPrevented; });
  assert.equal(await warns(), false);
  await typeInto(0, "RX MHz", "145.2");
  assert.equal(await warns(), true);
  await saveAs("image");
  assert.equal(await warns(), false);
  const unlabelled = await page.evaluate(() => [...document.querySelectorAll("button, input, select, [role=gridcell]")]
    .filter((el) => !(el.getAttribute("aria-label") || el.labels?.length || el.textContent.trim()))
    .map((el) => el.outerHTML.slice(0, 80)));
  assert.deepEqual(unlabelled, []);
  // The toggles are headed "Scan list", over all 32 of them and no other.
  const span = await page.evaluate(() => {
    const g = document.querySelector("#grid thead th.group").getBoundingClientRect();
    const bits = [...document.querySelectorAll("#grid thead th.bit")].map((t) => t.getBoundingClientRect());
    return { text: document.querySelector("#grid thead th.group").innerText, bits: bits.length,
      left: Math.round(g.left - bits[0].left), right: Math.round(g.right - bits[31].right), above: g.bottom <= bits[0].top + 1 };
  });
  assert.deepEqual(span, { text: "Scan list", bits: 32, left: 0, right: 0, above: true });
  // At 1280 x 800 every column of the grid is in view, the 32 toggles included.
  const [scroll, client] = await page.$eval(".gridwrap", (g) => [g.scrollWidth, g.clientWidth]);
  assert.ok(scroll <= client, `the grid is ${scroll} px wide in ${client} px`);
  const phone = await openPage(chrome.browser, { width: 390, height: 844 });
  pages.push(phone.log);
  const widths = await phone.page.evaluate(() => [document.documentElement.scrollWidth, document.querySelector(".gridwrap").clientWidth]);
  assert.ok(widths[0] <= 390, `page ${widths[0]} px wide`);
  assert.ok(widths[1] <= 390 && widths[1] > 300);
  await phone.page.screenshot({ path: join(dir, "phone.png") });
  await phone.page.close();
});

test("from a static web server the page works the same, asking for nothing but itself", async () => {
  const server = createServer((req, res) => {
    if (req.url !== "/syntorx.html") { res.writeHead(404).end(); return; }
    res.writeHead(200, { "Content-Type": "text/html" }).end(readFileSync(pagePath));
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  const served = [];
  server.on("request", (req) => served.push(req.url));
  try {
    const { page: p, log: l } = await openPage(chrome.browser, undefined, `http://127.0.0.1:${server.address().port}/syntorx.html`);
    pages.push(l);
    assert.equal(await p.evaluate(() => window.syntorx.state().modes), 16);
    await p.close();
    assert.deepEqual(served, ["/syntorx.html"]);
  } finally {
    server.close();
  }
});

test("no network request and no console error on any page", () => {
  for (const l of pages) {
    assert.deepEqual(networkRequests(l), []);
    assert.deepEqual(l.errors, []);
  }
});
