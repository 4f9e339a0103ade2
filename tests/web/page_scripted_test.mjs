// The page in headless Chromium with a scripted clock and keys from its address: every script of
// the table ends on the same screen, colours included, with the same exit status, polls and bells
// as the native replay runner with the same options; a print leaves the printed bytes in the
// print area; the page's security policy is never broken; and a poem of one line after another
// is shown for reading and told, as every poem.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";

import {
  launchBrowser, openPage, pageScreen, pageStatus, parseReport, runReplay, scriptedAddress,
  servePage, waitForState, watched, watchPage,
} from "./browser.mjs";
import { CASES, oneLinePoemsInARow, prepareFolder } from "./cases.mjs";

const { VM_SOURCE_DIR, VM_REPLAY_BIN, VM_WEB_PAGE } = process.env;

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

// The printer's bytes as the print area shows them: the vocabulary is ASCII, so every byte but
// the line ends is its own glyph.
function printAreaOf(bytes) {
  assert.ok(bytes.every((byte) => byte >= 32 || byte === 13 || byte === 10), "a control byte was printed");
  assert.ok(bytes.every((byte) => byte < 128), "a byte outside ASCII was printed");
  return bytes.toString("latin1").replaceAll("\r\n", "\n");
}

for (const testCase of CASES) {
  test(testCase.name, async () => {
    const run = prepareFolder(VM_SOURCE_DIR, testCase);
    // The page's own DATI/ unless the case has a vocabulary of its own.
    const server = await servePage(VM_WEB_PAGE, run.own ? run.vocabulary : undefined);
    try {
      const printer = testCase.printer ? ["--printer", "native.prn"] : [];
      const expected = parseReport(
        (await runReplay([VM_REPLAY_BIN], run.folder, [...testCase.options, ...printer])).toString("utf8"));

      const { tab, problems } = await openPage(browser, scriptedAddress(server.url, testCase.options));
      await waitForState(tab, "ended");
      const status = await pageStatus(tab);
      const shown = await pageScreen(tab);
      assert.deepEqual(
        { exit: status.exitStatus, polls: status.polls, bells: status.bells },
        { exit: expected.exit, polls: expected.polls, bells: expected.bells });
      assert.deepEqual(shown.screen, expected.screen);
      assert.deepEqual(shown.colours, expected.colours);
      const printArea = await tab.$eval("#print", (area) => area.textContent);
      assert.equal(printArea,
        testCase.printer ? printAreaOf(readFileSync(path.join(run.folder, "native.prn"))) : "");
      assert.deepEqual(problems, []);
      await tab.close();
    } finally {
      await server.close();
      run.remove();
    }
  });
}

test("a poem of one line after another: the reading view shows the second, and it is told", async () => {
  const run = prepareFolder(VM_SOURCE_DIR, {});
  const server = await servePage(VM_WEB_PAGE);
  try {
    const { options, first, report } = await oneLinePoemsInARow(VM_REPLAY_BIN, run.folder);
    const line = (screen) => screen[2].trim();
    assert.notEqual(line(report.screen), line(first.screen), "the two poems are the same line");
    const { tab, problems } = await openPage(browser, scriptedAddress(server.url, options), watchPage);
    await waitForState(tab, "ended");
    assert.deepEqual((await pageScreen(tab)).screen, report.screen);
    const reading = await tab.$$eval("#text p", (rows) => rows.filter((row) => !row.hidden).map((row) => row.textContent));
    assert.deepEqual(reading, [report.screen[0].trim(), line(report.screen)]);
    const told = (await watched(tab)).announcements;
    assert.deepEqual(told.slice(1), [line(first.screen), line(report.screen)], "the poems told after the title");
    assert.deepEqual(problems, []);
    await tab.close();
  } finally {
    await server.close();
    run.remove();
  }
});
