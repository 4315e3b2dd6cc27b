// Another device on a vault's live socket, for tests: npm ws and yjs, driven over stdin and
// stdout, one JSON line each way.
//
//   node live_peer.mjs <node_modules>
//   {"cmd":"open","url":"ws://..","token":".."}     opens the socket
//   {"cmd":"join","page":".."}                      joins the room; answers once joined
//   {"cmd":"insert","page":..,"index":N,"text":..}  types; the update goes out at once
//   {"cmd":"delete","page":..,"index":N,"length":N}
//   {"cmd":"caret","page":..,"index":N}              tells its caret
//   {"cmd":"text","page":..}                         its text of the page
//   {"cmd":"carets","page":..}                       others' carets: name, device, head index
//   {"cmd":"close"}
'use strict';
import { createRequire } from 'node:module';
import path from 'node:path';
import readline from 'node:readline';

const require = createRequire(path.join(path.resolve(process.argv[2]), 'x.js'));
const Y = require('yjs');
const WebSocket = require('ws');

let ws = null;
const docs = new Map();
const carets = new Map(); // page -> device -> {name, head}
const waiting = new Map(); // page -> resolve for its joined

const hex = (b) => Buffer.from(b).toString('hex');
const frame = (page, update) => Buffer.concat([Buffer.from([Buffer.byteLength(page)]), Buffer.from(page), Buffer.from(update)]);

function docOf(page) {
  let d = docs.get(page);
  if (!d) {
    d = new Y.Doc();
    d.on('update', (u, origin) => { if (origin !== 'remote' && ws) ws.send(frame(page, u)); });
    docs.set(page, d);
    carets.set(page, new Map());
  }
  return d;
}

function onMessage(data, isBinary) {
  if (isBinary) {
    const n = data[0];
    const page = data.subarray(1, 1 + n).toString('utf8');
    if (docs.has(page)) Y.applyUpdate(docOf(page), data.subarray(1 + n), 'remote');
    return;
  }
  const m = JSON.parse(data.toString('utf8'));
  if (m.t === 'joined') {
    const doc = docOf(m.page);
    const theirs = Buffer.from(m.version, 'hex');
    ws.send(frame(m.page, Y.encodeStateAsUpdate(doc, theirs)));
    const done = waiting.get(m.page);
    waiting.delete(m.page);
    if (done) done({});
  } else if (m.t === 'caret') {
    carets.get(m.page)?.set(m.device, { name: m.name, head: m.head });
  } else if (m.t === 'left') {
    carets.get(m.page)?.delete(m.device);
  } else if (m.t === 'behind') {
    ws.send(frame(m.page, Y.encodeStateAsUpdate(docOf(m.page))));
  }
}

function cursor(page, index) {
  const t = docOf(page).getText('text');
  if (t.length === 0) return '';
  const rel = index < t.length ? Y.createRelativePositionFromTypeIndex(t, index, 0) : Y.createRelativePositionFromTypeIndex(t, t.length, -1);
  return hex(Y.encodeRelativePosition(rel));
}

function resolve(page, cursorHex) {
  if (!cursorHex) return null;
  const abs = Y.createAbsolutePositionFromRelativePosition(Y.decodeRelativePosition(Buffer.from(cursorHex, 'hex')), docOf(page));
  return abs === null ? null : abs.index;
}

const handlers = {
  open: (r) => new Promise((done, fail) => {
    ws = new WebSocket(r.url, { headers: { authorization: 'Bearer ' + r.token, 'x-device-name': r.device_name ?? 'node' } });
    ws.on('open', () => done({}));
    ws.on('error', (e) => fail(e));
    ws.on('message', onMessage);
  }),
  join: (r) => new Promise((done) => {
    waiting.set(r.page, done);
    ws.send(JSON.stringify({ t: 'join', page: r.page, version: hex(Y.encodeStateVector(docOf(r.page))) }));
  }),
  insert: (r) => { docOf(r.page).getText('text').insert(r.index, r.text); return {}; },
  delete: (r) => { docOf(r.page).getText('text').delete(r.index, r.length); return {}; },
  caret: (r) => {
    const c = cursor(r.page, r.index);
    ws.send(JSON.stringify({ t: 'caret', page: r.page, anchor: c, head: c }));
    return {};
  },
  text: (r) => ({ text: docOf(r.page).getText('text').toString() }),
  carets: (r) => ({ carets: [...(carets.get(r.page) ?? new Map()).entries()].map(([device, c]) =>
    ({ device, name: c.name, head: resolve(r.page, c.head) })) }),
  close: () => { if (ws) ws.close(); ws = null; return {}; },
};

const lines = readline.createInterface({ input: process.stdin });
let queue = Promise.resolve();
lines.on('line', (line) => {
  queue = queue.then(async () => {
    let answer;
    try {
      const r = JSON.parse(line);
      answer = { ok: true, ...(await handlers[r.cmd](r)) };
    } catch (e) {
      answer = { ok: false, error: String(e && e.message ? e.message : e) };
    }
    process.stdout.write(JSON.stringify(answer) + '\n');
  });
});
lines.on('close', () => process.exit(0));
