// The page in headless Chromium in real time, with the browser's clock and keys typed into it:
// the title and its five-second countdown with the line that says what a key does then and what
// came of it, the rotating menu, a typed key that composes a new poem, one bell per accepted
// key, each new screen told once, a print (its area and its printed layout), the end and
// starting again, the command buttons, the page's policy, the professional mode's confirmation
// held a second, the fatal report's wait for a key, and a fault of the program itself that ends
// the run. Waits poll the page with a deadline; no figure of time is asserted but the countdown's
// five seconds and the confirmation's second, which cannot be shorter.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { test } from "node:test";
import { promisify } from "node:util";

import { browserAndPage, closeClean, openAtCountdown, openPage, pageStatus, servePage, waitForState, watched, watchPage } from "./browser.mjs";

const { VM_SOURCE_DIR, VM_WEB_PAGE } = process.env;

const CONFIRMATION = "                         PROFESSIONAL MODE INSERITO!";
const HIT_ANY_KEY = "Hit any key to return to system";
const TITLE = "                   * V E R S I M A C C H I N A T O R E *  v. 2.1";
const CREDIT = "                           POESIE SU MISURA 2026";
const PROMPT = "         Premere un tasto per inserire il modo professionale prima che";
const MENU_PREFIX = "1 - Nuova Poesia  2 - Termina   ";
const MENU_ITEMS = ["L - Legge", "S - Stampa", "A - Archivia", "P - Pro", "X - Auto", "C - Col"];
const WAIT = { timeout: 30_000, polling: 20 };
// The line under the grid during the countdown, and after it without a key and with one.
const COUNTDOWN_NOTE = "Premi o tocca un tasto qualsiasi per inserire il modo professionale.";
const TIMED_OUT = "Tempo scaduto: modo professionale non inserito.";
const INSERTED = "Modo professionale inserito.";

const session = browserAndPage(VM_WEB_PAGE);

const rowsOf = (tab) => tab.$$eval("#screen .row", (rows) => rows.map((row) => row.textContent));
const noteOf = (tab) => tab.$eval("#note", (line) => (line.hidden ? "" : line.textContent));
// The poem's rows: 3 to 23.
const poemOf = async (tab) => (await rowsOf(tab)).slice(2, 23);
const menuItemOf = (row) => MENU_ITEMS.find((item) => row.slice(28).startsWith(MENU_PREFIX + item));

// Waits until the program has taken every key typed so far: a few polls after the typing.
async function keysTaken(tab) {
  const { polls } = await pageStatus(tab);
  await tab.waitForFunction((since) => globalThis.versimacchinatore.polls > since + 3, WAIT, polls);
}

// A new tab with the page, watched from its start, once the title's countdown is drawn.
const openAtTitle = (prepare) => openAtCountdown(session.browser, session.server.url, prepare);

// Waits until row 1 shows the menu, or the menu with the given item.
async function waitForMenu(tab, item = "") {
  await tab.waitForFunction((text) =>
    document.querySelector("#screen .row").textContent.includes(text), WAIT, MENU_PREFIX + item);
}

