// The page's key mapping (web/keys.js) without a browser, with the table of codes that the
// program sends (tests/web/page_table.json, which a unit test compares with the program's): the
// code each key event gives, with Alt, Ctrl, Shift and Meta, and which events are left to the
// browser.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";
import vm from "node:vm";

const { VM_SOURCE_DIR } = process.env;
const context = vm.createContext({});
vm.runInContext(readFileSync(path.join(VM_SOURCE_DIR, "web", "keys.js"), "utf8"), context);
const { readTable, keyCode, leftToBrowser } = context.versimacchinatoreKeys;
const table = readTable(readFileSync(path.join(VM_SOURCE_DIR, "tests", "web", "page_table.json"), "utf8"));

const NO_CHARACTER = 0x110000;
const event = (key, modifiers = {}) => ({ key, altKey: false, ctrlKey: false, shiftKey: false, metaKey: false,
  isComposing: false, ...modifiers });

test("each key event gives the program's code for it", () => {
  const cases = [
    ["a letter", event("p"), "p".codePointAt(0)],
    ["a capital", event("P", { shiftKey: true }), "P".codePointAt(0)],
    ["a digit", event("1"), "1".codePointAt(0)],
    ["space", event(" "), 32],
    ["e grave", event("è"), 0xe8],
    ["a character beyond the basic plane", event("😀"), 0x1f600],
    ["Enter", event("Enter"), 13],
    ["Escape", event("Escape"), 27],
    ["Backspace", event("Backspace"), 8],
    ["Alt with Enter", event("Enter", { altKey: true }), NO_CHARACTER],
    ["F1", event("F1"), NO_CHARACTER + 59],
    ["F10", event("F10"), NO_CHARACTER + 68],
    ["F11", event("F11"), NO_CHARACTER + 133],
    ["F12", event("F12"), NO_CHARACTER + 134],
    ["Home", event("Home"), NO_CHARACTER + 71],
    ["Up", event("ArrowUp"), NO_CHARACTER + 72],
    ["PgUp", event("PageUp"), NO_CHARACTER + 73],
    ["Left", event("ArrowLeft"), NO_CHARACTER + 75],
    ["Right", event("ArrowRight"), NO_CHARACTER + 77],
    ["End", event("End"), NO_CHARACTER + 79],
    ["Down", event("ArrowDown"), NO_CHARACTER + 80],
    ["PgDn", event("PageDown"), NO_CHARACTER + 81],
    ["Ins", event("Insert"), NO_CHARACTER + 82],
    ["Del", event("Delete"), NO_CHARACTER + 83],
    ["Shift with F1: 0 then 0", event("F1", { shiftKey: true }), NO_CHARACTER],
    ["Ctrl with F5: 0 then 0", event("F5", { ctrlKey: true }), NO_CHARACTER],
    ["Alt with Left: 0 then 0", event("ArrowLeft", { altKey: true }), NO_CHARACTER],
    ["Alt-Q, the first letter of the top row", event("q", { altKey: true }), NO_CHARACTER + 16],
    ["Alt-P, its last", event("p", { altKey: true }), NO_CHARACTER + 25],
    ["Alt-A", event("a", { altKey: true }), NO_CHARACTER + 30],
    ["Alt-L", event("L", { altKey: true, shiftKey: true }), NO_CHARACTER + 38],
    ["Alt-Z", event("z", { altKey: true }), NO_CHARACTER + 44],
    ["Alt-M", event("m", { altKey: true }), NO_CHARACTER + 50],
    ["Alt-1", event("1", { altKey: true }), NO_CHARACTER + 120],
    ["Alt-9", event("9", { altKey: true }), NO_CHARACTER + 128],
    ["Alt-0", event("0", { altKey: true }), NO_CHARACTER + 129],
    ["Alt with -", event("-", { altKey: true }), NO_CHARACTER + 130],
    ["Alt with =", event("=", { altKey: true }), NO_CHARACTER + 131],
    ["Alt with another key: 0 then 0", event(",", { altKey: true }), NO_CHARACTER],
    ["AltGr (Ctrl and Alt): the character it gives", event("@", { altKey: true, ctrlKey: true }), 0x40],
    ["Ctrl-A", event("a", { ctrlKey: true }), 1],
    ["Ctrl-S, a key like any other", event("s", { ctrlKey: true }), 19],
    ["Ctrl-Q", event("q", { ctrlKey: true }), 17],
    ["Ctrl-Z", event("z", { ctrlKey: true }), 26],
  ];
  for (const [name, keyEvent, code] of cases) assert.equal(keyCode(keyEvent, table), code, name);
});

test("some key events are no key of the program's", () => {
  const cases = [
    ["Shift alone", event("Shift", { shiftKey: true })],
    ["Tab", event("Tab")],
    ["Ctrl-C, the browser's copy", event("c", { ctrlKey: true })],
    ["Ctrl with Shift and a letter", event("R", { ctrlKey: true, shiftKey: true })],
    ["Ctrl with a digit", event("1", { ctrlKey: true })],
    ["Meta with a letter", event("r", { metaKey: true })],
    ["a key being composed", event("e", { isComposing: true })],
    ["a dead key", event("Dead")],
  ];
  for (const [name, keyEvent] of cases) assert.equal(keyCode(keyEvent, table), null, name);
});

test("the browser's shortcuts and Enter or Space on a control keep their action", () => {
  const button = { closest: (selector) => (selector.includes("button") ? button : null) };
  const grid = { closest: () => null };
  const cases = [
    ["F5", event("F5"), true],
    ["F11", event("F11"), true],
    ["F12", event("F12"), true],
    ["Ctrl-R", event("r", { ctrlKey: true }), true],
    ["Ctrl-L", event("l", { ctrlKey: true }), true],
    ["Ctrl-F", event("f", { ctrlKey: true }), true],
    ["Ctrl-P", event("p", { ctrlKey: true }), true],
    ["Ctrl-S", event("s", { ctrlKey: true }), true],
    ["Ctrl-A", event("a", { ctrlKey: true }), true],
    ["Alt-Left", event("ArrowLeft", { altKey: true }), true],
    ["Alt-D", event("d", { altKey: true }), true],
    ["Alt-F", event("f", { altKey: true }), true],
    ["Meta-R", event("r", { metaKey: true }), true],
    ["Enter on a button", event("Enter", { target: button }), true],
    ["Space on a button", event(" ", { target: button }), true],
    ["Enter on the grid", event("Enter", { target: grid }), false],
    ["Space on the grid", event(" ", { target: grid }), false],
    ["a letter on a button", event("p", { target: button }), false],
    ["a command key", event("1"), false],
    ["F1", event("F1"), false],
    ["Down", event("ArrowDown"), false],
    ["Backspace", event("Backspace"), false],
    ["Escape", event("Escape"), false],
  ];
  for (const [name, keyEvent, left] of cases) assert.equal(leftToBrowser(keyEvent), left, name);
});
