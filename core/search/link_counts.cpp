#include "core/search/link_counts.h"

#include <algorithm>
#include <exception>
#include <functional>

#include "core/search/search_chunks.h"
#include "core/vault/index_queries.h"
#include "core/vault/vault_index.h"

namespace tavrik {

bool continue_link_tally(const VaultIndex& index, LinkTally& tally, std::size_t budget, std::size_t threads) {
    const auto& entries = index.entries;
    threads = std::clamp<std::size_t>(threads, 1, 8);
    if (!tally.counted && (tally.buckets != entries.bucket_count() || tally.shares.empty())) {
        tally.shares.assign(threads, {});
        for (auto& share : tally.shares) share.reserve((entries.size() + entries.size() / 2) / threads + 1);
        tally.counts.clear();
        tally.buckets = entries.bucket_count();
        tally.next_bucket = 0;
    }
    if (!tally.counted) {
        std::vector<const NoteEntry*> notes;
        notes.reserve(std::min(budget, entries.size()) + 16);
        for (; tally.next_bucket < tally.buckets && notes.size() < budget; ++tally.next_bucket) {
            for (auto it = entries.begin(tally.next_bucket); it != entries.end(tally.next_bucket); ++it)
                notes.push_back(&it->second);
        }
        const std::size_t shares = tally.shares.size();
        std::vector<std::exception_ptr> faults(shares);
        run_search_chunks(shares, shares, [&](std::size_t s) {
            try {
                std::unordered_map<std::string, std::uint32_t>& share = tally.shares[s];
                std::vector<std::string> seen;  // the names of this share the note linked to
                const std::hash<std::string> hash;
                for (const NoteEntry* note : notes) {
                    seen.clear();
                    for (const std::string& link : note->links) {
                        std::string name = linked_note_name(link);
                        if (name.empty() || hash(name) % shares != s) continue;
                        // Each note counts once per name it links to.
                        if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
                        seen.push_back(name);
                        ++share[std::move(name)];
                    }
                }
            } catch (...) {
                faults[s] = std::current_exception();
            }
        });
        for (const auto& fault : faults) {
            if (fault) std::rethrow_exception(fault);
        }
        if (tally.next_bucket < tally.buckets) return false;
        tally.counted = true;
    }
    std::size_t moved = 0;
    while (!tally.shares.empty() && moved < budget) {
        auto& share = tally.shares.back();
        for (; !share.empty() && moved < budget; ++moved) tally.counts.insert(share.extract(share.begin()));
        if (share.empty()) tally.shares.pop_back();
    }
    return tally.shares.empty();
}

}  // namespace tavrik
