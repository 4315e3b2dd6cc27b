// A loopback vault server for tests: the /tavrik/v1 API over node:http or node:https, page
// documents in yjs, content hashes by @noble/hashes' BLAKE3. Listens on 127.0.0.1 only.
//
//   node vault_server.mjs <node_modules> [--tls cert.pem key.pem]
//
// Prints {"port":N} once listening. Control lines on stdin (JSON, one a line), each answered
// with one JSON line on stdout:
//   {"cmd":"user","name":"ann","password":"pw"}         a user (colour and id made up)
//   {"cmd":"vault","id":"v1","name":"Team","about":".."} a vault
//   {"cmd":"role","user":"ann","vault":"v1","role":"editor"}
//   {"cmd":"invite","code":"c1","vault":"v1","role":"editor"}
//   {"cmd":"setup","code":"s1"}                           a one-time set-up code
//   {"cmd":"token","user":"ann","token":"t","expires_in":N}  an access token for a user
//   {"cmd":"expire","user":"ann"}                        every access token of the user expires
//   {"cmd":"lifetime","seconds":N}                        expires_in of sessions handed out
//   {"cmd":"forget"}                                      every session forgotten (a server set up anew)
//   {"cmd":"put","vault":"v1","as":"bob","id":..,"parent":..,"name":..,"kind":..,"text":..,"bytes_hex":..,"hash":..,
//    "width":..,"height":..}
//                                                         a change made as another device; "append":..
//                                                         instead of "text" adds to a page's end
//   {"cmd":"many","vault":"v1","as":"bob","count":N,"prefix":"Page ","text":"page"}
//                                                         N pages at the top, "Page 0.md" holding "page 0" …
//   {"cmd":"delete","vault":"v1","as":"bob","id":".."}
//   {"cmd":"text","vault":"v1","page":".."}              a page's text
//   {"cmd":"nodes","vault":"v1"}                          every live node
//   {"cmd":"fault","match":"/vaults","kind":..,"count":N,...}  the next N matching requests:
//       "status" (status, body, headers), "stall" (never answered), "cut" (half a body, then
//       silence), "big" (a declared length of 1 GiB + 1), "endless" (a body that never ends),
//       "redirect" (302 to location), "hold" (answered as usual once released), "late"
//       (answered as the server stands now, the answer sent once released), "reset" (the
//       connection dropped without an answer)
//   {"cmd":"held"} / {"cmd":"release"}                     how many requests are held / answer them
//   {"cmd":"stall_changes","on":true|false}                change polls go unanswered, the one
//       waiting now included, until turned off: then they are answered as the server stands
//   {"cmd":"faults"}                                       how many faulty answers are still to come
//   {"cmd":"faults_clear"}                                 no more faulty answers
//   {"cmd":"instant","on":true|false}                      change polls answered at once, each
//       listing every node (deleted ones too) as it stands, whatever their since and wait
//   {"cmd":"down"} / {"cmd":"up"}                          the server stops listening and drops
//       every connection (its vaults kept), then listens again on the same port
//   {"cmd":"log"}                                          requests seen: method, path, authorization
//   {"cmd":"wipe","vault":"v1","whole":bool}               the vault loses every node, page and file
//       and its change counter starts again from 0 (its people and roles kept); with "whole",
//       every change poll is answered with a whole list from then on, whatever its since
//
// The live socket at /tavrik/v1/vaults/<id>/live (npm ws): rooms of pages, each caret and
// update frame relayed to the room's other sockets; a device is one access token.
//   {"cmd":"live_fault","kind":..,"count":N}  the next N live openings: "stall" (the request
//       is never answered), "status" (answered with status), "close" (closed right after
//       opening), "deaf" (opened, then nothing is read)
//   {"cmd":"live_send","vault":"v1","text":..} or "hex":..  a message to every live socket
//   {"cmd":"live_drop","vault":"v1","keep":..}          the vault's live sockets closed, but those
//                                                         of the device name "keep"
//   {"cmd":"live_count"}                                  live sockets open now, and opened so far
'use strict';
import { createRequire } from 'node:module';
import http from 'node:http';
import https from 'node:https';
import fs from 'node:fs';
import readline from 'node:readline';
import path from 'node:path';

