// A stand-in for the browser's Web Serial (navigator.serial) whose ports are
// real serial lines on this machine: the page's streams are carried through
// puppeteer to a pseudo-terminal that node opens, raw, as a host would. With
// the simulated programmer (iupsim) at the other end, the page drives a
// programmer over a real line, and the bytes that cross it can be checked.
//
// The page side follows Web Serial's published interface: requestPort (only
// while handling a user gesture; NotFoundError when the chooser is
// dismissed), getPorts, SerialPort.open with its options and their
// defaults and refusals, readable and writable streams, close (refused while
// a stream is locked), and the 'disconnect' event with the readable erroring
// by NetworkError when the device goes.
//
//   const line = await installSerial(page, { choose: () => link });
//   await page.goto(url);           // the stand-in is in place before the page runs
//   ... line.opens, line.sent, line.received
import { spawn, spawnSync } from "node:child_process";
import { openSync, closeSync, write as fsWrite, constants, existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import tty from "node:tty";
import { root } from "./harness.js";

export const iupsimBin = process.env.IUPSIM || join(root, "build/release/tools/iupsim/iupsim");

// The bytes of one 8N1 character at 2400 baud take this long on the line.
const kByteMs = 10 * 1000 / 2400;

// The simulated programmer on a pseudo-terminal linked at dir/name. Resolves
// once it says it is listening; rejects when it ends first or takes longer
// than a generous deadline.
export function startIupsim(dir, args = [], name = "iup") {
  const link = join(dir, name);
  const child = spawn(iupsimBin, ["--link", link, ...args], { stdio: ["ignore", "ignore", "pipe"] });
  let stderr = "";
  const exited = new Promise((res) => child.on("exit", (code, signal) => res({ code, signal })));
  const ready = new Promise((res, rej) => {
    const timer = setTimeout(() => rej(new Error(`iupsim ${args.join(" ")} did not come up: ${stderr}`)), 20000);
    child.stderr.on("data", (d) => {
      stderr += d;
      if (/programmer on /.test(stderr)) { clearTimeout(timer); res(); }
    });
    exited.then(() => { clearTimeout(timer); rej(new Error(`iupsim ${args.join(" ")} ended: ${stderr}`)); });
  });
  const sim = {
    link, child, exited,
    get stderr() { return stderr; },
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill("SIGTERM");
      return exited;
    },
  };
  return ready.then(() => sim);
}

export function scratchDir() { return mkdtempSync(join(tmpdir(), "syntorx-burn-")); }
export function removeDir(dir) { rmSync(dir, { recursive: true, force: true }); }

