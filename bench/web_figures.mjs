// The browser edition's figures: the page's transfer size (gzip, vocabulary apart), the time from
// navigation to the title screen drawn in headless Chromium (median of fresh loads, no cache), and
// the key polls a second in the menu while the tab is visible.
// Usage: node bench/web_figures.mjs PAGE_FOLDER; prints each figure as figure|label|value|unit|
// target|verdict, like the benchmark programs.
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { gzipSync } from "node:zlib";

import { launchBrowser, openPage, servePage, watched, watchPage } from "../tests/web/browser.mjs";

// What a visitor fetches before the title: the page, with its scripts and style sheet inside it,
// and the program. The service worker comes after the program's first wait, and is shown apart.
const PAGE_FILES = ["index.html", "versimacchinatore.wasm"];
const AFTER_LOAD = ["sw.js", "manifest.webmanifest"];
// The figures of the page before it had a reading view, a service worker and a size budget
// (html + js + css + wasm, and the title's time on this machine), and of the page with them
// before it was built for size as a whole (optimised at the link, its scripts and style sheet
// minified, no scanf or printf in the program), and its size before the program lost its
// exception handlers and run-time types, shown beside the new ones. The title's time too of the
// page before its scripts and style sheet went inside it (each its own file, fetched once the
// page was read, the program's fetch started by a preload), and of the page before it put off
// its own work until the program waits (the contrast choice read and the grid focused before the
// program started, the service worker registered before its first poll had ended, every row's
// spans made anew, the whole page laid out again at each screen); and the size and title's time of
// the page before its commands were buttons on every device and its reading view the whole
// screen's text (measured on this machine in turn with the new one).
const BEFORE = { size: "78.3 KB", title: "70 to 98 ms" };
const FIRST_ROUND = { size: "74.2 KB", title: "100 to 116 ms" };
const SECOND_ROUND = { size: "49.2 KB", title: "133 to 142 ms" };
const THIRD_ROUND = { title: "78 to 109 ms" };
const FOURTH_ROUND = { size: "37.3 KB", title: "39 to 43 ms" };
const LOADS = 15;
const PACE_SECONDS = 8;

const folder = process.argv[2];
if (!folder) {
  console.error("usage: node bench/web_figures.mjs PAGE_FOLDER");
  process.exit(2);
}

