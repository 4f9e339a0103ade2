// The scripts that the browser edition runs against the native replay runner: the replay's
// options, the vocabulary they run on, and whether the printer is there.
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

import { parseReport, runReplay } from "./browser.mjs";

export const VOCABULARY_FILES = ["Frasi", "Parole", "Parole2"];

// A thousand words of which no two share their last two characters: no rhyme set is possible.
const SIGNS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const UNRHYMED = [...SIGNS].flatMap((a) => [...SIGNS].map((b) => `Q${a}${b}`)).slice(0, 1000);

// A script whose run ends on a poem of 21 lines, the most there are, in its menu. (The first
// poem's shape is drawn first of all from the seed, which the clock gives: the vocabulary plays
// no part in it.)
export const LONGEST_POEM = ["--clock", "12:13:25.00", "--max-polls", "800"];

// vocabulary: the files of the shipped DATI/ that the run has (none: no DATI/ at all); words: the
// run's Parole instead of the shipped one.
export const CASES = [
  { name: "the title screen during its countdown", options: ["--max-polls", "200"] },
  { name: "the countdown run out, the first poem and its menu", options: ["--max-polls", "800"] },
  { name: "professional mode switched on at the title",
    options: ["--key", "5:x", "--max-polls", "800"] },
  { name: "several poems", options: ["--key", "600:1", "--key", "700:1", "--key", "800:1", "--max-polls", "1300"] },
  { name: "colour, professional and auto mode switched, then a new poem",
    options: ["--key", "600:C", "--key", "620:P", "--key", "640:X", "--key", "700:1", "--max-polls", "1500"] },
  { name: "colour mode switched twice", options: ["--key", "600:c", "--key", "700:c", "--max-polls", "900"] },
  { name: "a print", options: ["--key", "600:S", "--max-polls", "900"], printer: true },
  { name: "a print, then key 2 typed during it", options: ["--key", "600:S", "--key", "602:2", "--max-polls", "900"], printer: true },
  { name: "key 2 ends the program", options: ["--key", "600:2"] },
  { name: "keys without a character in the menu",
    options: ["--key", "600:\\0;", "--key", "601:\\0\\x86", "--key", "602:\\e", "--max-polls", "700"] },
  { name: "the clock across midnight, read every 7 hundredths",
    options: ["--clock", "23:59:58.00", "--tick", "7", "--max-polls", "900"] },
  { name: "a frozen clock", options: ["--clock", "08:30:00.00", "--tick", "0", "--key", "3:a", "--max-polls", "400"] },
  { name: "the fatal report with a vocabulary file missing",
    options: ["--max-polls", "900"], vocabulary: ["Frasi", "Parole"] },
  { name: "the fatal report with no vocabulary folder", options: ["--max-polls", "900"], vocabulary: [] },
  { name: "the fatal report from the poem's rhymes, with words that do not rhyme",
    options: ["--max-polls", "900"], words: UNRHYMED },
];

// A new folder holding the case's DATI/ (copied from the shipped one, but for its own words) and
// nothing else; own tells whether that vocabulary differs from the shipped one.
export function prepareFolder(sourceDir, testCase) {
  const folder = mkdtempSync(path.join(tmpdir(), "vm-web-case-"));
  const files = testCase.vocabulary ?? VOCABULARY_FILES;
  if (files.length > 0) mkdirSync(path.join(folder, "DATI"));
  for (const file of files) {
    copyFileSync(path.join(sourceDir, "DATI", file), path.join(folder, "DATI", file));
  }
  if (testCase.words) writeFileSync(path.join(folder, "DATI", "Parole"), testCase.words.map((word) => `${word}\r\n`).join(""));
  return {
    folder,
    vocabulary: path.join(folder, "DATI"),
    own: testCase.vocabulary !== undefined || testCase.words !== undefined,
    remove: () => rmSync(folder, { recursive: true, force: true }),
  };
}

// The lines of the poem on a report's screen: its rows 3 to 23 that are not blank.
export const poemLineCount = (screen) => screen.slice(2, 23).filter((row) => row.trim() !== "").length;

// A script of the native replay runner REPLAY in FOLDER (which holds DATI/) whose run gives a poem
// of one line and then, after key 1, another, and ends in the second one's menu: the first clock
// from noon on, second by second, that does so. Which clocks do depends on the vocabulary, so it
// is looked for on the one the run reads. Returns the script and the runner's report of the run.
export async function oneLinePoemsInARow(replay, folder) {
  for (let second = 0; second < 3600; ++second) {
    const clock = `12:${String(Math.floor(second / 60)).padStart(2, "0")}:${String(second % 60).padStart(2, "0")}.00`;
    const first = parseReport((await runReplay([replay], folder, ["--clock", clock, "--max-polls", "800"])).toString("utf8"));
    if (poemLineCount(first.screen) !== 1) continue;
    const options = ["--clock", clock, "--key", "700:1", "--max-polls", "900"];
    const report = parseReport((await runReplay([replay], folder, options)).toString("utf8"));
    if (poemLineCount(report.screen) === 1) return { options, first, report };
  }
  throw new Error("no clock of the hour from noon gives two poems of one line in a row");
}
