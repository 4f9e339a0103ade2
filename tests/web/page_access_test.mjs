// The page for every reader, in headless Chromium: window sizes from a phone to a large desktop
// and zoom up to 200 % (the grid's rows at the top of its box and all inside it, the type readable
// or the reading view shown, every line of a long poem read by scrolling the page from its first
// line, each new poem shown from its first line, the command buttons large and apart with no
// label cut, nothing cut off, no horizontal scroll, no layout shift, no serious accessibility
// fault on any screen); type that never gets smaller as the zoom grows; the accessibility tree
// (the commands with their keys, the modes' state, nothing empty in the grid); no serious fault
// with the system's wish for more contrast; the switch that brings back the screen's own
// palette; what screen readers are told; the keys the page leaves to the browser and those it
// takes; the buttons and the keyboard; a vocabulary file that does not come; a reload with no
// network, and a new version that replaces the files kept; the print before any print command.
// Waits poll the page with a deadline.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { copyFileSync, cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import path from "node:path";
import { test } from "node:test";
import { promisify } from "node:util";

import {
  browserAndPage, closeClean, openAtCountdown, openPage, pageStatus, scriptedAddress, servePage, waitForState, watched,
} from "./browser.mjs";
import { LONGEST_POEM } from "./cases.mjs";

const { VM_SOURCE_DIR, VM_WEB_PAGE } = process.env;
const AXE = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
const WAIT = { timeout: 30_000, polling: 20 };
const MENU = "1 - Nuova Poesia";
const TITLE = "* V E R S I M A C C H I N A T O R E *";
const TOUCH = { isMobile: true, hasTouch: true };
// The commands as the page lists them: each key and its name.
const COMMANDS = [["1", "1 Nuova poesia"], ["2", "2 Termina"], ["L", "L Legge"], ["S", "S Stampa"],
  ["A", "A Archivia"], ["P", "P Professionale"], ["X", "X Automatico"], ["C", "C Colore"]];

const session = browserAndPage(VM_WEB_PAGE);

// Layout shifts summed from the page's first moment, as the browser reports them.
async function watchShifts(tab) {
  await tab.evaluateOnNewDocument(() => {
    globalThis.layoutShift = 0;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) if (!entry.hadRecentInput) globalThis.layoutShift += entry.value;
    }).observe({ type: "layout-shift", buffered: true });
  });
}

const open = (prepare, address = session.server.url) =>
  openAtCountdown(session.browser, address, async (tab) => {
    await prepare?.(tab);
    await watchShifts(tab);
  });

// The same in a browser context of its own, whose storage starts empty and is dropped with it:
// what the page remembers on the device stays in it. Returns the context too, for closing.
async function openAlone(prepare) {
  const context = await session.browser.createBrowserContext();
  const opened = await openAtCountdown(context, session.server.url, async (tab) => {
    await prepare?.(tab);
    await watchShifts(tab);
  });
  return { ...opened, context };
}

// Runs a test's body on a tab opened alone, closing the tab and its context after it.
async function alone(prepare, body) {
  const opened = await openAlone(prepare);
  try {
    await body(opened.tab);
    await closeClean(opened);
  } finally {
    await opened.context.close();
  }
}

const rowsOf = (tab) => tab.$$eval("#screen .row", (rows) => rows.map((row) => row.textContent));
const waitForRow = (tab, text) => tab.waitForFunction((wanted) => [...document.querySelectorAll("#screen .row")]
  .some((row) => row.textContent.includes(wanted)), WAIT, text);
const waitForTold = (tab, count) =>
  tab.waitForFunction((wanted) => globalThis.watched.announcements.length >= wanted, WAIT, count);
// The poem's lines as the grid shows them (rows 3 to 23), without the screen's indent.
const poemLines = async (tab) => (await rowsOf(tab)).slice(2, 23).map((row) => row.trim()).filter((row) => row !== "");

// Past the title with a key, to the first poem and its menu, told after the title and the
// professional mode's confirmation.
async function toMenu(tab) {
  await tab.keyboard.press("z");
  await waitForRow(tab, MENU);
  await waitForTold(tab, 3);
}