const modules = process.argv[2];
const require = createRequire(path.join(path.resolve(modules), 'x.js'));
const Y = require('yjs');
const { WebSocketServer } = require('ws');
const { blake3 } = require('@noble/hashes/blake3');

const users = new Map();     // name -> {id, name, password, color}
const access = new Map();    // token -> {user, expired}
const refreshes = new Map(); // token -> user
const vaults = new Map();    // id -> vault
const invites = new Map();   // code -> {vault, role}
const setups = new Set();
const faults = [];
const held = [];  // answers of held requests, waiting for "release"
let stallingChanges = false;
let instantPolls = false;
const stalledPolls = [];  // change polls waiting for "stall_changes" to be turned off
const liveFaults = [];
const liveSockets = new Set();
let liveOpened = 0;
const log = [];
let lifetime = null;
let counter = 0;
const fresh = (p) => `${p}${(++counter).toString(16).padStart(8, '0')}`;

function vault(id) {
  let v = vaults.get(id);
  if (!v) {
    v = { id, name: id, about: null, seq: 0, nodes: new Map(), docs: new Map(), versions: new Map(),
          files: new Map(), roles: new Map(), waiters: [] };
    vaults.set(id, v);
  }
  return v;
}

function user(name, password) {
  let u = users.get(name);
  if (!u) {
    u = { id: fresh('u'), name, password: password ?? '', color: '#3366cc' };
    users.set(name, u);
  }
  if (password !== undefined) u.password = password;
  return u;
}

function hashOf(bytes) { return Buffer.from(blake3(bytes)).toString('hex'); }

function session(u) {
  const a = fresh('a'), r = fresh('r');
  access.set(a, { user: u.name, expired: false });
  refreshes.set(r, u.name);
  const s = { access: a, refresh: r };
  if (lifetime !== null) s.expires_in = lifetime;
  return s;
}

function vaultInfo(v, role) {
  const pages = [...v.nodes.values()].filter((n) => n.kind === 'page' && !n.deleted).length;
  const out = { id: v.id, name: v.name, role, pages };
  if (v.about) out.about = v.about;
  return out;
}

function bump(v, node, by) {
  v.seq += 1;
  node.seq = v.seq;
  node.modified = Date.now();
  node.changed_by = by;
  const waiters = v.waiters;
  v.waiters = [];
  for (const w of waiters) w();
}

function docOf(v, id) {
  let d = v.docs.get(id);
  if (!d) {
    d = new Y.Doc();
    v.docs.set(id, d);
    // Every change of the page reaches its live room, but for the socket it came from.
    d.on('update', (update, origin) => {
      const frame = Buffer.concat([Buffer.from([Buffer.byteLength(id)]), Buffer.from(id), Buffer.from(update)]);
      for (const c of liveSockets) if (c.vault === v.id && c.rooms.has(id) && c !== origin) c.ws.send(frame);
    });
  }
  return d;
}

function noteVersion(v, id, person) {
  const list = v.versions.get(id) ?? [];
  const now = Date.now();
  const text = docOf(v, id).getText('text').toString();
  const last = list[list.length - 1];
  if (last && last.author.id === person.id) {
    last.ended = now; last.text = text;
  } else {
    list.push({ n: list.length + 1, started: Math.floor(now / 1000), ended: now,
                author: { id: person.id, name: person.name, color: person.color }, text });
  }
  v.versions.set(id, list);
}

// A name another live node in the folder holds is kept as "stem 2.ext", "stem 3.ext", ...
function freeName(v, id, parent, name) {
  const taken = (n) => [...v.nodes.values()].some((o) => o.id !== id && !o.deleted && (o.parent ?? null) === parent && o.name === n);
  if (!taken(name)) return name;
  const dot = name.lastIndexOf('.');
  const [stem, ext] = dot > 0 ? [name.slice(0, dot), name.slice(dot)] : [name, ''];
  for (let n = 2; ; n++) if (!taken(`${stem} ${n}${ext}`)) return `${stem} ${n}${ext}`;
}

