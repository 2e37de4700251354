// The browser's end of the page's serial device (pc/web/serial_device.cpp):
// the port the user chose, opened 8N1 without flow control, a read loop that
// keeps what comes in until the C++ takes it, and a wait that ends when bytes
// come, the device goes or the time is up. Writes go out in order without
// holding the C++ up, as a UART's transmit buffer takes them.
Module.webSerial = (() => {
  let port = null;
  let reader = null, writer = null, reading = null;
  let chunks = [], waiting = 0;  // received, not yet taken
  let lost = "";                 // why the device went; "" while it is there
  let error = "";
  let wake = null;               // ends the wait under way
  let writes = Promise.resolve();
  let lastIn = 0;                // when bytes last came
  let outDone = 0, byteMs = 0;   // when the bytes written will have left the line, and one byte's time
  const notify = () => { const w = wake; wake = null; if (w) w(); };
  // A device that has gone may never settle its streams: nothing here waits
  // on them for more than a second.
  const bounded = (p) => Promise.race([Promise.resolve(p).catch(() => {}), new Promise((r) => setTimeout(r, 1000))]);

  async function readLoop(r) {
    try {
      for (;;) {
        const { value, done } = await r.read();
        if (done) break;
        if (value && value.length) { chunks.push(value); waiting += value.length; lastIn = performance.now(); notify(); }
      }
    } catch (e) {
      lost = (e && e.name ? e.name + ": " : "") + (e && e.message ? e.message : String(e));
      notify();
    } finally {
      try { r.releaseLock(); } catch { /* already released */ }
    }
  }

  return {
    use(p) { port = p; },
    port() { return port; },
    async open(baud) {
      chunks = []; waiting = 0; lost = ""; error = "";
      if (!port) return 1;
      try {
        await port.open({ baudRate: baud, dataBits: 8, stopBits: 1, parity: "none", flowControl: "none" });
      } catch (e) {
        error = `${e.name}: ${e.message}`;
        return e.name === "InvalidStateError" ? 3 : 2;
      }
      byteMs = 10 * 1000 / baud;
      writer = port.writable.getWriter();
      reader = port.readable.getReader();
      reading = readLoop(reader);
      writes = Promise.resolve();
      return 0;
    },
    // Bytes waiting; -1 when none are and the device has gone.
    waiting() { return waiting > 0 ? waiting : lost ? -1 : 0; },
    read(ptr, n) {
      let got = 0;
      while (got < n && chunks.length) {
        const c = chunks[0];
        const k = Math.min(n - got, c.length);
        HEAPU8.set(c.subarray(0, k), ptr + got);
        got += k;
        if (k === c.length) chunks.shift(); else chunks[0] = c.subarray(k);
      }
      waiting -= got;
      return got === 0 && lost ? -1 : got;
    },
    // 0: bytes are waiting, 1: the time is up, 2: the device has gone.
    wait(ms) {
      return new Promise((resolve) => {
        if (waiting > 0) return resolve(0);
        if (lost) return resolve(2);
        const timer = ms >= 0 ? setTimeout(() => { wake = null; resolve(1); }, ms) : null;
        wake = () => { if (timer !== null) clearTimeout(timer); resolve(waiting > 0 ? 0 : 2); };
      });
    },
    write(bytes) {
      if (lost || !writer) return 0;
      outDone = Math.max(outDone, performance.now()) + bytes.length * byteMs;
      const w = writer;
      writes = writes.then(() => w.write(bytes)).catch((e) => {
        if (!lost) { lost = `${e.name}: ${e.message}`; notify(); }
      });
      return 1;
    },
    discard() { chunks = []; waiting = 0; },
    async drain(ms) { await Promise.race([writes, new Promise((r) => setTimeout(r, ms))]); },
    async close() {
      await bounded(writes);
      // What the programmer is still sending (the answer to an acknowledge
      // given up on) is taken here, so that it cannot reach the next
      // operation: the port closes once the line has been quiet for 20 ms
      // after the last bytes either way (at most a second from now).
      const start = performance.now();
      while (!lost && performance.now() - Math.max(lastIn, outDone) < 20 && performance.now() - start < 1000)
        await new Promise((r) => setTimeout(r, 5));
      if (reader) { await bounded(reader.cancel()); await bounded(reading); }
      if (writer) { try { writer.releaseLock(); } catch { /* already released */ } }
      reader = writer = reading = null;
      if (port) await bounded(port.close());
      chunks = []; waiting = 0; notify();
    },
    signals(dtr, rts) {
      if (port && !lost) port.setSignals({ dataTerminalReady: !!dtr, requestToSend: !!rts }).catch(() => {});
    },
    error() { return error || lost; },
    // The port as messages and the trace name it.
    name() {
      const info = port && port.getInfo ? port.getInfo() : {};
      const hex = (v) => v.toString(16).toUpperCase().padStart(4, "0");
      return info.usbVendorId !== undefined
        ? `the USB serial port ${hex(info.usbVendorId)}:${hex(info.usbProductId ?? 0)}`
        : "the chosen serial port";
    },
  };
})();
