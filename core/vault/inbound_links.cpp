#include "core/vault/inbound_links.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <system_error>

#include "core/vault/index_queries.h"
#include "core/vault/vault_scan.h"
#include "shared/text_case.h"

namespace tavrik {
namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// The eight bytes with their ASCII capitals lowered, every other byte as it was.
std::uint64_t lower_ascii_word(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    const std::uint64_t low_seven = word & ~kHighBits;
    const std::uint64_t from_a = low_seven + (0x80 - 'A') * kOnes;  // top bit set from 'A' on
    const std::uint64_t past_z = low_seven + (0x80 - 'Z' - 1) * kOnes;  // and past 'Z'
    const std::uint64_t capitals = from_a & ~past_z & ~word & kHighBits;
    return word | (capitals >> 2);
}

// The name's hash with its ASCII capitals lowered, eight bytes at a time, one multiply each,
// then xxHash's final mix; `high` gets the bytes' top bits, none when the name is ASCII. A
// lower-cased name hashes as the name does, so a link's name is hashed without its lower-cased
// copy.
std::uint64_t folded_hash(std::string_view name, std::uint64_t& high) {
    constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
    constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
    constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;
    constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ull;
    std::uint64_t h = kPrime5 + name.size() * kPrime1;
    std::uint64_t seen = 0;
    const auto round = [&](std::uint64_t word) {
        seen |= word;
        h = (std::rotl(h, 23) ^ lower_ascii_word(word)) * kPrime1;
    };
    std::size_t at = 0;
    for (; at + 8 <= name.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, name.data() + at, 8);
        round(word);
    }
    if (at < name.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, name.data() + at, name.size() - at);
        round(word);
    }
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    h ^= h >> 32;
    high = seen & kHighBits;
    return h;
}

std::uint64_t key_of(std::string_view name) {
    std::uint64_t high = 0;
    return folded_hash(name, high);
}

}  // namespace

void note_link_keys(std::span<const std::string> links, std::vector<std::uint64_t>& out) {
    out.clear();
    // Kept for the next note's links: most notes' names fit in what one had.
    thread_local std::string name;
    thread_local std::string room;
    for (const std::string& link : links) {
        const std::string_view part = linked_note_name_part(link, room);
        if (part.empty()) continue;
        std::uint64_t high = 0;
        std::uint64_t key = folded_hash(part, high);
        // Beyond ASCII the name is lower-cased as linked_note_name does it.
        if (high != 0) {
            name = lower_text(part);
            key = key_of(name);
        }
        out.push_back(key);
    }
    // Sorted, a repeat is next to its first: a search of the keys so far for each link cost a
    // note of many links more than its names.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    // A note's long link doesn't stay held by the thread.
    constexpr std::size_t kKeptRoom = 4096;
    if (name.capacity() > kKeptRoom) std::string().swap(name);
    if (room.capacity() > kKeptRoom) std::string().swap(room);
}

namespace {

constexpr auto kByKey = [](const auto& count, std::uint64_t key) { return count.key < key; };

const NoteEntry& entry_of(const NoteEntry& entry) { return entry; }
const NoteEntry& entry_of(const NoteEntry* entry) { return *entry; }

}  // namespace

std::uint32_t InboundLinks::count(std::string_view name) const {
    if (shards_.empty()) return 0;
    const std::uint64_t key = key_of(name);
    const SharedChunkRef<Names>& shard = shards_[shard_of(key)];
    if (!shard) return 0;
    const auto it = std::lower_bound(shard->begin(), shard->end(), key, kByKey);
    return it != shard->end() && it->key == key ? it->notes : 0;
}

std::size_t InboundLinks::size() const {
    std::size_t n = 0;
    for (const SharedChunkRef<Names>& shard : shards_) n += shard ? shard->size() : 0;
    return n;
}

void InboundLinks::add_note(std::span<const std::string> links) {
    if (links.empty()) return;
    thread_local std::vector<std::uint64_t> keys;
    note_link_keys(links, keys);
    if (keys.empty()) return;
    if (shards_.empty()) shards_.resize(kShards);
    for (const std::uint64_t key : keys) {
        Names& shard = shards_[shard_of(key)].own();
        const auto it = std::lower_bound(shard.begin(), shard.end(), key, kByKey);
        if (it != shard.end() && it->key == key) ++it->notes;
        else shard.insert(it, Count{key, 1});
    }
}

void InboundLinks::remove_note(std::span<const std::string> links) {
    if (links.empty() || shards_.empty()) return;
    std::vector<std::uint64_t> keys;
    note_link_keys(links, keys);
    for (const std::uint64_t key : keys) {
        SharedChunkRef<Names>& ref = shards_[shard_of(key)];
        // A name not counted (a note never counted in) leaves the shard as it is, unshared.
        if (!ref) continue;
        auto at = std::lower_bound(ref->begin(), ref->end(), key, kByKey);
        if (at == ref->end() || at->key != key) continue;
        const std::size_t position = static_cast<std::size_t>(at - ref->begin());
        Names& shard = ref.own();
        if (--shard[position].notes == 0) shard.erase(shard.begin() + static_cast<std::ptrdiff_t>(position));
    }
}

InboundLinksFill::InboundLinksFill(InboundLinks& links) : links_(links) { links_ = {}; }

void InboundLinksFill::add(std::span<const NoteEntry> notes) { add_notes(notes); }

void InboundLinksFill::add(std::span<const NoteEntry* const> notes) { add_notes(notes); }