// One opened line: the pseudo-terminal's slave end, raw, as the options ask.
// Received bytes go to onData; onLost once when the device end goes.
function openLine(path, options, onData, onLost) {
  const fd = openSync(path, constants.O_RDWR | constants.O_NOCTTY);
  const stty = ["raw", "-echo", String(options.baudRate), options.dataBits === 7 ? "cs7" : "cs8",
    options.stopBits === 2 ? "cstopb" : "-cstopb", options.parity === "none" ? "-parenb" : "parenb",
    ...(options.parity === "odd" ? ["parodd"] : options.parity === "even" ? ["-parodd"] : []),
    options.flowControl === "hardware" ? "crtscts" : "-crtscts", "-ixon", "-ixoff", "clocal", "cread"];
  // On the descriptor itself: a second open of the line would look to the
  // programmer like a host that came and went.
  const r = spawnSync("stty", stty, { stdio: [fd, "ignore", "pipe"] });
  if (r.status !== 0) {
    closeSync(fd);
    throw new Error(`stty ${stty.join(" ")}: ${r.stderr}`);
  }
  // Writes go through a descriptor of their own: the read stream makes its
  // descriptor non-blocking.
  const wfd = openSync(path, constants.O_WRONLY | constants.O_NOCTTY);
  const input = new tty.ReadStream(fd);
  let lost = false, closed = false;
  const gone = (why) => { if (!lost && !closed) { lost = true; onLost(why); } };
  input.on("data", (d) => onData(new Uint8Array(d)));
  input.on("error", (e) => gone(e.code || String(e)));
  input.on("end", () => gone("end"));
  const queue = [];   // [due ms, byte] while paced
  let nextDue = 0, timer = null, writing = Promise.resolve();
  const put = (bytes) => {
    writing = writing.then(() => new Promise((res) => fsWrite(wfd, Buffer.from(bytes), (e) => { if (e) gone(e.code); res(); })));
    return writing;
  };
  const pump = () => {
    timer = null;
    const now = performance.now();
    let n = 0;
    while (n < queue.length && queue[n][0] <= now) n++;
    if (n) put(queue.splice(0, n).map((q) => q[1]));
    if (queue.length) timer = setTimeout(pump, Math.max(0, queue[0][0] - performance.now()));
  };
  return {
    // Paced: each byte goes when the one ahead of it has had its frame's time.
    send(bytes, paced) {
      if (lost || closed) return;
      if (!paced) { put(bytes); return; }
      for (const b of bytes) {
        nextDue = Math.max(nextDue, performance.now()) + kByteMs;
        queue.push([nextDue, b]);
      }
      if (!timer) timer = setTimeout(pump, Math.max(0, queue[0][0] - performance.now()));
    },
    async close() {
      closed = true;
      if (timer) clearTimeout(timer);
      queue.length = 0;
      await writing;
      input.destroy();
      await new Promise((res) => (input.closed ? res() : input.once("close", res)));
      closeSync(wfd);
    },
  };
}

