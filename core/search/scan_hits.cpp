#include "core/search/scan_hits.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/markdown/search_filter.h"
#include "core/search/search_chunks.h"
#include "core/vault/path_compare.h"

namespace tavrik {

namespace {

struct Found {
    std::uint64_t score = 0;
    std::uint64_t matches = 0;
    std::size_t at = 0;  // in the scan's entries
};

}  // namespace

std::optional<ScanHits> scan_first_hits(std::span<const std::pair<std::string, SearchEntry>> entries,
                                        std::string_view query,
                                             const std::optional<std::string>& vault_root, std::size_t limit,
                                             std::size_t processors, const std::function<bool()>& stop) {
    const SearchQuery q = parse_query(query);
    if ((q.terms.empty() && q.filters.empty()) || limit == 0) return ScanHits{};
    const TrigramProbe probe = make_trigram_probe(q.terms);
    static const std::unordered_map<std::string, std::uint32_t> kNoLinks;
    const std::size_t threads = std::clamp<std::size_t>(processors, 1, kScanThreads);
    std::vector<Found> found;
    for (std::size_t next = 0; next < entries.size() && found.size() < limit;) {
        if (stop && stop()) return std::nullopt;
        const std::size_t round = std::min(entries.size() - next, threads * kScanHitsPart);
        const std::size_t parts = (round + kScanHitsPart - 1) / kScanHitsPart;
        std::vector<std::vector<Found>> part_found(parts);
        run_search_chunks(parts, std::min(parts, threads), [&](std::size_t p) {
            std::vector<std::uint32_t> order = probe.hashes;
            const std::size_t begin = next + p * kScanHitsPart;
            const std::size_t end = std::min(next + round, begin + kScanHitsPart);
            for (std::size_t i = begin; i < end; ++i) {
                const auto& path = entries[i].first;
                const auto& entry = entries[i].second;
                if (!might_contain_terms(order, entry)) continue;
                if (!q.filters.empty()) {
                    const std::string key = path_key(path);
                    const bool passes = std::all_of(q.filters.begin(), q.filters.end(), [&](const QueryFilter& f) {
                        return filter_matches(f, key, vault_root, entry);
                    });
                    if (!passes) continue;
                }
                if (auto s = score_entry(q.terms, kNoLinks, entry)) part_found[p].push_back({s->score, s->matches, i});
            }
        });
        for (const auto& part : part_found) found.insert(found.end(), part.begin(), part.end());
        next += round;
    }
    const auto before = [&](const Found& x, const Found& y) {
        if (x.score != y.score) return x.score > y.score;
        return path_less(entries[x.at].first, entries[y.at].first);
    };
    const std::size_t head = std::min(limit, found.size());
    std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(head), found.end(), before);
    std::vector<ScoredNote> top;
    top.reserve(head);
    for (std::size_t i = 0; i < head; ++i) {
        const auto& [path, entry] = entries[found[i].at];
        // Lent, not shared: the scan outlives the list.
        top.push_back(ScoredNote{SharedPath(SharedPath(), &path), found[i].score, found[i].matches, &entry});
    }
    if (top.empty()) return ScanHits{};
    ScanHits out;
    out.hits = build_search_results(top, q.terms, limit, [](const SearchEntry& e, const std::vector<std::string>& terms) {
        return make_snippets(e, terms);
    });
    for (std::size_t i = 0; i < out.hits.size(); ++i) {
        const std::string_view text = top[i].entry->text;
        const auto& snippets = out.hits[i].snippets;
        const std::size_t end = snippets.empty() ? 0 : std::min<std::size_t>(snippets.front().position, text.size());
        out.lines.push_back(static_cast<std::uint32_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n')));
    }
    return out;
}

}  // namespace tavrik
