// Parses each given file with npm mermaid 11.11.0 (mermaid.parse, in a jsdom window) and prints
// one line per file: "ok", or "error <first line of the message>".
// Usage: node mermaid_oracle.mjs <node_modules> <file>...
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const [modules, ...files] = process.argv.slice(2);
const require = createRequire(join(modules, "x.js"));
const { JSDOM } = require("jsdom");
const dom = new JSDOM("<!DOCTYPE html><body></body>", { pretendToBeVisual: true });
for (const name of ["window", "document", "navigator", "Element", "HTMLElement", "SVGElement", "DOMParser", "MutationObserver"]) {
  if (!(name in globalThis)) globalThis[name] = name === "window" ? dom.window : dom.window[name];
}
// mermaid ships as an ES module only, so it is imported by its file's URL.
const entry = join(modules, "mermaid/dist/mermaid.core.mjs");
const mermaid = (await import(pathToFileURL(entry).href)).default;
mermaid.initialize({ startOnLoad: false, securityLevel: "strict" });
const out = [];
for (const file of files) {
  try {
    await mermaid.parse(readFileSync(file, "utf8"));
    out.push("ok");
  } catch (e) {
    out.push(`error ${String(e?.message ?? e).split("\n")[0]}`);
  }
}
process.stdout.write(out.join("\n") + (out.length ? "\n" : ""));