test("the title, its countdown run out after five seconds, a modifier alone is no key, then the first poem", async () => {
  const opened = await openAtTitle();
  const { tab } = opened;
  assert.equal(await noteOf(tab), COUNTDOWN_NOTE);
  await tab.keyboard.press("Shift");
  await tab.keyboard.press("Control");
  await tab.waitForFunction(() => globalThis.watched.countdownEnded !== null, WAIT);
  const seen = await watched(tab);

  assert.equal(seen.title[1], TITLE.padEnd(80));
  assert.equal(seen.title[3], CREDIT.padEnd(80));
  assert.equal(seen.title[7], PROMPT.padEnd(80));
  assert.deepEqual([seen.titleColours[1].filter((c) => c !== "c15"), seen.titleColours[3], seen.titleColours[7]],
    [["c10"], ["c2"], ["c4"]]);
  assert.ok(seen.titleColours[8].includes("c12"), "the countdown is in light red");
  // Five seconds on the page's clock, seen from outside: the first countdown text can reach the
  // watcher late on a loaded machine, never early, so the bound leaves a tenth for that. A
  // countdown run on polls instead of the clock ends far sooner.
  assert.ok(seen.countdownEnded - seen.countdownShown >= 4500,
    `the countdown ran out after ${seen.countdownEnded - seen.countdownShown} ms`);
  // 10.0 first, then the seconds left, falling to the last tenth.
  const shown = seen.countdown.map((text) => Number(text.slice(0, 4)));
  assert.equal(shown[0], 10);
  assert.ok(shown.length > 20, `only ${shown.length} countdown texts were shown`);
  assert.deepEqual(shown.slice(1), [...shown.slice(1)].sort((a, b) => b - a));
  assert.ok(shown.at(-1) <= 0.2 && shown[1] >= 4.8, `the countdown went from ${shown[1]} to ${shown.at(-1)}`);

  await waitForMenu(tab);
  assert.ok(!(await rowsOf(tab)).some((row) => row.includes("PROFESSIONAL MODE")), "the modifiers switched professional mode on");
  await tab.waitForFunction((count) => globalThis.watched.announcements.length === count, WAIT, 2);
  assert.equal(await noteOf(tab), TIMED_OUT);
  assert.deepEqual((await watched(tab)).said, [COUNTDOWN_NOTE, TIMED_OUT], "what the line under the grid told");
  const { announcements } = await watched(tab);
  assert.equal(announcements.length, 2, "the title and the first poem, each once");
  assert.ok(announcements[0].includes(TITLE.trim()) && announcements[0].includes(PROMPT.trim()));
  assert.ok(announcements[1].includes((await poemOf(tab))[0].trim()));
  await closeClean(opened);
});