function putNode(v, id, update, by) {
  const old = v.nodes.get(id);
  if (update.parent != null) {
    const p = v.nodes.get(update.parent);
    if (!p || p.deleted || p.kind !== 'folder') return [400, { error: 'That folder is not on the server.' }];
    for (let at = p; at; at = at.parent ? v.nodes.get(at.parent) : null) {
      if (at.id === id) return [400, { error: 'A folder cannot go inside itself.' }];
    }
  }
  if (old && !old.deleted && old.kind !== update.kind) return [409, { error: 'That is another kind of item.', code: 'kind' }];
  if (update.kind === 'file') {
    if (!update.hash || !v.files.has(update.hash)) return [409, { error: 'The file has not been uploaded.', code: 'bytes' }];
    if (old && !old.deleted && old.hash && old.hash !== update.hash && update.base !== old.hash)
      return [409, { error: 'Someone else changed this file.', code: 'conflict' }];
  }
  const node = old && !old.deleted ? old : { id, created: Math.floor(Date.now() / 1000), created_by: by, deleted: false };
  node.parent = update.parent ?? null;
  node.name = freeName(v, id, node.parent, update.name);
  node.kind = update.kind;
  node.size = update.size ?? 0;
  node.deleted = false;
  if (update.kind === 'file') {
    node.hash = update.hash;
    if (update.width != null && update.height != null) { node.width = update.width; node.height = update.height; }
  }
  v.nodes.set(id, node);
  bump(v, node, by);
  return [200, { seq: v.seq, node: wire(node) }];
}

function deleteNode(v, id, by) {
  const node = v.nodes.get(id);
  if (!node || node.deleted) return [404, { error: 'That item is not on the server.' }];
  const under = [id];
  for (let i = 0; i < under.length; i++)
    for (const n of v.nodes.values()) if (n.parent === under[i] && !n.deleted) under.push(n.id);
  for (const nid of under) { const n = v.nodes.get(nid); n.deleted = true; bump(v, n, by); }
  return [200, {}];
}

function wire(n) {
  const out = { id: n.id, name: n.name, kind: n.kind, size: n.size ?? 0, modified: n.modified ?? 0,
                deleted: !!n.deleted, seq: n.seq ?? 0, created: n.created ?? 0 };
  if (n.parent) out.parent = n.parent;
  if (n.hash) out.hash = n.hash;
  if (n.width != null) { out.width = n.width; out.height = n.height; }
  if (n.created_by) out.created_by = n.created_by;
  if (n.changed_by) out.changed_by = n.changed_by;
  return out;
}

