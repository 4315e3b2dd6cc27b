// culori as a colour oracle. Usage: node culori_oracle.cjs <node_modules> <mode> < lines
//   wcag:  "#fg #bg" per line -> the WCAG 2 contrast ratio
//   oklab: "r g b" (0..255 sRGB) per line -> "L a b"
const path = require("node:path");
const culori = require(path.join(process.argv[2], "culori"));
const mode = process.argv[3];
const lines = require("node:fs").readFileSync(0, "utf8").split("\n");
const out = [];
for (const line of lines) {
  if (!line.trim()) continue;
  const parts = line.trim().split(/\s+/);
  if (mode === "wcag") {
    out.push(culori.wcagContrast(parts[0], parts[1]).toFixed(6));
  } else if (mode === "oklab") {
    const [r, g, b] = parts.map(Number);
    const c = culori.oklab({ mode: "rgb", r: r / 255, g: g / 255, b: b / 255 });
    out.push(`${c.l.toFixed(7)} ${c.a.toFixed(7)} ${c.b.toFixed(7)}`);
  }
}
process.stdout.write(out.join("\n") + "\n");