test("a key at the title, the rotating menu, a new poem, a bell for each accepted key and each screen told once", async () => {
  const opened = await openAtTitle();
  const { tab } = opened;
  await tab.keyboard.press("x");
  await waitForMenu(tab);
  assert.ok((await watched(tab)).countdownEnded - (await watched(tab)).countdownShown < 4000,
    "the key did not end the countdown");
  assert.equal(await noteOf(tab), INSERTED);

  // About one item a second, in the menu's order: three different items within four seconds
  // (the time is what is tested here: the menu is looked at every 50 ms for four seconds).
  const items = [];
  const until = Date.now() + 4000;
  while (Date.now() < until) {
    const item = menuItemOf((await rowsOf(tab))[0]);
    if (item !== undefined && item !== items.at(-1)) items.push(item);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.ok(items.length >= 3, `the menu showed only ${items}`);
  const first = MENU_ITEMS.indexOf(items[0]);
  assert.deepEqual(items, items.map((_, i) => MENU_ITEMS[(first + i) % MENU_ITEMS.length]));
  await waitForMenu(tab, "P - Pro  OFF");

  const firstPoem = await poemOf(tab);
  const confirmed = (await watched(tab)).announcements;
  assert.equal(confirmed.length, 3, "the title, the confirmation and the first poem");
  assert.ok(confirmed[1].endsWith("PROFESSIONAL MODE INSERITO!"), confirmed[1]);
  assert.ok(confirmed[2].includes(firstPoem[0].trim()));

  // The next key: the line under the grid has been read.
  await tab.keyboard.press("z");
  await keysTaken(tab);
  assert.equal((await pageStatus(tab)).bells, 0, "a key that is no command rang");
  assert.equal(await noteOf(tab), "");

  await tab.keyboard.press("1");
  await tab.waitForFunction((before) => [...document.querySelectorAll("#screen .row")].slice(2, 23)
    .map((row) => row.textContent).join("\n") !== before, WAIT, firstPoem.join("\n"));
  await waitForMenu(tab);
  await keysTaken(tab);
  const secondPoem = await poemOf(tab);
  assert.notDeepEqual(secondPoem, firstPoem);
  assert.ok(secondPoem[0].trim().length > 0, "the new poem has no first line");

  // P switches professional mode off and shows its item at once, and tells a screen reader
  // nothing new; C redraws the poem in colour.
  await tab.keyboard.press("p");
  await waitForMenu(tab, "P - Pro  ON ");
  await keysTaken(tab);
  const { announcements } = await watched(tab);
  assert.equal(announcements.length, 4, "the title, the confirmation and the two poems, each once");
  assert.ok(announcements[3].includes(secondPoem[0].trim()));
  await tab.keyboard.press("C");
  await tab.waitForFunction(() => document.querySelectorAll("#screen .row")[2].querySelector(".c12") !== null, WAIT);
  await keysTaken(tab);

  assert.equal((await pageStatus(tab)).bells, 3);
  assert.equal((await watched(tab)).tones, 3, "every bell is a tone, once a key has been typed");
  assert.equal(await tab.$eval("#announce", (region) => region.getAttribute("aria-live")), "polite");
  await closeClean(opened);
});

test("a print fills the print area with the poem, offers the print dialog once, and prints the name, the date and the poem", async () => {
  const opened = await openAtTitle();
  const { tab } = opened;
  await tab.keyboard.press("Enter");
  await waitForMenu(tab);
  const poem = (await poemOf(tab)).map((row) => row.trimEnd()).filter((row) => row !== "");

  await tab.keyboard.press("s");
  await tab.waitForFunction(() => globalThis.watched.prints === 1, WAIT);
  await keysTaken(tab);
  // A space line, then every line behind two spaces (the poem's rows keep its indent; the blanks
  // at the lines' ends are left out here, as the rows cannot tell them).
  const printed = await tab.$eval("#print", (area) => area.textContent);
  assert.ok(printed.startsWith(" \n") && printed.endsWith("\n"));
  assert.deepEqual(printed.slice(2, -1).split("\n").map((line) => line.trimEnd()), poem.map((line) => "  " + line));
  assert.equal((await watched(tab)).prints, 1);

  const folder = mkdtempSync(path.join(tmpdir(), "vm-web-print-"));
  try {
    const pdf = path.join(folder, "page.pdf");
    writeFileSync(pdf, await tab.pdf({ format: "A4" }));
    const { stdout } = await promisify(execFile)("pdftotext", ["-layout", pdf, "-"]);
    const lines = stdout.split("\n").map((line) => line.trim()).filter((line) => line !== "");
    // Above the poem the program's name and the day it was printed.
    assert.match(lines[0], /^VERSIMACCHINATORE — \d{1,2} \p{L}+ \d{4}$/u);
    assert.deepEqual(lines.slice(1), poem.map((line) => line.trim()));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
  await closeClean(opened);
});

test("key 2 ends the program with its last screen kept, and the page starts it again offline", async () => {
  const opened = await openAtTitle();
  const { tab } = opened;
  // A key without a character is a key like any other at the title.
  await tab.keyboard.press("F1");
  await waitForMenu(tab, "P - Pro  OFF");
  const last = await rowsOf(tab);

  await tab.keyboard.press("2");
  await waitForState(tab, "ended");
  assert.equal((await pageStatus(tab)).exitStatus, 0);
  // The menu row turns once more at the poll that took the key; the rest is the poem as it was.
  const kept = await rowsOf(tab);
  assert.ok(kept[0].includes(MENU_PREFIX));
  assert.deepEqual(kept.slice(1), last.slice(1));
  assert.equal(await tab.$eval("#end", (line) => line.hidden), false);
  assert.equal(await tab.evaluate(() => document.activeElement.id), "restart");

  // Starting again needs no network: the program and the vocabulary are kept from the load.
  await tab.setOfflineMode(true);
  await tab.keyboard.press("Enter");
  await tab.waitForFunction((title) => document.querySelectorAll("#screen .row")[1].textContent.startsWith(title),
    WAIT, TITLE);
  await tab.keyboard.press("1");
  await waitForMenu(tab);
  assert.equal((await pageStatus(tab)).state, "running");
  assert.equal(await tab.$eval("#end", (line) => line.hidden), true);
  await closeClean(opened);
});

// Makes the program's next call of the page fail as a trap would, once globalThis.trapNow is set:
// each function the page gives the program is wrapped as the program is instantiated.
async function trapOnDemand(tab) {
  await tab.evaluateOnNewDocument(() => {
    const instantiate = WebAssembly.instantiate;
    WebAssembly.instantiate = (program, imports) => {
      for (const functions of Object.values(imports)) {
        for (const [name, call] of Object.entries(functions)) {
          if (typeof call !== "function") continue;
          functions[name] = (...args) => {
            if (!globalThis.trapNow) return call(...args);
            globalThis.trapNow = false;
            throw new WebAssembly.RuntimeError("unreachable");
          };
        }
      }
      return instantiate(program, imports);
    };
  });
}

test("a fault of the program itself ends the run with a notice, and the page starts it again", async () => {
  const opened = await openAtTitle(trapOnDemand);
  const { tab } = opened;
  await tab.evaluate(() => {
    globalThis.trapNow = true;
  });
  await waitForState(tab, "failed");
  assert.equal(await tab.$eval("#end-text", (text) => text.textContent),
    "Il programma si è fermato per un errore interno.");
  assert.equal(await tab.evaluate(() => document.activeElement.id), "restart");
  assert.deepEqual(await tab.$$eval("#keys button", (all) => all.map((button) => button.disabled)), Array(8).fill(true));
  await tab.keyboard.press("Enter");
  await tab.waitForFunction((title) => document.querySelectorAll("#screen .row")[1].textContent.startsWith(title),
    WAIT, TITLE);
  assert.equal((await pageStatus(tab)).state, "running");
  assert.deepEqual(opened.problems, ["page error: unreachable"]);
  await tab.close();
});

test("the command buttons are the program's keys: at the title any of them switches professional mode on", async () => {
  const opened = await openAtTitle((page) =>
    page.setViewport({ width: 800, height: 600, isMobile: true, hasTouch: true }));
  const { tab } = opened;
  const buttons = await tab.$$eval("#keys button", (all) => all.map((button) => button.textContent));
  assert.deepEqual(buttons.map((text) => text[0]), ["1", "2", "L", "S", "A", "P", "X", "C"]);

  // X is a key like any other for the countdown: professional mode on, automatic mode not.
  await tab.tap('#keys button[data-key="X"]');
  await waitForMenu(tab, "P - Pro  OFF");
  await tab.waitForFunction((count) => globalThis.watched.announcements.length === count, WAIT, 3);
  assert.equal(await noteOf(tab), INSERTED);
  assert.equal(await tab.$eval("#modes", (line) => line.textContent), "Professionale: sì · Automatico: no · Colore: no");
  assert.equal((await pageStatus(tab)).bells, 0);
  const poem = await poemOf(tab);
  await tab.tap('#keys button[data-key="1"]');
  await tab.waitForFunction(() => globalThis.versimacchinatore.bells === 1, WAIT);
  await tab.waitForFunction((before) => [...document.querySelectorAll("#screen .row")].slice(2, 23)
    .map((row) => row.textContent).join("\n") !== before, WAIT, poem.join("\n"));
  await closeClean(opened);
});

test("the page's policy runs no code but the page's own", async () => {
  const { tab, problems } = await openPage(session.browser, session.server.url);
  await tab.waitForFunction(() => globalThis.versimacchinatore?.state === "running", WAIT);
  const ran = await tab.evaluate(async () => {
    globalThis.injected = [];
    // The two refusals, reported as the browser blocks each script; the deadline only ends a
    // wait that would otherwise have none.
    const refused = new Promise((resolve, reject) => {
      let count = 0;
      document.addEventListener("securitypolicyviolation", () => {
        if (++count === 2) resolve();
      });
      setTimeout(() => reject(new Error(`${count} of the two scripts refused`)), 30_000);
    });
    for (const source of ["globalThis.injected.push('inline')", null]) {
      const script = document.createElement("script");
      if (source === null) {
        script.src = "data:text/javascript,globalThis.injected.push('data')";
      } else {
        script.textContent = source;
      }
      document.body.append(script);
    }
    await refused;
    return globalThis.injected;
  });
  assert.deepEqual(ran, []);
  assert.equal(problems.filter((problem) => problem.includes("policy violation: script-src")).length, 2,
    problems.join("\n"));
  await tab.close();
});

// Types P from inside the page the moment the confirmation is drawn, so that the key comes
// within its second however late the test's own calls reach a loaded browser; the time it was
// typed is kept in globalThis.typedAtConfirmation.
const typeAtConfirmation = (tab) => tab.evaluateOnNewDocument((text) => {
  new MutationObserver((records, observer) => {
    if (![...document.querySelectorAll("#screen .row")].some((row) => row.textContent.includes(text))) return;
    observer.disconnect();
    globalThis.typedAtConfirmation = performance.now();
    document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "p", bubbles: true }));
  }).observe(document, { subtree: true, childList: true, characterData: true });
}, CONFIRMATION.trim());