function control(msg) {
  switch (msg.cmd) {
    case 'user': { const u = user(msg.name, msg.password); return { id: u.id }; }
    case 'vault': { const v = vault(msg.id); v.name = msg.name ?? v.name; v.about = msg.about ?? null; return {}; }
    case 'role': vault(msg.vault).roles.set(msg.user, msg.role); return {};
    case 'invite': invites.set(msg.code, { vault: msg.vault, role: msg.role }); return {};
    case 'setup': setups.add(msg.code); return {};
    case 'token': access.set(msg.token, { user: msg.user, expired: false }); return {};
    case 'expire': for (const t of access.values()) if (t.user === msg.user) t.expired = true; return {};
    case 'lifetime': lifetime = msg.seconds; return {};
    case 'forget': access.clear(); refreshes.clear(); return {};
    case 'put': {
      const v = vault(msg.vault);
      const id = msg.id ?? fresh('n');
      let hash;
      if (msg.kind === 'file') {
        const bytes = Buffer.from(msg.bytes_hex ?? '', 'hex');
        hash = msg.hash ?? hashOf(bytes);  // a given hash makes a node whose digest is wrong
        v.files.set(hash, bytes);
      }
      const old = v.nodes.get(id);
      const [status, body] = putNode(v, id, { parent: msg.parent ?? null, name: msg.name, kind: msg.kind, hash,
                                               base: old?.hash, size: msg.size ?? 0,
                                               width: msg.width, height: msg.height }, msg.as ?? 'server');
      if (status !== 200) return { ok: false, status, body };
      if (msg.kind === 'page' && (msg.text !== undefined || msg.append !== undefined)) {
        const doc = docOf(v, id);
        const t = doc.getText('text');
        if (msg.append !== undefined) doc.transact(() => { t.insert(t.length, msg.append); });
        else doc.transact(() => { t.delete(0, t.length); t.insert(0, msg.text); });
        noteVersion(v, id, user(msg.as ?? 'server'));
        bump(v, v.nodes.get(id), msg.as ?? 'server');
      }
      return { id };
    }
    case 'many': {
      // Made directly: their names are free by construction, and a put's look for a free
      // name walks every node.
      const v = vault(msg.vault);
      const by = msg.as ?? 'server';
      for (let i = 0; i < msg.count; ++i) {
        const id = fresh('n');
        const node = { id, created: Math.floor(Date.now() / 1000), created_by: by, deleted: false, parent: null,
                       name: `${msg.prefix}${i}.md`, kind: 'page', size: 0 };
        v.nodes.set(id, node);
        docOf(v, id).getText('text').insert(0, `${msg.text} ${i}`);
        bump(v, node, by);
      }
      return { count: msg.count };
    }
    case 'delete': { const [status] = deleteNode(vault(msg.vault), msg.id, msg.as ?? 'server'); return { status }; }
    case 'text': return { text: docOf(vault(msg.vault), msg.page).getText('text').toString() };
    case 'nodes': return { nodes: [...vault(msg.vault).nodes.values()].filter((n) => !n.deleted).map(wire) };
    case 'fault': faults.push({ ...msg, count: msg.count ?? 1 }); return {};
    case 'log': return { log };
    case 'held': return { held: held.length };
    case 'faults': return { faults: faults.reduce((n, f) => n + f.count, 0) };
    case 'faults_clear': faults.splice(0); return {};
    case 'stall_changes': {
      stallingChanges = !!msg.on;
      if (stallingChanges) return { stalled: stalledPolls.length };
      const waiting = stalledPolls.splice(0);
      waiting.forEach((a) => a());
      return { released: waiting.length };
    }
    case 'instant': instantPolls = !!msg.on; return {};
    case 'wipe': {
      const v = vault(msg.vault);
      v.seq = 0; v.nodes = new Map(); v.docs = new Map(); v.versions = new Map(); v.files = new Map();
      v.alwaysWhole = !!msg.whole;
      return {};
    }
    case 'down': {
      server.close();
      server.closeAllConnections();
      for (const c of liveSockets) c.ws.terminate();
      for (const a of stalledPolls.splice(0)) a();
      return {};
    }
    case 'up': return new Promise((done) => server.listen(port, '127.0.0.1', () => done({})));
    case 'release': { const waiting = held.splice(0); waiting.forEach((a) => a()); return { released: waiting.length }; }
    case 'live_fault': liveFaults.push({ ...msg, count: msg.count ?? 1 }); return {};
    case 'live_send': {
      const data = msg.hex !== undefined ? Buffer.from(msg.hex, 'hex') : msg.text;
      for (const c of liveSockets) if (c.vault === msg.vault) c.ws.send(data);
      return {};
    }
    case 'live_drop':
      for (const c of liveSockets) if (c.vault === msg.vault && c.deviceName !== msg.keep) c.ws.terminate();
      return {};
    case 'live_count': return { open: liveSockets.size, opened: liveOpened };
    default: return { ok: false, error: `unknown command ${msg.cmd}` };
  }
}

function send(res, status, body, headers = {}) {
  const text = typeof body === 'string' || Buffer.isBuffer(body) ? body : JSON.stringify(body);
  const type = typeof body === 'string' || Buffer.isBuffer(body) ? 'application/octet-stream' : 'application/json';
  res.writeHead(status, { 'content-type': type, 'content-length': Buffer.byteLength(text), ...headers });
  res.end(text);
}

function takeFault(url) {
  const i = faults.findIndex((f) => url.includes(f.match ?? ''));
  if (i < 0) return null;
  const f = faults[i];
  if (--f.count <= 0) faults.splice(i, 1);
  return f;
}

