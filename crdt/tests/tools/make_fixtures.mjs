// Writes the CRDT fixtures of crdt/tests/data from yjs 13.6.33: updates of every content
// kind, and for each what yjs reads from it (the text, the version, its own export of the
// document). Run: node crdt/tests/tools/make_fixtures.mjs third_party/npm/node_modules
import { createRequire } from 'node:module'
import fs from 'node:fs'
import path from 'node:path'
import { fileURLToPath } from 'node:url'

const require = createRequire(path.resolve(process.argv[2], 'fixtures.js'))
const Y = require('yjs')
const encoding = require('lib0/encoding')

const out = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'data')
fs.mkdirSync(out, { recursive: true })
const hex = (bytes) => Buffer.from(bytes).toString('hex')
const manifest = []

const docWith = (client, gc = true) => {
  const doc = new Y.Doc({ gc })
  doc.clientID = client
  return doc
}

// name: the fixture; updates: applied in order to a fresh document.
const fixture = (name, updates, extra = {}) => {
  const doc = docWith(999)
  updates.forEach((u, i) => {
    fs.writeFileSync(path.join(out, `${name}${updates.length > 1 ? '.' + i : ''}.bin`), u)
    Y.applyUpdate(doc, u)
  })
  manifest.push({
    name,
    parts: updates.length,
    text: doc.getText('text').toString(),
    version: hex(Y.encodeStateVector(doc)),
    export: hex(Y.encodeStateAsUpdate(doc)),
    ...extra
  })
}

// Plain text typed, with deletions, collected.
{
  const doc = docWith(11)
  const t = doc.getText('text')
  t.insert(0, 'Hello, world! 😀 日本')
  t.delete(5, 7)
  t.insert(5, ' there')
  t.delete(0, 1)
  fixture('collected', [Y.encodeStateAsUpdate(doc)])
}

// The same without collection: deleted strings are kept.
{
  const doc = docWith(12, false)
  const t = doc.getText('text')
  t.insert(0, 'keep every deleted letter')
  t.delete(5, 6)
  fixture('not_collected', [Y.encodeStateAsUpdate(doc)])
}

// Formatting marks and embeds in the text.
{
  const doc = docWith(13)
  const t = doc.getText('text')
  t.insert(0, 'plain bold italic')
  t.format(6, 4, { bold: true })
  t.format(11, 6, { italic: { depth: 2 } })
  t.insertEmbed(5, { image: 'a.png', size: [3, 4] })
  t.insertEmbed(0, { lone: '\ud800' })
  t.insert(0, 'start ', { color: '#ff0000' })
  fixture('formats_embeds', [Y.encodeStateAsUpdate(doc)])
}

// Other containers: a map of any values and binary, a nested text, an XML element, a
// sub-document, an array, and a deleted nested type whose children become GC.
{
  const doc = docWith(14)
  doc.getText('text').insert(0, 'page')
  const m = doc.getMap('meta')
  m.set('int', 42)
  m.set('neg', -7)
  m.set('float', 1.5)
  m.set('double', 0.1)
  m.set('big', 12345678901234567890n)
  m.set('str', 'ü')
  m.set('obj', { a: [1, null, true, false], b: { c: 'd' } })
  m.set('bin', new Uint8Array([1, 2, 255]))
  m.set('undef', undefined)
  const nested = new Y.Text()
  m.set('nested', nested)
  nested.insert(0, 'inner text')
  const xml = new Y.XmlElement('para')
  doc.getXmlFragment('xml').insert(0, [xml])
  xml.setAttribute('class', 'x')
  xml.insert(0, [new Y.XmlText('xml text')])
  m.set('sub', new Y.Doc({ guid: 'sub-guid' }))
  const arr = doc.getArray('list')
  arr.insert(0, [1, 'two', { three: 3 }])
  arr.delete(1, 1)
  const gone = new Y.Array()
  arr.insert(0, [gone])
  gone.insert(0, ['a', 'b'])
  arr.delete(0, 1)
  m.set('int', 43)
  fixture('content_kinds', [Y.encodeStateAsUpdate(doc)])
}

// JSON content (written by older yjs), made by hand: one item in the root "json".
{
  const e = encoding.createEncoder()
  encoding.writeVarUint(e, 1) // one client
  encoding.writeVarUint(e, 1) // one struct
  encoding.writeVarUint(e, 15) // client
  encoding.writeVarUint(e, 0) // clock
  encoding.writeUint8(e, 2) // JSON, no origins
  encoding.writeVarUint(e, 1) // parent by name
  encoding.writeVarString(e, 'json')
  encoding.writeVarUint(e, 3)
  encoding.writeVarString(e, '{"a":1}')
  encoding.writeVarString(e, '[1,2]')
  encoding.writeVarString(e, 'undefined')
  encoding.writeVarUint(e, 0) // no deletions
  fixture('json_content', [encoding.toUint8Array(e)])
}

// Updates merged by Y.mergeUpdates with a gap between them: a Skip struct, and the structs
// after it wait.
{
  const doc = docWith(16)
  const t = doc.getText('text')
  const updates = []
  doc.on('update', (u) => updates.push(u))
  t.insert(0, 'one ')
  t.insert(4, 'two ')
  t.insert(8, 'three')
  t.delete(0, 2)
  const merged = Y.mergeUpdates([updates[0], updates[2], updates[3]])
  fixture('merged_skip', [merged, updates[1]])
  fixture('merged_skip_alone', [merged])
}

// A pending update: its structs wait for a missing one, then the missing one arrives.
{
  const doc = docWith(17)
  const t = doc.getText('text')
  const updates = []
  doc.on('update', (u) => updates.push(u))
  t.insert(0, 'abc')
  t.insert(3, 'def')
  t.delete(1, 1)
  const other = docWith(18)
  Y.applyUpdate(other, updates[0])
  Y.applyUpdate(other, updates[1])
  const updates2 = []
  other.on('update', (u) => updates2.push(u))
  other.getText('text').insert(2, 'XY')
  fixture('pending', [updates2[0], updates[2], updates[1], updates[0]])
  fixture('pending_alone', [updates2[0], updates[2]])
}

// Cursors: yjs's relative positions in a text that then changes.
{
  const doc = docWith(19)
  const t = doc.getText('text')
  t.insert(0, 'a😀bc')
  const cursors = [[0, 0], [1, 0], [3, 0], [5, -1], [5, 0], [0, -1]].map(([i, assoc]) =>
    ({ index: i, assoc, cursor: hex(Y.encodeRelativePosition(Y.createRelativePositionFromTypeIndex(t, i, assoc))) }))
  const before = Y.encodeStateAsUpdate(doc)
  t.insert(0, 'XY')
  t.delete(5, 1)
  const resolved = cursors.map((c) => {
    const abs = Y.createAbsolutePositionFromRelativePosition(Y.decodeRelativePosition(Buffer.from(c.cursor, 'hex')), doc)
    return abs === null ? null : abs.index
  })
  fixture('positions', [before, Y.encodeStateAsUpdate(doc, Y.encodeStateVectorFromUpdate(before))],
    { cursors: cursors.map((c, i) => ({ ...c, resolved: resolved[i] })) })
}

fs.writeFileSync(path.join(out, 'fixtures.json'), JSON.stringify(manifest, null, 1) + '\n')
