// Writes the page with its own scripts and style sheet inside it, so that the browser has them
// with the page and runs each where it stands, with no request that waits for another. The
// page's security policy allows exactly these by their SHA-256 digests: its @SCRIPTS@ becomes
// the scripts' and its @STYLES@ the style sheets'. The page's comments, which are for its
// source, go.
// Usage: node inline_page.mjs INDEX_HTML OUT NAME=FILE...
//   each <script src="NAME"></script> and <link rel="stylesheet" href="NAME"> of INDEX_HTML is
//   replaced by the text of the FILE given for NAME.
import { createHash } from "node:crypto";
import { readFileSync, writeFileSync } from "node:fs";

// The source of a policy's hash for an element's text, as the browser computes it.
export function digest(text) {
  return `'sha256-${createHash("sha256").update(text, "utf8").digest("base64")}'`;
}

// html with each script and style sheet that files names (name -> text) put inside it.
export function inlinePage(html, files) {
  const text = (name, element) => {
    if (!files.has(name)) throw new Error(`no file given for ${name}`);
    const content = files.get(name);
    // What would end the element early, or make the parser read the rest otherwise.
    if (new RegExp(`</${element}|<!--`, "i").test(content)) {
      throw new Error(`${name} holds text that would end its ${element} element`);
    }
    return content;
  };
  const scripts = [];
  const styles = [];
  const out = html
    .replace(/<!--[\s\S]*?-->\n?/g, "")
    .replace(/<script src="([^"]+)"><\/script>/g, (_, name) => {
      const content = text(name, "script");
      scripts.push(digest(content));
      return `<script>${content}</script>`;
    })
    .replace(/<link rel="stylesheet" href="([^"]+)">/g, (_, name) => {
      const content = text(name, "style");
      styles.push(digest(content));
      return `<style>${content}</style>`;
    });
  for (const [mark, found] of [["@SCRIPTS@", scripts], ["@STYLES@", styles]]) {
    if (out.split(mark).length !== 2) throw new Error(`the page's policy has no single ${mark}`);
    if (found.length === 0) throw new Error(`nothing to put in place of ${mark}`);
  }
  return out.replace("@SCRIPTS@", () => scripts.join(" ")).replace("@STYLES@", () => styles.join(" "));
}

if (process.argv[1] === new URL(import.meta.url).pathname) {
  const [source, target, ...named] = process.argv.slice(2);
  const files = new Map(named.map((pair) => {
    const at = pair.indexOf("=");
    return [pair.slice(0, at), readFileSync(pair.slice(at + 1), "utf8")];
  }));
  writeFileSync(target, inlinePage(readFileSync(source, "utf8"), files));
}