function playFault(f, res) {
  switch (f.kind) {
    case 'status': send(res, f.status, f.body ?? '', f.headers ?? {}); return;
    case 'redirect': res.writeHead(302, { location: f.location, 'content-length': 0 }); res.end(); return;
    case 'stall': return;
    case 'reset': res.socket.destroy(); return;
    case 'cut': res.writeHead(200, { 'content-length': 1000 }); res.write('{"name":"'); return;
    case 'big': res.writeHead(200, { 'content-length': String(1073741825) }); res.write('x'); return;
    case 'endless': {
      res.writeHead(200, { 'content-type': 'application/json' });
      const chunk = Buffer.alloc(1 << 20, 0x20);
      const pump = () => { while (res.write(chunk)) {} };
      res.on('drain', pump); pump();
      res.on('close', () => res.removeAllListeners('drain'));
      return;
    }
    default: send(res, 500, { error: `unknown fault ${f.kind}` });
  }
}

function personOf(req) {
  const h = req.headers.authorization ?? '';
  if (!h.startsWith('Bearer ')) return [null, [401, { error: 'Sign in to use this server.' }]];
  const t = access.get(h.slice(7));
  if (!t) return [null, [401, { error: 'That session has ended.' }]];
  if (t.expired) return [null, [401, { error: 'The session has expired.', code: 'expired' }]];
  return [users.get(t.user), null];
}

