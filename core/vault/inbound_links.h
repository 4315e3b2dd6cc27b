#pragma once
// How many notes link to each note name, kept by the notes' index as its entries come and go:
// a note counts once for each name its links give through linked_note_name. The counts lie in
// shards shared copy-on-write with the snapshots taken of them: a copy is a snapshot, costing a
// pointer per shard, and a change copies only the shard it writes, only while a snapshot holds
// it. One thread changes the counts (or an InboundLinksFill's threads, together); a snapshot
// is only read, on any thread, and may be dropped on any.

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/vault/note_entry.h"
#include "core/vault/shared_chunk.h"

namespace tavrik {

class InboundLinks {
public:
    // The notes linking to the name (as linked_note_name makes it); 0 for a name none links to.
    std::uint32_t count(std::string_view name) const;
    std::size_t size() const;  // names linked to
    // A note counted in, or out again with the links it was counted in with.
    void add_note(std::span<const std::string> links);
    void remove_note(std::span<const std::string> links);

private:
    friend class InboundLinksFill;
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    using Names = std::unordered_map<std::string, std::uint32_t, NameHash, std::equal_to<>>;
    // About 250 names each at a million notes: a save while a search holds a snapshot copies
    // one of them, some microseconds.
    static constexpr std::size_t kShards = 4096;
    static std::size_t shard_of(std::string_view name) { return NameHash{}(name) % kShards; }
    // None until a name is counted; a shard none is in may be null.
    std::vector<SharedChunkRef<Names>> shards_;
};

// Counts notes into InboundLinks on several threads at once: each thread gathers the names of
// its own notes, then counts them shard by shard under the lock of the shards' group. Nothing
// else reads or writes the counts while it runs.
class InboundLinksFill {
public:
    explicit InboundLinksFill(InboundLinks& links);
    InboundLinksFill(const InboundLinksFill&) = delete;
    InboundLinksFill& operator=(const InboundLinksFill&) = delete;
    // Safe to call on several threads at once.
    void add(std::span<const NoteEntry> notes);

private:
    static constexpr std::size_t kLocks = 64;
    InboundLinks& links_;
    std::array<std::mutex, kLocks> locks_;
};

// The names a note's links give, each once, in the order first given; empty names left out.
void note_link_names(std::span<const std::string> links, std::vector<std::string>& out);

}  // namespace tavrik