// Where the page's parts stand and how large their type is, in CSS pixels.
function layout(tab) {
  return tab.evaluate(() => {
    const box = (element) => {
      const r = element.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
    };
    const shown = (element) => element.getClientRects().length > 0 && getComputedStyle(element).visibility !== "hidden";
    const fontOf = (element) => parseFloat(getComputedStyle(element).fontSize);
    const reading = document.getElementById("reading");
    const rows = [...document.querySelectorAll("#screen .row")];
    const labelled = [...document.querySelectorAll("#keys button, #restart, #options label")].filter(shown);
    return {
      width: innerWidth,
      height: innerHeight,
      scrollWidth: document.documentElement.scrollWidth,
      scrollHeight: document.documentElement.scrollHeight,
      scrollY,
      screen: box(document.getElementById("screen")),
      rows: rows.map(box),
      gridFont: fontOf(document.getElementById("screen")),
      reading: reading.offsetWidth > 1 ? box(reading) : null,
      readingFont: fontOf(document.getElementById("text")),
      readingLines: [...document.querySelectorAll("#text p")].filter(shown).map((line) => line.textContent),
      // The grid's rows, each without the blanks at its ends, the blank ones left out: what the
      // reading view is to show.
      screenText: rows.map((row) => row.textContent.replace(/^ +| +$/g, "")).filter((row) => row !== ""),
      buttons: [...document.querySelectorAll("#keys button")].filter(shown).map(box),
      buttonFont: fontOf(document.querySelector("#keys button")),
      // Labels whose text runs past their box.
      cut: labelled.filter((element) => element.scrollWidth > element.clientWidth + 0.5).map((element) => element.textContent),
      restart: shown(document.getElementById("restart")) ? box(document.getElementById("restart")) : null,
      contrast: box(document.querySelector("#options label")),
      layoutShift: globalThis.layoutShift,
    };
  });
}

function assertInside(seen, part, name) {
  assert.ok(part.left >= 0 && part.top >= 0 && part.right <= seen.width + 0.5 && part.bottom <= seen.height + 0.5,
    `${name} is cut off: ${JSON.stringify(part)} in ${seen.width} x ${seen.height}`);
}
function assertAcross(seen, part, name) {
  assert.ok(part.left >= 0 && part.right <= seen.width + 0.5, `${name} is cut off: ${JSON.stringify(part)} in ${seen.width}`);
}

// The command buttons: each at least 44 x 44, and at least 8 apart from its neighbours.
function assertButtons(buttons) {
  assert.equal(buttons.length, 8, "the eight command buttons are not all shown");
  for (const b of buttons) assert.ok(b.width >= 44 && b.height >= 44, `a button of ${b.width} x ${b.height}`);
  for (const [i, a] of buttons.entries()) {
    for (const b of buttons.slice(i + 1)) {
      const apart = Math.max(b.left - a.right, a.left - b.right, b.top - a.bottom, a.top - b.bottom);
      assert.ok(apart >= 7.99, `two buttons ${apart} px apart`);
    }
  }
}

// What holds at every screen: no horizontal scroll; the grid in the window, its 25 rows from the
// top of its box and all inside it; the grid's type readable, or the reading view shown in
// readable type; the buttons; no label cut.
function assertLayout(seen, reading) {
  assert.ok(seen.scrollWidth <= seen.width, `it scrolls across: ${seen.scrollWidth} in ${seen.width}`);
  assertInside(seen, seen.screen, "the grid");
  assert.equal(seen.rows.length, 25);
  assert.ok(Math.abs(seen.rows[0].top - seen.screen.top) < 0.5,
    `the grid's rows start ${seen.rows[0].top - seen.screen.top} px below the top of its box`);
  assert.ok(seen.rows[24].bottom <= seen.screen.bottom + 0.5,
    `the grid's last row ends ${seen.rows[24].bottom - seen.screen.bottom} px below its box`);
  if (reading) {
    assert.notEqual(seen.reading, null, "no reading view");
    assert.ok(seen.readingFont >= 16, `the reading view's type is ${seen.readingFont} px`);
  } else {
    assert.equal(seen.reading, null, "a reading view beside a readable grid");
    assert.ok(seen.gridFont >= 16, `the grid's type is ${seen.gridFont} px`);
    assert.ok(seen.scrollHeight <= seen.height, `it scrolls down: ${seen.scrollHeight} in ${seen.height}`);
  }
  assertButtons(seen.buttons);
  for (const button of seen.buttons) assertAcross(seen, button, "a button");
  assert.deepEqual(seen.cut, [], "labels cut");
}

