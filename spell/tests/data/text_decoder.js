// Oracle for the dictionary decoders: Node's WHATWG TextDecoder (full ICU).
// Reads lines "L <label>" (answers the encoding's name, "-" when TextDecoder refuses the
// label: unknown, the replacement encoding, or one Node's ICU lacks) and "D <encoding> <hex bytes>"
// (answers the decoded text as hex UTF-8, byte-order marks kept, or "unsupported"), one
// answer a line.
const fs = require('fs');
const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n');
const out = [];
for (const line of lines) {
  if (line === '') continue;
  const [kind, a, b] = line.split(' ');
  if (kind === 'L') {
    try {
      out.push(new TextDecoder(a).encoding);
    } catch (e) {
      out.push(e instanceof RangeError ? '-' : 'error');
    }
  } else {
    let decoder;
    try {
      decoder = new TextDecoder(a, { ignoreBOM: true });
    } catch (e) {
      out.push('unsupported');  // Node's ICU lacks a few of the standard's encodings
      continue;
    }
    const text = decoder.decode(Buffer.from(b || '', 'hex'));
    out.push(Buffer.from(text, 'utf8').toString('hex'));
  }
}
process.stdout.write(out.join('\n') + '\n');
