// Node's Ed25519 against ours, both ways. Reads a JSON list of {key, message, sig} (hex) to
// verify, and prints {"ours": [verdicts], "theirs": [signed cases of Node's own keys]}.
// Usage: node ed25519_oracle.mjs <cases.json>
import { createPublicKey, generateKeyPairSync, sign, verify } from "node:crypto";
import { readFileSync } from "node:fs";

const spkiPrefix = Buffer.from("302a300506032b6570032100", "hex");
const publicKey = (hex) =>
  createPublicKey({ key: Buffer.concat([spkiPrefix, Buffer.from(hex, "hex")]), format: "der", type: "spki" });

const cases = JSON.parse(readFileSync(process.argv[2], "utf8"));
const ours = cases.map((c) => {
  try {
    return verify(null, Buffer.from(c.message, "hex"), publicKey(c.key), Buffer.from(c.sig, "hex"));
  } catch {
    return false;
  }
});
const theirs = [];
for (let i = 0; i < 20; i++) {
  const pair = generateKeyPairSync("ed25519");
  const raw = pair.publicKey.export({ format: "der", type: "spki" }).subarray(spkiPrefix.length);
  const message = Buffer.from(`tavrik package 2\nrole author\nlist ${"0".repeat(i)}\n`);
  theirs.push({ key: raw.toString("hex"), message: message.toString("hex"), sig: sign(null, message, pair.privateKey).toString("hex") });
}
process.stdout.write(JSON.stringify({ ours, theirs }) + "\n");
