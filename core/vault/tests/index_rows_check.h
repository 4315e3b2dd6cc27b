#pragma once
// Test helper: where an index's rows and its entries disagree, said in words.

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>

#include "core/vault/index_queries.h"
#include "core/vault/vault_index.h"
#include "core/vault/vault_scan.h"

namespace tavrik {

inline std::string rows_disagreement(const VaultIndex& index) {
    const EntryRows& rows = index.rows;
    if (rows.count != index.entries.size())
        return std::to_string(rows.count) + " rows for " + std::to_string(index.entries.size()) + " entries";
    for (const auto& [id, entry] : index.entries) {
        const std::string name = entry.path ? *entry.path : "id " + std::to_string(id);
        if (id >= rows.digests.size() || !(rows.digests[id] == link_digest(entry.links))) return name + ": digest";
        const std::size_t chunk = id / kStampChunkRows;
        if (chunk >= rows.stamps.size() || !rows.stamps[chunk]) return name + ": no chunk";
        const StampRow& row = (*rows.stamps[chunk])[id % kStampChunkRows];
        if (row.path != entry.path) return name + ": path";
        if (row.stamp != entry.stamp) return name + ": stamp";
    }
    std::size_t with_path = 0;
    for (const auto& chunk : rows.stamps) {
        if (!chunk) continue;
        for (const StampRow& row : *chunk) with_path += row.path ? 1 : 0;
    }
    if (with_path != rows.count) return std::to_string(with_path) + " rows with a path, counted " + std::to_string(rows.count);
    return "";
}

// The paths and stamps as a walk of the entries finds them.
inline StampSnapshot walked_stamps(const VaultIndex& index) {
    StampSnapshot snapshot;
    for (const auto& [id, entry] : index.entries) {
        if (entry.path) snapshot.emplace(*entry.path, entry.stamp);
    }
    return snapshot;
}

// The inbound link counts a walk of every entry's links makes: each note once per name.
using WalkedCounts = std::unordered_map<std::string, std::uint32_t>;
inline WalkedCounts walked_inbound_counts(const VaultIndex& index) {
    WalkedCounts counts;
    for (const auto& [id, entry] : index.entries) {
        std::set<std::string> names;
        for (const std::string& link : entry.links) names.insert(linked_note_name(link));
        names.erase("");
        for (const std::string& name : names) ++counts[name];
    }
    return counts;
}

inline std::string inbound_disagreement(const InboundLinks& kept, const WalkedCounts& walked) {
    for (const auto& [name, count] : walked) {
        if (kept.count(name) != count)
            return name + ": " + std::to_string(kept.count(name)) + " kept, " + std::to_string(count) + " walked";
    }
    if (kept.size() != walked.size())
        return std::to_string(kept.size()) + " names kept, " + std::to_string(walked.size()) + " walked";
    return "";
}

inline std::string inbound_disagreement(const VaultIndex& index) {
    return inbound_disagreement(index.inbound.links(), walked_inbound_counts(index));
}

}  // namespace tavrik
