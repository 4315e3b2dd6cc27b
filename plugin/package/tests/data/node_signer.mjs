// Reads a message on stdin, signs it with a fresh Ed25519 key, and prints the public key and
// the signature in hex.
import { generateKeyPairSync, sign } from "node:crypto";

const chunks = [];
for await (const chunk of process.stdin) chunks.push(chunk);
const message = Buffer.concat(chunks);
const { publicKey, privateKey } = generateKeyPairSync("ed25519");
const raw = Buffer.from(publicKey.export({ format: "jwk" }).x, "base64url");
console.log(raw.toString("hex"), sign(null, message, privateKey).toString("hex"));