// The page's end, run in the page before its own scripts. config.absent
// takes navigator.serial away, as in a browser without Web Serial.
function pageStandIn(config) {
  if (config.absent) {
    delete Navigator.prototype.serial;
    return;
  }
  const bridge = (cmd, arg) => window.__serialBridge(cmd, arg === undefined ? null : arg);
  const dom = (name, text) => new DOMException(text, name);
  const enumOf = (v, values, what, dflt) => {
    if (v === undefined) return dflt;
    const s = String(v);
    if (!values.includes(s)) throw new TypeError(`Failed to execute 'open' on 'SerialPort': The provided value '${s}' is not a valid enum value of type ${what}.`);
    return s;
  };
  const ports = new Map();

  class SerialPort extends EventTarget {
    #id; #info; #state = "closed"; #readable = null; #writable = null; #rctl = null; #connected = true;
    onconnect = null;
    ondisconnect = null;
    constructor(id, info) { super(); this.#id = id; this.#info = info; }
    get connected() { return this.#connected; }
    get readable() { return this.#readable; }
    get writable() { return this.#writable; }
    getInfo() { return { ...this.#info }; }

    async open(options) {
      if (options === undefined || options === null || typeof options !== "object")
        throw new TypeError("Failed to execute 'open' on 'SerialPort': 1 argument required, but only 0 present.");
      const num = (v, name) => {
        const n = Number(v);
        if (!Number.isFinite(n)) throw new TypeError(`Failed to execute 'open' on 'SerialPort': Failed to read the '${name}' property from 'SerialOptions': Value is not a finite number.`);
        return Math.trunc(n);
      };
      if (options.baudRate === undefined)
        throw new TypeError("Failed to execute 'open' on 'SerialPort': Failed to read the 'baudRate' property from 'SerialOptions': Required member is undefined.");
      const o = {
        baudRate: num(options.baudRate, "baudRate"),
        dataBits: options.dataBits === undefined ? 8 : num(options.dataBits, "dataBits"),
        stopBits: options.stopBits === undefined ? 1 : num(options.stopBits, "stopBits"),
        parity: enumOf(options.parity, ["none", "even", "odd"], "ParityType", "none"),
        bufferSize: options.bufferSize === undefined ? 255 : num(options.bufferSize, "bufferSize"),
        flowControl: enumOf(options.flowControl, ["none", "hardware"], "FlowControlType", "none"),
      };
      if (this.#state !== "closed") throw dom("InvalidStateError", "Failed to execute 'open' on 'SerialPort': The port is already open.");
      if (o.baudRate <= 0) throw new TypeError("Failed to execute 'open' on 'SerialPort': Requested baud rate must be greater than zero.");
      if (o.dataBits !== 7 && o.dataBits !== 8) throw new TypeError("Failed to execute 'open' on 'SerialPort': Requested number of data bits must be 7 or 8.");
      if (o.stopBits !== 1 && o.stopBits !== 2) throw new TypeError("Failed to execute 'open' on 'SerialPort': Requested number of stop bits must be 1 or 2.");
      if (o.bufferSize <= 0 || o.bufferSize > 16 * 1024 * 1024) throw new TypeError("Failed to execute 'open' on 'SerialPort': Requested buffer size is out of range.");
      if (!this.#connected) throw dom("NetworkError", "Failed to execute 'open' on 'SerialPort': Failed to open serial port.");
      this.#state = "opening";
      const r = await bridge("open", { id: this.#id, options: o });
      if (!r.ok) {
        this.#state = "closed";
        throw dom("NetworkError", "Failed to execute 'open' on 'SerialPort': Failed to open serial port.");
      }
      this.#state = "opened";
      this.#readable = new ReadableStream({
        type: "bytes",
        start: (c) => { this.#rctl = c; },
        cancel: () => { this.#rctl = null; },
      });
      const id = this.#id;
      this.#writable = new WritableStream({
        write: async (chunk) => {
          if (!(chunk instanceof ArrayBuffer) && !ArrayBuffer.isView(chunk))
            throw new TypeError("Failed to execute 'write' on 'UnderlyingSinkBase': The provided value is not of type '(ArrayBuffer or ArrayBufferView)'.");
          const bytes = chunk instanceof ArrayBuffer ? new Uint8Array(chunk) : new Uint8Array(chunk.buffer, chunk.byteOffset, chunk.byteLength);
          const w = await bridge("write", { id, bytes: Array.from(bytes) });
          if (!w.ok) throw dom("NetworkError", "The device has been lost.");
        },
      }, { highWaterMark: o.bufferSize, size: (c) => c.byteLength });
    }

    async close() {
      if (this.#state !== "opened") throw dom("InvalidStateError", "Failed to execute 'close' on 'SerialPort': The port is already closed.");
      if (this.#readable && this.#readable.locked) throw new TypeError("Failed to execute 'close' on 'SerialPort': Cannot cancel a locked stream");
      if (this.#writable && this.#writable.locked) throw new TypeError("Failed to execute 'close' on 'SerialPort': Cannot close a locked stream");
      this.#state = "closing";
      try {
        if (this.#readable) await this.#readable.cancel();
        if (this.#writable) await this.#writable.close().catch(() => {});
      } finally {
        this.#readable = this.#writable = this.#rctl = null;
        await bridge("close", { id: this.#id });
        this.#state = "closed";
      }
    }

    async setSignals() { if (this.#state !== "opened") throw dom("InvalidStateError", "The port is closed."); }
    async getSignals() {
      if (this.#state !== "opened") throw dom("InvalidStateError", "The port is closed.");
      return { dataCarrierDetect: false, clearToSend: false, ringIndicator: false, dataSetReady: false };
    }
    async forget() { ports.delete(this.#id); }

    // From the bridge: bytes that came in, and the device going.
    _deliver(bytes) {
      if (!this.#rctl) return;
      try { this.#rctl.enqueue(new Uint8Array(bytes)); } catch { /* cancelled meanwhile */ }
    }
    _lost() {
      if (!this.#connected) return;
      this.#connected = false;
      const err = dom("NetworkError", "The device has been lost.");
      if (this.#rctl) { try { this.#rctl.error(err); } catch { /* already closed */ } }
      if (this.#writable) {
        // An errored writable rejects every write; abort() errors it.
        this.#writable.abort(err).catch(() => {});
      }
      this.#rctl = null;
      this.#readable = null;
      this.#writable = null;
      const e = new Event("disconnect", { bubbles: true });
      this.dispatchEvent(e);
      if (typeof this.ondisconnect === "function") this.ondisconnect(e);
      serial.dispatchEvent(new Event("disconnect"));
      if (typeof serial.ondisconnect === "function") serial.ondisconnect(new Event("disconnect"));
    }
  }

  class Serial extends EventTarget {
    onconnect = null;
    ondisconnect = null;
    async requestPort(options = {}) {
      if (options.filters !== undefined && !Array.isArray(options.filters))
        throw new TypeError("Failed to execute 'requestPort' on 'Serial': The provided value cannot be converted to a sequence.");
      if (!navigator.userActivation.isActive)
        throw dom("SecurityError", "Failed to execute 'requestPort' on 'Serial': Must be handling a user gesture to show a permission request.");
      const r = await bridge("choose", {});
      if (!r.id) throw dom("NotFoundError", "Failed to execute 'requestPort' on 'Serial': No port selected by the user.");
      if (!ports.has(r.id)) ports.set(r.id, new SerialPort(r.id, r.info || {}));
      return ports.get(r.id);
    }
    async getPorts() { return [...ports.values()].filter((p) => p.connected); }
  }

  const serial = new Serial();
  Object.defineProperty(Navigator.prototype, "serial", { configurable: true, enumerable: true, get: () => serial });
  window.__serialStandIn = {
    deliver: (id, bytes) => ports.get(id)?._deliver(bytes),
    lost: (id) => ports.get(id)?._lost(),
  };
}

// Puts the stand-in into page (before its next navigation). choose() is the
// chooser: the path of the line the user picks, or null for a dismissed
// chooser. The result records what the page did with its ports.
export async function installSerial(page, { choose = () => null, absent = false, pace = true } = {}) {
  const line = {
    opens: [],       // the options of every open, as the page gave them
    closes: 0,
    chooser: 0,      // how often the chooser was shown
    sent: [],        // every byte the page sent, in order
    received: [],    // every byte it was given
    firstSentMs: null, lastReceivedMs: null,
    open: new Map(), // port id -> its opened line
    paths: new Map(), // port id -> the path chosen
  };
  let nextId = 1;
  // Bytes in reach the page in the order they came.
  let delivering = Promise.resolve();
  const toPage = (fn, ...args) => {
    delivering = delivering.then(() => page.evaluate(fn, ...args)).catch(() => {});
    return delivering;
  };
  await page.exposeFunction("__serialBridge", async (cmd, arg) => {
    if (cmd === "choose") {
      line.chooser++;
      const path = await choose();
      if (!path) return {};
      const id = `port${nextId++}`;
      line.paths.set(id, path);
      return { id, info: { usbVendorId: 0x0403, usbProductId: 0x6001 } };
    }
    if (cmd === "open") {
      const path = line.paths.get(arg.id);
      line.opens.push(arg.options);
      if (!path || !existsSync(path)) return { ok: false };
      try {
        line.open.set(arg.id, openLine(path, arg.options,
          (bytes) => {
            line.received.push(...bytes);
            line.lastReceivedMs = performance.now();
            toPage((id, b) => window.__serialStandIn.deliver(id, b), arg.id, Array.from(bytes));
          },
          () => toPage((id) => window.__serialStandIn.lost(id), arg.id)));
        return { ok: true };
      } catch {
        return { ok: false };
      }
    }
    if (cmd === "write") {
      const l = line.open.get(arg.id);
      if (!l) return { ok: false };
      if (line.firstSentMs === null) line.firstSentMs = performance.now();
      line.sent.push(...arg.bytes);
      l.send(arg.bytes, pace);
      return { ok: true };
    }
    if (cmd === "close") {
      const l = line.open.get(arg.id);
      line.open.delete(arg.id);
      line.closes++;
      if (l) await l.close();
      return { ok: true };
    }
    return { ok: false };
  });
  await page.evaluateOnNewDocument(pageStandIn, { absent });
  line.closeAll = async () => { for (const l of line.open.values()) await l.close(); line.open.clear(); };
  return line;
}