test("the professional mode's confirmation stays a second, and a key typed meanwhile waits for the menu", async () => {
  const opened = await openAtTitle(typeAtConfirmation);
  const { tab } = opened;
  await tab.keyboard.press("Enter");
  // P, typed during the second, is the menu's first key: professional mode off again at once.
  await waitForMenu(tab, "P - Pro  ON ");
  const seen = await watched(tab);
  const typed = await tab.evaluate(() => globalThis.typedAtConfirmation);
  // Typed as the confirmation was drawn, and so before it was gone.
  assert.ok(typed < seen.confirmationGone, `P typed at ${typed} ms, the confirmation gone at ${seen.confirmationGone} ms`);
  assert.ok(seen.confirmationGone - seen.confirmationShown >= 950,
    `the confirmation stayed ${seen.confirmationGone - seen.confirmationShown} ms`);
  assert.equal((await pageStatus(tab)).bells, 1);
  await closeClean(opened);
});

test("a fatal report waits for a key, then the program ends with its report kept", async () => {
  const folder = mkdtempSync(path.join(tmpdir(), "vm-web-fatal-"));
  const fatalServer = await servePage(VM_WEB_PAGE, path.join(folder, "DATI"));
  try {
    mkdirSync(path.join(folder, "DATI"));
    for (const file of ["Frasi", "Parole"]) {
      copyFileSync(path.join(VM_SOURCE_DIR, "DATI", file), path.join(folder, "DATI", file));
    }
    const opened = await openPage(session.browser, fatalServer.url, watchPage);
    const { tab } = opened;
    await tab.waitForFunction(() => globalThis.watched.countdownShown !== null, WAIT);
    await tab.keyboard.press("x");
    await tab.waitForFunction((text) => [...document.querySelectorAll("#screen .row")]
      .some((row) => row.textContent.startsWith(text)), WAIT, HIT_ANY_KEY);
    const report = await rowsOf(tab);
    assert.ok(report.some((row) => row.startsWith("File not found in module ")), report.join("\n"));
    // Past the pause before it, the program waits for its key, with no end, still running.
    await tab.waitForFunction(() => globalThis.versimacchinatore.keyAwaited, WAIT);
    assert.equal((await pageStatus(tab)).state, "running");
    await tab.keyboard.press("q");
    await waitForState(tab, "ended");
    assert.equal((await pageStatus(tab)).exitStatus, 1);
    assert.deepEqual(await rowsOf(tab), report);
    assert.ok((await watched(tab)).announcements.at(-1).includes("File not found"));
    await closeClean(opened);
  } finally {
    await fatalServer.close();
    rmSync(folder, { recursive: true, force: true });
  }
});
