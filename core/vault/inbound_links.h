#pragma once
// How many notes link to each note name, kept by the notes' index as its entries come and go:
// a note counts once for each name its links give through linked_note_name. A name is kept as
// its 64-bit hash (two of a million names share one with odds of about one in 10^7), with its
// count, in shards sorted by hash and shared copy-on-write with the snapshots taken of them: a
// copy is a snapshot, costing a pointer per shard, and a change copies only the shard it
// writes, only while a snapshot holds it. One thread changes the counts (or an
// InboundLinksFill's threads, together); a snapshot is only read, on any thread, and may be
// dropped on any.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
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
    struct Count {
        std::uint64_t key;
        std::uint32_t notes;
    };
    using Names = std::vector<Count>;  // by key
    // About 250 names each at a million notes: a save while a search holds a snapshot copies
    // one of them, 4 KB.
    static constexpr std::size_t kShards = std::size_t{1} << 12;
    // By the hash's top bits: keys sorted by hash are sorted by shard too.
    static std::size_t shard_of(std::uint64_t key) { return static_cast<std::size_t>(key >> 52); }
    // None until a name is counted.
    std::vector<SharedChunkRef<Names>> shards_;
};

// Counts notes into InboundLinks, emptied first, on several threads at once: each thread
// gathers the names of its own notes and hands them over under the lock of their shards' group;
// finish then counts each group's on a thread of its own. Nothing else reads or writes the
// counts meanwhile.
class InboundLinksFill {
public:
    explicit InboundLinksFill(InboundLinks& links);
    InboundLinksFill(const InboundLinksFill&) = delete;
    InboundLinksFill& operator=(const InboundLinksFill&) = delete;
    // Safe to call on several threads at once.
    void add(std::span<const NoteEntry> notes);
    void add(std::span<const NoteEntry* const> notes);
    // On up to `threads` threads, this one among them.
    void finish(std::size_t threads);

private:
    static constexpr std::size_t kGroups = 64;
    template <typename Notes>
    void add_notes(const Notes& notes);
    InboundLinks& links_;
    std::array<std::mutex, kGroups> locks_;
    std::array<std::vector<std::uint64_t>, kGroups> gathered_;  // each under its lock
};

// The counts the notes' index keeps, which a fill at the start may leave to be made on a thread
// of its own, out of the way of the first frame: every look or change waits for them. The
// entries counted there must stay as they are until then (the index's changes look first); a
// move carries the count along, as the entries' nodes go along unmoved. Copied, assigned to or
// destroyed, it waits first.
class KeptInboundLinks {
public:
    KeptInboundLinks() = default;
    KeptInboundLinks(const KeptInboundLinks& other) : links_(other.links()) {}
    KeptInboundLinks(KeptInboundLinks&& other) noexcept
        : links_(std::move(other.links_)), counting_(std::move(other.counting_)) {}
    KeptInboundLinks& operator=(const KeptInboundLinks& other);
    KeptInboundLinks& operator=(KeptInboundLinks&& other);
    ~KeptInboundLinks() { wait(); }

    const InboundLinks& links() const;
    InboundLinks& changing();
    // Counts the notes (the counts emptied first) on a thread of its own; here when none
    // starts.
    void count_later(std::vector<const NoteEntry*> notes);

private:
    struct Counting {
        std::thread thread;
        InboundLinks links;  // the thread's until joined
    };
    void wait() const;
    mutable InboundLinks links_;
    mutable std::unique_ptr<Counting> counting_;
};

// The hashes of the names a note's links give, each once, in order; empty names left out.
void note_link_keys(std::span<const std::string> links, std::vector<std::uint64_t>& out);

}  // namespace tavrik