// deviceScaleFactor Z on 1/Z of the window's CSS pixels is the browser's zoom of Z.
const zoomed = (width, height, zoom) =>
  ({ width: Math.round(width / zoom), height: Math.round(height / zoom), deviceScaleFactor: zoom });
const VIEWPORTS = [
  { name: "phone 360 x 640, portrait", viewport: { width: 360, height: 640, ...TOUCH }, reading: true },
  { name: "phone 640 x 360, landscape", viewport: { width: 640, height: 360, ...TOUCH }, reading: true },
  { name: "tablet 768 x 1024", viewport: { width: 768, height: 1024 }, reading: true },
  { name: "desktop 1366 x 768", viewport: { width: 1366, height: 768 } },
  { name: "desktop 1920 x 1080", viewport: { width: 1920, height: 1080 } },
  { name: "1366 x 768 at 150 % zoom", viewport: zoomed(1366, 768, 1.5), reading: true },
  { name: "1366 x 768 at 200 % zoom", viewport: zoomed(1366, 768, 2), reading: true },
];

// The accessibility faults of impact serious or critical that axe-core finds on the page.
async function seriousFaults(tab) {
  await tab.evaluate(AXE);
  const faults = await tab.evaluate(async () => {
    const { violations } = await globalThis.axe.run(document, { resultTypes: ["violations"] });
    return violations.filter((v) => v.impact === "serious" || v.impact === "critical")
      .map((v) => `${v.id}: ${v.nodes.map((node) => node.target.join(" ")).join(", ")}`);
  });
  return faults;
}

for (const { name, viewport, reading } of VIEWPORTS) {
  test(`the page on every screen, with no serious accessibility fault: ${name}`, async () => {
    const opened = await open((tab) => tab.setViewport(viewport));
    const { tab } = opened;
    await waitForTold(tab, 1);
    const title = await layout(tab);
    assertLayout(title, reading);
    assert.deepEqual(title.readingLines, title.screenText, "the reading view does not hold the title's text");
    assert.ok(title.readingLines.some((line) => line.endsWith("sec.")), "the countdown is not in the reading view");
    assert.deepEqual(await seriousFaults(tab), [], "on the title");

    await toMenu(tab);
    const poem = await layout(tab);
    assertLayout(poem, reading);
    assert.deepEqual(poem.readingLines, poem.screenText, "the reading view does not hold the poem's screen");
    assert.equal(poem.layoutShift, 0, "the layout shifted");
    assert.deepEqual(await seriousFaults(tab), [], "on a poem");

    // A new poem asked for from the bottom of the page is shown from its first line.
    if (reading) {
      await tab.evaluate(() => scrollTo(0, document.documentElement.scrollHeight));
      await tab.keyboard.press("1");
      await waitForTold(tab, 4);
      const first = await tab.evaluate(() => {
        const line = document.querySelectorAll("#text p")[2].getBoundingClientRect();
        return { top: line.top, bottom: line.bottom };
      });
      assert.ok(first.top >= 0 && first.bottom <= viewport.height, `the new poem's first line is at ${JSON.stringify(first)}`);
    }

    await tab.keyboard.press("c");
    await tab.waitForFunction(() => document.querySelectorAll("#screen .row")[2].querySelector(".c12") !== null, WAIT);
    assert.deepEqual(await seriousFaults(tab), [], "in colour mode");

    // The end: the restart button, which has the focus, in sight.
    await tab.keyboard.press("2");
    await waitForState(tab, "ended");
    const ended = await layout(tab);
    assertInside(ended, ended.restart, "the restart button");
    assert.ok(ended.restart.width >= 44 && ended.restart.height >= 44, "the restart button is small");
    await tab.evaluate(() => scrollTo(0, 0));
    assertLayout(await layout(tab), reading);
    assert.deepEqual(await seriousFaults(tab), [], "on the end screen");
    await closeClean(opened);
  });

  test(`every line of a poem of 21 read by scrolling the page, from the first: ${name}`, async () => {
    const { tab, problems } = await openPage(session.browser, scriptedAddress(session.server.url, LONGEST_POEM),
      (page) => page.setViewport(viewport));
    await waitForState(tab, "ended");
    const poem = await poemLines(tab);
    assert.equal(poem.length, 21, "the script no longer gives a poem of 21 lines");
    if (!reading) {
      const seen = await layout(tab);
      assertLayout(seen, false);
      for (const row of seen.rows.slice(2, 23)) assertInside(seen, row, "a row of the poem");
    } else {
      // Each line in turn, scrolled to the window's bottom edge, in the window whole and the
      // first thing seen at its middle; each below the one before it.
      const lines = await tab.evaluate(() => [...document.querySelectorAll("#text p")].slice(2, 23).map((line) => {
        line.scrollIntoView({ block: "end" });
        const r = line.getBoundingClientRect();
        const seen = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        return { text: line.textContent, top: r.top + scrollY, left: r.left, right: r.right, inView: r.top >= 0 && r.bottom <= innerHeight + 0.5, seen: line.contains(seen) };
      }));
      assert.deepEqual(lines.map((line) => line.text), poem);
      for (const line of lines) {
        assert.ok(line.inView && line.seen && line.left >= 0 && line.right <= viewport.width, `a line cannot be read: ${JSON.stringify(line)}`);
      }
      assert.deepEqual(lines.map((line) => line.top), lines.map((line) => line.top).sort((a, b) => a - b));
    }
    assert.deepEqual(problems, []);
    await tab.close();
  });
}

