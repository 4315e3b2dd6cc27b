// Reads every N.toml in a folder with smol-toml 1.9.1 and toml-eslint-parser 0.12.0 (TOML 1.1)
// and prints one JSON line per file: whether each accepted it ("toml": eslint's verdict), smol's
// values tagged like toml-test, and the byte ranges of eslint's scalar values.
// Usage: node toml_oracles.mjs <node_modules> <folder>
import { readFileSync, readdirSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";

const [modules, folder] = process.argv.slice(2);
const require = createRequire(join(modules, "x.js"));
const smol = require("smol-toml");
const eslint = require("toml-eslint-parser");

function tag(v) {
  if (typeof v === "bigint") return { type: "integer", value: v.toString() };
  if (typeof v === "number") return { type: "float", value: Number.isNaN(v) ? "nan" : String(v) };
  if (typeof v === "string") return { type: "string", value: v };
  if (typeof v === "boolean") return { type: "bool", value: String(v) };
  if (v instanceof Date) return { type: "datetime", value: "" };
  if (Array.isArray(v)) return v.map(tag);
  const out = {};
  for (const k of Object.keys(v)) out[k] = tag(v[k]);
  return out;
}

// UTF-16 index -> UTF-8 byte offset.
function byteOffsets(text) {
  const map = new Array(text.length + 1);
  let b = 0;
  for (let i = 0; i < text.length; i++) {
    map[i] = b;
    const c = text.charCodeAt(i);
    if (c < 0x80) b += 1;
    else if (c < 0x800) b += 2;
    else if (c >= 0xd800 && c <= 0xdbff) { b += 4; map[++i] = b; }
    else b += 3;
  }
  map[text.length] = b;
  return map;
}

function scalarRanges(node, text, map, shift, out) {
  if (!node || typeof node !== "object") return;
  if (node.type === "TOMLValue") {
    // A float literal too large for a double is an error, as it is to our reader.
    if (node.kind === "float" && !Number.isFinite(node.value) && !/inf|nan/.test(text.slice(node.range[0], node.range[1]))) throw new Error("float out of range");
    out.push([map[node.range[0]] + shift, map[node.range[1]] + shift]);
    return;
  }
  for (const key of Object.keys(node)) {
    if (key === "parent" || key === "tokens" || key === "comments" || key === "loc") continue;
    const v = node[key];
    if (Array.isArray(v)) v.forEach((x) => scalarRanges(x, text, map, shift, out));
    else if (v && typeof v === "object" && v.type) scalarRanges(v, text, map, shift, out);
  }
}

const files = readdirSync(folder).filter((f) => f.endsWith(".toml")).sort();
for (const file of files) {
  const bytes = readFileSync(join(folder, file));
  const line = { file, smol: { ok: false }, toml: { ok: false }, ranges: null };
  let text = null;
  try { text = new TextDecoder("utf-8", { fatal: true }).decode(bytes); } catch { text = null; }
  if (text !== null) {
    try { line.smol = { ok: true, value: tag(smol.parse(text, { integersAsBigInt: true })) }; }
    catch (e) { line.smol = { ok: false, error: String(e.message).split("\n")[0] }; }
    try {
      const ast = eslint.parseTOML(text, { tomlVersion: "1.1.0" });
      const shift = bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf ? 3 : 0;
      const ranges = [];
      scalarRanges(ast, text, byteOffsets(text), shift, ranges);
      line.toml = { ok: true };
      line.ranges = ranges;
    } catch (e) { line.toml = { ok: false, error: String(e.message).split("\n")[0] }; }
  }
  process.stdout.write(JSON.stringify(line) + "\n");
}
