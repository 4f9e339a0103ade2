// What the browser tests and the browser figures share: the Debian browser started headless with
// a profile of its own, a static server for the page on 127.0.0.1, the page's screen read back
// as the replay runner's report, and the native replay runner.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { accessSync, constants, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import path from "node:path";
import { promisify } from "node:util";

import { after, before } from "node:test";

import puppeteer from "puppeteer-core";

export const ROWS = 25;
export const COLUMNS = 80;
export const SKIP = 77;  // the CTest SKIP_RETURN_CODE of the browser tests

// The browser: VM_CHROMIUM when set, otherwise the first of these names on PATH.
export function findChromium() {
  if (process.env.VM_CHROMIUM) return process.env.VM_CHROMIUM;
  for (const folder of (process.env.PATH ?? "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = path.join(folder, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  return null;
}

// Headless, with nothing of its own going to the network, in a new empty profile that goes with
// the browser. The sandbox needs an unprivileged user, so it is left out only for root.
export async function launchBrowser() {
  const executablePath = findChromium();
  if (executablePath === null) throw new Error("no chromium on PATH and VM_CHROMIUM unset");
  const userDataDir = mkdtempSync(path.join(tmpdir(), "vm-chromium-"));
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--autoplay-policy=user-gesture-required"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath, headless: true, userDataDir, args });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    try {
      await close();
    } finally {
      rmSync(userDataDir, { recursive: true, force: true });
    }
  };
  return browser;
}

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
  ".wasm": "application/wasm", ".webmanifest": "application/manifest+json", ".png": "image/png",
};