test("type never gets smaller as the browser's zoom grows", async () => {
  // 100 % to 200 % of a 1366 x 768 window; sizes in the screen's own pixels. The reading view is
  // shown from 150 % on.
  const sizes = [];
  for (const zoom of [1, 1.25, 1.5, 2]) {
    const opened = await open((tab) => tab.setViewport(zoomed(1366, 768, zoom)));
    const seen = await layout(opened.tab);
    sizes.push({ zoom, grid: seen.gridFont * zoom, reading: seen.reading === null ? 0 : seen.readingFont * zoom,
      buttons: seen.buttonFont * zoom });
    await closeClean(opened);
  }
  for (const [i, size] of sizes.entries()) {
    if (i === 0) continue;
    const before = sizes[i - 1];
    for (const part of ["grid", "reading", "buttons"]) {
      assert.ok(size[part] >= before[part] - 0.01, `the ${part}' type at ${size.zoom * 100} %: ${size[part]} from ${before[part]}`);
    }
  }
  assert.equal(sizes[0].reading, 0);
  assert.ok(sizes.at(-1).reading >= 2 * 16, `the reading view's type at 200 %: ${sizes.at(-1).reading}`);
});

// The colour each of the program's colours 0 to 15 is drawn in, as the browser computes it.
function palette(tab) {
  return tab.evaluate(() => {
    const probe = document.createElement("span");
    document.getElementById("rows").append(probe);
    const colours = [];
    for (let c = 0; c < 16; ++c) {
      probe.className = "c" + c;
      colours.push(getComputedStyle(probe).color);
    }
    probe.remove();
    return colours;
  });
}

// The contrast on black of a colour as the browser computes it ("rgb(r, g, b)").
function contrastOnBlack(css) {
  const [r, g, b] = css.match(/\d+/g).map(Number).map((c) => {
    const s = c / 255;
    return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  });
  return (0.2126 * r + 0.7152 * g + 0.0722 * b + 0.05) / 0.05;
}

// The PC text screen's 16 colours, as the terminal shows them.
const PC_PALETTE = ["#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
  "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"]
  .map((hex) => `rgb(${[1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16)).join(", ")})`);
const DARK = [1, 4, 5, 6, 8, 9];
const CONTRAST_KEY = "versimacchinatore-contrast";

// The switch as the reader sees it: on or off, and whether it can be changed.
const contrastSwitch = (tab) => tab.$eval("#contrast", (box) => ({ on: box.checked, fixed: box.disabled }));

async function assertHighContrast(tab) {
  const colours = await palette(tab);
  for (const [c, colour] of colours.entries()) {
    if (c === 0) continue;
    const ratio = contrastOnBlack(colour);
    assert.ok(ratio >= 4.5, `colour ${c} is ${ratio.toFixed(2)}:1 on black`);
  }
  // Only the dark colours are drawn lighter.
  for (const [c, colour] of colours.entries()) {
    if (DARK.includes(c)) assert.notEqual(colour, PC_PALETTE[c], `colour ${c}`);
    else assert.equal(colour, PC_PALETTE[c], `colour ${c}`);
  }
}

