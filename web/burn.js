// The page's EPROM programmer panel: modgen's programmer operations (the
// packets, the exchange, the type selection, the blank check, the writes,
// reads and the read-back), compiled into the module with the codecs, run on
// a serial port the user chooses in the browser's own chooser (Web Serial).
// This file only shows what they report and offers what they leave: the
// backup of the records and the byte trace, as downloads.
(() => {
const $ = (id) => document.getElementById(id);
const sx = () => window.syntorx;
const M = () => sx().module;
const serialOk = !!(navigator.serial && typeof navigator.serial.requestPort === "function");
let port = null, running = null, files = [];

const css = `
#burn { border: 1px solid var(--line); margin: 8px 0; padding: 6px 10px; }
#burn h2 { font-size: 14px; margin: 2px 0 6px; }
#burn .row { display: flex; flex-wrap: wrap; gap: 6px 10px; align-items: center; margin: 4px 0; }
#burnmode { width: 4em; }
#burnstatus { font: 12px/1.3 ui-monospace, monospace; white-space: pre-wrap; margin: 4px 0; min-height: 2.6em; }
#burnbars { display: grid; grid-template-columns: repeat(auto-fill, minmax(5.5em, 1fr)); gap: 2px 8px; margin: 4px 0; }
#burnbars label { display: flex; align-items: center; gap: 3px; font-size: 11px; }
#burnbars progress { width: 3.2em; height: 9px; }
#burnbars .failed { color: var(--bad); font-weight: 600; }
#burnmessages p { margin: 3px 0; }
#burnmessages .error { color: var(--bad); font-weight: 600; }
#burnfiles a { margin-right: 12px; }`;

const panel = `
<h2 id="burntitle">EPROM programmer</h2>
<div id="burnnoserial" hidden>
  <p><strong>This browser cannot reach a serial port:</strong> it has no Web Serial. Chrome, Edge, Opera and
  Chromium on Linux, Windows, macOS and ChromeOS have it; Safari and most versions of Firefox do not.</p>
  <p>To burn the plug anyway, save it here as an image (.bin, 2048 bytes) for a programmer's own software, or
  as raw (modgen) and write it with modgen's WRITE DATA menu; <code>codeplug convert</code> turns it into
  any other format a tool needs. Everything else on this page works as it does in any browser.</p>
</div>
<div id="burncontrols">
  <div class="row">
    <button id="burnport" type="button">Choose port…</button>
    <span id="burnportname">No port chosen.</span>
    <span>2400 baud, 8 data bits, no parity, 1 stop bit, no flow control; the EPROM type is a 2716.</span>
  </div>
  <div class="row">
    <button id="burnwrite" type="button">Write all modes</button>
    <span><label for="burnmode">Mode</label> <input id="burnmode" type="number" min="1" max="32" value="1" inputmode="numeric">
      <button id="burnwriteone" type="button">Write this mode</button></span>
    <button id="burnread" type="button">Read all modes</button>
    <button id="burnverify" type="button">Verify</button>
    <button id="burncancel" type="button" disabled>Cancel</button>
  </div>
  <p id="burnnow" aria-live="polite"></p>
  <div id="burnstatus" role="status" aria-live="polite" aria-label="Programmer status"></div>
  <div id="burnbars" aria-label="Progress by mode"></div>
  <div id="burnmessages" aria-live="assertive"></div>
  <p id="burnfiles"></p>
</div>`;

function build() {
  const style = document.createElement("style");
  style.textContent = css;
  document.head.appendChild(style);
  const section = document.createElement("section");
  section.id = "burn";
  section.hidden = true;
  section.setAttribute("aria-labelledby", "burntitle");
  section.innerHTML = panel;
  document.querySelector("main").prepend(section);
  const toggle = document.createElement("button");
  toggle.type = "button";
  toggle.id = "burntoggle";
  toggle.textContent = "EPROM";
  toggle.title = "EPROM programmer: write, read and verify through a serial port";
  toggle.setAttribute("aria-label", "EPROM programmer");
  toggle.setAttribute("aria-pressed", "false");
  toggle.setAttribute("aria-controls", "burn");
  toggle.addEventListener("click", () => {
    section.hidden = !section.hidden;
    toggle.setAttribute("aria-pressed", String(!section.hidden));
    if (!section.hidden && serialOk) $("burnport").focus();
  });
  document.querySelector("header").appendChild(toggle);
  $("burnnoserial").hidden = serialOk;
  $("burncontrols").hidden = !serialOk;
  if (!serialOk) return;
  $("burnport").addEventListener("click", choosePort);
  $("burnwrite").addEventListener("click", () => run("write-all"));
  $("burnwriteone").addEventListener("click", () => run("write-one"));
  $("burnread").addEventListener("click", () => run("read-all"));
  $("burnverify").addEventListener("click", () => run("verify"));
  $("burncancel").addEventListener("click", () => {
    if (!running) return;
    M().linkCancel = true;
    $("burncancel").disabled = true;
    $("burnnow").textContent = "Stopping after the command under way…";
  });
}

// ---- the port ----------------------------------------------------------------------
function portName(p) {
  const info = p.getInfo ? p.getInfo() : {};
  const hex = (v) => v.toString(16).toUpperCase().padStart(4, "0");
  return info.usbVendorId !== undefined ? `USB serial port ${hex(info.usbVendorId)}:${hex(info.usbProductId ?? 0)}` : "serial port";
}
// Only ever on the user's click: the browser shows its own chooser.
async function choosePort() {
  try {
    port = await navigator.serial.requestPort();
  } catch (e) {
    if (e.name === "NotFoundError") say("No port was chosen.", "");
    else say(`The browser gave no port: ${e.message}`, "error");
    return null;
  }
  $("burnportname").textContent = `Port: ${portName(port)}.`;
  port.addEventListener("disconnect", unplugged);
  return port;
}
function unplugged(e) {
  if (e.target !== port) return;
  $("burnportname").textContent = "The port was unplugged: choose it again once it is back.";
  if (!running) port = null;  // the operation under way reports it, and ends
}

// ---- what the operations report ---------------------------------------------------------
function say(text, cls) {
  const p = document.createElement("p");
  p.className = cls || "";
  if (cls === "error") p.setAttribute("role", "alert");
  p.textContent = text;
  $("burnmessages").appendChild(p);
}
function bars(n) {
  $("burnbars").innerHTML = Array.from({ length: n }, (_, i) =>
    `<label id="burnbar${i + 1}"><progress max="1" value="0" aria-label="Mode ${i + 1}"></progress>${i + 1}</label>`).join("");
}
// A mode's bar: half way when it is written (or read), full once read back
// (a read: once read); a failure stays marked.
function bar(mode, value, failed) {
  const l = $(`burnbar${mode}`);
  if (!l) return;
  l.firstChild.value = Math.max(l.firstChild.value, value);
  if (failed) l.classList.add("failed");
  l.title = l.classList.contains("failed") ? `Mode ${mode}: failed` : l.firstChild.value >= 1 ? `Mode ${mode}: done` : "";
}
// One event of the operation under way (web/link.cpp).
function onEvent(e) {
  const r = running;
  if (!r) return;
  if (e.type === "transfer") {
    $("burnnow").textContent = e.line;
    r.current = e.mode;
    r.what = e.what;
  } else if (e.type === "status") {
    $("burnstatus").textContent = e.model + e.completion;
    r.statuses.push(e.model + e.completion);
    // Writing fills half a bar, the read-back the rest; a read the whole.
    if (r.current) bar(r.current, r.what === "W" ? 0.5 : 1, !e.ok);
  } else if (e.type === "message") {
    say(e.lines.join(" "), "error");
    if (r.current && (e.what === "write_failed" || e.what === "read_failed")) bar(r.current, 1, true);
  } else if (e.type === "programmer") {
    $("burnnow").textContent = e.name;
  } else if (e.type === "verified" && !e.ok) {
    say(e.lines.join(" "), "error");
  }
}

// ---- the operations ----------------------------------------------------------------------
// One operation in the module (web/link.cpp): the 32 records it writes from
// or reads into, and what it came to, with the bytes it leaves.
async function linkRun(op, mode, records, modes) {
  const m = M();
  const p = m._malloc(512);
  try {
    m.HEAPU8.set(records, p);
    await m.ccall("web_link_run", null, ["string", "number", "number", "number"], [op, mode, p, modes], { async: true });
    const r = JSON.parse(m.ccall("web_link_result", "string", [], []));
    const bytes = (q) => new Uint8Array(m.HEAPU8.subarray(q, q + 512));
    r.records = bytes(m._web_link_records());
    if (r.backup) r.backup.bytes = bytes(m._web_link_backup());
    if (r.trace) r.trace.text = m.ccall("web_link_trace", "string", [], []);
    return r;
  } finally {
    m._free(p);
  }
}

const titles = { "write-all": "Write all modes", "write-one": "Write one mode", "read-all": "Read all modes", verify: "Verify" };
// The plug stays as it is while an operation works on it: the page's own
// controls are off meanwhile, and afterwards as they were.
let held = [];
function busy(on) {
  for (const id of ["burnport", "burnwrite", "burnwriteone", "burnread", "burnverify", "burnmode"]) $(id).disabled = on;
  $("burncancel").disabled = !on;
  if (on) {
    held = [...document.querySelectorAll("header button, header input, header select, #doc input, #rowtools button")]
      .filter((el) => el.id !== "burntoggle" && !el.disabled);
    for (const el of held) el.disabled = true;
  } else {
    for (const el of held) el.disabled = false;
    held = [];
  }
  $("editor").inert = on;
}
function modesInUse(st) {
  // modgen writes its modes in use; a file of another kind holds all 32.
  return st.layout === "modgen" && st.counted !== false ? st.modes : 32;
}
async function run(op) {
  if (running) return;
  const st = sx().state();
  const mode = Number($("burnmode").value);
  if (op === "write-one" && !(Number.isInteger(mode) && mode >= 1 && mode <= 32)) {
    $("burnmessages").innerHTML = "";
    say("Mode # to write: a mode from 1 to 32.", "error");
    return;
  }
  if (op === "read-all" && !sx().confirmLoss()) return;
  // The image codeplug convert writes for the plug: what the EPROM should
  // hold. A read starts from it too: a record that cannot be read stays as
  // the plug has it.
  const res = sx().api.save("image", "PLUG.BIN");
  if (!res.ok && op !== "read-all") { $("burnmessages").innerHTML = ""; say(`Nothing written: ${res.error}`, "error"); return; }
  const image = res.ok ? res.bytes.subarray(0, 512) : new Uint8Array(512).fill(0xFF);
  if (!port && !(await choosePort())) return;
  const modes = op === "read-all" ? 32 : op === "write-one" ? 1 : modesInUse(st);
  running = { op, mode: op === "write-one" ? mode : 0, current: 0, statuses: [] };
  $("burnmessages").innerHTML = "";
  $("burnstatus").textContent = "";
  $("burnfiles").innerHTML = "";
  $("burnnow").textContent = `${titles[op]}…`;
  bars(op === "write-one" ? 0 : modes);
  if (op === "write-one") $("burnbars").innerHTML = `<label id="burnbar${mode}"><progress max="1" value="0" aria-label="Mode ${mode}"></progress>${mode}</label>`;
  busy(true);
  const m = M();
  m.linkCancel = false;
  m.linkEvent = onEvent;
  m.webSerial.use(port);
  let result;
  const statuses = running.statuses;
  try {
    result = await linkRun(op, mode, image, modesInUse(st));
  } catch (e) {
    result = { ok: false, lines: [`The operation stopped: ${e.message}`] };
  } finally {
    m.linkEvent = null;
    running = null;
    busy(false);
    if (port && port.connected === false) port = null;
  }
  result.statuses = statuses;
  finish(op, result);
}

function offer(name, bytes, type, label) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  files.push(url);
  const a = document.createElement("a");
  a.href = url;
  a.download = name;
  a.textContent = `${label}: ${name}`;
  $("burnfiles").appendChild(a);
}
function finish(op, r) {
  for (const u of files.splice(0)) URL.revokeObjectURL(u);
  $("burnnow").textContent = r.summary || "";
  if (r.cancelled) say("Cancelled: no further command went out after the one under way; the programmer has finished it.", "");
  if (r.port && r.port.length) say(r.port, "error");
  if (r.backup) offer(r.backup.name, r.backup.bytes, "application/octet-stream", "Backup");
  if (r.trace) offer(r.trace.name, r.trace.text, "text/plain", "Byte trace");
  sx().lastBurn = { op, ...r };
  if (op === "read-all" && r.records && r.recordsRead > 0) sx().adopt(r.records, r.recordsRead);
}

if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", build);
else build();
})();
