// For each line "version<TAB>requirement" of a file, prints 1 or 0: whether npm semver
// 7.8.6 finds the version satisfies the range. Usage: node semver_oracles.mjs <node_modules> <file>
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";

const [modules, file] = process.argv.slice(2);
const semver = createRequire(join(modules, "x.js"))("semver");
const out = [];
for (const line of readFileSync(file, "utf8").split("\n")) {
  if (!line) continue;
  const [version, range] = line.split("\t");
  out.push(semver.satisfies(version, range) ? "1" : "0");
}
process.stdout.write(out.join("\n") + "\n");