// The system's wish for more contrast, from now on or (with "") no longer; the wish lasts while
// the session lives, so a tab keeps one.
const contrastSessions = new WeakMap();
async function wishContrast(tab, value = "more") {
  if (!contrastSessions.has(tab)) contrastSessions.set(tab, await tab.createCDPSession());
  await contrastSessions.get(tab).send("Emulation.setEmulatedMedia", { features: [{ name: "prefers-contrast", value }] });
}
// The reader turned the high contrast off on an earlier visit.
const paletteRemembered = (tab) => tab.evaluateOnNewDocument((key) => localStorage.setItem(key, "off"), CONTRAST_KEY);

const CONTRAST = [
  { name: "the page as it opens", prepare: undefined, fixed: false },
  { name: "the system's wish for more contrast, though the reader had turned it off",
    prepare: async (tab) => {
      await wishContrast(tab);
      await paletteRemembered(tab);
    },
    fixed: true },
];
for (const { name, prepare, fixed } of CONTRAST) {
  test(`no serious accessibility fault on the title, a poem, colour mode and the end, with ${name}`, async () => {
    await alone(async (tab) => {
      await prepare?.(tab);
      await tab.setViewport({ width: 1280, height: 800 });
    }, async (tab) => {
      assert.deepEqual(await contrastSwitch(tab), { on: true, fixed }, "the switch does not show high contrast");
      await assertHighContrast(tab);
      assert.deepEqual(await seriousFaults(tab), [], "on the title");
      await toMenu(tab);
      assert.deepEqual(await seriousFaults(tab), [], "on a poem");
      await tab.keyboard.press("c");
      await tab.waitForFunction(() => document.querySelectorAll("#screen .row")[2].querySelector(".c12") !== null, WAIT);
      assert.deepEqual(await seriousFaults(tab), [], "in colour mode");
      await tab.keyboard.press("2");
      await waitForState(tab, "ended");
      assert.deepEqual(await seriousFaults(tab), [], "on the end screen");
    });
  });
}

test("the contrast switch turned off shows the screen's own palette, and the page remembers it", async () => {
  await alone(undefined, async (tab) => {
    await tab.click("#contrast");
    assert.deepEqual(await contrastSwitch(tab), { on: false, fixed: false });
    assert.deepEqual(await palette(tab), PC_PALETTE);
    // The title's prompt, which the program writes in colour 4, in that colour's own red.
    const prompt = await tab.evaluate(() => {
      const cell = document.querySelector("#screen .c4");
      return cell === null ? null : getComputedStyle(cell).color;
    });
    assert.equal(prompt, PC_PALETTE[4]);

    // The next visit on this device opens with the palette; turned on again, the lighter shades.
    await tab.reload();
    await tab.waitForFunction(() => globalThis.versimacchinatore?.state === "running", WAIT);
    assert.deepEqual(await contrastSwitch(tab), { on: false, fixed: false });
    assert.deepEqual(await palette(tab), PC_PALETTE);
    await tab.click("#contrast");
    assert.deepEqual(await contrastSwitch(tab), { on: true, fixed: false });
    await assertHighContrast(tab);
    await tab.reload();
    await tab.waitForFunction(() => globalThis.versimacchinatore?.state === "running", WAIT);
    assert.deepEqual(await contrastSwitch(tab), { on: true, fixed: false });
  });
});

test("the system's wish for more contrast keeps the lighter shades while it lasts", async () => {
  await alone(paletteRemembered, async (tab) => {
    assert.deepEqual(await contrastSwitch(tab), { on: false, fixed: false });
    assert.deepEqual(await palette(tab), PC_PALETTE);
    await wishContrast(tab);
    await tab.waitForFunction(() => document.getElementById("contrast").checked, WAIT);
    assert.deepEqual(await contrastSwitch(tab), { on: true, fixed: true });
    await assertHighContrast(tab);
    await wishContrast(tab, "");
    await tab.waitForFunction(() => !document.getElementById("contrast").checked, WAIT);
    assert.deepEqual(await palette(tab), PC_PALETTE, "the reader's choice did not come back");
  });
});

