// How the page turns a key event into the program's key, and which key events the page keeps
// from the browser. The codes come from the program, which sends its table of them when it
// starts: the page keeps no copy of its own.
"use strict";

globalThis.versimacchinatoreKeys = (() => {
  // Keys that the browser keeps for itself whatever the program does with them: reload, full
  // screen and the developer tools.
  const BROWSER_KEYS = new Set(["F5", "F11", "F12"]);

  // The program's table, as it sends it: rows, the screen's rows (for page.js); noCharacter, the
  // code of a key without a character (which it takes as code 0 then 0), to which a PC scan code
  // is added; named, the scan codes of the keys without a character by the browser's names for
  // them; control, the codes of Enter, Escape and Backspace; alt, the scan codes of Alt with a
  // letter, digit, "-" or "=".
  function readTable(text) {
    const table = JSON.parse(text);
    for (const part of ["named", "control", "alt"]) table[part] = new Map(Object.entries(table[part]));
    return table;
  }

  // The program's code for a key event, or null when the key is no key of the program's (a
  // modifier alone, Tab, Meta with anything, Ctrl-C, a key being composed).
  function keyCode(event, table) {
    const { key, altKey, ctrlKey, metaKey, shiftKey } = event;
    if (event.isComposing || metaKey) return null;
    if (table.named.has(key)) {
      return table.noCharacter + (altKey || ctrlKey || shiftKey ? 0 : table.named.get(key));
    }
    if (table.control.has(key)) return altKey ? table.noCharacter : table.control.get(key);
    const characters = [...key];
    if (characters.length !== 1) return null;
    // Both together are AltGr on some systems: the character it gives is the key.
    if (altKey && !ctrlKey) return table.noCharacter + (table.alt.get(key.toUpperCase()) ?? 0);
    if (ctrlKey && !altKey) {
      // Ctrl-C stays the browser's copy, as it is the terminal's interrupt and never a key.
      const letter = key.toUpperCase();
      if (letter < "A" || letter > "Z" || letter === "C" || shiftKey) return null;
      return letter.charCodeAt(0) - 64;
    }
    return characters[0].codePointAt(0);
  }

  // Whether the browser's own action for the key goes ahead: for its shortcuts (any key with
  // Ctrl, Alt or Meta, and F5, F11 and F12), and for Enter and Space on a control of the page,
  // which press it. Every other key of the program's is the program's alone.
  function leftToBrowser(event) {
    const { key, altKey, ctrlKey, metaKey, target } = event;
    if (altKey || ctrlKey || metaKey || BROWSER_KEYS.has(key)) return true;
    const onControl = typeof target?.closest === "function" && target.closest("button, input, a, label") !== null;
    return onControl && (key === "Enter" || key === " ");
  }

  return { readTable, keyCode, leftToBrowser };
})();
