// Drives Debian's chromium, headless, on the built page: a fresh profile,
// nothing that talks to the network on its own, every request and console
// message recorded for the tests to judge.
import { mkdtempSync, rmSync, existsSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

export const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const pagePath = process.env.SYNTORX_PAGE || join(root, "build/web/syntorx.html");
export const codeplugBin = process.env.CODEPLUG || join(root, "build/release/codeplug/codeplug");
const chromiumPath = process.env.CHROMIUM || "/usr/bin/chromium";

export function chromiumArgs(profile) {
  const args = ["--headless=new", "--disable-background-networking", "--disable-component-update",
    "--disable-sync", "--no-first-run", "--disable-gpu", "--disable-quic", "--no-default-browser-check",
    "--disable-default-apps", "--disable-extensions", "--metrics-recording-only", `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return args;
}

export async function launch() {
  if (!existsSync(pagePath)) throw new Error(`${pagePath} is missing: run make web`);
  const profile = mkdtempSync(join(tmpdir(), "syntorx-chromium-"));
  const browser = await puppeteer.launch({ executablePath: chromiumPath, args: chromiumArgs(profile),
    headless: true, defaultViewport: { width: 1280, height: 800 }, protocolTimeout: 120000 });
  const close = async () => { await browser.close(); rmSync(profile, { recursive: true, force: true }); };
  return { browser, close, profile };
}

// A page on the built file, with what it asked of the network and the
// errors it printed; setup(page) runs before the page is loaded.
export async function openPage(browser, viewport = { width: 1280, height: 800 }, url = pathToFileURL(pagePath).href, setup = null) {
  const page = await browser.newPage();
  if (setup) await setup(page);
  await page.setViewport(viewport);
  const log = { requests: [], errors: [] };
  page.on("request", (r) => log.requests.push(r.url()));
  page.on("console", (m) => { if (m.type() === "error" || m.type() === "warn" || m.type() === "warning") log.errors.push(`${m.type()}: ${m.text()}`); });
  page.on("pageerror", (e) => log.errors.push(`pageerror: ${e.message}`));
  page.on("requestfailed", (r) => log.errors.push(`requestfailed: ${r.url()}`));
  log.self = url;
  await page.goto(url, { waitUntil: "load" });
  await page.waitForFunction(() => window.syntorx && window.syntorx.ready, { timeout: 60000 });
  return { page, log };
}

// What went out beyond the page's own file (data: and blob: stay inside).
export function networkRequests(log) {
  return log.requests.filter((u) => u !== log.self && !u.startsWith("data:") && !u.startsWith("blob:"));
}

// Opens a file through the page's file picker.
export async function pick(page, selector, file) {
  const input = await page.$(selector);
  await input.uploadFile(file);
}

export function bytes(file) { return new Uint8Array(readFileSync(file)); }
