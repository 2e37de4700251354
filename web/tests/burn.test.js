// The page burns and reads EPROMs: its programmer panel drives iupsim, the
// simulated programmer, on a pseudo-terminal, through a stand-in for Web
// Serial whose port is that line (serial-bridge.js), at 2400 baud, with the
// page opened from file:// as a user would open it. Every operation and
// every fault iupsim can play, with the simulator forgiving and strict.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { readFileSync, writeFileSync, existsSync } from "node:fs";
import { join } from "node:path";
import { launch, openPage, pick, root, codeplugBin } from "./harness.js";
import { installSerial, startIupsim, scratchDir, removeDir } from "./serial-bridge.js";

let dir, chrome;
const file = (name) => join(dir, name);

before(async () => {
  assert.ok(existsSync(codeplugBin), `${codeplugBin} is missing: run make release`);
  dir = scratchDir();
  // 32 modes of every kind (the codeplug tests' CSV), as modgen's raw file,
  // the EPROM image codeplug makes of it, and its first 4 modes.
  execFileSync("bash", ["-c", `. "${root}/tests/codeplug/fixture.sh" && codeplug_fixture plug.csv`], { cwd: dir });
  execFileSync(codeplugBin, ["convert", "plug.csv", "plug32.raw", "--to", "raw"], { cwd: dir });
  writeFileSync(file("plug4.raw"), readFileSync(file("plug32.raw")).subarray(0, 64));
  chrome = await launch();
});
after(async () => {
  if (chrome) await chrome.close();
  if (dir) removeDir(dir);
});

// The EPROM codeplug convert makes of a plug: what the programmer must hold.
function imageOf(name) {
  const out = file(`${name}.image.bin`);
  const r = spawnSync(codeplugBin, ["convert", file(name), out, "--to", "image"]);
  assert.equal(r.status, 0, String(r.stderr));
  return readFileSync(out);
}

// A page from file:// whose chooser offers `choose()`, with the plug opened.
async function burnPage(choose, plug = "plug4.raw", options = {}) {
  let line;
  const { page, log } = await openPage(chrome.browser, undefined, undefined,
    async (p) => { line = await installSerial(p, { choose, ...options }); });
  if (plug) {
    await pick(page, "#open", file(plug));
    await page.waitForFunction((n) => window.syntorx.state().name === n, { timeout: 30000 }, plug);
  }
  await page.click("#burntoggle");
  return { page, line, log };
}
// Clicks the operation's button and waits for it to end, however it ends.
const buttons = { "write-all": "#burnwrite", "write-one": "#burnwriteone", "read-all": "#burnread", verify: "#burnverify" };
async function burn(page, op, mode) {
  if (mode !== undefined) {
    await page.$eval("#burnmode", (el, m) => { el.value = String(m); }, mode);
  }
  await page.evaluate(() => { window.syntorx.lastBurn = null; });
  await page.click(buttons[op]);
  await page.waitForFunction(() => window.syntorx.lastBurn && !document.querySelector("#burnwrite").disabled, { timeout: 90000 });
  return page.evaluate(() => {
    const b = window.syntorx.lastBurn;
    const bars = [...document.querySelectorAll("#burnbars label")].map((l) => ({ value: l.firstChild.value, failed: l.classList.contains("failed") }));
    return { ...b, records: Array.from(b.records || []), backup: b.backup && { name: b.backup.name, bytes: Array.from(b.backup.bytes) },
      trace: b.trace && b.trace, messages: document.querySelector("#burnmessages").innerText, now: document.querySelector("#burnnow").innerText,
      status: document.querySelector("#burnstatus").textContent, bars };
  });
}
const commands = (sim) => readFileSync(sim.logPath, "utf8").trim().split("\n").map((l) => l.split(" ")[0]);
async function programmer(args, name = "iup") {
  const logPath = file(`${name}.log`), eprom = file(`${name}.eprom`);
  const sim = await startIupsim(dir, ["--pace", "--log", logPath, "--save", eprom, ...args], name);
  return Object.assign(sim, { logPath, eprom });
}
// Every open was at 2400 baud 8N1 without flow control, and closed again.
function linesWereProper(line) {
  assert.ok(line.opens.length > 0);
  for (const o of line.opens) assert.deepEqual(o, { baudRate: 2400, dataBits: 8, stopBits: 1, parity: "none", bufferSize: 255, flowControl: "none" });
  assert.equal(line.closes, line.opens.length, "the port is closed after each operation");
  assert.equal(line.open.size, 0);
}

