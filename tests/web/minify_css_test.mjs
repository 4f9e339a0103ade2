// The page's style sheet minifier (web/minify_css.mjs): comments gone, white space outside the
// strings one space, the strings as they were; and the page's own style sheet keeps every rule.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";

const { VM_SOURCE_DIR } = process.env;
const { minifyCss } = await import(path.join(VM_SOURCE_DIR, "web", "minify_css.mjs"));

test("comments and white space go, strings stay", () => {
  const cases = [
    { name: "a comment and the lines around it", css: "/* colours */\n:root {\n  --c0: #000;\n}\n", out: ":root { --c0: #000; }" },
    { name: "a comment between two words still parts them", css: "a/**/b{}", out: "a b{}" },
    { name: "a comment that is never closed ends the sheet", css: "a{} /* open", out: "a{}" },
    { name: "a descendant's space before a colon stays", css: "main  :focus { x: y }", out: "main :focus { x: y }" },
    { name: "double quotes keep their spaces and a comment's marks", css: 'p { font: "A  B /* c */" }', out: 'p { font: "A  B /* c */" }' },
    { name: "single quotes with an escaped quote", css: "p::after { content: 'it\\'s  /**/' }", out: "p::after { content: 'it\\'s  /**/' }" },
    { name: "tabs and line feeds become one space", css: "a\t{\n\tb:\n c;\r\n}", out: "a { b: c; }" },
  ];
  for (const { name, css, out } of cases) assert.equal(minifyCss(css), out, name);
});

test("the page's style sheet keeps its rules and custom properties", () => {
  const source = readFileSync(path.join(VM_SOURCE_DIR, "web", "page.css"), "utf8");
  const minified = minifyCss(source);
  const count = (text, pattern) => (text.match(pattern) ?? []).length;
  const uncommented = source.replace(/\/\*[\s\S]*?\*\//g, "");
  assert.equal(count(minified, /[{}]/g), count(uncommented, /[{}]/g), "braces");
  assert.equal(count(minified, /;/g), count(uncommented, /;/g), "declarations");
  assert.equal(count(minified, /--c\d+:/g), count(uncommented, /--c\d+:/g), "palette properties");
  assert.ok(!minified.includes("/*"), "no comment is left");
});