async function route(req, body) {
  const url = new URL(req.url, 'http://x');
  const p = url.pathname.replace(/^\/tavrik\/v1/, '');
  const parts = p.split('/').filter(Boolean).map(decodeURIComponent);
  const m = req.method;
  const json = () => JSON.parse(body.toString('utf8') || 'null');

  if (m === 'GET' && p === '/info')
    return [200, { name: 'Loopback vaults', auth: ['password', 'token', 'invite'],
                   fields: { user: { label: 'Email', kind: 'email' }, password: { min: 3 } } }];
  if (m === 'POST' && p === '/session') {
    const b = json();
    const u = users.get(b.user);
    if (!u || u.password !== b.password) return [401, { error: 'That name and password don\'t match.' }];
    return [200, session(u)];
  }
  if (m === 'POST' && p === '/session/refresh') {
    const b = json();
    const name = refreshes.get(b.refresh);
    if (!name) return [401, { error: 'Sign in again.' }];
    refreshes.delete(b.refresh);
    return [200, session(users.get(name))];
  }
  if (m === 'POST' && p === '/setup') {
    const b = json();
    if (!setups.has(b.code)) return [403, { error: 'That set-up code is not right.' }];
    setups.delete(b.code);
    return [200, session(user(b.name, b.password))];
  }
  if (m === 'POST' && p === '/invite/redeem') {
    const b = json();
    const inv = invites.get(b.code);
    if (!inv) return [404, { error: 'That invite has been used or never was.' }];
    invites.delete(b.code);
    const u = user(b.name, b.password ?? undefined);
    const v = vault(inv.vault);
    v.roles.set(u.name, inv.role);
    return [200, { session: session(u), vault: vaultInfo(v, inv.role) }];
  }

  const [person, refusal] = personOf(req);
  if (refusal) return refusal;

  if (m === 'DELETE' && p === '/session') {
    access.delete(req.headers.authorization.slice(7));
    return [200, {}];
  }
  if (m === 'GET' && p === '/me') return [200, { id: person.id, name: person.name, color: person.color }];
  if (m === 'GET' && p === '/vaults') {
    const out = [];
    for (const v of vaults.values()) { const r = v.roles.get(person.name); if (r) out.push(vaultInfo(v, r)); }
    return [200, out];
  }
  if (parts[0] !== 'vaults' || parts.length < 3) return [404, { error: 'No such endpoint.' }];
  const v = vaults.get(parts[1]);
  const role = v?.roles.get(person.name);
  if (!v || !role) return [404, { error: 'That vault is not on the server.' }];
  const writer = role === 'editor' || role === 'admin';
  const what = parts[2];

  if (m === 'GET' && what === 'changes') {
    const since = Number(url.searchParams.get('since') ?? 0);
    const wait = Number(url.searchParams.get('wait') ?? 0);
    const pick = () => {
      if (instantPolls) return { seq: v.seq, nodes: [...v.nodes.values()].map(wire), role };
      if (since === 0 || v.alwaysWhole) return { seq: v.seq, nodes: [...v.nodes.values()].filter((n) => !n.deleted).map(wire), whole: true, role };
      // In the order the changes were made.
      return { seq: v.seq, nodes: [...v.nodes.values()].filter((n) => n.seq > since).sort((a, b) => a.seq - b.seq).map(wire), role };
    };
    if (since !== 0 && since === v.seq && wait > 0 && !instantPolls && !v.alwaysWhole) {
      await new Promise((done) => { const t = setTimeout(done, wait * 1000); v.waiters.push(() => { clearTimeout(t); done(); }); });
    }
    if (stallingChanges) await new Promise((done) => stalledPolls.push(done));
    return [200, pick()];
  }
  if (what === 'pages' && parts.length === 4) {
    const id = parts[3];
    if (m === 'GET') {
      const sv = url.searchParams.get('since') ?? '';
      const doc = docOf(v, id);
      return [200, Buffer.from(sv ? Y.encodeStateAsUpdate(doc, Buffer.from(sv, 'hex')) : Y.encodeStateAsUpdate(doc))];
    }
    if (m === 'POST') {
      if (!writer) return [403, { error: 'You may only read this vault.' }];
      const node = v.nodes.get(id);
      if (node?.deleted) return [410, { error: 'That page was deleted.' }];
      if (!node || node.kind !== 'page') return [404, { error: 'That page is not on the server.' }];
      const doc = docOf(v, id);
      const trial = new Y.Doc();
      Y.applyUpdate(trial, Y.encodeStateAsUpdate(doc));
      try { Y.applyUpdate(trial, body); } catch { return [400, { error: 'That page update could not be read.' }]; }
      if (trial.store.pendingStructs || trial.store.pendingDs) return [409, { error: 'The server is missing earlier changes.', code: 'behind' }];
      Y.applyUpdate(doc, body);
      noteVersion(v, id, person);
      bump(v, node, person.name);
      return [200, { seq: v.seq, node: wire(node) }];
    }
  }
  if (what === 'pages' && parts[4] === 'versions') {
    const list = v.versions.get(parts[3]) ?? [];
    if (parts.length === 5) return [200, list.map(({ text, ...rest }) => rest)];
    const found = list.find((x) => x.n === Number(parts[5]));
    if (!found) return [404, { error: 'No such version.' }];
    return [200, Buffer.from(found.text, 'utf8')];
  }
  if (what === 'nodes' && parts.length === 4) {
    if (!writer) return [403, { error: 'You may only read this vault.' }];
    // A deleted node's id is never taken again: what is kept after it goes up as new.
    if (m === 'PUT' && v.nodes.get(parts[3])?.deleted) return [410, { error: 'That item was deleted.' }];
    if (m === 'PUT') return putNode(v, parts[3], json(), person.name);
    if (m === 'DELETE') {
      // Refused as "changed" when the removal would take along a page changed since it was
      // seen, or a node below it the deleting device never saw.
      const seen = json()?.seen ?? {};
      const node = v.nodes.get(parts[3]);
      if (node && !node.deleted) {
        const under = [node.id];
        for (let i = 0; i < under.length; i++)
          for (const n of v.nodes.values()) if (n.parent === under[i] && !n.deleted) under.push(n.id);
        for (const nid of under) {
          const n = v.nodes.get(nid);
          if (nid !== node.id && seen[nid] === undefined)
            return [409, { error: 'Someone added to this folder meanwhile.', code: 'changed' }];
          if (n.kind === 'page' && seen[nid]?.page !== undefined &&
              seen[nid].page !== Buffer.from(Y.encodeStateVector(docOf(v, nid))).toString('hex'))
            return [409, { error: 'Someone changed this page meanwhile.', code: 'changed' }];
        }
      }
      return deleteNode(v, parts[3], person.name);
    }
  }
  if (what === 'files' && parts.length === 4) {
    if (m === 'GET') {
      const bytes = v.files.get(parts[3]);
      return bytes ? [200, bytes] : [404, { error: 'No such file.' }];
    }
    if (m === 'PUT') {
      if (!writer) return [403, { error: 'You may only read this vault.' }];
      if (hashOf(body) !== parts[3]) return [400, { error: 'The bytes do not match their hash.' }];
      v.files.set(parts[3], Buffer.from(body));
      return [200, ''];
    }
  }
  return [404, { error: 'No such endpoint.' }];
}