test("screen readers: one heading, the grid hidden in favour of its text, each new screen told line by line, each mode's change and the end told", async () => {
  const opened = await open();
  const { tab } = opened;
  const structure = await tab.evaluate(() => ({
    headings: [...document.querySelectorAll("h1, h2, h3, h4, h5, h6")].map((h) => h.textContent),
    main: document.querySelectorAll("main").length,
    rowsHidden: document.getElementById("rows").getAttribute("aria-hidden"),
    role: document.getElementById("screen").getAttribute("role"),
    focused: document.activeElement.id,
  }));
  assert.deepEqual(structure, { headings: ["VERSIMACCHINATORE"], main: 1, rowsHidden: "true", role: "application", focused: "screen" });

  // The key at the title switches professional mode on, which the confirmation tells.
  await toMenu(tab);
  const poem = await poemLines(tab);
  const told = (await watched(tab)).announcements;
  assert.ok(told[0].includes(TITLE), "the title was not told first");
  assert.ok(told[1].endsWith("PROFESSIONAL MODE INSERITO!"), "the confirmation was not told");
  assert.deepEqual(told[2].split("\n"), poem, "the poem was not told as its lines");
  assert.deepEqual((await watched(tab)).said,
    ["Premi o tocca un tasto qualsiasi per inserire il modo professionale.", "Modo professionale attivato."]);

  const MODE_KEYS = [
    ["p", "Modo professionale disattivato.", "P", "false"],
    ["x", "Modo automatico attivato.", "X", "true"],
    ["c", "Modo colore attivato.", "C", "true"],
  ];
  for (const [key, said, button, pressed] of MODE_KEYS) {
    await tab.keyboard.press(key);
    await tab.waitForFunction((text) => globalThis.watched.said.at(-1) === text, WAIT, said);
    assert.equal(await tab.$eval(`#keys [data-key="${button}"]`, (b) => b.getAttribute("aria-pressed")), pressed, key);
  }
  assert.equal(await tab.$eval("#modes", (line) => line.textContent),
    "Professionale: no · Automatico: sì · Colore: sì");
  assert.equal((await watched(tab)).announcements.length, 3, "a mode's change told the poem again");

  // The grid has the focus and the keys reach the program: key 2 ends it.
  assert.equal(await tab.evaluate(() => document.activeElement.id), "screen");
  await tab.keyboard.press("2");
  await waitForState(tab, "ended");
  await tab.waitForFunction(() => globalThis.watched.said.at(-1) === "Il programma è terminato.", WAIT);
  await closeClean(opened);
});

// The page's accessibility tree as a screen reader has it: every node, with its children.
const treeOf = (tab) => tab.accessibility.snapshot({ interestingOnly: false });
function* nodesOf(node) {
  yield node;
  for (const child of node.children ?? []) yield* nodesOf(child);
}

// What the tree must hold on every screen: the grid, named, described by the commands and the
// modes, with nothing in it (no empty text); each command as a button named with its key, its
// key shortcut, a mode's button pressed as the mode is on, all of them unavailable after the end;
// and the modes' state in words.
function assertTree(tree, modes, ended) {
  const nodes = [...nodesOf(tree)];
  const grid = nodes.find((node) => node.role === "application");
  assert.equal(grid?.name, "Schermo del programma: i tasti vanno al programma");
  for (const [, name] of COMMANDS) assert.ok(grid.description.includes(name), `the grid's description lacks ${name}`);
  const empty = [...nodesOf(grid)].slice(1).filter((node) => (node.name ?? "").trim() === "");
  assert.deepEqual(empty, [], "empty nodes in the grid's region");

  const buttons = nodes.filter((node) => node.role === "button" && COMMANDS.some(([, name]) => node.name === name));
  assert.deepEqual(buttons.map((node) => [node.keyshortcuts, node.name]), COMMANDS);
  assert.deepEqual(buttons.filter((node) => node.pressed !== undefined).map((node) => node.pressed),
    [modes.professional, modes.auto, modes.colour]);
  assert.deepEqual(buttons.map((node) => Boolean(node.disabled)), Array(8).fill(ended));
  const yes = (on) => (on ? "sì" : "no");
  const line = `Professionale: ${yes(modes.professional)} · Automatico: ${yes(modes.auto)} · Colore: ${yes(modes.colour)}`;
  assert.ok(nodes.some((node) => node.name === line), `the tree does not say "${line}"`);
}

