// Independent reader and writer of the encrypted vault file, built on @noble/hashes
// (Argon2id) and @noble/ciphers (XChaCha20-Poly1305), to check the C++ code against.
//
//   node vault_crosscheck.js open <file> <passphrase>
//       prints "file <path> <hex content>" and "folder <path>" lines, in body order
//   node vault_crosscheck.js seal <file> <passphrase> <lanes> [path=hex ...] [+folder ...]
//       writes a new version-2 vault with those files and folders
'use strict';
const fs = require('fs');
const crypto = require('crypto');
const { argon2id } = require('@noble/hashes/argon2');
const { xchacha20poly1305 } = require('@noble/ciphers/chacha');

const HEAD = 4096;
const MAGIC = Buffer.from([0x74, 0x61, 0x76, 0x72, 0x69, 0x6b, 0x00, 0x76]);

function fnv1a64(bytes) {
  let h = 0xcbf29ce484222325n;
  for (const b of bytes) {
    h ^= BigInt(b);
    h = (h * 0x100000001b3n) & 0xffffffffffffffffn;
  }
  return h;
}

function fail(message) {
  process.stderr.write(message + '\n');
  process.exit(1);
}

function open(file, passphrase) {
  const data = fs.readFileSync(file);
  if (data.length < HEAD) fail('short file');
  const head = data.subarray(0, HEAD);
  if (!head.subarray(0, 8).equals(MAGIC)) fail('bad magic');
  const version = head.readUInt16LE(8);
  const checked = version === 2 ? 260 : 236;
  if (fnv1a64(head.subarray(0, checked)) !== head.readBigUInt64LE(checked)) fail('bad head check');
  if (head[28] !== 1) fail('unknown kdf');
  const m = head.readUInt32LE(32), t = head.readUInt32LE(36), p = head.readUInt32LE(40);
  const salt = head.subarray(44, 60);
  const slot = head.subarray(60, 132);
  const nonce = head.subarray(204, 228);
  const bodyLength = Number(head.readBigUInt64LE(228));
  if (data.length - HEAD !== bodyLength) fail('body length differs');

  const pkey = argon2id(Buffer.from(passphrase, 'utf8'), salt, { t, m, p, version: 0x13, dkLen: 32 });
  const dataKey = xchacha20poly1305(pkey, slot.subarray(0, 24)).decrypt(slot.subarray(24, 72));
  const plain = Buffer.from(xchacha20poly1305(dataKey, nonce, head).decrypt(data.subarray(HEAD)));

  let pos = 0;
  const u32 = () => { const v = plain.readUInt32LE(pos); pos += 4; return v; };
  const u64 = () => { const v = Number(plain.readBigUInt64LE(pos)); pos += 8; return v; };
  const take = (n) => { const v = plain.subarray(pos, pos + n); if (v.length !== n) fail('cut'); pos += n; return v; };
  const lines = [];
  const files = u64();
  for (let i = 0; i < files; i++) {
    const name = take(u32()).toString('utf8');
    const content = take(u64());
    lines.push(`file ${name} ${content.toString('hex')}`);
  }
  const folders = u64();
  for (let i = 0; i < folders; i++) lines.push(`folder ${take(u32()).toString('utf8')}`);
  if (pos !== plain.length) fail('left over');
  process.stdout.write(lines.join('\n') + '\n');
}

function seal(file, passphrase, lanes, items) {
  const files = [], folders = [];
  for (const item of items) {
    if (item.startsWith('+')) folders.push(Buffer.from(item.slice(1), 'utf8'));
    else {
      const eq = item.lastIndexOf('=');
      files.push([Buffer.from(item.slice(0, eq), 'utf8'), Buffer.from(item.slice(eq + 1), 'hex')]);
    }
  }
  files.sort((a, b) => Buffer.compare(a[0], b[0]));
  folders.sort(Buffer.compare);
  const parts = [];
  const u32 = (v) => { const b = Buffer.alloc(4); b.writeUInt32LE(v); parts.push(b); };
  const u64 = (v) => { const b = Buffer.alloc(8); b.writeBigUInt64LE(BigInt(v)); parts.push(b); };
  u64(files.length);
  for (const [name, content] of files) { u32(name.length); parts.push(name); u64(content.length); parts.push(content); }
  u64(folders.length);
  for (const name of folders) { u32(name.length); parts.push(name); }
  const plain = Buffer.concat(parts);

  const m = 64, t = 1, p = lanes;
  const salt = crypto.randomBytes(16), dataKey = crypto.randomBytes(32);
  const slotNonce = crypto.randomBytes(24), bodyNonce = crypto.randomBytes(24);
  const pkey = argon2id(Buffer.from(passphrase, 'utf8'), salt, { t, m, p, version: 0x13, dkLen: 32 });
  const wrapped = xchacha20poly1305(pkey, slotNonce).encrypt(dataKey);

  const head = Buffer.alloc(HEAD);
  MAGIC.copy(head, 0);
  head.writeUInt16LE(2, 8);
  head.writeUInt16LE(0, 10);
  crypto.randomBytes(16).copy(head, 12);
  head[28] = 1;
  head.writeUInt32LE(m, 32);
  head.writeUInt32LE(t, 36);
  head.writeUInt32LE(p, 40);
  salt.copy(head, 44);
  slotNonce.copy(head, 60);
  Buffer.from(wrapped).copy(head, 84);
  bodyNonce.copy(head, 204);
  head.writeBigUInt64LE(BigInt(plain.length + 16), 228);
  head.writeBigUInt64LE(1n, 236);
  head.writeBigUInt64LE(fnv1a64(head.subarray(0, 260)), 260);
  const body = xchacha20poly1305(dataKey, bodyNonce, head).encrypt(plain);
  fs.writeFileSync(file, Buffer.concat([head, Buffer.from(body)]));
}

const [mode, file, passphrase, ...rest] = process.argv.slice(2);
try {
  if (mode === 'open') open(file, passphrase);
  else if (mode === 'seal') seal(file, passphrase, Number(rest[0]), rest.slice(1));
  else fail('usage: open|seal <file> <passphrase> ...');
} catch (e) {
  fail(String(e && e.message || e));
}
