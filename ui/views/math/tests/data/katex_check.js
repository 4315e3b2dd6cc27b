// Reads a JSON list of formulas from the file named first and prints, one line each, "ok" when
// KaTeX renders it in display mode with errors thrown, else "error" and KaTeX's message.
const fs = require('fs');
const katex = require('katex');
for (const formula of JSON.parse(fs.readFileSync(process.argv[2], 'utf8'))) {
  try {
    katex.renderToString(formula, {throwOnError: true, displayMode: true});
    console.log('ok');
  } catch (e) {
    console.log('error ' + String(e.message).split('\n')[0]);
  }
}