test("the accessibility tree on the title, a poem, colour mode and the end: the commands with their keys, the modes' state, nothing empty in the grid", async () => {
  const opened = await open((tab) => tab.setViewport({ width: 1366, height: 768 }));
  const { tab } = opened;
  assertTree(await treeOf(tab), { professional: false, auto: false, colour: false }, false);
  await toMenu(tab);
  assertTree(await treeOf(tab), { professional: true, auto: false, colour: false }, false);
  await tab.keyboard.press("c");
  await tab.waitForFunction(() => document.querySelector('#keys [data-key="C"]').getAttribute("aria-pressed") === "true", WAIT);
  assertTree(await treeOf(tab), { professional: true, auto: false, colour: true }, false);
  await tab.keyboard.press("2");
  await waitForState(tab, "ended");
  assertTree(await treeOf(tab), { professional: true, auto: false, colour: true }, true);
  await closeClean(opened);
});

test("keys: the browser's shortcuts keep their action, the program's keys are the program's", async () => {
  const opened = await open();
  const { tab } = opened;
  await toMenu(tab);
  // Each key pressed on the grid: whether the page cancelled the browser's action for it.
  const cancelled = (key, modifiers = {}) => tab.evaluate((init) => {
    const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
    document.getElementById("screen").dispatchEvent(event);
    return event.defaultPrevented;
  }, { key, ...modifiers });
  const SHORTCUTS = [
    ["F5"], ["F11"], ["F12"], ["r", { ctrlKey: true }], ["l", { ctrlKey: true }], ["f", { ctrlKey: true }],
    ["p", { ctrlKey: true }], ["s", { ctrlKey: true }], ["a", { ctrlKey: true }], ["ArrowLeft", { altKey: true }],
    ["d", { altKey: true }], ["f", { altKey: true }], ["r", { metaKey: true }], ["Tab"],
  ];
  const PROGRAM_KEYS = [["z"], ["Z", { shiftKey: true }], [" "], ["Enter"], ["Escape"], ["Backspace"], ["F1"],
    ["ArrowDown"], ["è"]];
  for (const [key, modifiers] of SHORTCUTS) {
    assert.equal(await cancelled(key, modifiers), false, `${JSON.stringify(modifiers ?? {})} ${key} was cancelled`);
  }
  for (const [key, modifiers] of PROGRAM_KEYS) {
    assert.equal(await cancelled(key, modifiers), true, `${JSON.stringify(modifiers ?? {})} ${key} was not cancelled`);
  }
  await closeClean(opened);
});

test("Enter and Space press a focused button, and after the end only the restart button is reached", async () => {
  const opened = await open((tab) => tab.setViewport({ width: 820, height: 1180, ...TOUCH }));
  const { tab } = opened;
  await toMenu(tab);
  await tab.focus('#keys [data-key="X"]');
  await tab.keyboard.press("Enter");
  await tab.waitForFunction(() => document.querySelector('#keys [data-key="X"]').getAttribute("aria-pressed") === "true", WAIT);
  await tab.focus('#keys [data-key="C"]');
  await tab.keyboard.press(" ");
  await tab.waitForFunction(() => document.querySelector('#keys [data-key="C"]').getAttribute("aria-pressed") === "true", WAIT);
  // One bell for each command taken: the two buttons' keys, and no other.
  assert.equal((await pageStatus(tab)).bells, 2);

  await tab.focus('#keys [data-key="2"]');
  await tab.keyboard.press("Enter");
  await waitForState(tab, "ended");
  const reached = new Set();
  for (let i = 0; i < 8; ++i) {
    await tab.keyboard.press("Tab");
    reached.add(await tab.evaluate(() => document.activeElement.id || document.activeElement.tagName));
  }
  // The page's contrast switch stays, as it is no command of the program's; past the last
  // control the focus leaves the page (the body has it).
  reached.delete("BODY");
  assert.deepEqual([...reached].sort(), ["contrast", "restart"]);
  await closeClean(opened);
});

