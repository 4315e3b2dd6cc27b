#include "core/search/link_counts.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <span>

#include "core/markdown/links.h"
#include "core/search/search_chunks.h"
#include "core/search/search_index.h"
#include "core/vault/text_file.h"
#include "core/vault/index_queries.h"
#include "core/vault/vault_index.h"

namespace tavrik {

namespace {

// The note's linked names, each once: a note counts once per name it links to.
void add_linked_name(std::string_view link, std::vector<std::string>& names) {
    std::string name = linked_note_name(link);
    if (name.empty() || std::find(names.begin(), names.end(), name) != names.end()) return;
    names.push_back(std::move(name));
}

// One note's names put into the shares of their hashes.
using NamesByShare = std::vector<std::vector<std::string>>;
void share_out(std::vector<std::string>& names, NamesByShare& out) {
    const std::hash<std::string> hash;
    for (std::string& name : names) out[hash(name) % out.size()].push_back(std::move(name));
}

// The names each of `notes` links to, once per note, put by share (of their hashes).
void names_of(std::span<const NoteEntry* const> notes, std::size_t shares, NamesByShare& out) {
    out.assign(shares, {});
    std::vector<std::string> names;
    for (const NoteEntry* note : notes) {
        names.clear();
        for (const std::string& link : note->links) add_linked_name(link, names);
        share_out(names, out);
    }
}

// Up to `budget` more names of the shares moved into the counts; true once all are.
bool join_shares(LinkTally& tally, std::size_t budget) {
    std::size_t moved = 0;
    while (!tally.shares.empty() && moved < budget) {
        auto& share = tally.shares.back();
        for (; !share.empty() && moved < budget; ++moved) tally.counts.insert(share.extract(share.begin()));
        if (share.empty()) tally.shares.pop_back();
    }
    return tally.shares.empty();
}

void count_into(std::unordered_map<std::string, std::uint32_t>& share, std::vector<std::string>& names) {
    for (std::string& name : names) ++share[std::move(name)];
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
        // No more threads than shares: each step waits for its slowest thread, which a busy
        // machine holds back the more often the more there are.
        threads = std::min(threads, shares);
        if (threads <= 1) {
            NamesByShare names;
            names_of(notes, shares, names);
            for (std::size_t s = 0; s < shares; ++s) count_into(tally.shares[s], names[s]);
        } else {
            // The names are made once, a part of the notes on each thread, then each share's
            // counted on a thread of its own: no name is made again for every share.
            const std::size_t parts = std::min<std::size_t>(std::max<std::size_t>(threads, 1), std::max<std::size_t>(notes.size() / 16, 1));
            const std::size_t each = (notes.size() + parts - 1) / parts;
            std::vector<NamesByShare> names(parts);
            run_search_chunks(parts, threads, [&](std::size_t p) {
                const std::size_t begin = std::min(notes.size(), p * each);
                names_of(std::span(notes).subspan(begin, std::min(notes.size(), begin + each) - begin), shares, names[p]);
            });
            run_search_chunks(shares, threads, [&](std::size_t s) {
                for (NamesByShare& part : names) count_into(tally.shares[s], part[s]);
            });
        }
        if (tally.next_bucket < tally.buckets) return false;
        tally.counted = true;
    }
    return join_shares(tally, budget);
}

void join_link_tally(LinkTally& tally) {
    if (tally.counted) (void)join_shares(tally, std::numeric_limits<std::size_t>::max());
}

void text_link_names(std::string_view text, std::vector<std::string>& out) {
    out.clear();
    // As the note's entry is built from it.
    for (const NoteLink& link : note_links(without_byte_order_mark(text))) add_linked_name(link.target, out);
}

TextLinkTally::TextLinkTally(std::size_t notes) {
    for (Share& share : shares_) share.counts.reserve((notes + notes / 2) / shares_.size() + 1);
}

void TextLinkTally::add(std::span<const std::pair<std::string, SearchEntry>> part) {
    NamesByShare names(shares_.size());
    std::vector<std::string> note;
    for (const auto& [path, entry] : part) {
        text_link_names(entry.text.view(), note);
        share_out(note, names);
    }
    for (std::size_t s = 0; s < shares_.size(); ++s) {
        if (names[s].empty()) continue;
        std::lock_guard hold(shares_[s].lock);
        count_into(shares_[s].counts, names[s]);
    }
}

std::unordered_map<std::string, std::uint32_t> TextLinkTally::take() {
    std::unordered_map<std::string, std::uint32_t> counts;
    std::size_t names = 0;
    for (Share& share : shares_) names += share.counts.size();
    counts.reserve(names);
    for (Share& share : shares_) {
        std::lock_guard hold(share.lock);
        // No name is in two shares: each node moves as it is.
        while (!share.counts.empty()) counts.insert(share.counts.extract(share.counts.begin()));
    }
    return counts;
}

}  // namespace tavrik
