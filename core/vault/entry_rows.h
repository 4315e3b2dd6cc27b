#pragma once
// Rows by note id beside the note index's entries, for the looks at every note that would
// otherwise walk the entry table: each note's link digest (the notes whose links may mention a
// name) and its path and stamp (a rescan's snapshot). The stamps lie in chunks shared with the
// snapshots taken of them: taking one copies the chunk pointers, and a chunk a snapshot still
// holds is copied before it is written. Kept by the index's own functions as entries come and go.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/vault/link_mentions.h"
#include "core/vault/note_entry.h"
#include "core/vault/shared_chunk.h"

namespace tavrik {

using NoteId = std::uint64_t;

struct StampRow {
    SharedPath path;  // none for an id without an entry
    std::optional<FileStamp> stamp;
};

inline constexpr std::size_t kStampChunkRows = 4096;
using StampChunk = std::array<StampRow, kStampChunkRows>;

// A chunk of stamps shared by the index and the snapshots taken of it.
using StampChunkRef = SharedChunkRef<StampChunk>;

// The stamps as they were when taken; safe to read on any thread.
struct StampRows {
    std::vector<StampChunkRef> chunks;
    std::size_t count = 0;  // rows with a path
};

struct EntryRows {
    std::vector<LinkDigest> digests;     // by note id
    std::vector<StampChunkRef> stamps;  // by note id / kStampChunkRows
    std::size_t count = 0;               // rows with a path
};

// The row of an id takes the entry's path, stamp and link digest.
void note_row(EntryRows& rows, NoteId id, const NoteEntry& entry);
void clear_row(EntryRows& rows, NoteId id);
// Room for ids below `end`, the chunks of [begin, end) made now, for rows written by several
// threads at once (each its own ids) through note_fresh_row.
void reserve_rows(EntryRows& rows, NoteId begin, NoteId end);
// note_row for an id in reserve_rows' range of rows made empty (no snapshot holds their
// chunks); it leaves the count to the caller.
void note_fresh_row(EntryRows& rows, NoteId id, const NoteEntry& entry);
StampRows stamp_rows(const EntryRows& rows);

}  // namespace tavrik