test("a vocabulary file that does not come is named beside the grid, and the restart fetches it again", async () => {
  const folder = mkdtempSync(path.join(tmpdir(), "vm-web-missing-"));
  const vocabulary = path.join(folder, "DATI");
  mkdirSync(vocabulary);
  for (const file of ["Frasi", "Parole2"]) copyFileSync(path.join(VM_SOURCE_DIR, "DATI", file), path.join(vocabulary, file));
  const missingServer = await servePage(VM_WEB_PAGE, vocabulary);
  try {
    const opened = await open(undefined, missingServer.url);
    const { tab } = opened;
    await tab.waitForFunction(() => !document.getElementById("fault").hidden, WAIT);
    const fault = await tab.$eval("#fault", (line) => line.textContent);
    assert.match(fault, /DATI\/Parole \(HTTP 404[^)]*\)/);
    assert.doesNotMatch(fault, /Frasi|Parole2/);
    await tab.keyboard.press("z");
    await waitForRow(tab, "Hit any key to return to system");
    // The report takes no key before its pause has passed and it waits for one.
    await tab.waitForFunction(() => globalThis.versimacchinatore.keyAwaited, WAIT);
    await tab.keyboard.press("q");
    await waitForState(tab, "ended");

    copyFileSync(path.join(VM_SOURCE_DIR, "DATI", "Parole"), path.join(vocabulary, "Parole"));
    await tab.click("#restart");
    await tab.waitForFunction((title) => document.querySelectorAll("#screen .row")[1].textContent.includes(title),
      WAIT, TITLE);
    await toMenu(tab);
    assert.equal(await tab.$eval("#fault", (line) => line.hidden), true);
    await closeClean(opened);
  } finally {
    await missingServer.close();
    rmSync(folder, { recursive: true, force: true });
  }
});

test("after one load the page reloads and runs with no network", async () => {
  const offlineServer = await servePage(VM_WEB_PAGE);
  const opened = await open(undefined, offlineServer.url);
  const { tab } = opened;
  await tab.waitForFunction(() => navigator.serviceWorker.controller !== null, WAIT);
  await offlineServer.close();
  await tab.setOfflineMode(true);
  await tab.reload();
  await tab.waitForFunction((title) => document.querySelectorAll("#screen .row")[1]?.textContent.includes(title),
    WAIT, TITLE);
  await toMenu(tab);
  assert.ok((await poemLines(tab)).length > 0, "no poem");
  await tab.close();
});

test("a new version of the page replaces the files kept for offline use", async () => {
  const folder = mkdtempSync(path.join(tmpdir(), "vm-web-version-"));
  cpSync(VM_WEB_PAGE, folder, { recursive: true });
  const versionServer = await servePage(folder);
  try {
    const opened = await open(undefined, versionServer.url);
    const { tab } = opened;
    await tab.waitForFunction(() => navigator.serviceWorker.controller !== null, WAIT);
    const caches = () => tab.evaluate(() => globalThis.caches.keys());
    const first = await caches();
    assert.equal(first.length, 1);

    // The next build: the same page with another version of the worker.
    const worker = path.join(folder, "sw.js");
    writeFileSync(worker, readFileSync(worker, "utf8").replace(/const VERSION = "[^"]*"/, 'const VERSION = "next"'));
    await tab.reload();
    await tab.waitForFunction(async () => (await globalThis.caches.keys()).join() === "versimacchinatore-next", WAIT);
    assert.notDeepEqual(first, ["versimacchinatore-next"]);
    await closeClean(opened);
  } finally {
    await versionServer.close();
    rmSync(folder, { recursive: true, force: true });
  }
});

test("a print before any print command says how to print the poem", async () => {
  const opened = await open();
  const folder = mkdtempSync(path.join(tmpdir(), "vm-web-print-"));
  try {
    const pdf = path.join(folder, "page.pdf");
    writeFileSync(pdf, await opened.tab.pdf({ format: "A4" }));
    const { stdout } = await promisify(execFile)("pdftotext", ["-layout", pdf, "-"]);
    assert.deepEqual(stdout.split("\n").map((line) => line.trim()).filter((line) => line !== ""),
      ["Premere S per stampare la poesia."]);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
  await closeClean(opened);
});
