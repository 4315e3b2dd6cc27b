// Compiles each given .typ file with npm @myriaddreamin/typst-ts-node-compiler 0.7.0 and prints
// one line per file: "ok", or "error <line> <message>" for the first error (line counted from
// 1, 0 when the compiler gives no position). Each file compiles in a fresh compiler whose
// workspace is the file's own folder, so nothing outside it can be read.
// Usage: node typst_oracle.mjs <node_modules> <file>...
import { createRequire } from "node:module";
import { dirname, join } from "node:path";

const [modules, ...files] = process.argv.slice(2);
const { NodeCompiler } = createRequire(join(modules, "x.js"))("@myriaddreamin/typst-ts-node-compiler");
const out = [];
for (const file of files) {
  const compiler = NodeCompiler.create({ workspace: dirname(file) });
  const result = compiler.compile({ mainFilePath: file });
  const diagnostics = result.takeDiagnostics();
  const errors = diagnostics ? compiler.fetchDiagnostics(diagnostics).filter((d) => d.severity === 1) : [];
  if (result.result && errors.length === 0) {
    out.push("ok");
  } else if (errors.length === 0) {
    out.push("error 0 no diagnostics");
  } else {
    const first = errors[0];
    const line = first.range ? first.range.start.line + 1 : 0;
    out.push(`error ${line} ${String(first.message).replace(/\s+/g, " ")}`);
  }
}
process.stdout.write(out.join("\n") + (out.length ? "\n" : ""));
