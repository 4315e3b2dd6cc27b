// A yjs 13.6.33 peer for the CRDT tests, driven over stdin and stdout: one JSON request a line,
// one JSON answer a line; bytes travel as base64. Argument: the node_modules folder holding yjs.
import { createRequire } from 'node:module'
import path from 'node:path'
import readline from 'node:readline'

const require = createRequire(path.resolve(process.argv[2], 'peer.js'))
const Y = require('yjs')

const docs = new Map()
const b64 = (bytes) => Buffer.from(bytes).toString('base64')
const bytes = (text) => new Uint8Array(Buffer.from(text || '', 'base64'))

// Runs f in one transaction of doc and answers the update it made (empty when none).
const edit = (doc, f) => {
  let made = new Uint8Array(0)
  const grab = (update) => { made = update }
  doc.on('update', grab)
  try { doc.transact(f) } finally { doc.off('update', grab) }
  return b64(made)
}

const handlers = {
  new: (r) => {
    const doc = new Y.Doc()
    if (r.client !== undefined) doc.clientID = r.client
    docs.set(r.doc, doc)
    return {}
  },
  apply: (r) => { Y.applyUpdate(docs.get(r.doc), bytes(r.update)); return {} },
  text: (r) => ({ text: docs.get(r.doc).getText('text').toString() }),
  length: (r) => ({ length: docs.get(r.doc).getText('text').length }),
  version: (r) => ({ version: b64(Y.encodeStateVector(docs.get(r.doc))) }),
  export: (r) => ({ update: b64(Y.encodeStateAsUpdate(docs.get(r.doc), r.since ? bytes(r.since) : undefined)) }),
  insert: (r) => {
    const doc = docs.get(r.doc)
    return { update: edit(doc, () => doc.getText('text').insert(r.index, r.text, r.format)) }
  },
  delete: (r) => {
    const doc = docs.get(r.doc)
    return { update: edit(doc, () => doc.getText('text').delete(r.index, r.length)) }
  },
  cursor: (r) => {
    const t = docs.get(r.doc).getText('text')
    return { cursor: b64(Y.encodeRelativePosition(Y.createRelativePositionFromTypeIndex(t, r.index, r.assoc))) }
  },
  resolve: (r) => {
    const abs = Y.createAbsolutePositionFromRelativePosition(Y.decodeRelativePosition(bytes(r.cursor)), docs.get(r.doc))
    return { index: abs === null ? null : abs.index }
  },
  merge: (r) => ({ update: b64(Y.mergeUpdates(r.updates.map(bytes))) }),
  client: (r) => ({ client: docs.get(r.doc).clientID }),
}

const lines = readline.createInterface({ input: process.stdin })
lines.on('line', (line) => {
  let answer
  try {
    const request = JSON.parse(line)
    answer = { ok: true, ...handlers[request.op](request) }
  } catch (e) {
    answer = { ok: false, error: String(e && e.message ? e.message : e) }
  }
  process.stdout.write(JSON.stringify(answer) + '\n')
})
