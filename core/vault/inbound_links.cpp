#include "core/vault/inbound_links.h"

#include <algorithm>
#include <utility>

#include "core/vault/index_queries.h"

namespace tavrik {

void note_link_names(std::span<const std::string> links, std::vector<std::string>& out) {
    out.clear();
    std::string name;
    for (const std::string& link : links) {
        linked_note_name_into(link, name);
        if (name.empty() || std::find(out.begin(), out.end(), name) != out.end()) continue;
        out.push_back(name);
    }
}

std::uint32_t InboundLinks::count(std::string_view name) const {
    if (shards_.empty()) return 0;
    const SharedChunkRef<Names>& shard = shards_[shard_of(name)];
    if (!shard) return 0;
    const auto it = shard->find(name);
    return it == shard->end() ? 0 : it->second;
}

std::size_t InboundLinks::size() const {
    std::size_t n = 0;
    for (const SharedChunkRef<Names>& shard : shards_) n += shard ? shard->size() : 0;
    return n;
}

void InboundLinks::add_note(std::span<const std::string> links) {
    if (links.empty()) return;
    std::vector<std::string> names;
    note_link_names(links, names);
    if (names.empty()) return;
    if (shards_.empty()) shards_.resize(kShards);
    for (std::string& name : names) {
        Names& shard = shards_[shard_of(name)].own();
        ++shard.try_emplace(std::move(name), 0).first->second;
    }
}

void InboundLinks::remove_note(std::span<const std::string> links) {
    if (links.empty() || shards_.empty()) return;
    std::vector<std::string> names;
    note_link_names(links, names);
    for (const std::string& name : names) {
        SharedChunkRef<Names>& ref = shards_[shard_of(name)];
        // A name not counted (a note never counted in) leaves the shard as it is, unshared.
        if (!ref || !ref->contains(name)) continue;
        Names& shard = ref.own();
        const auto it = shard.find(name);
        if (--it->second == 0) shard.erase(it);
    }
}

InboundLinksFill::InboundLinksFill(InboundLinks& links) : links_(links) {
    // Every shard this one's own before the threads come: they then only write.
    links_.shards_.resize(InboundLinks::kShards);
    for (SharedChunkRef<InboundLinks::Names>& shard : links_.shards_) (void)shard.own();
}

void InboundLinksFill::add(std::span<const NoteEntry> notes) {
    constexpr std::size_t kShardsPerLock = InboundLinks::kShards / kLocks;
    // The part's names with their shards, by lock: each lock taken once for the part.
    std::array<std::vector<std::pair<std::size_t, std::string>>, kLocks> by_lock;
    std::vector<std::string> names;
    for (const NoteEntry& note : notes) {
        if (note.links.empty()) continue;
        note_link_names(note.links, names);
        for (std::string& name : names) {
            const std::size_t shard = InboundLinks::shard_of(name);
            by_lock[shard / kShardsPerLock].emplace_back(shard, std::move(name));
        }
    }
    for (std::size_t l = 0; l < kLocks; ++l) {
        if (by_lock[l].empty()) continue;
        std::lock_guard hold(locks_[l]);
        for (auto& [shard, name] : by_lock[l])
            ++links_.shards_[shard].value().try_emplace(std::move(name), 0).first->second;
    }
}

}  // namespace tavrik
