#pragma once
// The trigram pre-filter of vault search and the building of its result list. The search
// entry and its snippets belong to vault search; these read only the entry's trigram bits.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

// The three bytes, ASCII letters folded to lower case, as one number: b0 b1 b2, high to low.
inline std::uint32_t trigram_fold(std::uint8_t b) { return b >= 0x41 && b <= 0x5A ? b + 0x20u : b; }
inline std::uint32_t trigram_hash_of_folded(std::uint32_t folded) { return folded * 0x9e3779b1u; }
inline std::uint32_t trigram_hash(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2) {
    return trigram_hash_of_folded(trigram_fold(b0) * 65536u + trigram_fold(b1) * 256u + trigram_fold(b2));
}

// The terms' trigrams hashed once, for a query tested against every note's bits: each of them,
// once, for every term of 3 bytes or more.
struct TrigramProbe {
    std::vector<std::uint32_t> hashes;
};
TrigramProbe make_trigram_probe(const std::vector<std::string>& terms);
// Whether every trigram of the probe has its bit set in `bits`, W words (W a power of two; none
// passes only a probe of no trigrams).
bool probe_passes(const TrigramProbe& probe, std::span<const std::uint64_t> bits);
// The same over `order`, a probe's hashes in any order, for one probe tested against many
// notes: a trigram whose bit is missing moves to the front. The rarest trigrams soon come
// first, and a note that lacks one is mostly turned away on the first word it reads.
bool probe_passes_reordering(std::span<std::uint32_t> order, std::span<const std::uint64_t> bits);

template <typename Entry>
struct SearchHit {
    std::shared_ptr<const std::string> path;
    std::uint64_t score = 0;
    std::uint64_t match_count = 0;
    const Entry* entry = nullptr;
};

template <typename Snippet>
struct SearchResult {
    std::string path;
    bool flag = false;
    std::vector<Snippet> snippets;
    std::uint64_t match_count = 0;
};

// `snippets` is vault search's snippet builder: (entry, terms) -> list of snippets.
template <typename Entry, typename SnippetBuilder>
auto build_search_results(const std::vector<SearchHit<Entry>>& hits, const std::vector<std::string>& terms,
                          std::size_t limit, SnippetBuilder snippets) {
    using Snippets = decltype(snippets(*hits.front().entry, terms));
    std::vector<SearchResult<typename Snippets::value_type>> out;
    if (limit == 0) return out;
    out.reserve(std::min(limit, hits.size()));
    for (const SearchHit<Entry>& hit : hits) {
        if (out.size() >= limit) break;
        SearchResult<typename Snippets::value_type> r;
        r.path = hit.path ? *hit.path : std::string();
        r.snippets = snippets(*hit.entry, terms);
        r.match_count = hit.match_count;
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace tavrik