template <typename Notes>
void InboundLinksFill::add_notes(const Notes& notes) {
    constexpr std::size_t kShardsPerGroup = InboundLinks::kShards / kGroups;
    // Kept by the thread from call to call: a scan hands its notes over a few at a time.
    thread_local std::array<std::vector<std::uint64_t>, kGroups> by_group;
    thread_local std::vector<std::uint64_t> keys;
    // Empty before the notes, also after a call that ran out of memory midway.
    for (std::vector<std::uint64_t>& group : by_group) group.clear();
    for (const auto& item : notes) {
        const NoteEntry& note = entry_of(item);
        if (note.links.empty()) continue;
        note_link_keys(note.links, keys);
        for (const std::uint64_t key : keys) by_group[InboundLinks::shard_of(key) / kShardsPerGroup].push_back(key);
    }
    // A call of many notes doesn't leave its room held by the thread (at most 128 KB kept).
    constexpr std::size_t kKeptKeys = 256;
    for (std::size_t g = 0; g < kGroups; ++g) {
        std::vector<std::uint64_t>& group = by_group[g];
        if (!group.empty()) {
            std::lock_guard hold(locks_[g]);
            gathered_[g].insert(gathered_[g].end(), group.begin(), group.end());
        }
        if (group.capacity() > kKeptKeys) std::vector<std::uint64_t>().swap(group);
    }
    if (keys.capacity() > kKeptKeys) std::vector<std::uint64_t>().swap(keys);
}

void InboundLinksFill::finish(std::size_t threads) {
    links_.shards_.resize(InboundLinks::kShards);
    // Each group's names put by shard, each shard's sorted and counted: one shard's names at a
    // time stay in the processor's cache, and a sort of many small runs costs less than one of
    // the whole.
    constexpr std::size_t kShardsPerGroup = InboundLinks::kShards / kGroups;
    const auto count_group = [&](std::size_t g) {
        std::vector<std::uint64_t>& keys = gathered_[g];
        const std::size_t first_shard = g * kShardsPerGroup;
        std::array<std::size_t, kShardsPerGroup + 1> begins{};
        for (const std::uint64_t key : keys) ++begins[InboundLinks::shard_of(key) - first_shard + 1];
        for (std::size_t s = 1; s <= kShardsPerGroup; ++s) begins[s] += begins[s - 1];
        std::vector<std::uint64_t> by_shard(keys.size());
        std::array<std::size_t, kShardsPerGroup> at{};
        std::copy(begins.begin(), begins.end() - 1, at.begin());
        for (const std::uint64_t key : keys) by_shard[at[InboundLinks::shard_of(key) - first_shard]++] = key;
        keys = {};
        for (std::size_t s = 0; s < kShardsPerGroup; ++s) {
            const auto first = by_shard.begin() + static_cast<std::ptrdiff_t>(begins[s]);
            const auto last = by_shard.begin() + static_cast<std::ptrdiff_t>(begins[s + 1]);
            if (first == last) continue;
            std::sort(first, last);
            InboundLinks::Names counted;
            for (auto k = first; k != last;) {
                auto same = k;
                while (same != last && *same == *k) ++same;
                counted.push_back({*k, static_cast<std::uint32_t>(same - k)});
                k = same;
            }
            // The counts were empty: the shard holds these alone.
            links_.shards_[first_shard + s].own() = std::move(counted);
        }
    };
    std::atomic<std::size_t> next{0};
    std::exception_ptr fault;
    std::mutex fault_lock;
    const std::function<void(std::size_t)> work = [&](std::size_t) {
        try {
            for (std::size_t g = next.fetch_add(1); g < kGroups; g = next.fetch_add(1)) count_group(g);
        } catch (...) {
            std::lock_guard hold(fault_lock);
            if (!fault) fault = std::current_exception();
        }
    };
    run_chunk_tasks(std::clamp<std::size_t>(threads, 1, kGroups), work, true, spawn_thread);
    if (fault) std::rethrow_exception(fault);
}

KeptInboundLinks& KeptInboundLinks::operator=(const KeptInboundLinks& other) {
    if (this == &other) return *this;
    wait();
    links_ = other.links();
    return *this;
}

KeptInboundLinks& KeptInboundLinks::operator=(KeptInboundLinks&& other) {
    if (this == &other) return *this;
    wait();
    links_ = std::move(other.links_);
    counting_ = std::move(other.counting_);
    return *this;
}

void KeptInboundLinks::wait() const {
    if (!counting_) return;
    counting_->thread.join();
    links_ = std::move(counting_->links);
    counting_.reset();
}

const InboundLinks& KeptInboundLinks::links() const {
    wait();
    return links_;
}

InboundLinks& KeptInboundLinks::changing() {
    wait();
    return links_;
}

void KeptInboundLinks::count_later(std::vector<const NoteEntry*> notes) {
    wait();
    links_ = {};
    const auto held = std::make_shared<const std::vector<const NoteEntry*>>(std::move(notes));
    const auto count = [](const std::vector<const NoteEntry*>& notes, InboundLinks& links) {
        try {
            InboundLinksFill fill(links);
            const std::span<const NoteEntry* const> all(notes);
            constexpr std::size_t kPart = 4096;
            for (std::size_t first = 0; first < all.size(); first += kPart)
                fill.add(all.subspan(first, std::min(kPart, all.size() - first)));
            fill.finish(1);
        } catch (const std::exception&) {
            // Memory ran out: no note gets link points rather than some.
            links = {};
        }
    };
    // One thread: the start goes on beside it, on the other processors, until the first frame.
    try {
        auto counting = std::make_unique<Counting>();
        InboundLinks& links = counting->links;
        counting->thread = std::thread([held, count, &links] { count(*held, links); });
        counting_ = std::move(counting);
    } catch (const std::system_error&) {
        count(*held, links_);
    }
}

}  // namespace tavrik
