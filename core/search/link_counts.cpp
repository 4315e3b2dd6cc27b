#include "core/search/link_counts.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>

#include "core/search/search_chunks.h"
#include "core/vault/index_queries.h"
#include "core/vault/vault_index.h"

namespace tavrik {

namespace {

// The notes' links counted into the tally's shares: every share, or only `only` (one thread's).
void tally_notes(const std::vector<const NoteEntry*>& notes, LinkTally& tally, std::optional<std::size_t> only) {
    const std::size_t shares = tally.shares.size();
    const std::hash<std::string> hash;
    std::vector<std::string> seen;  // the names the note linked to, of the shares counted
    for (const NoteEntry* note : notes) {
        seen.clear();
        for (const std::string& link : note->links) {
            std::string name = linked_note_name(link);
            if (name.empty()) continue;
            const std::size_t share = hash(name) % shares;
            if (only && share != *only) continue;
            // Each note counts once per name it links to.
            if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
            seen.push_back(name);
            ++tally.shares[share][std::move(name)];
        }
    }
}

}  // namespace

bool continue_link_tally(const VaultIndex& index, LinkTally& tally, std::size_t budget, std::size_t threads) {
    const auto& entries = index.entries;
    if (!tally.counted && (tally.buckets != entries.bucket_count() || tally.shares.empty())) {
        tally.shares.assign(kLinkTallyShares, {});
        for (auto& share : tally.shares) share.reserve((entries.size() + entries.size() / 2) / kLinkTallyShares + 1);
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
        if (std::clamp<std::size_t>(threads, 1, shares) == 1) {
            tally_notes(notes, tally, std::nullopt);
        } else {
            std::vector<std::exception_ptr> faults(shares);
            run_search_chunks(shares, threads, [&](std::size_t s) {
                try {
                    tally_notes(notes, tally, s);
                } catch (...) {
                    faults[s] = std::current_exception();
                }
            });
            for (const auto& fault : faults) {
                if (fault) std::rethrow_exception(fault);
            }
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
