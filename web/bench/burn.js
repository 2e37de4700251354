// The page's programmer link for bench/bench.py, as one JSON line: the page
// writes all modes of PLUG (and reads them back) to iupsim --pace --strict
// behind bench/line.py, which plays a 2400-baud line both ways and records
// every byte that crosses it, as modgen's row of the table measures it.
//   node web/bench/burn.js IUPSIM WORKDIR PLUG
import { spawn } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { launch, openPage, pick, root } from "../tests/harness.js";
import { installSerial } from "../tests/serial-bridge.js";

const [iupsim, work, plug] = process.argv.slice(2);
const dev = join(work, "iup-page"), host = join(work, "line-page"), events = join(work, "line-page.txt");
const log = join(work, "iup-page.log");
async function until(ok, what) {
  for (const t = Date.now(); !ok(); await new Promise((r) => setTimeout(r, 10)))
    if (Date.now() - t > 20000) throw new Error(`${what} did not come up`);
}

const sim = spawn(iupsim, ["--link", dev, "--pace", "--strict", "--log", log], { stdio: "ignore" });
await until(() => existsSync(dev), "iupsim");
const line = spawn("python3", [join(root, "bench/line.py"), "--host", host, "--device", dev, "--baud", "2400", "--events", events], { stdio: "ignore" });
await until(() => existsSync(host), "line.py");
const { browser, close } = await launch();
let result;
try {
  // The line paces both ways: the stand-in passes the page's bytes at once.
  const { page } = await openPage(browser, undefined, undefined, (p) => installSerial(p, { choose: () => host, pace: false }));
  await pick(page, "#open", plug);
  await page.waitForFunction(() => window.syntorx.state().modes === 32, { timeout: 30000 });
  await page.click("#burntoggle");
  await page.click("#burnwrite");
  await page.waitForFunction(() => window.syntorx.lastBurn, { timeout: 120000 });
  result = await page.evaluate(() => ({ ok: window.syntorx.lastBurn.ok, summary: window.syntorx.lastBurn.summary }));
} finally {
  await close();
  const ended = new Promise((r) => line.on("exit", r));
  line.kill("SIGTERM");
  await ended;
  sim.kill("SIGTERM");
}
const ev = readFileSync(events, "utf8").trim().split("\n").filter(Boolean).map((l) => l.split(" ")).map(([t, d, n]) => [t, d, Number(n)]);
const letters = readFileSync(log, "utf8").trim().split("\n").map((l) => l.split(" ")[0]);
console.log(JSON.stringify({ ...result, events: ev, letters }));