function handler(req, res) {
  const chunks = [];
  req.on('data', (c) => chunks.push(c));
  req.on('end', async () => {
    log.push({ method: req.method, path: req.url, authorization: req.headers.authorization ?? null });
    const answer = async () => {
      try {
        const [status, body] = await route(req, Buffer.concat(chunks));
        send(res, status, body);
      } catch (e) {
        send(res, 500, { error: String(e) });
      }
    };
    if (stallingChanges && new URL(req.url, 'http://x').pathname.endsWith('/changes')) { stalledPolls.push(answer); return; }
    const f = takeFault(req.url);
    if (f && f.kind === 'hold') { held.push(answer); return; }
    if (f && f.kind === 'late') {
      let made;
      try { made = await route(req, Buffer.concat(chunks)); } catch (e) { made = [500, { error: String(e) }]; }
      held.push(() => send(res, made[0], made[1]));
      return;
    }
    if (f) { playFault(f, res); return; }
    await answer();
  });
}


// ---- the live socket ----
const wss = new WebSocketServer({ noServer: true, maxPayload: 256 << 20 });

function liveMessage(c, data, isBinary) {
  const v = vaults.get(c.vault);
  if (isBinary) {
    const n = data[0];
    const page = data.subarray(1, 1 + n).toString('utf8');
    log.push({ method: 'LIVE-UP', path: 'frame', page, bytes: data.length - 1 - n });
    if (!c.rooms.has(page)) { c.ws.send(JSON.stringify({ t: 'refused', page, error: 'Join the page first.' })); return; }
    const doc = docOf(v, page);
    const update = data.subarray(1 + n);
    const trial = new Y.Doc();
    Y.applyUpdate(trial, Y.encodeStateAsUpdate(doc));
    try { Y.applyUpdate(trial, update); } catch { return; }
    if (trial.store.pendingStructs || trial.store.pendingDs) { c.ws.send(JSON.stringify({ t: 'behind', page })); return; }
    Y.applyUpdate(doc, update, c);
    noteVersion(v, page, c.person);
    bump(v, v.nodes.get(page), c.person.name);
    return;
  }
  let m;
  try { m = JSON.parse(data.toString('utf8')); } catch { return; }
  log.push({ method: 'LIVE-UP', path: m.t, page: m.page });
  if (m.t === 'join') {
    const node = v.nodes.get(m.page);
    if (!node || node.deleted || node.kind !== 'page') {
      c.ws.send(JSON.stringify({ t: 'refused', page: m.page, error: 'That page is not on the server.' }));
      return;
    }
    c.rooms.add(m.page);
    const doc = docOf(v, m.page);
    c.ws.send(JSON.stringify({ t: 'joined', page: m.page, version: Buffer.from(Y.encodeStateVector(doc)).toString('hex') }));
    let theirs;
    try { theirs = Buffer.from(m.version, 'hex'); } catch { theirs = Buffer.alloc(0); }
    let since;
    try { since = Y.encodeStateAsUpdate(doc, theirs); } catch { since = Y.encodeStateAsUpdate(doc); }
    if (since.length > 2) c.ws.send(Buffer.concat([Buffer.from([Buffer.byteLength(m.page)]), Buffer.from(m.page), Buffer.from(since)]));
    for (const o of liveSockets) {
      const caret = o.carets.get(m.page);
      if (o !== c && o.vault === c.vault && o.rooms.has(m.page) && caret) c.ws.send(JSON.stringify(caretOf(o, c, m.page, caret)));
    }
  } else if (m.t === 'leave') {
    c.rooms.delete(m.page);
    c.carets.delete(m.page);
    for (const o of liveSockets) if (o !== c && o.rooms.has(m.page)) o.ws.send(JSON.stringify({ t: 'left', page: m.page, device: c.device }));
  } else if (m.t === 'caret') {
    if (!c.rooms.has(m.page)) return;
    c.carets.set(m.page, { anchor: m.anchor, head: m.head });
    for (const o of liveSockets)
      if (o !== c && o.vault === c.vault && o.rooms.has(m.page)) o.ws.send(JSON.stringify(caretOf(c, o, m.page, c.carets.get(m.page))));
  }
}

