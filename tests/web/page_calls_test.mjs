// The page's calls, three times written: the table in web/page_calls.md, the EM_JS functions of
// the browser devices and the browser's entry point, and the methods of the page object in
// page.js. All three name the same calls, each with the same number of arguments. The codes of
// keys, the screen's rows and the clock's reading are the program's alone (the page has them from
// its table, or leaves the reading to it); the options of the page's address and the vocabulary it
// fetches, which it needs before the program starts, are the replay runner's and the program's.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { readFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { promisify } from "node:util";

const web = path.join(process.env.VM_SOURCE_DIR, "web");
const read = (file) => readFileSync(path.join(web, file), "utf8");

// "a, b, c" as its count of arguments; nested calls and their commas count as one argument.
function argumentCount(list) {
  let depth = 0;
  let count = list.trim() === "" ? 0 : 1;
  for (const c of list) {
    if ("([{".includes(c)) depth += 1;
    else if (")]}".includes(c)) depth -= 1;
    else if (c === "," && depth === 0) count += 1;
  }
  return count;
}

// The arguments of the call that opens at text[at] (just past its "("), up to its ")".
function argumentsAt(text, at) {
  let depth = 1;
  for (let i = at; i < text.length; ++i) {
    if (text[i] === "(") depth += 1;
    if (text[i] === ")" && --depth === 0) return text.slice(at, i);
  }
  throw new Error("unclosed call at " + at);
}

function tableCalls() {
  const calls = new Map();
  for (const line of read("page_calls.md").split("\n")) {
    const match = /^\| `(\w+)\(([^)]*)\)` \|/.exec(line);
    if (match) calls.set(match[1], argumentCount(match[2]));
  }
  return calls;
}

function programCalls() {
  const calls = new Map();
  for (const file of ["browser_devices.cpp", "web_main.cpp"]) {
    const text = read(file);
    for (const match of text.matchAll(/Module\.page\.(\w+)\(/g)) {
      const count = argumentCount(argumentsAt(text, match.index + match[0].length));
      assert.ok(!calls.has(match[1]) || calls.get(match[1]) === count, `${match[1]} is called two ways`);
      calls.set(match[1], count);
    }
  }
  return calls;
}

// The methods of the object literal `const calls = { ... };` in page.js.
function pageCalls() {
  const text = read("page.js");
  const start = text.indexOf("const calls = {");
  assert.ok(start >= 0, "page.js has no object of calls");
  const body = text.slice(start, text.indexOf("\n    };\n", start));
  const calls = new Map();
  for (const match of body.matchAll(/^ {6}(\w+)\(([^)]*)\) \{$/gm)) calls.set(match[1], argumentCount(match[2]));
  return calls;
}

const sorted = (calls) => [...calls].sort(([a], [b]) => a.localeCompare(b));

test("the table, the program's EM_JS calls and the page's methods agree", () => {
  const table = tableCalls();
  assert.ok(table.size >= 10, "the table was not read");
  assert.deepEqual(sorted(programCalls()), sorted(table), "the program's calls against the table");
  assert.deepEqual(sorted(pageCalls()), sorted(table), "page.js's methods against the table");
});

test("the page keeps no key code, no count of rows and no clock of its own: they are the program's", () => {
  for (const file of ["page.js", "keys.js", "boot.js"]) {
    const text = read(file).replace(/\/\/.*$/gm, "");
    assert.doesNotMatch(text, /0x110000|1114112/, `${file} has the code of a key without a character`);
    assert.doesNotMatch(text, /\b(59|133|134)\b/, `${file} has a scan code`);
    assert.doesNotMatch(text, /\b(24|25|80)\b/, `${file} has a count of the screen's rows or columns`);
    assert.doesNotMatch(text, /\b(60|100|3600|8640000)\b/, `${file} reckons with the clock's units`);
  }
});

test("the options of the page's address are the replay runner's but for its printer file", async () => {
  const text = read("page.js");
  const listed = /const OPTIONS = (\[[^\]]*\]);/.exec(text);
  assert.ok(listed, "page.js has no list of options");
  const { stdout } = await promisify(execFile)(process.env.VM_REPLAY_BIN, ["--help"]);
  const runners = [...stdout.matchAll(/^ {2}--([a-z-]+) /gm)].map((match) => match[1]);
  assert.ok(runners.includes("printer"), "the runner's help was not read");
  assert.deepEqual(JSON.parse(listed[1]).sort(), runners.filter((name) => name !== "printer").sort());
});

test("the vocabulary the page fetches is the program's: its folder, and its files in their order", () => {
  const header = readFileSync(path.join(process.env.VM_SOURCE_DIR, "vocabulary", "vocabulary.h"), "utf8");
  const named = (constant) => new RegExp(`${constant} = "([^"]+)"`).exec(header)?.[1];
  const folder = named("kVocabularyFolder");
  const files = ["kPhraseFile", "kFirstWordFile", "kSecondWordFile"].map(named);
  assert.ok(folder && files.every(Boolean), "vocabulary.h was not read");
  const listed = /const vocabulary = (\[[^\]]*\]);/.exec(read("boot.js"));
  assert.ok(listed, "boot.js has no list of the vocabulary's files");
  assert.deepEqual(JSON.parse(listed[1]), files);
  for (const file of ["boot.js", "page.js"]) {
    const folders = [...read(file).matchAll(/"(\w+)\/"/g)].map((match) => match[1]);
    assert.ok(folders.length > 0, `${file} names no folder`);
    assert.deepEqual([...new Set(folders)], [folder], `the folders ${file} fetches from`);
  }
});
