// The browser edition's figures: the page's transfer size (gzip, vocabulary apart), the time from
// navigation to the title screen drawn in headless Chromium (median of fresh loads, no cache), and
// the key polls a second in the menu while the tab is visible (median of one-second windows).
// Usage: node bench/web_figures.mjs PAGE_FOLDER; prints each figure as figure|label|value|unit|
// target|verdict, like the benchmark programs.
import { readFileSync } from "node:fs";
import path from "node:path";
import { gzipSync } from "node:zlib";

import { launchBrowser, openPage, servePage, watched, watchPage } from "../tests/web/browser.mjs";

const PAGE_FILES = ["index.html", "page.js", "page.css", "versimacchinatore.js", "versimacchinatore.wasm"];
const LOADS = 15;
const POLL_WINDOWS = 5;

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

const sizes = PAGE_FILES.map((file) => gzipSync(readFileSync(path.join(folder, file)), { level: 9 }).length);
for (const [i, file] of PAGE_FILES.entries()) console.log(`gzip ${file}: ${sizes[i]} bytes`);
figure("browser page: transfer size, gzip -9 of html + js + css + wasm",
  (sizes.reduce((a, b) => a + b) / 1000).toFixed(1), "KB", undefined, 80);

const server = await servePage(folder);
const browser = await launchBrowser();
try {
  const titles = [];
  for (let i = 0; i < LOADS; ++i) {
    const { tab } = await openPage(browser, server.url, async (page) => {
      await page.setCacheEnabled(false);
      await watchPage(page);
    });
    await tab.waitForFunction(() => globalThis.watched.countdownShown !== null, { timeout: 30_000 });
    titles.push((await watched(tab)).countdownShown);
    await tab.close();
  }
  console.log(`navigation to title, ms: ${titles.map((t) => t.toFixed(1)).join(" ")}`);
  figure("browser page: navigation to the title screen drawn, median of fresh loads",
    median(titles).toFixed(1), "ms", undefined, 150);

  const { tab } = await openPage(browser, server.url, watchPage);
  await tab.waitForFunction(() => globalThis.watched.countdownShown !== null, { timeout: 30_000 });
  await tab.keyboard.press("x");
  await tab.waitForFunction(() => document.querySelector("#screen .row").textContent.includes("Nuova Poesia"),
    { timeout: 30_000 });
  const rates = await tab.evaluate(async (windows) => {
    const read = () => [performance.now(), globalThis.versimacchinatore.polls];
    const found = [];
    for (let i = 0; i < windows; ++i) {
      const [t0, p0] = read();
      await new Promise((resolve) => setTimeout(resolve, 1000));
      const [t1, p1] = read();
      found.push(((p1 - p0) * 1000) / (t1 - t0));
    }
    return found;
  }, POLL_WINDOWS);
  console.log(`polls a second in the menu: ${rates.map((r) => r.toFixed(1)).join(" ")}`);
  figure("browser page: key polls a second in the menu, median of 1 s windows",
    median(rates).toFixed(1), "polls/s", 95, 105);
} finally {
  await browser.close();
  await server.close();
}