const modes = [["forgiving", []], ["strict", ["--strict"]]];

for (const [kind, strict] of modes) {
  describe(`with iupsim ${kind}`, { concurrency: 3 }, () => {
    test("32 modes written at 2400 baud, the EPROM as codeplug's image; read back into a new plug; verified", async () => {
      const sim = await programmer(strict, `full-${kind}`);
      const { page, line } = await burnPage(() => sim.link, "plug32.raw");
      try {
        // No chooser until the user asks for one.
        assert.equal(line.chooser, 0);
        await page.click("#burnport");
        await page.waitForFunction(() => /USB serial port/.test(document.querySelector("#burnportname").textContent));
        assert.equal(line.chooser, 1);
        const w = await burn(page, "write-all");
        assert.equal(w.ok, true, w.messages);
        assert.equal(w.now, "Verified: 32 modes");
        assert.equal(w.status, "(iUP-200A) OK, COMPLETED.\n");
        assert.equal(w.bars.length, 32);
        assert.ok(w.bars.every((b) => b.value === 1 && !b.failed), JSON.stringify(w.bars));
        assert.deepEqual(readFileSync(sim.eprom), imageOf("plug32.raw"));
        // The page's controls are as they were: nothing to undo yet.
        assert.deepEqual(await page.evaluate(() => [document.querySelector("#undo").disabled, document.querySelector("#save").disabled]), [true, false]);
        assert.deepEqual(commands(sim), ["C", "V", "S", "V", ...Array(32).fill("P"), "F", "B", ...Array(32).fill("R"), "F"]);
        // The backup holds the records written, named as modgen names its backups.
        assert.match(w.backup.name, /^\d{4}-\d\d-\d\dT\d{6}-write\.bin$/);
        assert.deepEqual(Buffer.from(w.backup.bytes), readFileSync(file("plug32.raw")));
        // The trace is MODGEN_TRACE's: a heading, then one packet and its answer a line.
        const trace = w.trace.text.split("\n");
        assert.equal(w.trace.name, w.backup.name.replace(/\.bin$/, "-trace.txt"));
        assert.match(trace[0], /^# Web Serial at 2400 baud on the USB serial port 0403:6001, \w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4}$/);
        assert.match(trace[1], /^ +\d+ > 20 03 43 BA FF +\d+ < 04$/);
        assert.match(trace[2], /^ +\d+ > 20 03 41 BC FF +\d+ < 00 43 BD FF$/);
        assert.match(trace.at(-2), /^ +\d+ # closed$/);
        // Read into a new plug: the 32 records, modgen's number of modes kept.
        await page.click("#new");
        const r = await burn(page, "read-all");
        assert.equal(r.ok, true, r.messages);
        assert.equal(r.recordsRead, 32);
        assert.match(r.backup.name, /^\d{4}-\d\d-\d\dT\d{6}-read\.bin$/);
        assert.deepEqual(Buffer.from(r.backup.bytes), readFileSync(file("plug32.raw")));
        const st = await page.evaluate(() => window.syntorx.state());
        assert.equal(st.name, "EPROM.RAW");
        assert.equal(st.modes, 16);
        await page.$eval("#modes", (el) => { el.value = "32"; el.dispatchEvent(new Event("change")); });
        await page.waitForFunction(() => window.syntorx.state().modes === 32);
        const saved = await page.evaluate(() => Array.from(window.syntorx.api.save("raw", "x.raw").bytes));
        assert.deepEqual(Buffer.from(saved), readFileSync(file("plug32.raw")));
        const v = await burn(page, "verify");
        assert.equal(v.ok, true, v.messages);
        assert.equal(v.now, "Verified: 32 modes");
        assert.equal(line.chooser, 1, "the port chosen once serves every operation");
        linesWereProper(line);
        assert.equal(readFileSync(sim.logPath, "utf8").includes("out-of-step"), false);
      } finally {
        await page.close();
        await sim.stop();
      }
    });

    test("one mode written where modgen writes it, and read back; a mode outside 1-32 is refused", async () => {
      const sim = await programmer(strict, `one-${kind}`);
      const { page, line } = await burnPage(() => sim.link, "plug32.raw");
      try {
        const bad = await page.evaluate(() => { document.querySelector("#burnmode").value = "33"; document.querySelector("#burnwriteone").click(); return document.querySelector("#burnmessages").innerText; });
        assert.match(bad, /a mode from 1 to 32/);
        assert.equal(line.chooser, 0);
        const w = await burn(page, "write-one", 32);
        assert.equal(w.ok, true, w.messages);
        assert.equal(w.now, "Verified: 1 mode");
        const log = readFileSync(sim.logPath, "utf8").trim().split("\n");
        assert.deepEqual(log.slice(-4), ["P 01F0", "F", "R 01F0", "F"]);
        const eprom = readFileSync(sim.eprom), image = imageOf("plug32.raw");
        assert.deepEqual(eprom.subarray(0x1F0, 0x200), image.subarray(0x1F0, 0x200));
        assert.ok(eprom.subarray(0, 0x1F0).every((b) => b === 0xFF));
        linesWereProper(line);
      } finally {
        await page.close();
        await sim.stop();
      }
    });

    // Each fault iupsim can play, once (so that the next operation shows the
    // programmer still in step), and what the page says about it.
    const faults = [
      { name: "no programmer answering", args: ["--silent", "--only", "C", "--times", "1"],
        says: /Command timeout\. No answer on the USB serial port 0403:6001\. Programmer off\? Wrong port\? Another program reading it\?/ },
      { name: "a checksum error for mode 3", args: ["--code", "2", "--only", "P", "--skip", "2", "--times", "1"],
        status: /ERROR,CHECKSUM ERROR\./, failedBar: 3, says: /Verify failed: 1 of 4 modes differs\./ },
      { name: "a programming error for mode 2", args: ["--code", "1", "--only", "P", "--skip", "1", "--times", "1"],
        status: /PROGRAMMING ERROR\./, failedBar: 2, says: /Verify failed/ },
      { name: "a length byte that announces nothing", args: ["--length", "0", "--only", "V", "--times", "1"],
        says: /Bad response from programmer\./ },
      { name: "an answer longer than it said", args: ["--extra", "3", "--only", "P", "--times", "1"],
        says: /Command timeout\. Bad answer on the USB serial port 0403:6001\. More or fewer bytes came than the answer should have\./ },
      { name: "something else on the port (garbage)", args: ["--garbage", "9", "--only", "C", "--times", "1"],
        says: /Command timeout\.|Bad response from programmer\./ },
      { name: "a short read", op: "read-all", image: true, args: ["--short", "4", "--only", "R", "--skip", "1", "--times", "1"],
        says: /Read Failed\. 12 of the 16 bytes came back\./ },
      { name: "a bit that does not take (read-back)", stuck: true, args: [],
        says: /Verify failed: 1 of 4 modes differs\. Mode \d, byte \d+ \(address [0-9A-F]{4}h\): written [0-9A-F]{2}h, read [0-9A-F]{2}h\./, backupNote: "-verify-failed" },
      { name: "the EPROM type not offered", args: ["--types", "2732,2764"], again: false,
        now: /does not offer a 2716/ },
      { name: "a blank EPROM when reading", op: "read-all", args: [], again: false, says: /PROM is blank\./ },
      { name: "the programmer unplugged", args: ["--hangup", "6"], again: false,
        says: /Programmer connection lost\. the USB serial port 0403:6001: the device has gone \(unplugged or switched off: NetworkError: The device has been lost\.\)\./ },
    ];
    for (const f of faults) {
      test(`fault: ${f.name}`, async () => {
        const name = `f${faults.indexOf(f)}-${kind}`;
        const args = [...f.args];
        if (f.image) args.push("--image", file("plug4.raw"));
        if (f.stuck) {
          // A bit the plug clears stays set.
          const img = readFileSync(file("plug4.raw"));
          const at = img.findIndex((b) => (b & 1) === 0);
          args.push("--stuck-bit", `${at}:0`);
        }
        const sim = await programmer([...strict, ...args], name);
        const { page, line } = await burnPage(() => sim.link);
        try {
          const r = await burn(page, f.op || "write-all");
          assert.equal(r.ok, false, `${f.name}: ${r.messages}`);
          if (f.says) assert.match(r.messages.replace(/\s+/g, " "), f.says);
          if (f.now) assert.match(r.now, f.now);
          if (f.status) assert.ok(r.statuses.some((t) => f.status.test(t)), r.statuses.join(" | "));
          if (f.failedBar) assert.ok(r.bars[f.failedBar - 1].failed, JSON.stringify(r.bars));
          if (f.backupNote) assert.match(r.backup.name, /-write-verify-failed\.bin$/);
          linesWereProper(line);
          // The programmer is in step: the next operation goes through.
          if (f.again !== false) {
            const next = await burn(page, f.op || "write-all");
            assert.equal(next.ok, !f.stuck, `after ${f.name}: ${next.messages}`);
            if (!f.stuck) assert.equal(next.messages.trim(), "");
          }
          assert.equal(readFileSync(sim.logPath, "utf8").includes("out-of-step"), false);
        } finally {
          await page.close();
          await sim.stop();
        }
      });
    }

    test("Cancel stops between two modes with the programmer in step", async () => {
      const sim = await programmer(strict, `cancel-${kind}`);
      const { page, line } = await burnPage(() => sim.link, "plug32.raw");
      try {
        // Cancel once mode 3 is on its way.
        await page.evaluate(() => {
          const bar = () => document.querySelector("#burnbar3 progress");
          const watch = setInterval(() => { if (bar() && bar().value > 0) { clearInterval(watch); document.querySelector("#burncancel").click(); } }, 5);
        });
        const r = await burn(page, "write-all");
        assert.equal(r.cancelled, true);
        assert.equal(r.now, "Cancelled.");
        const log = commands(sim);
        const p = log.filter((c) => c === "P").length;
        assert.ok(p >= 3 && p < 32, log.join(" "));
        assert.equal(log.at(-1), "F");
        assert.ok(!log.includes("B") && !log.includes("R"));
        const next = await burn(page, "read-all");
        assert.equal(next.ok, true, next.messages);
        linesWereProper(line);
      } finally {
        await page.close();
        await sim.stop();
      }
    });
  });
}

test("a port that cannot be opened, and a chooser dismissed, end in a message and nothing sent", async () => {
  let offer = file("nowhere");
  const { page, line } = await burnPage(() => offer);
  try {
    const r = await burn(page, "write-all");
    assert.match(r.messages, /The programmer's port cannot be opened: the USB serial port 0403:6001 cannot be opened: another program may be using it, or it was unplugged \(NetworkError/);
    assert.equal(line.sent.length, 0);
    offer = null;
    await page.evaluate(() => { document.querySelector("#burnmessages").textContent = ""; });
    await page.click("#burnport");
    await page.waitForFunction(() => /No port was chosen/.test(document.querySelector("#burnmessages").textContent));
  } finally {
    await page.close();
  }
});

test("unsaved changes are asked about before a read replaces them", async () => {
  const sim = await programmer(["--image", file("plug4.raw")], "unsaved");
  const { page, line } = await burnPage(() => sim.link);
  try {
    await page.$eval("#modes", (el) => { el.value = "3"; el.dispatchEvent(new Event("change")); });
    await page.waitForFunction(() => window.syntorx.isDirty());
    let asked = 0;
    const refuse = (d) => { asked++; d.dismiss(); };
    page.on("dialog", refuse);
    await page.click("#burnread");
    await page.evaluate(() => 0);
    assert.equal(asked, 1);
    assert.equal(line.chooser, 0);
    page.off("dialog", refuse);
    page.on("dialog", (d) => d.accept());
    const r = await burn(page, "read-all");
    assert.equal(r.ok, true, r.messages);
    assert.equal(await page.evaluate(() => window.syntorx.isDirty()), false);
  } finally {
    await page.close();
    await sim.stop();
  }
});

test("without Web Serial the page says how to burn instead, and the rest works as before", async () => {
  // Chromium counts file:// as a secure context and offers Web Serial there.
  const plain = await chrome.browser.newPage();
  writeFileSync(file("blank.html"), "<!doctype html><title>blank</title>");
  await plain.goto(`file://${file("blank.html")}`);
  assert.deepEqual(await plain.evaluate(() => [isSecureContext, typeof navigator.serial]), [true, "object"]);
  await plain.close();
  const { page } = await burnPage(() => null, "plug4.raw", { absent: true });
  try {
    const shown = await page.$eval("#burn", (el) => el.innerText);
    assert.match(shown, /This browser cannot reach a serial port: it has no Web Serial\. Chrome, Edge, Opera and Chromium/);
    assert.match(shown, /save it here as an image \(\.bin, 2048 bytes\)/);
    assert.equal(await page.$eval("#burncontrols", (el) => el.hidden), true);
    assert.equal((await page.evaluate(() => window.syntorx.state())).modes, 4);
  } finally {
    await page.close();
  }
});