function figure(label, value, unit, lowest, highest) {
  const target = lowest === undefined ? `<= ${highest}` : `${lowest} to ${highest}`;
  const met = value <= highest && (lowest === undefined || value >= lowest);
  console.log(`figure|${label}|${value}|${unit}|${target}|${met ? "met" : "MISSED"}`);
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const gzipped = (file) => gzipSync(readFileSync(path.join(folder, file)), { level: 9 }).length;
const sizes = PAGE_FILES.map(gzipped);
for (const [i, file] of PAGE_FILES.entries()) console.log(`gzip ${file}: ${sizes[i]} bytes`);
for (const file of AFTER_LOAD) console.log(`gzip ${file}: ${gzipped(file)} bytes, fetched after the page has loaded`);
figure(`browser page: transfer size, gzip -9 of html + js + css + wasm (before: ${BEFORE.size}; with the reading view, before the size work: ${FIRST_ROUND.size}; with exception handlers: ${SECOND_ROUND.size}; with the commands on touch screens only: ${FOURTH_ROUND.size})`,
  (sizes.reduce((a, b) => a + b) / 1000).toFixed(1), "KB", undefined, 40);

const server = await servePage(folder);
const browser = await launchBrowser();
try {
  // Where the time goes, from the navigation: the page received and read, the program compiled
  // with the vocabulary there, the program's first wait (its first screen drawn; the countdown
  // comes after its first 10 ms poll).
  const MOMENTS = ["page received", "page read", "program ready", "program waits"];
  // The countdown's first moment in each of LOADS fresh loads of the page at address, and the
  // moments above of each load (none for a page that sets no marks, as an older one).
  const loadTimes = async (address) => {
    const titles = [];
    const moments = MOMENTS.map(() => []);
    for (let i = 0; i < LOADS; ++i) {
      const { tab } = await openPage(browser, address, async (page) => {
        await page.setCacheEnabled(false);
        await watchPage(page);
      });
      await tab.waitForFunction(() => globalThis.watched.countdownShown !== null, { timeout: 30_000 });
      titles.push((await watched(tab)).countdownShown);
      const seen = await tab.evaluate(() => {
        const [navigation] = performance.getEntriesByType("navigation");
        const mark = (name) => performance.getEntriesByName(name)[0]?.startTime ?? null;
        return [navigation.responseEnd, navigation.domInteractive, mark("versimacchinatore-ready"),
          mark("versimacchinatore-waits")];
      });
      seen.forEach((at, m) => at !== null && moments[m].push(at));
      await tab.close();
    }
    return { titles, moments };
  };
  const { titles, moments } = await loadTimes(server.url);
  console.log(`navigation to title, ms: ${titles.map((t) => t.toFixed(1)).join(" ")}`);
  console.log(`medians from the navigation, ms: ${MOMENTS.map((name, m) => `${name} ${moments[m].length > 0 ? median(moments[m]).toFixed(1) : "-"}`).join(", ")}, title ${median(titles).toFixed(1)}`);
  // What this machine and browser take at the least for a page that must compile the program
  // and make one 10 ms poll before its countdown: a page with nothing else, which writes the
  // countdown's row once the program is compiled and 10 ms have passed, measured the same way.
  const least = mkdtempSync(path.join(tmpdir(), "vm-least-page-"));
  const leastServer = await (async () => {
    copyFileSync(path.join(folder, "versimacchinatore.wasm"), path.join(least, "versimacchinatore.wasm"));
    writeFileSync(path.join(least, "index.html"), `<!DOCTYPE html><html lang="it"><head><meta charset="utf-8">
<title>-</title><script>
WebAssembly.compileStreaming(fetch("versimacchinatore.wasm")).then(() => setTimeout(() => {
  const screen = document.createElement("div");
  screen.id = "screen";
  for (let r = 0; r < 25; ++r) {
    const row = document.createElement("div");
    row.className = "row";
    row.textContent = (r === 8 ? " ".repeat(28) + "5.00 sec." : "").padEnd(80);
    screen.append(row);
  }
  document.body.append(screen);
}, 10));
</script></head><body></body></html>`);
    return servePage(least);
  })();
  try {
    const { titles: leastTitles } = await loadTimes(leastServer.url);
    console.log(`figure|browser page: the least on this machine, a page that only compiles the program and waits one 10 ms poll, median of fresh loads|${median(leastTitles).toFixed(1)}|ms|-|-`);
  } finally {
    await leastServer.close();
    rmSync(least, { recursive: true, force: true });
  }
  figure(`browser page: navigation to the title screen drawn, median of fresh loads (before: ${BEFORE.title}; with the reading view, before the size work: ${FIRST_ROUND.title}; with the page's scripts and style sheet in files of their own: ${SECOND_ROUND.title}; with the page's own work before the program's first wait: ${THIRD_ROUND.title}; with the commands on touch screens only: ${FOURTH_ROUND.title})`,
    median(titles).toFixed(1), "ms", undefined, 60);

  const { tab } = await openPage(browser, server.url, watchPage);
  await tab.waitForFunction(() => globalThis.watched.countdownShown !== null, { timeout: 30_000 });
  await tab.keyboard.press("x");
  await tab.waitForFunction(() => document.querySelector("#screen .row").textContent.includes("Nuova Poesia"),
    { timeout: 30_000 });
  // The page learns the count of polls when the program wakes, which it does about once a
  // second in the menu: the pace is the polls between the first and the last wake-up seen in the
  // window, over the time between them; the wake-ups a second show how seldom the page wakes.
  const { pace, wakeUps } = await tab.evaluate(async (seconds) => {
    const seen = [];
    const until = performance.now() + seconds * 1000;
    while (performance.now() < until) {
      const { polls } = globalThis.versimacchinatore;
      if (seen.length === 0 || seen.at(-1).polls !== polls) seen.push({ at: performance.now(), polls });
      await new Promise((resolve) => setTimeout(resolve, 5));
    }
    const first = seen[0];
    const last = seen.at(-1);
    return {
      pace: ((last.polls - first.polls) * 1000) / (last.at - first.at),
      wakeUps: ((seen.length - 1) * 1000) / (last.at - first.at),
    };
  }, PACE_SECONDS);
  figure("browser page: key polls a second in the menu, counted at its wake-ups",
    pace.toFixed(1), "polls/s", 95, 105);
  console.log(`figure|browser page: wake-ups a second in the menu (counts seen changing)|${wakeUps.toFixed(1)}|/s|-|-`);
} finally {
  await browser.close();
  await server.close();
}
