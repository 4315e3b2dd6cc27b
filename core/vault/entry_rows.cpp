#include "core/vault/entry_rows.h"

namespace tavrik {
namespace {

// The chunk of an id, made or copied so that this index alone holds it.
StampChunk& own_chunk(EntryRows& rows, NoteId id) {
    const std::size_t at = static_cast<std::size_t>(id / kStampChunkRows);
    if (rows.stamps.size() <= at) rows.stamps.resize(at + 1);
    return rows.stamps[at].own();
}

LinkDigest digest_of(const NoteEntry& entry) {
    return entry.links_digested ? entry.links_digest : link_digest(entry.links);
}

void put_digest(EntryRows& rows, NoteId id, const LinkDigest& digest) {
    if (rows.digests.size() <= id) rows.digests.resize(static_cast<std::size_t>(id) + 1);
    rows.digests[static_cast<std::size_t>(id)] = digest;
}

}  // namespace

void note_row(EntryRows& rows, NoteId id, const NoteEntry& entry) {
    put_digest(rows, id, digest_of(entry));
    StampRow& row = own_chunk(rows, id)[id % kStampChunkRows];
    if (row.path && !entry.path) --rows.count;
    if (!row.path && entry.path) ++rows.count;
    row.path = entry.path;
    row.stamp = entry.stamp;
}

void clear_row(EntryRows& rows, NoteId id) {
    if (id < rows.digests.size()) rows.digests[static_cast<std::size_t>(id)] = {};
    const std::size_t at = static_cast<std::size_t>(id / kStampChunkRows);
    if (at >= rows.stamps.size() || !rows.stamps[at] || !(*rows.stamps[at])[id % kStampChunkRows].path) return;
    StampRow& row = own_chunk(rows, id)[id % kStampChunkRows];
    row = {};
    --rows.count;
}

void reserve_rows(EntryRows& rows, NoteId begin, NoteId end) {
    if (rows.digests.size() < end) rows.digests.resize(static_cast<std::size_t>(end));
    const std::size_t chunks = static_cast<std::size_t>((end + kStampChunkRows - 1) / kStampChunkRows);
    if (rows.stamps.size() < chunks) rows.stamps.resize(chunks);
    for (std::size_t at = static_cast<std::size_t>(begin / kStampChunkRows); at < chunks; ++at) {
        if (!rows.stamps[at]) rows.stamps[at] = StampChunkRef::make();
    }
}

void note_fresh_row(EntryRows& rows, NoteId id, const NoteEntry& entry) {
    rows.digests[static_cast<std::size_t>(id)] = digest_of(entry);
    StampRow& row = rows.stamps[static_cast<std::size_t>(id / kStampChunkRows)].value()[id % kStampChunkRows];
    row.path = entry.path;
    row.stamp = entry.stamp;
}

StampRows stamp_rows(const EntryRows& rows) {
    StampRows out;
    out.chunks.assign(rows.stamps.begin(), rows.stamps.end());
    out.count = rows.count;
    return out;
}

}  // namespace tavrik