// Serves the folder on 127.0.0.1 at a free port; a request under /DATI/ is answered from
// vocabulary instead when it is given (a folder, or null for none at all). Returns the base
// address and a close function.
export async function servePage(folder, vocabulary) {
  const server = createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    let file = path.join(folder, path.normalize(name === "/" ? "/index.html" : name));
    if (vocabulary !== undefined && name.startsWith("/DATI/")) {
      file = vocabulary === null ? null : path.join(vocabulary, path.basename(name));
    }
    try {
      if (file === null || !statSync(file).isFile()) throw new Error("not a file");
      response.writeHead(200, { "Content-Type": TYPES[path.extname(file)] ?? "application/octet-stream" });
      response.end(readFileSync(file));
    } catch {
      response.writeHead(404, { "Content-Type": "text/plain" });
      response.end("not found");
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    // Closed at once: the connections the browser keeps open go too.
    close: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}

// The page's address for the replay runner's options (--clock, --tick, --key, --max-polls).
// One browser and one server of the page in FOLDER for the tests of a file: started before the
// first test, stopped after the last. Its browser and server are there while the tests run.
export function browserAndPage(folder) {
  const session = { browser: null, server: null };
  before(async () => {
    session.browser = await launchBrowser();
    session.server = await servePage(folder);
  });
  after(async () => {
    await session.browser?.close();
    await session.server?.close();
  });
  return session;
}

// A new tab with the page at ADDRESS, PREPARE and then the page's watcher set up before the page
// starts, once the title's countdown is drawn.
export async function openAtCountdown(browser, address, prepare, timeout = 30_000) {
  const opened = await openPage(browser, address, async (tab) => {
    await prepare?.(tab);
    await watchPage(tab);
  });
  await opened.tab.waitForFunction(() => globalThis.watched.countdownShown !== null,
    { timeout, polling: 20 });
  return opened;
}

// Closes the tab, which must have met no policy violation, script error or missing file.
export async function closeClean({ tab, problems }) {
  assert.deepEqual(problems, []);
  await tab.close();
}

export function scriptedAddress(base, options) {
  const query = new URLSearchParams();
  for (let i = 0; i < options.length; i += 2) query.append(options[i].replace(/^--/, ""), options[i + 1]);
  return `${base}?${query}`;
}

// Opens the page in a new tab; every policy violation and script error of the page is
// collected in problems, and so is every file that failed to load, but for the vocabulary's
// (which a test may leave out on purpose).
// prepare(tab), when given, runs before the page is loaded.
export async function openPage(browser, address, prepare) {
  const tab = await browser.newPage();
  await prepare?.(tab);
  const problems = [];
  tab.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  tab.on("console", (message) => {
    const missingVocabulary = /\/DATI\/[^/]*$/.test(message.location()?.url ?? "");
    if (message.type() === "error" && !missingVocabulary) problems.push(`console: ${message.text()}`);
  });
  await tab.evaluateOnNewDocument(() => {
    document.addEventListener("securitypolicyviolation", (event) => {
      console.error(`policy violation: ${event.violatedDirective} ${event.blockedURI}`);
    });
  });
  await tab.goto(address);
  return { tab, problems };
}

// Watches the page from its first moment and keeps, in globalThis.watched: when the countdown
// was first drawn and when it was last seen (on the page's clock, from the start of the
// navigation; the program goes on from the countdown's end to the first poem without a wait, so
// the page shows nothing in between), the title's rows and their colours at that moment, every
// countdown text shown, every text that the live regions got (announcements: each new screen's
// text, one line each, joined by line feeds; said: the modes' changes and the end), the tones
// started and the print dialogs opened (which open nothing here).
export async function watchPage(tab) {
  await tab.evaluateOnNewDocument(() => {
    const watched = {
      countdownShown: null, countdownEnded: null, title: null, titleColours: null, countdown: [],
      confirmationShown: null, confirmationGone: null,
      announcements: [], said: [], tones: 0, prints: 0,
    };
    globalThis.watched = watched;
    const start = AudioScheduledSourceNode.prototype.start;
    AudioScheduledSourceNode.prototype.start = function (...args) {
      watched.tones += 1;
      return start.apply(this, args);
    };
    window.print = () => {
      watched.prints += 1;
    };
    new MutationObserver((records) => {
      for (const record of records) {
        // The lines this change put there: the region may have changed again since.
        const lines = () => [...record.addedNodes].map((line) => line.textContent).join("\n");
        if (record.target.id === "told" && record.addedNodes.length > 0) watched.announcements.push(lines());
        if (record.target.id === "announce" && record.addedNodes.length > 0) watched.said.push(lines());
      }
      const rows = [...document.querySelectorAll("#screen .row")].map((row) => row.textContent);
      const countdown = rows[8]?.slice(28, 37) ?? "";
      if (countdown.endsWith("sec.") && watched.countdownEnded === null) {
        if (watched.countdownShown === null) {
          watched.countdownShown = performance.now();
          watched.title = rows;
          watched.titleColours = [...document.querySelectorAll("#screen .row")]
            .map((row) => [...row.children].map((span) => span.className));
        }
        if (watched.countdown.at(-1) !== countdown) watched.countdown.push(countdown);
      }
      if (watched.countdownShown !== null && watched.countdownEnded === null && !countdown.endsWith("sec.")) {
        watched.countdownEnded = performance.now();
      }
      const confirming = rows.some((row) => row.includes("PROFESSIONAL MODE INSERITO!"));
      if (confirming && watched.confirmationShown === null) watched.confirmationShown = performance.now();
      if (!confirming && watched.confirmationShown !== null && watched.confirmationGone === null) {
        watched.confirmationGone = performance.now();
      }
    }).observe(document, { subtree: true, childList: true, characterData: true });
  });
}

export async function watched(tab) {
  return tab.evaluate(() => structuredClone(globalThis.watched));
}

export async function waitForState(tab, state, timeout = 60_000) {
  await tab.waitForFunction((wanted) => globalThis.versimacchinatore?.state === wanted,
    { timeout, polling: 50 }, state);
}

// The page's screen as the replay runner reports it: each row's 80 glyphs, then each cell's
// colour as a hex digit, "." for a space.
export async function pageScreen(tab) {
  return tab.evaluate(() => {
    const rows = [...document.querySelectorAll("#screen .row")];
    const screen = rows.map((row) => row.textContent);
    const colours = rows.map((row) => [...row.children].map((span) => {
      const colour = Number(span.className.slice(1)).toString(16);
      return [...span.textContent].map((glyph) => (glyph === " " ? "." : colour)).join("");
    }).join(""));
    return { screen, colours };
  });
}

export async function pageStatus(tab) {
  return tab.evaluate(() => ({ ...globalThis.versimacchinatore }));
}

// The replay runner's report split into its parts.
export function parseReport(text) {
  const lines = text.split("\n");
  const field = (name) => lines.find((line) => line.startsWith(name + " ")).slice(name.length + 1);
  const screenAt = lines.indexOf("screen");
  const coloursAt = lines.indexOf("colours");
  return {
    exit: Number(field("exit")),
    polls: Number(field("polls")),
    bells: Number(field("bells")),
    screen: lines.slice(screenAt + 1, screenAt + 1 + ROWS),
    colours: lines.slice(coloursAt + 1, coloursAt + 1 + ROWS),
  };
}

const run = promisify(execFile);

// Runs a replay runner (a native program, or a node script) in folder with the options; its
// standard output as bytes.
export async function runReplay(command, folder, options) {
  const [file, ...first] = command;
  const { stdout } = await run(file, [...first, ...options],
    { cwd: folder, encoding: "buffer", maxBuffer: 1 << 24 });
  return stdout;
}