function caretOf(from, to, page, caret) {
  return { t: 'caret', page, device: from.device, name: from.person.name, color: from.person.color,
           anchor: caret.anchor, head: caret.head, device_name: from.deviceName, mine: from.person === to.person };
}

function refuseUpgrade(socket, status) {
  socket.end(`HTTP/1.1 ${status} ${http.STATUS_CODES[status] ?? ''}\r\nContent-Length: 0\r\nConnection: close\r\n\r\n`);
}

function onUpgrade(req, socket, head) {
  log.push({ method: 'LIVE', path: req.url, authorization: req.headers.authorization ?? null,
             user_agent: req.headers['user-agent'] ?? null });
  const f = liveFaults.length ? liveFaults[0] : null;
  if (f && --f.count <= 0) liveFaults.shift();
  if (f && f.kind === 'stall') { socket.on('error', () => {}); return; }
  if (f && f.kind === 'status') { refuseUpgrade(socket, f.status); return; }
  const parts = new URL(req.url, 'http://x').pathname.split('/').filter(Boolean);
  if (parts.length !== 5 || parts[0] !== 'tavrik' || parts[1] !== 'v1' || parts[2] !== 'vaults' || parts[4] !== 'live') {
    refuseUpgrade(socket, 404); return;
  }
  const [person, refusal] = personOf(req);
  if (refusal) { refuseUpgrade(socket, 401); return; }
  const v = vaults.get(parts[3]);
  if (!v || !v.roles.get(person.name)) { refuseUpgrade(socket, 404); return; }
  wss.handleUpgrade(req, socket, head, (ws) => {
    liveOpened += 1;
    const token = req.headers.authorization.slice(7);
    const c = { ws, vault: v.id, person, device: 'dev-' + token, deviceName: req.headers['x-device-name'] ?? '',
                rooms: new Set(), carets: new Map() };
    liveSockets.add(c);
    ws.on('close', () => {
      liveSockets.delete(c);
      for (const page of c.rooms)
        for (const o of liveSockets) if (o.rooms.has(page)) o.ws.send(JSON.stringify({ t: 'left', page, device: c.device }));
    });
    ws.on('error', () => {});
    if (f && f.kind === 'close') { ws.terminate(); return; }
    if (f && f.kind === 'deaf') { socket.pause(); return; }
    ws.on('message', (data, isBinary) => { try { liveMessage(c, data, isBinary); } catch (e) { process.stderr.write(String(e) + '\n'); } });
  });
}

const tls = process.argv.indexOf('--tls');
const server = tls > 0
  ? https.createServer({ cert: fs.readFileSync(process.argv[tls + 1]), key: fs.readFileSync(process.argv[tls + 2]) }, handler)
  : http.createServer(handler);
server.keepAliveTimeout = 1000;
server.on('upgrade', onUpgrade);
let port = 0;
server.listen(0, '127.0.0.1', () => {
  port = server.address().port;
  process.stdout.write(JSON.stringify({ port }) + '\n');
});

// Answered in the order asked, an answer that takes a while ("up") included.
const lines = readline.createInterface({ input: process.stdin });
let answering = Promise.resolve();
lines.on('line', (line) => {
  answering = answering.then(async () => {
    let answer;
    try { answer = { ok: true, ...(await control(JSON.parse(line))) }; } catch (e) { answer = { ok: false, error: String(e) }; }
    process.stdout.write(JSON.stringify(answer) + '\n');
  });
});
lines.on('close', () => process.exit(0));
