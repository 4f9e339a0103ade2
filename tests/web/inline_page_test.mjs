// The page's inliner (web/inline_page.mjs): each script and style sheet named in the page is put
// inside it and allowed by its digest, and nothing that would end its element early is let in;
// and the page as built runs no script and takes no style sheet from another file, and its policy
// allows exactly the scripts and style sheets it holds, with nothing inline allowed otherwise.
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { readFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";

const { VM_SOURCE_DIR, VM_WEB_PAGE } = process.env;
const { inlinePage } = await import(path.join(VM_SOURCE_DIR, "web", "inline_page.mjs"));

// A digest computed here from the bytes, as a browser checks an inline element's text.
const sha256 = (text) => `'sha256-${createHash("sha256").update(Buffer.from(text, "utf8")).digest("base64")}'`;

const PAGE = `<!-- source notes -->
<meta http-equiv="Content-Security-Policy" content="script-src @SCRIPTS@; style-src @STYLES@">
<script src="a.js"></script>
<link rel="stylesheet" href="s.css">
<p>text</p>
<script src="b.js"></script>
`;

test("scripts and style sheets go inside the page, each allowed by its digest", () => {
  const files = new Map([["a.js", "let a = '$&';"], ["b.js", "f(\"é\");"], ["s.css", "p { color: red }"]]);
  assert.equal(inlinePage(PAGE, files), `<meta http-equiv="Content-Security-Policy" content="script-src ${
    sha256("let a = '$&';")} ${sha256("f(\"é\");")}; style-src ${sha256("p { color: red }")}">
<script>let a = '$&';</script>
<style>p { color: red }</style>
<p>text</p>
<script>f("é");</script>
`);
});

test("what would end an element early, a missing file or a policy without its marks is refused", () => {
  const files = new Map([["a.js", "1"], ["b.js", "2"], ["s.css", "p {}"]]);
  const cases = [
    { name: "a script that closes its element", page: PAGE, change: ["b.js", "x = '</SCRIPT>';"] },
    { name: "a script that opens a comment", page: PAGE, change: ["a.js", "x = '<!--';"] },
    { name: "a style sheet that closes its element", page: PAGE, change: ["s.css", "p { content: '</style>' }"] },
    { name: "a file not given", page: PAGE.replace("b.js", "c.js") },
    { name: "no mark for the scripts", page: PAGE.replace("@SCRIPTS@", "'self'") },
    { name: "two marks for the style sheets", page: PAGE.replace("@STYLES@", "@STYLES@ @STYLES@") },
    { name: "no style sheet for its mark", page: PAGE.replace('<link rel="stylesheet" href="s.css">', "") },
  ];
  for (const { name, page, change } of cases) {
    const given = new Map(files);
    if (change) given.set(...change);
    assert.throws(() => inlinePage(page, given), Error, name);
  }
});

test("the built page holds its scripts and style sheets, and its policy allows those alone", () => {
  const html = readFileSync(path.join(VM_WEB_PAGE, "index.html"), "utf8");
  const policy = html.match(/http-equiv="Content-Security-Policy"\s+content="([^"]*)"/)[1];
  const directive = (name) => policy.split(";").map((part) => part.trim().split(/\s+/))
    .find(([first]) => first === name).slice(1);
  const texts = (element) => [...html.matchAll(new RegExp(`<${element}([^>]*)>([\\s\\S]*?)</${element}>`, "g"))];

  const scripts = texts("script");
  assert.ok(scripts.length >= 2, "the page's scripts are not in it");
  for (const [, attributes] of scripts) assert.doesNotMatch(attributes, /src=/, "a script from another file");
  assert.doesNotMatch(html, /rel="stylesheet"/, "a style sheet from another file");
  assert.deepEqual(directive("script-src").sort(), [...scripts.map(([, , text]) => sha256(text)), "'wasm-unsafe-eval'"].sort());
  assert.deepEqual(directive("style-src").sort(), texts("style").map(([, , text]) => sha256(text)).sort());
  assert.doesNotMatch(policy, /unsafe-inline|@/, "inline code allowed otherwise, or a mark left");
  assert.doesNotMatch(html, /<!--/, "a comment of the source is left");
});
