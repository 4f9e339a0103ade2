// Writes a style sheet without its comments and with each run of white space outside its strings
// made one space: what the browser reads of it stays the same.
// Usage: node minify_css.mjs IN OUT
import { readFileSync, writeFileSync } from "node:fs";

export function minifyCss(text) {
  let out = "";
  for (let i = 0; i < text.length; ) {
    const c = text[i];
    if (c === '"' || c === "'") {
      // A string as it is, up to its closing quote; a backslash keeps the character after it.
      let j = i + 1;
      while (j < text.length && text[j] !== c) j += text[j] === "\\" ? 2 : 1;
      out += text.slice(i, j + 1);
      i = j + 1;
    } else if (text.startsWith("/*", i)) {
      const close = text.indexOf("*/", i + 2);
      i = close < 0 ? text.length : close + 2;
      // A comment between two words still parts them.
      if (!/\s$/.test(out)) out += " ";
    } else if (/\s/.test(c)) {
      while (i < text.length && /\s/.test(text[i])) ++i;
      if (!/\s$/.test(out)) out += " ";
    } else {
      out += c;
      ++i;
    }
  }
  return out.trim();
}

if (process.argv[1] === new URL(import.meta.url).pathname) {
  writeFileSync(process.argv[3], minifyCss(readFileSync(process.argv[2], "utf8")));
}
